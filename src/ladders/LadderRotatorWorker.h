#pragma once
// Swings the stiffened ladder from upright on the character's back towards the wall's top edge
// while the climb state runs, and puts it back on the character when the character walks on.
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "services/StateDriver.h"

namespace DataSystem {
class Vector3Value;
}
class LadderStackWorker;

class LadderRotatorWorker : public engine::Component, public IStatable {
public:
    // Settings.
    State_Scriptable* crawling = nullptr;
    DataSystem::Vector3Value* validHitPoint = nullptr;
    engine::Event<> OnRotationFinished;
    // State.
    engine::Quaternion initialRotation{1, 0, 0, 0};
    engine::Vector3 initialPosition{0};
    // Settings.
    float duration = 0.6f;
    // State.
    float durationCOutner = 0;
    engine::Vector3 toValidPointVectorDirection{0};
    engine::Vector3 startUpAxis_Z{0, 1, 0};
    engine::Vector3 startUpStartLerpPoint{0, 1, 0};
    bool readyToRoll = false;
    bool rotationInProgress = false;
    engine::Ref<LadderStackWorker> stackWorker;

    void OnClimbingStartedHandler();
    void Drive() override;
    void OnMovementResumed();
    // The valid hit point, lowered to 0.5 above the top part when the ladder cannot reach it.
    engine::Vector3 ValidHitpointHeightCorrection() const;
    float GetAngle();
    void OnStopRotationHandler();
    void VectorBasedRotationworker();

    void Start() override;
    void OnDisable() override;

private:
    engine::Routine SetUp();
    bool subscribed_ = false;
};
