/*
 * Each drive places the rig afresh from the character's position, probes the sides and then the
 * ground, and ends in another step of a running arc, the start of one, or the character set to
 * ground height. ProbeGround leaves its result in currentHitPoint, which Drive compares with
 * oldHitPoint from the step before to notice a drop. While crawling is set, only the rig is moved.
 * The character, both sensors, tMovable and vellTranslate must be present before the first drive.
 */
#include "player/GroundCheck.h"

#include <cmath>

#include "core/BoolValue.h"
#include "core/Utility.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "feedback/CallHaptic.h"
#include "feedback/Sounder.h"
#include "motion/TransformPositioner.h"
#include "player/VellManualTranslate.h"

using namespace engine;

namespace {
constexpr float kSideRadius = 0.4f;
constexpr float kSideLength = 0.5f;
constexpr float kGroundRadius = 0.3f;
constexpr float kGroundLength = 10;
constexpr float kArcFollowRate = 45;
// Trigger volumes (pickups, gates, sensors) are never ground, whatever layer they sit on.
constexpr auto kSolidOnly = QueryTriggerInteraction::Ignore;
}  // namespace

void GroundCheck::OnEnable() {
    fallCurve.assign(kFallCurvePoints, Vector3{0});
    tMovable = gameObject().GetComponentInParent<ITransformMovable>();
    if (Running) Running->OnStateDrive.Add(this, &GroundCheck::Drive);
    sndr = GetComponent<Sounder>();
}

void GroundCheck::OnDisable() {
    if (Running) Running->OnStateDrive.Remove(this, &GroundCheck::Drive);
}

bool GroundCheck::Crawling() const { return crawling && crawling->MyValue(); }

void GroundCheck::Drive() {
    Transform& rig = transform();
    const Vector3 character = transformToModify->position();
    rig.position(character + Vector3{1, 1, 0});
    if (Crawling()) return;
    if (!stopCheck) ProbeSides();
    ProbeGround();
    rig.rotation(math::Identity());
    if (Crawling()) return;

    if (fallTriggered) {
        ArcStep();
        // Kept current during the arc, so the drop that started it is not noticed a second time
        // when it ends.
        oldHitPoint = currentHitPoint;
    } else if (oldHitPoint.y - currentHitPoint.y >= 1 && !noHit) {
        BeginStepDown();
    } else {
        if (!stopCheck) {
            const Vector3 p = transformToModify->position();
            tMovable->AbleToMove(true);
            // Without a hit currentHitPoint keeps its last value, so the character crosses a gap
            // at the height it had.
            tMovable->SetPosition(p.x, currentHitPoint.y + height, p.z, 1);
        }
        oldHitPoint = currentHitPoint;
    }
}

// hitValue comes in as 0. A wall or missing ground on the left makes it -1, on the right 1; the
// right side is judged last, so with both blocked 1 is sent.
void GroundCheck::ProbeSides() {
    const Transform& rig = transform();
    const float clampLength = 1.5f * groundClampCheckHeight;
    RaycastHit hit;
    auto groundBelow = [&](const Ref<Transform>& sensor) {
        const Transform& s = *sensor;
        return Physics::Raycast(s.position(), -s.up(), hit, clampLength, groundLayer, kSolidOnly);
    };

    const bool wallLeft = Physics::SphereCast(rig.position(), kSideRadius, rig.forward(), hit, kSideLength,
                                              groundLayer, kSolidOnly);
    if (wallLeft || !groundBelow(leftClampSensor)) hitValue = -1;

    const bool wallRight = Physics::SphereCast(rig.position(), kSideRadius, -rig.forward(), hit, kSideLength,
                                               groundLayer, kSolidOnly);
    if (!wallRight && groundBelow(rightClampSensor)) {
        vellTranslate->InputControl(hitValue);
    } else {
        hitValue = 1;
        vellTranslate->InputControl(1);
    }
}

void GroundCheck::ProbeGround() {
    // ProbeSides never sets 0 itself, so the value is cleared here for the next step.
    hitValue = 0;
    RaycastHit hit;
    if (Physics::SphereCast(transform().position() + Vector3{0, 1, 0}, kGroundRadius, math::Down, hit,
                            kGroundLength, groundLayer, kSolidOnly)) {
        currentHitPoint = hit.point;
        noHit = false;
        if (hit.collider && hit.collider->gameObject().CompareTag("Stairs")) {
            if (Sounder* s = sndr.lookup()) s->PlayDefault();
            if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
        }
        return;
    }
    const float z = transformToModify->position().z;
    if (z > HARDCLAMPLEFTRIGHT_.x && z < HARDCLAMPLEFTRIGHT_.y) noHit = true;
}

void GroundCheck::BeginStepDown() {
    fallCounter = 0;
    fallStartingPoint = transformToModify->position();
    const int last = kFallCurvePoints - 1;
    for (int i = 0; i < kFallCurvePoints; ++i) {
        const float x = Utility::RemapValues(0, static_cast<float>(last), fallStartingPoint.x,
                                             currentHitPoint.x + jumpDistance, static_cast<float>(i));
        // With the default curve c falls from 1 towards 0, taking y from the start height to the
        // ground. The last point samples 49/50 = 0.98, just short of the end; ArcStep sets the
        // exact landing height.
        const float c = jumpLine.Evaluate(static_cast<float>(i) / kFallCurvePoints);
        const float y = c * fallStartingPoint.y + (1 - c) * currentHitPoint.y;
        fallCurve[static_cast<std::size_t>(i)] = {x, y, currentHitPoint.z};
    }
    fallTriggered = true;
}

void GroundCheck::ArcStep() {
    const float dt = Time::fixedDeltaTime();
    fallCounter += dt;
    const float u = fallDuration > 0 ? math::Clamp(fallCounter, 0, fallDuration) / fallDuration : 1.0f;
    // Halfway, at 0.2 of 0.4 s, 0.5 * 49 = 24.5 picks point 24.
    const auto k = static_cast<std::size_t>(std::trunc(u * (kFallCurvePoints - 1)));
    const Vector3 p = transformToModify->position();
    // With a 0.02 s step, 0.02 * 45 = 0.9 of the remaining way to the point is covered.
    const Vector3 next = math::Lerp(p, fallCurve[k], dt * kArcFollowRate);
    tMovable->AbleToMove(true);
    tMovable->SetPosition(next.x, next.y, next.z, 3);
    if (fallCounter >= fallDuration) {
        fallCounter = fallDuration;
        // The landing uses the latest ground found, not the one the arc was built for.
        const Vector3 q = transformToModify->position();
        tMovable->SetPosition(q.x, currentHitPoint.y + height, q.z, 3);
        tMovable->ResetPriority(3);
        fallTriggered = false;
    }
}
