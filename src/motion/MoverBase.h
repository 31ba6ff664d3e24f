#pragma once
// Movers that carry an object back and forth along an axis between two limits around their own
// position. LoopMover paces the pass with a curve over a fixed duration and resumes where it
// stopped when reactivated.
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
}

class MoverBase : public engine::Component {
public:
    engine::Ref<engine::Transform> objectTomove;
    engine::Vector3 movementAxis{1, 0, 0};
    engine::Vector2 leftRightLimit{1, 1};  // x: distance of the right end, y: of the left end
    float currentPosition = 0;             // 0...1 along the path
    bool moveToRight = true;

    engine::Vector3 GetLeftPosition() const;
    engine::Vector3 GetRightPosition() const;
    virtual void MovementDriver() = 0;

    void Update() override { MovementDriver(); }
};

class LoopMover : public MoverBase {
public:
    engine::AnimationCurve speedcurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float counter = 0;            // seconds into the pass
    float movementduration = 1;   // seconds for one pass

    void OnEnable() override;
    void MovementDriver() override;
};
