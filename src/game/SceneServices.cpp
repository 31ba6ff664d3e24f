#include "game/SceneServices.h"

#include <cstdint>

#include "core/GameEventListeners.h"
#include "core/GlobalEventHolder.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "feedback/CallHaptic.h"
#include "props/ContentScene.h"
#include "game/SaveAssets.h"
#include "levels/LevelPlan.h"
#include "progression/DataCenter.h"
#include "progression/ScoreManager.h"
#include "services/Analytics.h"
#include "services/GameInitializer.h"
#include "services/GameManager.h"
#include "services/ObjectPooler.h"
#include "services/ServiceTicker.h"
#include "services/TargetFrameRATE.h"
#include "services/GameAssets.h"

namespace game {

using engine::GameObject;
using engine::World;

SceneAssets SceneAssets::Of(World& w) {
    auto& a = w.assets();
    return {&a.Get(GameAssets::kPlayerLevel), &a.Get(GameAssets::kStartedLevel),
            &a.Get(GameAssets::kLevelSeed), &a.Get(GameAssets::kLastBonusLoaded),
            &a.Get(GameAssets::kBonusLoaded), &a.Get(GameAssets::kMainScore),
            &a.Get(GameAssets::kCurrency),    &a.Get(GameAssets::kOnGameSuccess),
            &a.Get(GameAssets::kOnGameFailed), &a.Get(GameAssets::kOnGameCompleted),
            &a.Get(GameAssets::kOnLevelSpawned), &a.Get(GameAssets::kOnFly),
            &a.Get(GameAssets::kOnGameInitialized), &a.Get(GameAssets::kGameOver)};
}

namespace {

constexpr const char* kPickupSparkle = "effect/pickupSparkle";
constexpr const char* kCrystalBurst = "effect/crystalBurst";

// Wakes right after the save store: a level asked for on the command line replaces the saved
// one, and the level label shows the level about to be played.
class LevelStart : public engine::Component {
public:
    DataSystem::IntValue* playerLevel = nullptr;
    DataSystem::IntValue* startedLevel = nullptr;
    DataSystem::IntValue* levelSeed = nullptr;
    DataSystem::IntValue* lastBonusLoaded = nullptr;
    void Awake() override {
        auto& setup = world().Singleton<GameSetup>();
        if (setup.levelOverride >= 0) {
            playerLevel->Value = setup.levelOverride;
            setup.levelOverride = -1;
        }
        if (setup.seedOverride) {
            levelSeed->Value = *setup.seedOverride;
            setup.seedOverride.reset();
        }
        if (setup.lastBonusOverride) {
            lastBonusLoaded->Value = *setup.lastBonusOverride;
            setup.lastBonusOverride.reset();
        }
        for (const UpgradeLevel& u : setup.upgradeOverride) world().assets().Get(u.definition->levelAsset).Value = u.level;
        setup.upgradeOverride.clear();
        // The counter may come from a damaged save or the command line: the label stops at the
        // largest number rather than overflowing.
        startedLevel->Value = playerLevel->Value < INT32_MAX ? playerLevel->Value + 1 : INT32_MAX;
        // Nothing of the scene has drawn yet: from here on the level's play depends on the level
        // alone, not on the levels played before it in this process.
        world().random().InitState(Levels::LevelRandomSeed(playerLevel->Value, levelSeed->Value));
    }
};

}  // namespace

void RegisterEffectTemplates(World& w) {
    w.RegisterTemplate(kPickupSparkle, [](GameObject& root) {
        auto& p = root.AddComponent<engine::ParticleSystem>();
        p.startColor = engine::Color::FromHex(0xfff3a0);
        p.startSize = 0.15f;
        p.burstCount = 10;
    });
    w.RegisterTemplate(kCrystalBurst, [](GameObject& root) {
        auto& p = root.AddComponent<engine::ParticleSystem>();
        p.startColor = engine::Color::FromHex(0x3fe6f0);
        p.startSize = 0.18f;
        p.burstCount = 14;
    });
}

Services BuildServices(World& w, const SceneAssets& a) {
    GameObject& go = w.CreateObject("GameServices");
    auto& store = go.AddComponent<DataSystem::DataCenter>();
    store.dataContainers = SavableDataContainers(w.assets());
    auto& start = go.AddComponent<LevelStart>();
    start.playerLevel = a.playerLevel;
    start.startedLevel = a.startedLevel;
    start.levelSeed = a.levelSeed;
    start.lastBonusLoaded = a.lastBonusLoaded;

    auto& holder = go.AddComponent<GlobalEventHolder>();
    holder.OnGameSuccess = a.onGameSuccess;
    holder.OnGameFailed = a.onGameFailed;
    holder.OnGameCompleted = a.onGameCompleted;
    holder.OnLevelSpawned = a.onLevelSpawned;
    holder.OnFly = a.onFly;
    holder.GameOver = a.gameOver;
    go.AddComponent<ServiceTicker>();
    auto& init = go.AddComponent<GameLogic::GameInitializer>();
    init.OnGameInitialized = a.onGameInitialized;
    go.AddComponent<TargetFrameRATE>();

    auto& manager = go.AddComponent<GameManager>();
    manager.playerLevel = a.playerLevel;
    manager.startedLevel = a.startedLevel;
    manager.levelSeed = a.levelSeed;
    manager.bonusLoaded = a.bonusLoaded;
    auto& analytics = go.AddComponent<Analytics>();
    analytics.currentLevel = a.playerLevel;  // the counter that advances on success

    // The effects that appear often: the pickup's sparkle (pool 0) and the crystal's burst (pool 1).
    auto& pooler = go.AddComponent<GameLogic::ObjectPooler>();
    for (const char* effect : {kPickupSparkle, kCrystalBurst}) {
        GameLogic::PoolObjectHolder pool;
        pool.prefab = &w.GetTemplate(effect);
        pool.maxCount = EffectPools::kCopies;
        pooler.poolObjects.push_back(std::move(pool));
    }
    auto& haptics = go.AddComponent<CallHaptic>();

    // ---- End game: the score rules, and the level's score flowing into the main score on success.
    auto& score = go.AddComponent<ScoreManager>();
    score.inGameScore = &w.assets().Get(GameAssets::kInGameScore);
    score.mainScore = a.mainScore;
    score.reachedMultiplier = &w.assets().Get(GameAssets::kReachedMultiplier);
    score.OnValueFlowFinished = &w.assets().Get(GameAssets::kOnValueFlowFinished);
    // The end row writes it when the level is built, in the scene's first frame: made here, it
    // is known before the world is set up.
    w.assets().Get(GameAssets::kMaxMultiplier);
    auto& scoreOnWin = go.AddComponent<DataSystem::GameEventListeners>();
    scoreOnWin.Event = a.onGameSuccess;
    engine::Ref<ScoreManager> scoreRef = &score;
    scoreOnWin.OnRaiseEmpty.AddListener([scoreRef] {
        if (scoreRef) scoreRef->OnGameSuccess();
    });
    // ---- End of the end game's part.
    return {&store, &manager, &analytics, &pooler, &haptics};
}

void BuildLevel(World& w, const SceneAssets& a) {
    SetUpLevelBuilder(w.CreateObject("LevelBuilder"), w.Singleton<GameSetup>().content,
                      {a.playerLevel, a.levelSeed, a.lastBonusLoaded, a.bonusLoaded});
}

}  // namespace game
