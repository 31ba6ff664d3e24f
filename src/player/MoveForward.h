#pragma once
// The character's forward drive: runs it along +x while the run state is active, ramps the speed
// up at the start of every run phase, slows it after hits and knock-downs, eases its rotation back
// and picks the running animation.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "services/StateDriver.h"

namespace engine {
class Transform;
}
namespace DataSystem {
class BoolValue;
}
class ITransformMovable;
class VellManualTranslate;
class AnimationHandler;
class LadderStackWorker;

class MoveForward : public engine::Component, public IStatable {
public:
    State_Scriptable* running = nullptr;
    float rotateDumpening = 5;
    float forwardSpeed = 8;
    float currentForwardSpeed = 0;  // the end-game flow writes it directly
    float upSpeed = 4;
    engine::Quaternion defaultRotation{1, 0, 0, 0};
    bool _shouldMove = false;
    bool _shouldMoveUp = false;
    engine::Ref<engine::Transform> target;  // destination of the move-up mode
    float smoothSpeedDownDuration = 1;
    float speedDownValueWrongLadder = 2;
    float currentSpeedDownValue = 0;
    float smoothSpeedDumpCounter = 0;
    float speedDownChangeSpeed = 2;
    bool speedDumpInProgress = false;
    ITransformMovable* tMovable = nullptr;
    engine::Ref<VellManualTranslate> vellTranslate;
    float speedUpDuration = 1;
    float speedUpCounter = 0;
    float startLowSpeed = 2;
    engine::Ref<AnimationHandler> animHandler;
    engine::Ref<LadderStackWorker> stackWorker;
    DataSystem::BoolValue* EndGameReached = nullptr;

    void Drive() override;
    void MoveForwardOnly();
    void MoveUp();
    // Subscribed to the slowdown request of the stack (a part or the character was hit).
    void SmoothDumpSpeedDown();
    // Subscribed to the knock-down's slowdown request, raised on every frame of the fall.
    void SmoothDumpEnemySpeedDown();
    // Scheduled by name 0.3 s after the last knock-down request.
    void InvokeRevertNormalSpeed();
    void SetShouldMove(bool value) { _shouldMove = value; }
    void DisableMovement() { _shouldMove = false; }
    void EnableMovement() { _shouldMove = true; }
    void StartMovingUpAlso() { _shouldMoveUp = true; }
    State_Scriptable* GetMyState() const { return running; }

    // The ticker steps of the speed-up and of the slowdown recovery.
    void SpeedUpWorker();
    void SpeedDownWorker();
    // Started callback of the run state.
    void OnRunStarted();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void EaseRotation();
    void JoinRunState();
    bool started_ = false;
    bool subscribedToState_ = false;
};
