/*
 * OnEnable turns the object's local x into a path fraction, and Update moves that fraction back
 * and forth and places the object from it. The path keeps the local y found at enable and sets
 * local z to 0.
 */
#include "motion/Mover.h"

#include "engine/Transform.h"
#include "engine/Time.h"

void Mover::OnEnable() {
    const engine::Vector3 local = transform().localPosition();
    left = {leftAncor, local.y, 0};
    right = {rightAncor, local.y, 0};
    startPosition = local;
    // Equal ends make a path of no length; the mover then stays at the left end.
    const float span = rightAncor - leftAncor;
    // Lets the object go on from where it stands: x = 0.5 between -1 and 1 gives 1.5 / 2 = 0.75.
    movementCounter = span != 0 ? (local.x - leftAncor) / span : 0;
}

void Mover::Update() {
    const float dt = engine::Time::deltaTime();
    if (delayMovement > 0) {
        delayMovement -= dt;
        return;
    }
    // The counter can pass 0 or 1 by one frame's step before it turns, so it is clamped for
    // placing.
    transform().localPosition(left + (right - left) * engine::math::Clamp01(movementCounter));
    if (movementCounter >= 1 && !changeDirection) changeDirection = true;
    if (movementCounter <= 0 && changeDirection) changeDirection = false;
    if (movementCounter <= 0 || !changeDirection) movementCounter += dt * speedOfMovement;
    else movementCounter -= dt * speedOfMovement;
}
