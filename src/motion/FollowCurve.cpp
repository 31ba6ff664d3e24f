/*
 * Places the object on the next sampled point of the current curve once the step time has passed,
 * and leaves it where it is while there is no curve.
 */
#include "motion/FollowCurve.h"

#include "engine/Transform.h"
#include "engine/Time.h"
#include "levels/MakeBezierCurve.h"

void FollowCurve::Update() {
    const double now = engine::Time::time();
    if (now <= nextStepTime) return;
    nextStepTime = now + 0.01f;
    MakeBezierCurve* curve = MakeBezierCurve::Instance();
    if (!curve || curve->positions.empty()) return;
    // The current curve can change between steps to one with fewer points, so the kept index is
    // checked before use.
    if (positionCounter < 0 || positionCounter >= static_cast<int>(curve->positions.size())) positionCounter = 0;
    transform().position(curve->positions[static_cast<std::size_t>(positionCounter)]);
    if (++positionCounter >= static_cast<int>(curve->positions.size())) positionCounter = 0;
}
