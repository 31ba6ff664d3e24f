#pragma once
// The damped translator that steers the character sideways: drags add to a remaining translation
// of which a damped share is applied every frame. It refuses drags past the track's edges
// (z = +-2.78) and pushes the character back when it is beyond them (z = +-2.8).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

// In which axes the damped movers take their inputs.
enum class Space { World, Local };

class VellManualTranslate : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;  // the object moved; unset: this component's object
    Space space = Space::World;
    engine::Vector3 directionA{1, 0, 0};
    engine::Vector3 directionB{0, 1, 0};
    float multiplier = 1;
    float damping = 10;  // negative: everything at once
    bool scaleByTime = false;
    engine::Vector3 defaultPosition{0};
    engine::Vector3 remainingDelta{0};  // world units still to apply

    // The drag inputs.
    void TranslateA(float magnitude);
    void TranslateB(float magnitude);
    void TranslateAB(engine::Vector2 magnitude);
    void Translate(engine::Vector3 vector);
    void TranslateWorld(engine::Vector3 vector);
    // The ground sensing's push: < 0 toward -z, > 0 toward +z, 0 nothing. Replaces, not adds.
    void InputControl(int value);
    void ResetDelta() { remainingDelta = engine::Vector3{0}; }
    void ResetPosition();
    void SnapToTarget();

    void Update() override;

private:
    engine::Transform& Moved() const;
    void Apply(float factor);
};
