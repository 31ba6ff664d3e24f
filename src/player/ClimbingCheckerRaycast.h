#pragma once
// Climb detection: while the character runs, probes the track ahead from above for climbable
// surfaces and hands a new one whose top lies above the character to the ladder manager.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "services/StateDriver.h"

namespace DataSystem {
class BoolValue;
class Vector3Value;
}  // namespace DataSystem
class ClimbableSurface;
class LadderManager;

class ClimbingCheckerRaycast : public engine::Component, public IStatable {
public:
    State_Scriptable* running = nullptr;
    State_Scriptable* crawlingState = nullptr;
    engine::Ref<LadderManager> lm;
    engine::LayerMask cSurfaceLayer = engine::Physics::DefaultRaycastLayers;
    float Reconrange = 100;
    float triggerDistance = 2;
    engine::Ref<ClimbableSurface> climbableCurrent;
    engine::Ref<ClimbableSurface> tmpCHecker;
    DataSystem::Vector3Value* validHitPoint = nullptr;
    float reconStartHeight = 10;
    bool findNextClimbable = false;
    int reconRayNumber = 4;
    float raySpacer = 2;
    engine::Vector3 distantClimbablePoint{0};
    DataSystem::BoolValue* crawling = nullptr;
    double nextImmediateTimeLimitter = 0;
    bool stop = false;

    void Drive() override;
    void StopMe() { stop = true; }

    // Where the wide search's probe `n` starts.
    engine::Vector3 WideProbeOrigin(int n) const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SingleProbe();
    void WideSearch();
    void Accept(ClimbableSurface& surface, const engine::Vector3& hitPoint);
    void OnRunStarted() { readyToCheck_ = true; }
    bool readyToCheck_ = false;  // set on every run start; nothing reads it
};
