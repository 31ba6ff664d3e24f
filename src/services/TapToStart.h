#pragma once
// The start element: a press on it runs the responses that start the run (the level flow's start,
// analytics, the first state of the character).
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/UI.h"

class TapToStart : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::ResponseList<> OnTapDown;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
};
