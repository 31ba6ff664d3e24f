#pragma once
// Pulls an object's rotation back to the one it started with, every physics step; fast while
// `stopRotation` is set.
#include "engine/Component.h"
#include "engine/Math.h"

class BalanceRotate : public engine::Component {
public:
    float rotateDumpening = 5;
    engine::Quaternion defaultRotation{1, 0, 0, 0};
    bool stopRotation = false;

    void Start() override;
    void FixedUpdate() override;
};
