/*
 * Coordinates a climb between the crawler, the stack and the state driver, and keeps the ladder
 * colour. AcceptValidClimbable starts a climb and activates its states; the crawler's
 * OnReadyToWalk then leads to ReadyTOWalk, which clears the used parts, puts the holder back and
 * resumes running. The colour lives in playerStartType, which GetAssignedType turns into a
 * definition for pickups, character and stack. Subscriptions are made shortly after activation and
 * undone in OnDisable.
 */
#include "ladders/LadderManager.h"

#include <algorithm>

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "ladders/IStackable.h"
#include "ladders/LadderCrawler.h"
#include "ladders/LadderRotatorWorker.h"
#include "ladders/LadderStackWorker.h"
#include "player/ClimbableSurface.h"
#include "services/StateDriver.h"

#include "player/GroundCheck.h"

using namespace engine;

namespace {

// Lanes from a sideways position (or a draw in [-0.6, 0.6]): 0 right, 1 middle, 2 left.
int LaneOf(float z) { return z <= -0.3f ? 0 : (z > 0.3f ? 2 : 1); }

}  // namespace

// Invoke refers to these by name, so the strings must match those passed to it.
void LadderManager::Awake() {
    RegisterInvokable("Initialize", [this] { Initialize(); });
    RegisterInvokable("OnResumeGroundCheck", [this] { OnResumeGroundCheck(); });
}

void LadderManager::OnEnable() {
    if (endGameReached) endGameReached->MyValue(false);
    stDriver = GetComponent<StateDriver>();
    Invoke("Initialize", 0.02f);
}

void LadderManager::Initialize() {
    // Once per activation: the callbacks belong to this scene's objects and leave with them.
    if (!subscribed_) {
        subscribed_ = true;
        if (crawler) crawler->OnReadyToWalk.Add(this, &LadderManager::ReadyTOWalk);
        if (rotationWorker) rotationWorker->OnRotationFinished.Add(this, &LadderManager::OnRotationFinishedHandler);
        GlobalEventHolder::geh()->OnLaderTypeChanged.Add(this, &LadderManager::OnLadderTypeChanged);
    }
    DataSystem::GameEvent* success = GlobalEventHolder::geh()->OnGameSuccess;
    if (bonusLevelLoaded && bonusLevelLoaded->Value && success && !bonusSubscribed_) {
        bonusSubscribed_ = true;
        success->OnRaiseEmpty.Add(this, &LadderManager::ONBonusSuccess);
    }
}

// Cancelling first keeps a pending Initialize from subscribing after the manager is disabled.
void LadderManager::OnDisable() {
    CancelInvoke("Initialize");
    GlobalEventHolder* events = GlobalEventHolder::geh();
    // The success event is an asset that outlives the scene: leave it without fail.
    if (bonusLevelLoaded && events && events->OnGameSuccess)
        events->OnGameSuccess->OnRaiseEmpty.Remove(this, &LadderManager::ONBonusSuccess);
    bonusSubscribed_ = false;
    if (subscribed_) {
        subscribed_ = false;
        if (crawler) crawler->OnReadyToWalk.Remove(this, &LadderManager::ReadyTOWalk);
        if (rotationWorker) rotationWorker->OnRotationFinished.Remove(this, &LadderManager::OnRotationFinishedHandler);
        if (events) events->OnLaderTypeChanged.Remove(this, &LadderManager::OnLadderTypeChanged);
    }
    if (endGameReached) endGameReached->MyValue(false);
}

// The middle band covers 0.6 of the 1.2 drawn from and each side lane 0.3, so the middle comes up
// about half the time.
int LadderManager::DrawLane() { return LaneOf(world().random().Range(-0.6f, 0.6f)); }

// Colours every worker found and, among the randomizable ones, keeps those in the drawn lane and
// switches the rest off. A new chunk, or five kept pickups, brings a new draw, which may give the
// same lane again. Workers are taken in order of x, and one at the same x as the last kept pickup
// is dropped.
void LadderManager::SetPickupType() {
    std::vector<LadderTypeWorker*> workers = world().FindObjectsOfType<LadderTypeWorker>();
    std::stable_sort(workers.begin(), workers.end(), [](LadderTypeWorker* a, LadderTypeWorker* b) {
        return a->transform().position().x < b->transform().position().x;
    });

    // A start colour outside the definitions falls back to the first one.
    const int32_t start = lastColor ? lastColor->Value : 0;
    // The list needs at least one entry: at(0) throws on an empty one.
    const LadderTypeDefinition& levelColour =
        allLaderTypes.at(start >= 0 && static_cast<std::size_t>(start) < allLaderTypes.size()
                             ? static_cast<std::size_t>(start) : 0);
    playerStartType = levelColour.myType;
    // Opens the time gate below, so the level's colour is applied even at time 0.
    typeChangeCounter = -1;
    OnLadderTypeChanged(levelColour.myType);

    int lane = DrawLane();
    int count = 0;
    float bestX = -100000;
    for (LadderTypeWorker* w : workers) {
        const Transform* parent = w->transform().parent();
        const std::string& chunkName = parent ? parent->gameObject().name : std::string();
        if (chunkName != currentChunkName) {
            currentChunkName = chunkName;
            count = 0;
            lane = DrawLane();
        } else if (count >= 5) {
            count = 0;
            lane = DrawLane();
        }
        w->SetNewDefinition(GetAssignedType());
        // A worker outside any chunk is kept as it is rather than asked.
        if (!w->CInfo || !w->IsRandomizable()) continue;
        const Vector3 p = w->transform().position();
        if (LaneOf(p.z) == lane && p.x > bestX) {
            w->SetNewDefinition(GetAssignedType());
            bestX = p.x;
            ++count;
        } else {
            w->gameObject().SetActive(false);
        }
    }
}

// A type's number is its index, so the list must keep the enum's order. Type 3 with only three
// entries falls back to entry 0, and an empty list gives a default definition.
LadderTypeDefinition LadderManager::GetLadderType(LadderTypes type) const {
    const int index = static_cast<int>(type);
    if (index >= 1 && index <= 3 && static_cast<std::size_t>(index) < allLaderTypes.size())
        return allLaderTypes[static_cast<std::size_t>(index)];
    return allLaderTypes.empty() ? LadderTypeDefinition{} : allLaderTypes[0];
}

// After a change at 10 s with a blocker of 2, further changes are dropped up to and including 12
// s. playerStartType is set before GetAssignedType is called, which reads it.
void LadderManager::OnLadderTypeChanged(LadderTypes newDefinition) {
    if (!(Time::time() > typeChangeCounter)) return;
    playerStartType = newDefinition;
    // Yellow paints the character too, like every other colour.
    if (playerMesh) playerMesh->sharedMaterial(GetAssignedType().mat);
    stackWOrker->UpdateCurrentStackType(GetAssignedType());
    typeChangeCounter = Time::time() + typeChangeBlocker;
}

// Walls are ignored during a climb, and also after one that failed midway, since failing leaves
// climbUp set. The new states go active last, once the crawler has its wall and a reset counter.
void LadderManager::AcceptValidClimbable(ClimbableSurface* climbable) {
    if (!climbable || crawler->climbUp) return;
    if (climbable->EndGame && endGameReached) endGameReached->MyValue(true);
    stDriver->ClearStates();
    requestedClimbable = climbable;
    ReadyToCrawl();
    stDriver->SetActiveState({LadderRotating, Crawling});
}

void LadderManager::ReadyToCrawl() {
    if (groundCheck) groundCheck->stopCheck = true;
    stackWOrker->RefreshStack();
    crawler->OnClimbUp(requestedClimbable.lookup());
    stackWOrker->StiffenTheLadder(1);
}

// Runs inside the crawler's OnReadyToWalk. The order matters: climbed parts go before the
// remaining ones are reassigned, and the holder returns to the character before walking resumes.
void LadderManager::ReadyTOWalk() {
    const bool endGame = endGameReached && endGameReached->Value;
    // The climbed parts leave with their own removal push, at the end slope as at any wall.
    Deparent();
    RemoveClimbed();
    ReassignLadder();
    Reparent();
    ContinueWalk();
    if (endGame) {
        stDriver->ClearStates();
        stDriver->SetActiveState({Running, EndGame});
    } else {
        stDriver->SetActiveState({Running});
    }
}

// Ground checks, stopped in ReadyToCrawl, come back only 0.2 s after the walk resumes.
void LadderManager::ContinueWalk() {
    crawler->KeepWalkingForward();
    Invoke("OnResumeGroundCheck", 0.2f);
}

void LadderManager::OnResumeGroundCheck() {
    if (groundCheck) groundCheck->stopCheck = false;
}

void LadderManager::Deparent() { stackWOrker->DeParent(); }
void LadderManager::RemoveClimbed() { stackWOrker->RemoveClimbedLadder(); }
void LadderManager::ReassignLadder() { stackWOrker->ReAssignRemainingLadder(); }
void LadderManager::Reparent() { if (laderParenting) laderParenting->ReParent(); }

// Moves the start colour on by one and wraps before the last entry: with four definitions 0, 1 and
// 2 take turns, and 3 is not chosen here.
void LadderManager::ONBonusSuccess() {
    if (!bonusLevelLoaded || !bonusLevelLoaded->Value || !lastColor) return;
    int32_t next = DataSystem::SaturatingAdd(lastColor->Value, 1);
    if (next >= static_cast<int32_t>(allLaderTypes.size()) - 1) next = 0;
    lastColor->MyValue(next);
}

void LadderManager::OnRotationFinishedHandler() { if (crawler) crawler->readyToCheckHeight = true; }

// Must run while the holder still sits in its mount, since the pose read here is the one ReParent
// restores.
void LadderParenting::OnEnable() {
    if (!stackHeadDeparentingObject) return;
    initialRotation = stackHeadDeparentingObject->localRotation();
    initialPosition = stackHeadDeparentingObject->localPosition();
}

void LadderParenting::ReParent() {
    Transform& holder = *stackHeadDeparentingObject;
    holder.SetParent(&transform(), true);
    holder.localRotation(initialRotation);
    holder.localPosition(initialPosition);
}

void LadderParenting::Deparent() { stackHeadDeparentingObject->SetParent(nullptr); }
