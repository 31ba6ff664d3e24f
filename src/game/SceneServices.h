#pragma once
// The game scene's services: the assets it wires together, what SetUpWorld was asked for, and
// the object that carries the save store, the event holder, the ticker, the initializer, the
// level flow's bookkeeping, the object pool and the haptics caller.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/World.h"
#include "content/Content.h"
#include "interface/Upgrades.h"

namespace DataSystem {
class DataCenter;
}
class Analytics;
class GameManager;
class CallHaptic;
namespace GameLogic {
class ObjectPooler;
}

namespace game {

// What SetUpWorld was asked for, kept by the world for the scene builds.
struct GameSetup {
    Content content;
    int levelOverride = -1;  // applied once, after the save store has loaded, at the next build
    std::optional<int32_t> seedOverride;
    std::optional<int> lastBonusOverride;  // the same, for the last bonus level won
    std::vector<UpgradeLevel> upgradeOverride;  // the same, for the upgrade levels
};

// Assets the scene wires together (they outlive scene loads).
struct SceneAssets {
    DataSystem::IntValue* playerLevel;
    DataSystem::IntValue* startedLevel;
    DataSystem::IntValue* levelSeed;
    DataSystem::IntValue* lastBonusLoaded;
    DataSystem::BoolValue* bonusLoaded;
    DataSystem::IntValue* mainScore;
    DataSystem::IntValue* currency;
    DataSystem::GameEvent* onGameSuccess;
    DataSystem::GameEvent* onGameFailed;
    DataSystem::GameEvent* onGameCompleted;
    DataSystem::GameEvent* onLevelSpawned;
    DataSystem::GameEvent* onFly;
    DataSystem::GameEvent* onGameInitialized;
    DataSystem::BoolValue* gameOver;

    static SceneAssets Of(engine::World& w);
};

// The pools of the object pool, by position: callers address a pool by its index.
struct EffectPools {
    static constexpr int PickupSparkle = 0;  // a ladder part taken onto the stack
    static constexpr int CrystalBurst = 1;   // a crystal collected
    static constexpr int kCopies = 6;        // made at start-up, per pool
};
// Registers the pools' effect templates ("effect/pickupSparkle", "effect/crystalBurst").
void RegisterEffectTemplates(engine::World& w);

struct Services {
    DataSystem::DataCenter* store;
    GameManager* manager;
    Analytics* analytics;
    GameLogic::ObjectPooler* pooler;
    CallHaptic* haptics;
};
Services BuildServices(engine::World& w, const SceneAssets& a);

// The level, built from the content before the first frame.
void BuildLevel(engine::World& w, const SceneAssets& a);

}  // namespace game
