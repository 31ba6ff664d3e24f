/*
 * Moves the character by handing positions to tMovable from Drive, at a speed that two ticker
 * workers overwrite in turn. SpeedUpWorker ramps currentForwardSpeed up from a low start; a
 * slowdown request removes it and adds SpeedDownWorker, which hands back to it when done. The
 * knock-down request acts through the floor and counter that SpeedDownWorker reads, and a delayed
 * call restores full speed. Drive depends on the run state, whereas FixedUpdate eases the rotation
 * outside it too.
 */
#include "player/MoveForward.h"

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "ladders/LadderStackWorker.h"
#include "motion/TransformPositioner.h"
#include "player/AnimationHandler.h"
#include "player/VellManualTranslate.h"
#include "services/ServiceTicker.h"

using namespace engine;

void MoveForward::Awake() {
    animHandler = GetComponent<AnimationHandler>();
    stackWorker = GetComponent<LadderStackWorker>();
    // The name must match the strings given to Invoke and CancelInvoke.
    RegisterInvokable("InvokeRevertNormalSpeed", [this] { InvokeRevertNormalSpeed(); });
}

void MoveForward::Start() {
    defaultRotation = transform().rotation();
    _shouldMove = true;
    currentForwardSpeed = forwardSpeed;
    vellTranslate = GetComponent<VellManualTranslate>();
    tMovable = gameObject().GetComponent<ITransformMovable>();
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnPlayerSlowdownReuqested.Add(this, &MoveForward::SmoothDumpSpeedDown);
        geh->OnEnemyHitSlowDownRequested.Add(this, &MoveForward::SmoothDumpEnemySpeedDown);
    }
    started_ = true;
    JoinRunState();
}

// Enabled again after its first frame, it takes its run state back.
void MoveForward::OnEnable() {
    if (started_) JoinRunState();
}

// Called from Start and from later enables; the flag keeps Drive from being subscribed twice.
void MoveForward::JoinRunState() {
    if (!running || subscribedToState_) return;
    running->OnStateDrive.Add(this, &MoveForward::Drive);
    running->OnStateStarted.Add(this, &MoveForward::OnRunStarted);
    subscribedToState_ = true;
}

void MoveForward::OnDisable() {
    if (running && subscribedToState_) {
        running->OnStateDrive.Remove(this, &MoveForward::Drive);
        running->OnStateStarted.Remove(this, &MoveForward::OnRunStarted);
    }
    subscribedToState_ = false;
    if (ServiceTicker* st = ServiceTicker::st()) {
        st->RemoveSubscriber(this, &MoveForward::SpeedUpWorker);
        st->RemoveSubscriber(this, &MoveForward::SpeedDownWorker);
    }
}

// With a 0.02 s step each call covers 0.02 * 5 = 0.1 of the remaining turn. Drive and FixedUpdate
// both call it, and two calls leave 0.9 * 0.9 = 0.81 of it.
void MoveForward::EaseRotation() {
    Transform& t = transform();
    t.rotation(math::Slerp(t.rotation(), defaultRotation, Time::fixedDeltaTime() * rotateDumpening));
}

void MoveForward::FixedUpdate() {
    EaseRotation();
}

void MoveForward::Drive() {
    EaseRotation();
    // While movement is off, the choice of animation below is skipped as well.
    if (!_shouldMove) return;
    if (!_shouldMoveUp) MoveForwardOnly();
    else if (target) MoveUp();

    if (!animHandler) return;
    if (EndGameReached && EndGameReached->MyValue()) animHandler->AnimatorTransition("Fly", "end game");
    else if (!stackWorker || stackWorker->ladderStacked.empty()) animHandler->AnimatorTransition("RunOver", "empty stack");
    else animHandler->AnimatorTransition("Run", "carrying parts");
}

void MoveForward::MoveForwardOnly() {
    const Vector3 p = transform().position() + Vector3{1, 0, 0} * currentForwardSpeed * Time::fixedDeltaTime();
    tMovable->AbleToMove(true);
    tMovable->SetPosition(p.x, p.y, p.z, 1);
}

// Only x and y follow the target; z keeps its own value, held between -2.5 and 2.5, so the part of
// the step spent on a z difference is dropped.
void MoveForward::MoveUp() {
    const Vector3 current = transform().position();
    const Vector3 q = math::MoveTowards(current, target->position(), upSpeed * Time::fixedDeltaTime());
    tMovable->AbleToMove(true);
    tMovable->SetPosition(q.x, q.y, math::Clamp(current.z, -2.5f, 2.5f), 1);
}

void MoveForward::OnRunStarted() {
    currentForwardSpeed = startLowSpeed;
    if (ServiceTicker* st = ServiceTicker::st()) st->AddSubscriber(this, &MoveForward::SpeedUpWorker);
    speedUpCounter = 0;
}

void MoveForward::SpeedUpWorker() {
    const float t = speedUpDuration > 0 ? math::Clamp01(speedUpCounter / speedUpDuration) : 1.0f;
    currentForwardSpeed = math::LerpUnclamped(startLowSpeed, forwardSpeed, t);
    speedUpCounter += Time::deltaTime();
    if (speedUpCounter >= speedUpDuration) {
        speedUpCounter = speedUpDuration;
        currentForwardSpeed = forwardSpeed;
        ServiceTicker::st()->RemoveSubscriber(this, &MoveForward::SpeedUpWorker);
    }
}

void MoveForward::SmoothDumpSpeedDown() {
    // A request during a running slowdown only restarts its counter; the worker is not subscribed
    // again.
    if (!speedDumpInProgress) {
        ServiceTicker* st = ServiceTicker::st();
        st->RemoveSubscriber(this, &MoveForward::SpeedUpWorker);
        speedDumpInProgress = true;
        currentSpeedDownValue = speedDownValueWrongLadder;
        st->AddSubscriber(this, &MoveForward::SpeedDownWorker);
    }
    smoothSpeedDumpCounter = 0;
}

void MoveForward::SpeedDownWorker() {
    const float dt = Time::deltaTime();
    smoothSpeedDumpCounter += dt;
    // Unclamped on purpose: the ramp is only read while the counter is inside its duration.
    const float ramp = smoothSpeedDownDuration > 0
                           ? currentSpeedDownValue + (forwardSpeed - currentSpeedDownValue) *
                                                         (smoothSpeedDumpCounter / smoothSpeedDownDuration)
                           : forwardSpeed;
    // The speed chases the ramp instead of jumping to it. With the defaults the ramp is at 5 after
    // 0.5 s, and a speed of 8 bottoms out a little above 5 rather than at 2.
    currentForwardSpeed = math::LerpUnclamped(currentForwardSpeed, ramp, math::Clamp01(dt * speedDownChangeSpeed));
    speedDumpInProgress = true;
    if (smoothSpeedDumpCounter >= smoothSpeedDownDuration) {
        currentForwardSpeed = forwardSpeed;
        ServiceTicker* st = ServiceTicker::st();
        st->RemoveSubscriber(this, &MoveForward::SpeedDownWorker);
        // speedUpCounter is not reset: after a finished start ramp SpeedUpWorker ends on its first
        // tick, after an interrupted one it goes on from where it stood.
        st->AddSubscriber(this, &MoveForward::SpeedUpWorker);
        speedDumpInProgress = false;
    }
}

void MoveForward::SmoothDumpEnemySpeedDown() {
    CancelInvoke("InvokeRevertNormalSpeed");
    if (vellTranslate) vellTranslate->enabled(false);
    // No worker is started here. A SpeedDownWorker already running now ramps from 0, and repeated
    // requests keep its counter from reaching the end.
    currentSpeedDownValue = 0;
    smoothSpeedDumpCounter = 0;
    Invoke("InvokeRevertNormalSpeed", 0.3f);
}

void MoveForward::InvokeRevertNormalSpeed() {
    currentSpeedDownValue = speedDownValueWrongLadder;
    currentForwardSpeed = forwardSpeed;
    if (vellTranslate) {
        // Cleared before enabling, so the translator does not resume with a value from before the
        // knock-down.
        vellTranslate->remainingDelta = Vector3{0};
        vellTranslate->enabled(true);
    }
}
