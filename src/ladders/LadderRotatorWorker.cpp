/*
 * Tilts the transform step by step while a climb lasts. SetUp stores the resting local pose and
 * hooks three handlers to the crawling state: the start handler freezes the aim and clears the
 * timer, the drive handler turns the transform a little further, and the completed handler puts
 * the stored pose back. The readyToRoll flag, set at the start and cleared at the end, lets drive
 * ticks act only in between.
 */
#include "ladders/LadderRotatorWorker.h"

#include <algorithm>

#include "core/Vector3Value.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "feedback/CallHaptic.h"
#include "ladders/IStackable.h"
#include "ladders/LadderStackWorker.h"

using namespace engine;

void LadderRotatorWorker::Start() { StartCoroutine(SetUp()); }

Routine LadderRotatorWorker::SetUp() {
    initialRotation = transform().localRotation();
    initialPosition = transform().localPosition();
    stackWorker = gameObject().GetComponentInParent<LadderStackWorker>(true);
    co_await WaitForSeconds{0.2f};
    if (!crawling || subscribed_) co_return;
    subscribed_ = true;
    crawling->OnStateStarted.Add(this, &LadderRotatorWorker::OnClimbingStartedHandler);
    crawling->OnStateDrive.Add(this, &LadderRotatorWorker::Drive);
    crawling->OnStateCompleted.Add(this, &LadderRotatorWorker::OnMovementResumed);
}

void LadderRotatorWorker::OnDisable() {
    if (!subscribed_) return;
    subscribed_ = false;
    crawling->OnStateStarted.Remove(this, &LadderRotatorWorker::OnClimbingStartedHandler);
    crawling->OnStateDrive.Remove(this, &LadderRotatorWorker::Drive);
    crawling->OnStateCompleted.Remove(this, &LadderRotatorWorker::OnMovementResumed);
}

Vector3 LadderRotatorWorker::ValidHitpointHeightCorrection() const {
    Vector3 p = validHitPoint->Value;
    if (IStackable* top = stackWorker ? stackWorker->GetLastLadder() : nullptr) {
        const float topY = top->GetTransformable()->GetMyTransform().position().y;
        // With the top part at height 3, a hit at 5 becomes 3.5, while a hit at 2 stays as it is.
        if (p.y > topY) p.y = topY + 0.5f;
    }
    return p;
}

float LadderRotatorWorker::GetAngle() {
    durationCOutner = 0;
    const Vector3 o = transform().position();
    const Vector3 hit = validHitPoint->Value;
    float y = hit.y;
    if (IStackable* top = stackWorker ? stackWorker->GetLastLadder() : nullptr)
        y = std::min(y, top->GetTransformable()->GetMyTransform().position().y);
    return math::Angle(math::Up, Vector3(0.7f, y - o.y, hit.z - o.z));
}

void LadderRotatorWorker::OnClimbingStartedHandler() {
    // Called for its side effect: it zeroes durationCOutner, and the angle it returns is dropped.
    GetAngle();
    toValidPointVectorDirection = ValidHitpointHeightCorrection() - transform().position();
    startUpAxis_Z = math::Up;
    startUpStartLerpPoint = math::Up;
    readyToRoll = true;
}

void LadderRotatorWorker::Drive() { VectorBasedRotationworker(); }

void LadderRotatorWorker::VectorBasedRotationworker() {
    if (!readyToRoll) return;
    rotationInProgress = true;
    durationCOutner += Time::deltaTime();
    // Once the time is up the last pose is held. A duration of 0 also leaves here, before the
    // division below.
    if (durationCOutner >= duration) {
        durationCOutner = duration;
        return;
    }
    const Vector3 u = startUpAxis_Z;
    const Vector3 d = toValidPointVectorDirection;
    // a is normal to the plane of axis and aim, c lies along u, and forward ends up square to u,
    // facing away from the aim: u (0,1,0) and d (0,1,1) give forward (0,0,-1).
    const Vector3 a = glm::cross(u, d);
    const Vector3 b = glm::cross(a, u);
    Vector3 c = glm::cross(b, a);
    const float t = math::Clamp01(0.6f * durationCOutner / duration);
    // The counter is below duration here, so t stays under 0.6 and the axis stops short of the
    // aim. For d (0,3,4) and t 0.3 it is (0,1.6,1.2), about 37 of the full 53 degrees. This
    // frame's turn still uses the axis copied into u.
    startUpAxis_Z = startUpStartLerpPoint + (d - startUpStartLerpPoint) * t;
    if (glm::dot(math::Normalized(transform().up()), math::Normalized(d)) < 0) c = -c;
    const Vector3 forward = glm::cross(c, a);
    // An aim straight along the axis gives no plane to turn in; the ladder stays as it is.
    if (math::SqrMagnitude(forward) < 1e-12f) return;
    transform().forward(forward);
}

void LadderRotatorWorker::OnMovementResumed() {
    readyToRoll = false;
    transform().localRotation(initialRotation);
    transform().localPosition(initialPosition);
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
}

void LadderRotatorWorker::OnStopRotationHandler() {
    rotationInProgress = false;
    if (!OnRotationFinished.empty()) OnRotationFinished.Invoke();
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
}
