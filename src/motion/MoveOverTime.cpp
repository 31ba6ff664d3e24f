/*
 * Three independent movers that scale their motion by the time step: one per frame behind a
 * switch, two per physics step.
 */
#include "motion/MoveOverTime.h"

#include "engine/Transform.h"
#include "engine/Time.h"

using namespace engine;

void MoveOverTime::Update() {
    if (_shouldMove) transform().Translate(direction * speed * Time::deltaTime());
}

void RotateObstacle::FixedUpdate() { transform().Rotate(rotationAxis * speed * Time::deltaTime()); }

void FollowMe::FixedUpdate() {
    const Vector3 goal = folowAxes * objectToFollow->position();
    // Clamped so that a long step lands on the goal instead of passing it: 0.02 s at 5 gives 0.1,
    // 0.3 s gives 1.
    const float k = math::Clamp01(Time::deltaTime() * smoothFollow);
    transform().position(math::Lerp(transform().position(), goal, k));
}
