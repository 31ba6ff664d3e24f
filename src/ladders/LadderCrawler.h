#pragma once
// Climbs the character up (or across) the ladder swung against a wall, part by part, and decides
// how the climb ends: onto the wall's top edge, into the wall ("HitWall"), or flat over a gap
// ("FallFlat").
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "services/StateDriver.h"

namespace engine {
class Transform;
}
namespace DataSystem {
class BoolValue;
class Vector3Value;
}  // namespace DataSystem
class AnimationHandler;
class ClimbableSurface;
class ITransformMovable;
class LadderStackWorker;
class Sounder;

class LadderCrawler : public engine::Component, public IStatable {
public:
    // Settings.
    State_Scriptable* crawling = nullptr;
    engine::Event<> ClimbingUp;     // every drive step of a climb
    engine::Event<> OnReadyToWalk;  // a climb succeeded
    engine::Ref<engine::Transform> stackHolder;  // leaves the character when a climb starts
    DataSystem::BoolValue* Crawling = nullptr;
    engine::ResponseList<> OnCrawlLadder;
    engine::ResponseList<> OnKeepMoving;
    DataSystem::Vector3Value* validHitPoint = nullptr;
    // State.
    engine::Ref<LadderStackWorker> stackWorker;
    engine::Ref<AnimationHandler> animHandler;
    int stackCounter = 0;  // the next part to climb past
    // Settings.
    float crawlSpeed = 10;
    // State.
    bool nextStopMove = false;
    bool readyToCheckHeight = false;
    bool climbUp = false;  // a climb is under way; the ladder manager ignores new walls meanwhile
    engine::Ref<ClimbableSurface> requestedClimbable;
    bool over = false;  // the run has failed for good
    // Settings.
    float failBackwardFOrce = 10;
    float shortClimbCriteria = 0.3f;  // tolerance of the length comparisons, world units
    float partSpacing = 0.3f;  // between the parts of a ladder, for telling how short one fell
    // State.
    engine::Ref<Sounder> sndr;
    engine::Ref<ITransformMovable> tMovable;
    bool animationCorrection = false;
    bool runOver = false;  // the ladder is laid across rather than up

    void OnClimbUp(ClimbableSurface* climbable);
    void OnClimbableAccepted(ClimbableSurface* climbable);
    void Drive() override;
    void Stop();
    void KeepWalkingForward();
    void ONRotationFinished() { readyToCheckHeight = true; }
    State_Scriptable* GetMyState() const { return crawling; }
    void OnKeepMovingForward();
    void LerpToValidPoint();
    void LerpCompleted();
    // Scheduled by name 0.5 s into a laid-across climb.
    void IsLadderShortOverEmptySpace();
    void GameFailed();
    void GameFailedOverEmpty();

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void RecordShortfall();
    void ClimbStep();
    void MoveTo(const engine::Vector3& p);
    void Fail(float push, const char* transition, const char* message);
    bool OnEndGameWall() const;
};
