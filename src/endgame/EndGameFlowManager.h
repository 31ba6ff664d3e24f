#pragma once
// Turns the height reached on the end slope into the flight: the aim point, the multiplier, the
// slope's drawn size, then the diamond path and the speed-up to the flying speed.
#include <cstdint>
#include <vector>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/Math.h"

class State_Scriptable;
class MoveForward;
class AnimationHandler;
class LadderCrawler;
class EndGameHeightTracker;

class EndGameFlowManager : public engine::Component {
public:
    // Settings.
    State_Scriptable* endGame = nullptr;
    // Found on the same object before the first frame.
    engine::Ref<MoveForward> moveForward;
    engine::Ref<AnimationHandler> animHandler;
    engine::Ref<LadderCrawler> crawler;
    // Settings.
    DataSystem::FloatValue* achievedHeight = nullptr;
    float maxGoalHeight = 20;
    DataSystem::FloatValue* requestedDistance = nullptr;
    std::vector<int32_t> multipliers;
    DataSystem::IntValue* reachedMultiplier = nullptr;
    engine::Vector3 minimumScale{1, 1, 1};
    engine::Vector3 maximumScale{1, 1, 1};
    float startSpeed = 8;
    float endSpeed = 16;
    float speedUpDuration = 1;
    // State.
    float speedUpCounter = 0;
    engine::Vector3 startPoint{};
    engine::Vector3 endPoint{};
    engine::Ref<EndGameHeightTracker> endSlope;
    int32_t bandIndex = -1;   // the band of the last flight, -1 before one
    float slopeScale = 0;     // its slope scale parameter in [0, 1]

    void GoFly();
    // Scheduled by name 0.2 s after `GoFly`.
    void FlyWorker();
    // On the ticker's frame tick during the speed-up.
    void SpeedUpStep();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe();
    bool subscribed_ = false;
    bool started_ = false;
};
