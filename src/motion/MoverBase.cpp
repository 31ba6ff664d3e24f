/*
 * Each frame advances a clock in seconds, maps it through the speed curve to a path fraction and
 * places the object between the two ends. The ends are worked out anew from the mover's current
 * position, so the path moves along with it.
 */
#include "motion/MoverBase.h"

#include "engine/Transform.h"
#include "engine/Time.h"

using engine::Vector3;

// The limits are signed offsets along the axis: ends on opposite sides need opposite signs, such
// as x = 2 and y = -2.
Vector3 MoverBase::GetLeftPosition() const { return transform().position() + movementAxis * leftRightLimit.y; }
Vector3 MoverBase::GetRightPosition() const { return transform().position() + movementAxis * leftRightLimit.x; }

// Rebuilds the seconds from the path fraction: 0.25 of a 4 s pass gives 1 s.
void LoopMover::OnEnable() { counter = currentPosition * movementduration; }

void LoopMover::MovementDriver() {
    const float dt = engine::Time::deltaTime();
    counter += moveToRight ? dt : -dt;
    // A zero duration is a set-up fault; the object then sits at the end it is heading for.
    const float t = movementduration > 0 ? counter / movementduration : (moveToRight ? 1.0f : 0.0f);
    currentPosition = speedcurve.Evaluate(t);
    const Vector3 left = GetLeftPosition();
    objectTomove->position(left + (GetRightPosition() - left) * engine::math::Clamp01(currentPosition));
    if (counter > movementduration) {
        // Without this reset a shorter next frame could leave the counter still past the end and
        // flip the direction again.
        counter = movementduration;
        moveToRight = !moveToRight;
    }
    if (counter < 0) {
        counter = 0;
        moveToRight = !moveToRight;
    }
}
