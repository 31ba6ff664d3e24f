/*
 * Turns a model with damping: inputs are multiplied into a pending local rotation, and Update
 * applies a share of it each frame. SnapToTarget applies the whole remainder at once. The pause
 * flag stops only Update, so inputs go on collecting meanwhile.
 */
#include "player/VellManualRotate.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Time.h"

using namespace engine;

Transform& VellManualRotate::Moved() const {
    if (GameObject* t = target.lookup()) return t->transform();
    return transform();
}

void VellManualRotate::RotateA(float delta) { Rotate(axisA, delta); }
void VellManualRotate::RotateB(float delta) { Rotate(axisB, delta); }
void VellManualRotate::RotateAB(Vector2 delta) {
    Rotate(axisA, delta.x);
    Rotate(axisB, delta.y);
}

// The object is turned and put back, so that only the change is kept, in local terms.
void VellManualRotate::Rotate(const Vector3& axis, float degrees) {
    float d = multiplier * degrees;
    if (scaleByTime) d *= Time::deltaTime();
    Transform& moved = Moved();
    const Quaternion oldLocal = moved.localRotation();
    const Quaternion turn = math::AngleAxis(d, axis);
    Quaternion newLocal;
    if (space == Space::Local) {
        // On the right, the turn is about the object's own axes.
        newLocal = oldLocal * turn;
    } else {
        const Transform* parent = moved.parent();
        const Quaternion parentRot = parent ? parent->rotation() : math::Identity();
        // On the left, the turn is about the world's axes; the parent's rotation is then taken out
        // to give a local result.
        newLocal = math::Inverse(parentRot) * (turn * moved.rotation());
    }
    remainingDelta = remainingDelta * (math::Inverse(oldLocal) * newLocal);
    moved.localRotation(oldLocal);
}

void VellManualRotate::ResetRotation() {
    Transform& moved = Moved();
    Quaternion goalLocal = math::Euler(defaultRotation);
    // A world goal must be put in the parent's terms, because the pending rotation is local.
    if (space == Space::World) {
        const Transform* parent = moved.parent();
        if (parent) goalLocal = math::Inverse(parent->rotation()) * goalLocal;
    }
    // Assigned, not multiplied in, so drags still pending are discarded.
    remainingDelta = math::Inverse(moved.localRotation()) * goalLocal;
}

void VellManualRotate::SnapToTarget() { Apply(1); }

void VellManualRotate::Update() {
    if (stopROtation) return;
    // The exponential makes the result independent of frame rate: at damping 10, one frame of 0.02
    // s applies about 18%, the same as two of 0.01 s.
    const float f = damping < 0 ? 1.0f : 1.0f - std::exp(-damping * Time::deltaTime());
    Apply(f);
}

void VellManualRotate::Apply(float factor) {
    Transform& moved = Moved();
    const Quaternion newRemaining = math::Slerp(remainingDelta, math::Identity(), factor);
    // Turns by what leaves the pending rotation: of 10 degrees at factor 0.2, 8 stay pending and 2
    // are applied.
    moved.localRotation(moved.localRotation() * math::Inverse(newRemaining) * remainingDelta);
    remainingDelta = newRemaining;
}
