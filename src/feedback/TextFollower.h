#pragma once
// Keeps an object on a target, every physics step.
#include "engine/Component.h"
#include "engine/Transform.h"

class TextFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    void FixedUpdate() override;
};
