/*
 * Update picks one of three modes from the two flags; the ping-pong and the single pass share the
 * counter as the fraction between the two angles.
 */
#include "motion/Rotator.h"

#include "engine/Transform.h"
#include "engine/Time.h"

using namespace engine;

void Rotator::OnEnable() {
    startPosition = transform().localPosition();
    // Zero also makes the next ping-pong update drop a leftover changeDirection, so the swing
    // starts afresh from the left angle.
    movementCounter = 0;
}

Quaternion Rotator::Between() const {
    return math::Lerp(math::Euler(0, 0, leftAncor), math::Euler(0, 0, rightAncor), movementCounter);
}

void Rotator::Update() {
    const float dt = Time::deltaTime();
    if (toFixedPosition) {
        transform().localRotation(Between());
        // Before that, control falls through to the counter step at the end. This needs
        // `continuous` off, since that branch returns before the counter moves.
        if (movementCounter >= 1) return;  // one pass, then it rests at the right angle
    }
    if (continuous) {
        // Speed 1 turns 10 degrees per second.
        transform().Rotate({0, 0, speedOfRotation * 10 * dt});
        return;
    }
    transform().localRotation(Between());
    if (movementCounter >= 1 && !changeDirection) changeDirection = true;
    if (movementCounter <= 0 && changeDirection) changeDirection = false;
    if (movementCounter <= 0 || !changeDirection) movementCounter += dt * speedOfRotation;
    else movementCounter -= dt * speedOfRotation;
}
