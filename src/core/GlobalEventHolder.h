#pragma once
// The scene's single holder of the game-wide event assets and of the plain callback events that
// components raise and subscribe to in code. Reached through `GlobalEventHolder::geh()`, which
// the holder sets when it is created, before any component's first frame.
#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/LadderTypes.h"
#include "engine/Callback.h"
#include "engine/Component.h"

class IStackable;

class GlobalEventHolder : public engine::Component {
public:
    static GlobalEventHolder* geh();

    DataSystem::GameEvent* OnGameSuccess = nullptr;
    DataSystem::GameEvent* OnGameFailed = nullptr;
    DataSystem::GameEvent* OnGameCompleted = nullptr;
    DataSystem::GameEvent* OnLevelSpawned = nullptr;
    DataSystem::GameEvent* OnFly = nullptr;
    DataSystem::BoolValue* GameOver = nullptr;
    engine::Event<IStackable*> OnLadderHitObstacle;
    engine::Event<> OnClimbingStarted;
    engine::Event<> OnMovementResumed;
    engine::Event<> OnLadderHitSomething;
    engine::Event<LadderTypes> OnLaderTypeChanged;
    engine::Event<> OnPlayerSlowdownReuqested;
    engine::Event<> OnEnemyHitSlowDownRequested;
    engine::Event<> OnEndClimbReached;
    engine::Event<int> OnMultiplierReached;
    engine::Event<> OnDisableCamPlayerFollow;
    engine::Event<> OnReachedTheEndOfLadder;
    engine::Event<> OnRequestIddlePose;
    engine::Event<> OnLadderPickedUp;
    engine::Event<> StopCamFollow;
    engine::Event<> OnFlyingStarted;
    engine::Event<> OnCrystalPickedUp;
    engine::Event<> OnCrystalPickedUpSpecial;
    engine::Event<> OnEnemyHit;
    engine::Event<> OnEnemyHitFail;

    void Awake() override;
    void OnDestroy() override;
};

namespace DataSystem {

// A second, smaller holder; nothing in the game sets, raises or subscribes to it.
class EventSystemScriptable : public engine::Asset {
public:
    static EventSystemScriptable*& aInstance();
    engine::Event<int, int> OnWallDownSoreMultiplier;
};

}  // namespace DataSystem
