/*
 * Start records the rest rotation, and each physics step closes a share of the remaining turn:
 * 0.02 s at rate 5 covers a tenth.
 */
#include "motion/BalanceRotate.h"

#include "engine/Transform.h"
#include "engine/Time.h"

void BalanceRotate::Start() { defaultRotation = transform().rotation(); }

void BalanceRotate::FixedUpdate() {
    const float rate = stopRotation ? 100.0f : rotateDumpening;
    transform().rotation(engine::math::Slerp(transform().rotation(), defaultRotation, engine::Time::deltaTime() * rate));
}
