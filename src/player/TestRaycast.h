#pragma once
// Diagnostic: names what three rays ahead of it hit on three layer masks, every physics step.
#include <string>

#include "engine/Component.h"
#include "engine/Physics.h"

class TestRaycast : public engine::Component {
public:
    engine::LayerMask layer1;
    engine::LayerMask layer2;
    engine::LayerMask layer3;
    std::string layer1Detection;
    std::string layer2Detection;
    std::string layer3Detection;

    void FixedUpdate() override;
};
