/*
 * Moves an object with damping: drags add up in a pending world-space translation, and Update
 * applies a share of it each frame through Apply, which also guards the edges in z. The edges are
 * checked on this component's own object, while the step goes to the target if one is set.
 * InputControl, ResetPosition and the edge push overwrite the pending amount.
 */
#include "player/VellManualTranslate.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Time.h"

using namespace engine;

namespace {
// Inside these the track takes drags; beyond the outer pair it pushes back.
constexpr float kDragEdge = 2.78f;
// Between the two edges outward drags are refused but nothing pushes back, so the character can
// rest there.
constexpr float kPushEdge = 2.8f;
constexpr float kPush = 0.1f;
}  // namespace

Transform& VellManualTranslate::Moved() const {
    if (GameObject* t = target.lookup()) return t->transform();
    return transform();
}

void VellManualTranslate::TranslateA(float magnitude) { Translate(directionA * magnitude); }
void VellManualTranslate::TranslateB(float magnitude) { Translate(directionB * magnitude); }
void VellManualTranslate::TranslateAB(Vector2 magnitude) {
    Translate(directionA * magnitude.x + directionB * magnitude.y);
}

void VellManualTranslate::Translate(Vector3 vector) {
    if (space == Space::Local) {
        const Transform& moved = Moved();
        // Scaled first, then rotated, to turn a vector in the object's axes into a world one.
        vector = moved.rotation() * (vector * moved.lossyScale());
    }
    TranslateWorld(vector);
}

void VellManualTranslate::TranslateWorld(Vector3 vector) {
    if (scaleByTime) vector *= Time::deltaTime();
    remainingDelta += multiplier * vector;
}

void VellManualTranslate::InputControl(int value) {
    if (value < 0) remainingDelta = {0, 0, -kPush};
    else if (value > 0) remainingDelta = {0, 0, kPush};
}

void VellManualTranslate::ResetPosition() {
    Transform& moved = Moved();
    if (space == Space::Local) {
        // The offset is applied to the world position, so it goes through the parent's axes.
        const Vector3 local = defaultPosition - moved.localPosition();
        const Transform* parent = moved.parent();
        remainingDelta = parent ? parent->rotation() * (local * parent->lossyScale()) : local;
    } else {
        remainingDelta = defaultPosition - moved.position();
    }
}

void VellManualTranslate::SnapToTarget() { Apply(1); }

void VellManualTranslate::Update() {
    // Damping 0 gives a factor of 0, so nothing moves.
    const float f = damping < 0 ? 1.0f : 1.0f - std::exp(-damping * Time::deltaTime());
    Apply(f);
}

void VellManualTranslate::Apply(float factor) {
    Transform& moved = Moved();
    float z = transform().position().z;
    // An outward drag at the edge loses its x and y parts as well; an inward one passes untouched.
    if ((z <= -kDragEdge && remainingDelta.z < 0) || (z >= kDragEdge && remainingDelta.z > 0))
        remainingDelta = Vector3{0};
    // At factor 0.2, a pending 1 keeps 0.8 and moves 0.2.
    const Vector3 keep = remainingDelta * (1.0f - math::Clamp01(factor));
    const Vector3 step = remainingDelta - keep;
    if (step != Vector3{0}) moved.position(moved.position() + step);
    remainingDelta = keep;
    // Read again because the step may have changed it. The push replaces what was kept and is
    // applied from the next call on: at z = 2.9 the pending move becomes -0.1.
    z = transform().position().z;
    if (z <= -kPushEdge) remainingDelta = {0, 0, kPush};
    else if (z >= kPushEdge) remainingDelta = {0, 0, -kPush};
}
