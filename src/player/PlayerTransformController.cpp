/*
 * Finger deltas add up to a clamped two-axis offset, and each physics step the model holder eases
 * toward that offset while this object moves along its own forward axis. SetMeUp makes the
 * subscription that feeds the offset, and OnDestroy takes it back.
 */
#include "player/PlayerTransformController.h"

#include "engine/Transform.h"
#include "engine/Time.h"
#include "player/InputControlManager.h"

using namespace engine;

void PlayerTransformController::SetMeUp(InputControlManager* myReference) {
    // The old source is dropped first, so being given the same one again does not leave a double
    // subscription; null only detaches.
    if (InputControlManager* old = icm.lookup()) old->OnFingerDataMoveDelta.Remove(this, &PlayerTransformController::OnTouchMove);
    icm = myReference;
    if (myReference) myReference->OnFingerDataMoveDelta.Add(this, &PlayerTransformController::OnTouchMove);
}

void PlayerTransformController::OnTouchMove(Vector2 position) {
    const float dt = Time::deltaTime();
    // At sensitivity 10, a delta of 30 over 0.02 s adds 6, until the clamp holds it.
    deltaTouchX = math::Clamp(deltaTouchX + dt * position.x * touchSensitivity, -maxCircularOffset, maxCircularOffset);
    deltaTouchY = math::Clamp(deltaTouchY + dt * position.y * touchSensitivity, -maxCircularOffset, maxCircularOffset);
}

void PlayerTransformController::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    // With a step of 0.02 s and speed 4 the holder closes 8% of the remaining gap, so it slows as
    // it arrives.
    if (Transform* holder = modelHolder.lookup())
        holder->localPosition(math::Lerp(holder->localPosition(), Vector3{deltaTouchX, deltaTouchY, 0}, dt * movementLerpSpeed));
    Transform& t = transform();
    t.position(t.position() + t.forward() * forwardSpeed * dt);
}

void PlayerTransformController::OnDestroy() {
    if (InputControlManager* m = icm.lookup()) m->OnFingerDataMoveDelta.Remove(this, &PlayerTransformController::OnTouchMove);
}
