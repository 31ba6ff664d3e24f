#pragma once
// Keeps the running character on the ground and inside the track: a rig just ahead of and above
// the character finds the ground below and sets the character's height, probes both sides for
// walls and missing ground and pushes back through the steering translator, and replaces a drop
// of a unit or more by a precomputed arc.
#include <vector>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "services/StateDriver.h"

namespace engine {
class Transform;
}
namespace DataSystem {
class BoolValue;
}
class ITransformMovable;
class VellManualTranslate;
class Sounder;

class GroundCheck : public engine::Component, public IStatable {
public:
    static constexpr int kFallCurvePoints = 50;

    engine::Vector2 HARDCLAMPLEFTRIGHT_{-2.8f, 2.8f};  // world z band in which no ground is a gap
    State_Scriptable* Running = nullptr;
    engine::Ref<engine::Transform> transformToModify;  // the character
    engine::Ref<engine::Transform> leftClampSensor;    // +z side
    engine::Ref<engine::Transform> rightClampSensor;   // -z side
    engine::LayerMask groundLayer = engine::Physics::DefaultRaycastLayers;
    float height = 0;
    float groundClampCheckHeight = 2;
    engine::Vector3 currentHitPoint{0};
    bool stopCheck = false;
    engine::Ref<VellManualTranslate> vellTranslate;
    int hitValue = 0;
    engine::Vector3 oldHitPoint{0};
    bool fallTriggered = false;
    float fallDuration = 0.4f;
    float fallCounter = 0;
    engine::Vector3 fallStartingPoint{0};
    std::vector<engine::Vector3> fallCurve;
    ITransformMovable* tMovable = nullptr;
    DataSystem::BoolValue* crawling = nullptr;
    engine::AnimationCurve jumpLine = engine::AnimationCurve::EaseInOut(0, 1, 1, 0);
    float jumpDistance = 1;
    bool noHit = false;
    engine::Ref<Sounder> sndr;

    void Drive() override;
    void OnClimbingUp() { stopCheck = true; }
    void OnResumeRunning() { stopCheck = false; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void ProbeSides();
    void ProbeGround();
    void BeginStepDown();
    void ArcStep();
    bool Crawling() const;
};
