/*
 * Moves the character along the ladder part by part once a wall is accepted, then ends the climb
 * in success or one of two failures. OnClimbUp fixes the mode, up or across, and resets the part
 * counter; each Drive then heads for the next entry of ladderStacked. Near enough to
 * validHitPoint, OnKeepMovingForward ends the climb and fires OnReadyToWalk; if the parts run out
 * first, a comparison of lengths decides. Both failures go through Fail, which sets over, and from
 * then on Drive does nothing.
 */
#include "ladders/LadderCrawler.h"

#include <algorithm>
#include <cmath>

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "core/Vector3Value.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "feedback/CallHaptic.h"
#include "feedback/Sounder.h"
#include "ladders/IStackable.h"
#include "ladders/LadderStackWorker.h"
#include "motion/TransformPositioner.h"
#include "player/AnimationHandler.h"
#include "player/ClimbableSurface.h"
#include "services/LevelOutcome.h"
#include "services/ServiceTicker.h"

using namespace engine;

namespace {

Vector3 PartPosition(const engine::Ref<IStackable>& part) { return part->GetTransformable()->GetMyTransform().position(); }

void Haptic(void (CallHaptic::*kind)()) {
    if (CallHaptic* haptic = CallHaptic::_aInstance()) (haptic->*kind)();
}

}  // namespace

void LadderCrawler::Awake() {
    RegisterInvokable("IsLadderShortOverEmptySpace", [this] { IsLadderShortOverEmptySpace(); });
}

void LadderCrawler::Start() {
    sndr = GetComponent<Sounder>();
    stackWorker = GetComponent<LadderStackWorker>();
    tMovable = gameObject().GetComponent<ITransformMovable>();
    animHandler = GetComponent<AnimationHandler>();
    if (crawling) crawling->OnStateDrive.Add(this, &LadderCrawler::Drive);
}

void LadderCrawler::OnDisable() {
    if (crawling) crawling->OnStateDrive.Remove(this, &LadderCrawler::Drive);
}

bool LadderCrawler::OnEndGameWall() const { return requestedClimbable && requestedClimbable->EndGame; }

void LadderCrawler::MoveTo(const Vector3& p) {
    if (tMovable) {
        tMovable->AbleToMove(true);
        tMovable->SetPosition(p.x, p.y, p.z, 1);
    } else {
        transform().position(p);
    }
}

// climbUp is set last because Drive ignores its steps until then. Detached, the holder stays where
// it is while the character moves along the ladder; LadderParenting::ReParent puts it back
// afterwards.
void LadderCrawler::OnClimbUp(ClimbableSurface* climbable) {
    if (Crawling) Crawling->MyValue(true);
    OnClimbableAccepted(climbable);
    stackCounter = 0;
    OnCrawlLadder.Invoke();
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.OnClimbingStarted.empty()) events.OnClimbingStarted.Invoke();
    if (stackHolder) stackHolder->SetParent(nullptr);
    climbUp = true;
}

void LadderCrawler::OnClimbableAccepted(ClimbableSurface* climbable) {
    runOver = false;
    if (climbable && climbable->FailSurface) stackWorker->GameOverHandler();
    requestedClimbable = climbable;
    // The edge must already be in validHitPoint. An edge 3 ahead and 1 higher gives 1 / 3.16 =
    // 0.32, so the ladder counts as laid across; 1 ahead and 2 higher gives 0.89, a climb.
    const Vector3 toEdge = math::Normalized(validHitPoint->Value - transform().position());
    // Laid across unless the edge is more than 30 degrees above the horizontal.
    runOver = !(glm::dot(math::Up, toEdge) > 0.5f);
}

void LadderCrawler::Drive() {
    if (over || !climbUp) return;
    if (!ClimbingUp.empty()) ClimbingUp.Invoke();
    ClimbStep();
}

void LadderCrawler::ClimbStep() {
    if (Crawling) Crawling->MyValue(true);
    if (over) return;
    const int n = static_cast<int>(stackWorker->ladderStacked.size());
    const Vector3 H = validHitPoint->Value;
    const Vector3 A = stackWorker->stackHead->position();

    if (n >= 1 && stackCounter <= n - 1) {
        const engine::Ref<IStackable>& part = stackWorker->ladderStacked[static_cast<std::size_t>(stackCounter)];
        const Vector3 P = PartPosition(part);
        const Vector3 C = transform().position();
        // Each step covers a fraction of the remaining gap: at 0.02 s and speed 10 that is 0.2.
        // The clamp keeps a long frame from overshooting the part.
        MoveTo(C + (P - C) * math::Clamp01(Time::deltaTime() * crawlSpeed));

        // Compared with a squared distance, so 0.02 means within about 0.14 units.
        float threshold = 0.02f;
        // Pose and animation are set on the first step only; OnKeepMovingForward clears the flag
        // for the next climb.
        if (!animationCorrection) {
            if (runOver) {
                Invoke("IsLadderShortOverEmptySpace", 0.5f);
                if (animHandler) animHandler->AnimatorTransition("RunOver", "crawler setting run over ladder");
                transform().rotation(math::Euler(-90, 90, -90));
                threshold = 0.1f;
            } else {
                const float x = part->GetTransformable()->GetMyTransform().eulerAngles().x;
                transform().rotation(math::Euler(x, 90, -90));
                if (animHandler) animHandler->AnimatorTransition("Climb", "crawler Climb over ladder");
            }
            animationCorrection = true;
        }
        if (math::SqrMagnitude(transform().position() - P) < threshold) {
            part->OnClimbNotify();
            ++stackCounter;
            Haptic(&CallHaptic::HapticLight);
            if (sndr) sndr->PlaySoundHandler("OnClimb");
        }
        // The distance still missing, measured from the stack head: with the edge 3 away and the
        // character 2.75 away, 0.25 is within the 0.3 tolerance and the climb ends, even if parts
        // remain.
        const float reached = math::Distance(H, A) - math::Distance(A, transform().position());
        if (reached <= shortClimbCriteria) {
            nextStopMove = true;
            OnKeepMovingForward();
        }
        return;
    }

    // Without any parts an ordinary wall fails at once, while an end-game wall still counts as
    // reached.
    if (n == 0) {
        if (!OnEndGameWall()) {
            if (runOver) GameFailedOverEmpty();
            else GameFailed();
            return;
        }
        nextStopMove = true;
        OnKeepMovingForward();
        return;
    }

    // All parts are passed. Head to edge 3 and head to last part 2.5 leave 0.5, more than 0.3, so
    // an upward climb fails; a laid-across ladder is measured again from the last part's
    // connection point.
    const Vector3 T = PartPosition(stackWorker->ladderStacked.back());
    const float toEdge = math::Distance(H, A);
    const float ladder = math::Distance(A, T);
    if (toEdge > ladder && toEdge - ladder > shortClimbCriteria && !OnEndGameWall()) {
        if (runOver) IsLadderShortOverEmptySpace();
        else GameFailed();
        return;
    }
    nextStopMove = true;
    OnKeepMovingForward();
}

// An end-game wall only sends the event: climbUp stays true, so the ladder manager turns further
// walls away. Otherwise AllLadderClimbed comes before OnReadyToWalk, because the manager removes
// climbed parts in answer to that event. With 5 parts, a counter of 4 already counts as all
// climbed.
void LadderCrawler::OnKeepMovingForward() {
    if (OnEndGameWall()) {
        if (!OnReadyToWalk.empty()) OnReadyToWalk.Invoke();
        return;
    }
    const int n = static_cast<int>(stackWorker->ladderStacked.size());
    if (stackCounter >= n - 1) stackWorker->AllLadderClimbed();
    if (runOver) stackWorker->AllLadderClimbed();  // a crossed ladder is used up whole
    climbUp = false;
    nextStopMove = false;
    readyToCheckHeight = false;
    ServiceTicker::st()->CommandExecutionService(
        *this, 0, [this] { LerpToValidPoint(); }, "moveLerp", [this] { LerpCompleted(); }, 0.3f, true);
    if (!OnReadyToWalk.empty()) OnReadyToWalk.Invoke();
    animationCorrection = false;
}

// Only the height changes, closing part of the gap each step; LerpCompleted then sets the final
// height exactly.
void LadderCrawler::LerpToValidPoint() {
    const Vector3 C = transform().position();
    const Vector3 target(C.x, validHitPoint->Value.y + 0.2f, C.z);
    MoveTo(C + (target - C) * math::Clamp01(Time::deltaTime() * 6));
}

void LadderCrawler::LerpCompleted() {
    const Vector3 C = transform().position();
    MoveTo({C.x, validHitPoint->Value.y + 0.2f, C.z});
}

// The timer may call this after the climb has ended or the stack has emptied, hence the guards.
// With the edge 3 from the stack, a tip at 2.6 is short of 2.7 and fails; one at 2.8 passes.
void LadderCrawler::IsLadderShortOverEmptySpace() {
    if (over || !stackWorker || stackWorker->ladderStacked.empty()) return;
    Transform* tip = stackWorker->ladderStacked.back()->GetMyConnectionPoint();
    const Vector3 Q = tip ? tip->position() : PartPosition(stackWorker->ladderStacked.back());
    const Vector3 S = stackWorker->transform().position();
    if (math::Distance(Q, S) <= math::Distance(S, validHitPoint->Value) - shortClimbCriteria)
        GameFailedOverEmpty();
}

void LadderCrawler::Stop() {
    over = true;
    if (Crawling) Crawling->MyValue(false);
}

void LadderCrawler::KeepWalkingForward() {
    if (Crawling) Crawling->MyValue(false);
    OnKeepMoving.Invoke();
    if (animHandler) animHandler->AnimatorTransition("Run", "Crawler setting run regular event");
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.OnMovementResumed.empty()) events.OnMovementResumed.Invoke();
}

// The body stops being kinematic before the push, as a kinematic body ignores forces. The push is
// a velocity change, so mass plays no part; a negative value throws the character against its
// right axis.
void LadderCrawler::Fail(float push, const char* transition, const char* message) {
    Stop();
    stackWorker->GameOverHandler();
    if (DataSystem::GameEvent* failed = GlobalEventHolder::geh()->OnGameFailed) failed->RaiseEmpty();
    // The character usually carries a kinematic body already (for its triggers): that one is
    // handed to the physics rather than stacking a second body on the object.
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) body = &gameObject().AddComponent<Rigidbody>();
    body->isKinematic(false);
    body->useGravity(true);
    body->freezeRotation(true);
    body->AddForce(transform().right() * push, ForceMode::VelocityChange);
    gameObject().AddComponent<BoxCollider>();
    if (animHandler) animHandler->AnimatorTransition(transition, message);
    Haptic(&CallHaptic::HeavyHaptic);
}

// How short the ladder fell, before its parts fall off: the parts it had, and the parts of the
// same spacing that would have reached the top with the allowed miss.
void LadderCrawler::RecordShortfall() {
    LevelOutcome& outcome = LevelOutcome::Current();
    // A count of zero or more means a shortfall is already recorded, and the first record stands.
    if (outcome.partsCarried >= 0 || !stackWorker || !stackWorker->stackHead) return;
    const auto& parts = stackWorker->ladderStacked;
    const int n = static_cast<int>(parts.size());
    const float toEdge = math::Distance(validHitPoint->Value, stackWorker->stackHead->position()) - shortClimbCriteria;
    float spacing = partSpacing;
    if (n >= 2) spacing = math::Distance(PartPosition(parts.front()), PartPosition(parts.back())) / static_cast<float>(n - 1);
    outcome.partsCarried = n;
    // The result is at least one more than carried. With 5 parts spaced 0.3 and 2.8 to cover, 9.33
    // rounds up to 10; a spacing near zero skips the division.
    outcome.partsNeeded = spacing > 0.01f ? std::max(n + 1, static_cast<int>(std::ceil(toEdge / spacing))) : n + 1;
}

// The outcome is set before Fail raises the failed event, so that its listeners can already read
// it.
void LadderCrawler::GameFailed() {
    RecordShortfall();
    LevelOutcome::Set(LevelOutcomeKind::FailWall, "HitWall");
    Fail(-failBackwardFOrce, "HitWall", "Crawler calls hit wall");
}

void LadderCrawler::GameFailedOverEmpty() {
    RecordShortfall();
    LevelOutcome::Set(LevelOutcomeKind::FailEmpty, "FallFlat");
    Fail(failBackwardFOrce, "FallFlat", "Crawler calls fall flat");
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.StopCamFollow.empty()) events.StopCamFollow.Invoke();
}
