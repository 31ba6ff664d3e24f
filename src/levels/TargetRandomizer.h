#pragma once
// A target prop that takes a new random turn about the z axis and a new random depth of its
// movable part every time it is switched on.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class TargetRandomizer : public engine::Component {
public:
    engine::Ref<engine::Transform> targetElement;

    void OnEnable() override;
};
