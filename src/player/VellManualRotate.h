#pragma once
// The damped rotator: turns a model by drags in the same damped way as the translator, and can
// be paused (a climb pauses it).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "player/VellManualTranslate.h"

class VellManualRotate : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;  // unset: this component's object
    Space space = Space::World;
    engine::Vector3 axisA{0, -1, 0};
    engine::Vector3 axisB{1, 0, 0};
    float multiplier = 1;
    float damping = 10;
    bool scaleByTime = false;
    engine::Vector3 defaultRotation{0};  // Euler angles, degrees
    engine::Quaternion remainingDelta{1, 0, 0, 0};
    bool stopROtation = false;

    void RotateA(float delta);
    void RotateB(float delta);
    void RotateAB(engine::Vector2 delta);
    void StopRotation() { remainingDelta = engine::math::Identity(); }
    void ResetDelta(bool value) {
        remainingDelta = engine::math::Identity();
        stopROtation = value;
    }
    void ResetRotation();
    void SnapToTarget();

    void Update() override;

private:
    engine::Transform& Moved() const;
    void Rotate(const engine::Vector3& axis, float degrees);
    void Apply(float factor);
};
