#include "game/LevelFlowWiring.h"

#include <algorithm>
#include <cstdint>

#include "core/BoolValue.h"
#include "core/GameEventListeners.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "feedback/Sounder.h"
#include "endgame/EndValidPointSetter.h"
#include "game/SaveOnProgress.h"
#include "interface/ResultScreens.h"
#include "sound/SoundBank.h"
#include "progression/DataCenter.h"
#include "progression/LevelReward.h"
#include "progression/UpgradeScriptable.h"
#include "services/Analytics.h"
#include "services/GameManager.h"
#include "services/Restart.h"
#include "services/StateDriver.h"
#include "services/TapToStart.h"
#include "services/GameAssets.h"

namespace game {

using engine::GameObject;
using engine::World;

namespace {

DataSystem::GameEventListeners& Listen(GameObject& go, DataSystem::GameEvent* event) {
    auto& l = go.AddComponent<DataSystem::GameEventListeners>();
    l.Event = event;
    return l;
}

// The sounds of the level flow itself: the start press, a purchase and the end of the run.
Sounder& AddFlowSounder(World& w, GameObject& go) {
    auto& sounder = go.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"OnDefault", "GatePass", "EnemyHit", "OnEnable", "OnDisable"});
    return sounder;
}

// The moments the save is written at: a won or lost level, the press that continues, a purchase
// and a setting at once; anything else that changes a saved value (the score flowing in on the end
// screen, the bonus record) at the end of its frame.
void WireSaves(GameObject& flow, const Services& s, const Interface& ui, DataSystem::BoolValue* soundON,
               engine::Ref<Sounder> sounder) {
    auto& saver = flow.AddComponent<SaveOnProgress>();
    saver.store = s.store;
    engine::Ref<SaveOnProgress> save = &saver;
    if (ui.soundToggle) {
        ui.soundToggle->onClick.AddListener([soundON, save] {
            soundON->MyValue(!soundON->Value);
            if (save) save->SaveNow();
        });
    }
    for (const UpgradeButton& b : ui.upgradeButtons) {
        DataSystem::UpgradeScriptable* upgrade = b.upgrade.upgrade;
        DataSystem::IntValue* level = b.upgrade.level;
        b.button->onClick.AddListener([upgrade, level, save, sounder] {
            const int32_t before = level->Value;
            upgrade->Upgrade();
            // A purchase rings up; a press without the crystals for it falls flat.
            if (sounder) sounder->PlaySoundHandler(level->Value > before ? "OnEnable" : "OnDisable");
            if (save) save->SaveNow();
        });
    }
}
}  // namespace

void WireLevelFlow(World& w, const SceneAssets& a, const Services& s, const Interface& ui, const Character& character) {
    GameObject& flow = w.CreateObject("LevelFlow");
    engine::Ref<Sounder> sounder = &AddFlowSounder(w, flow);
    engine::Ref<GameManager> manager = s.manager;
    engine::Ref<Analytics> analytics = s.analytics;
    engine::Ref<DataSystem::DataCenter> store = s.store;
    engine::Ref<GameObject> startScreen = ui.startScreen, endScreen = ui.endScreen;
    engine::Ref<GameObject> successScreen = ui.successScreen, failScreen = ui.failScreen;
    WireSaves(flow, s, ui, &w.assets().Get(GameAssets::kSoundON), sounder);

    // The run's first state set, on the character's state driver.
    State_Scriptable* running = &w.assets().Get(GameAssets::kRunningState);
    engine::Ref<StateDriver> driver = character.driver;
    ui.start->OnTapDown.AddListener([manager, analytics, startScreen, driver, running, sounder] {
        if (!startScreen || !startScreen->activeSelf()) return;
        startScreen->SetActive(false);
        manager->OnGameStarted();
        analytics->CallGameStart();
        if (driver) driver->SetActiveState({running});
        sounder->PlaySoundHandler("OnDefault");
    });

    auto showEnd = [endScreen, successScreen, failScreen](bool won) {
        if (successScreen) successScreen->SetActive(won);
        if (failScreen) failScreen->SetActive(!won);
        if (endScreen) endScreen->SetActive(true);
    };
    // Every won level pays its reward and the income upgrade's crystals, for the number just won
    // (the level flow moves the counter on).
    DataSystem::IntValue* mainScore = a.mainScore;
    DataSystem::IntValue* playerLevel = a.playerLevel;
    DataSystem::IntValue* income = &w.assets().Get(GameAssets::kLevelIncome);
    DataSystem::IntValue* pay = &w.assets().Get(GameAssets::kLevelPay);
    Listen(flow, a.onGameSuccess).OnRaiseEmpty.AddListener([manager, analytics, store, showEnd, sounder, mainScore, playerLevel, income, pay] {
        sounder->PlaySoundHandler("GatePass");
        const int32_t won = playerLevel->Value;
        manager->OnGameSuccess();
        pay->Value = DataSystem::SaturatingAdd(DataSystem::LevelReward(won), std::max(0, income->Value));
        if (pay->Value > 0) mainScore->Add(pay->Value);
        analytics->CallGameSuccess();
        store->SaveUsingSaveDataHolder();
        showEnd(true);
    });
    Listen(flow, a.onGameFailed).OnRaiseEmpty.AddListener([analytics, store, showEnd, sounder] {
        sounder->PlaySoundHandler("EnemyHit");
        analytics->CallGameOver();
        store->SaveUsingSaveDataHolder();
        showEnd(false);
    });
    // The HUD's progress runs from where the character starts to the end slope's foot.
    if (ui.progress) {
        engine::Ref<GameObject> player = character.root;
        ui.progress->findCharacter = [player]() -> engine::Transform* { return player ? &player->transform() : nullptr; };
        ui.progress->findFinish = [&w]() -> engine::Transform* {
            auto* end = w.FindObjectOfType<EndValidPointSetter>();
            return end ? &end->transform() : nullptr;
        };
    }
    auto* reload = &w.assets().Get(GameAssets::kSceneHandler);
    // The next level's load reads the save again: what changed since the level ended (points
    // counted up on the end screen) is saved first, or the load would bring back older values.
    ui.continueButton->onClick.AddListener([reload, store] {
        if (store) store->SaveUsingSaveDataHolder();
        reload->RestartLevel();
    });
}

}  // namespace game
