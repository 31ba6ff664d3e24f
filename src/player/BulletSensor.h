#pragma once
// Swallows projectiles: whatever enters its trigger volume is destroyed, with a light haptic.
#include "engine/Component.h"

class BulletSensor : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
