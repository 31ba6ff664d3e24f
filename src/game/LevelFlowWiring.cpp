#include "game/LevelFlowWiring.h"

#include <cstdint>

#include "core/GameEventListeners.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "feedback/Sounder.h"
#include "game/SoundBank.h"
#include "progression/DataCenter.h"
#include "services/Analytics.h"
#include "services/GameManager.h"
#include "services/Restart.h"
#include "services/StateDriver.h"
#include "services/TapToStart.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::World;

namespace {

DataSystem::GameEventListeners& Listen(GameObject& go, DataSystem::GameEvent* event) {
    auto& l = go.AddComponent<DataSystem::GameEventListeners>();
    l.Event = event;
    return l;
}

// The sounds of the level flow itself: the start press and the end of the run.
Sounder& AddFlowSounder(World& w, GameObject& go) {
    auto& sounder = go.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"OnDefault", "GatePass", "EnemyHit"});
    return sounder;
}

}  // namespace

void WireLevelFlow(World& w, const SceneAssets& a, const Services& s, const Interface& ui, const Character& character) {
    GameObject& flow = w.CreateObject("LevelFlow");
    engine::Ref<Sounder> sounder = &AddFlowSounder(w, flow);
    engine::Ref<GameManager> manager = s.manager;
    engine::Ref<Analytics> analytics = s.analytics;
    engine::Ref<DataSystem::DataCenter> store = s.store;
    engine::Ref<GameObject> startScreen = ui.startScreen, endScreen = ui.endScreen;
    engine::Ref<engine::Text> endTitle = ui.endTitle;

    // The run's first state set, on the character's state driver.
    State_Scriptable* running = &w.assets().Get<State_Scriptable>("Running");
    engine::Ref<StateDriver> driver = character.driver;
    ui.start->OnTapDown.AddListener([manager, analytics, startScreen, driver, running, sounder] {
        if (!startScreen || !startScreen->activeSelf()) return;
        startScreen->SetActive(false);
        manager->OnGameStarted();
        analytics->CallGameStart();
        if (driver) driver->SetActiveState({running});
        sounder->PlaySoundHandler("OnDefault");
    });

    auto showEnd = [endScreen, endTitle](const char* title, uint32_t colour) {
        if (endTitle) {
            endTitle->text(title);
            endTitle->color = Color::FromHex(colour);
        }
        if (endScreen) endScreen->SetActive(true);
    };
    Listen(flow, a.onGameSuccess).OnRaiseEmpty.AddListener([manager, analytics, store, showEnd, sounder] {
        sounder->PlaySoundHandler("GatePass");
        manager->OnGameSuccess();
        analytics->CallGameSuccess();
        store->SaveUsingSaveDataHolder();
        showEnd("LEVEL COMPLETE", 0xffe15a);
    });
    // A won bonus level is recorded by the level builder, which hears of the win after these
    // responses: a second save a moment later keeps that record too.
    auto& saveAfterWin = Listen(flow, a.onGameSuccess);
    saveAfterWin.delay = 0.001f;
    saveAfterWin.OnRaiseEmpty.AddListener([store] {
        if (store) store->SaveUsingSaveDataHolder();
    });
    Listen(flow, a.onGameFailed).OnRaiseEmpty.AddListener([analytics, store, showEnd, sounder] {
        sounder->PlaySoundHandler("EnemyHit");
        analytics->CallGameOver();
        store->SaveUsingSaveDataHolder();
        showEnd("TRY AGAIN", 0xff8a6a);
    });
    auto* reload = &w.assets().Get<SceneHandler_Scriptable>("SceneHandler");
    // The next level's load reads the save again: what changed since the level ended (points
    // counted up on the end screen) is saved first, or the load would bring back older values.
    ui.continueButton->onClick.AddListener([reload, store] {
        if (store) store->SaveUsingSaveDataHolder();
        reload->RestartLevel();
    });
}

}  // namespace game
