/*
 * Runs the flight from the end state's start event to full flying speed. GoFly announces the
 * flight, then fixes the start and aim points, the band and the multiplier from the achieved
 * height, and schedules FlyWorker. FlyWorker has the spawner lay the diamonds, starts the
 * animation and puts SpeedUpStep on the ticker, which takes itself off when the time is up. The
 * points pass between these steps through fields, so GoFly has to run first.
 */
#include "endgame/EndGameFlowManager.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalEventHolder.h"
#include "core/Utility.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameHeightTracker.h"
#include "endgame/LevelWin.h"
#include "engine/World.h"
#include "player/AnimationHandler.h"
#include "services/ServiceTicker.h"
#include "services/StateDriver.h"
#include "player/MoveForward.h"
#include "ladders/LadderCrawler.h"

void EndGameFlowManager::Awake() {
    // Invoke finds the worker by this name, so the text must match the one in GoFly.
    RegisterInvokable("FlyWorker", [this] { FlyWorker(); });
    // The world's record of a won level is made now, with the scene, instead of at the landing.
    LevelWin::Won();
}

void EndGameFlowManager::Start() {
    moveForward = GetComponent<MoveForward>();
    animHandler = GetComponent<AnimationHandler>();
    crawler = GetComponent<LadderCrawler>();
    started_ = true;
    Subscribe();
}

// Subscribed before the first frame, and again on every later activation.
void EndGameFlowManager::OnEnable() {
    if (started_) Subscribe();
}

void EndGameFlowManager::Subscribe() {
    // The flag keeps Start and a later OnEnable from adding GoFly twice, which would start the
    // flight twice.
    if (!endGame || subscribed_) return;
    endGame->OnStateStarted.Add(this, &EndGameFlowManager::GoFly);
    subscribed_ = true;
}

void EndGameFlowManager::OnDisable() {
    // The state asset outlives the scene: leave it when this component goes.
    if (endGame && subscribed_) endGame->OnStateStarted.Remove(this, &EndGameFlowManager::GoFly);
    subscribed_ = false;
}

void EndGameFlowManager::OnDestroy() {
    // Destroyed in the middle of the speed-up, the component must leave the ticker, or the ticker
    // would call a dead object.
    if (ServiceTicker* st = ServiceTicker::st()) st->RemoveSubscriber(this, &EndGameFlowManager::SpeedUpStep);
}

void EndGameFlowManager::GoFly() {
    endSlope = world().FindObjectOfType<EndGameHeightTracker>();

    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        if (!geh->OnFlyingStarted.empty()) geh->OnFlyingStarted.Invoke();
        if (geh->OnFly) geh->OnFly->RaiseEmpty();
    }

    startPoint = transform().position();
    const float h = std::clamp(achievedHeight ? achievedHeight->MyValue() : 0.0f, 0.0f, maxGoalHeight);
    const float D = requestedDistance ? requestedDistance->MyValue() : 0.0f;
    // The flight covers 20% of the requested distance at height 0 and all of it at the maximum: D
    // = 300 and h = 10 of 20 put the aim point 180 ahead.
    endPoint = {startPoint.x + Utility::RemapValues(0, maxGoalHeight, 0.2f * D, D, h), -4, startPoint.z};

    EndGameHeightTracker* tracker = endSlope.lookup();
    // The flying events have been raised by now, but without a tracker or multipliers no band is
    // chosen and FlyWorker is not scheduled.
    if (!tracker || multipliers.empty()) return;

    const int32_t n = static_cast<int32_t>(multipliers.size());
    // Ten multipliers and h = 10 of 20 give 4.5, so band 4; the scale parameter below is then (4 -
    // 1) / (9 - 1) = 0.375. Band 0 would give a negative parameter, which the clamp lifts to 0.
    const float band = Utility::RemapValues(0, maxGoalHeight, 0, static_cast<float>(n - 1), h);
    // Truncated toward zero; a non-finite band (maxGoalHeight 0) counts as the lowest.
    const int32_t k = std::isfinite(band) ? std::clamp(static_cast<int32_t>(band), 0, n - 1) : 0;
    bandIndex = k;

    // With fewer than three bands the scale's input range is empty: the slope keeps its minimum.
    const float t = n >= 3 ? std::clamp(Utility::RemapValues(1, static_cast<float>(n - 1), 0, 1, static_cast<float>(k)), 0.0f, 1.0f)
                           : 0.0f;
    slopeScale = t;
    if (tracker->slope) tracker->SetScale(minimumScale + (maximumScale - minimumScale) * t);

    if (reachedMultiplier) reachedMultiplier->MyValue(multipliers[static_cast<std::size_t>(k)]);
    Invoke("FlyWorker", 0.2f);
}

void EndGameFlowManager::FlyWorker() {
    auto* spawner = GetComponent<EndGameDiamondSpawner>();
    if (!spawner) return;
    spawner->InitializeSpawner(startPoint, endPoint);
    if (AnimationHandler* anim = animHandler.lookup()) anim->AnimatorTransition("Fly");
    speedUpCounter = 0;
    ServiceTicker::st()->AddSubscriber(this, &EndGameFlowManager::SpeedUpStep);
}

void EndGameFlowManager::SpeedUpStep() {
    speedUpCounter += engine::Time::deltaTime();
    // With the default speeds and duration, 0.25 s gives 8 + 8 * 0.25 = 10. A duration of zero
    // goes straight to the end speed.
    const float u = std::clamp(speedUpDuration > 0 ? speedUpCounter / speedUpDuration : 1.0f, 0.0f, 1.0f);
    if (MoveForward* drive = moveForward.lookup()) drive->currentForwardSpeed = startSpeed + (endSpeed - startSpeed) * u;
    // Checked after the speed is set, so the last step leaves exactly endSpeed.
    if (speedUpCounter >= speedUpDuration) ServiceTicker::st()->RemoveSubscriber(this, &EndGameFlowManager::SpeedUpStep);
}
