#pragma once
// Asks for 60 frames a second before the first frame.
#include "engine/Component.h"

class TargetFrameRATE : public engine::Component {
public:
    void Start() override;
};
