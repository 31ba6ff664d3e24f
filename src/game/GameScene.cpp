#include "game/GameScene.h"

#include <cstdint>
#include <optional>
#include <string>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/GameEventListeners.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/VirtualCamera.h"
#include "feedback/Sounder.h"
#include "feedback/SounderMixer.h"
#include "feedback/WriteUI_INT.h"
#include "game/Content.h"
#include "game/ContentScene.h"
#include "game/PropTemplates.h"
#include "game/SaveAssets.h"
#include "game/SoundBank.h"
#include "progression/DataCenter.h"
#include "services/Analytics.h"
#include "services/GameInitializer.h"
#include "services/GameManager.h"
#include "services/Restart.h"
#include "services/ServiceTicker.h"
#include "services/StateDriver.h"
#include "services/TapToStart.h"
#include "services/TargetFrameRATE.h"

// The scene is built in sections, one function each: assets, services, level, light and camera,
// interface, the level flow's wiring, then the stand-ins for the parts of the game that have not
// landed yet. A subsystem that hooks its components into the scene adds one clearly marked call
// in BuildGameScene.

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {

// ---- Assets the scene wires together (they outlive scene loads).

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
};

SceneAssets Assets(World& w) {
    auto& a = w.assets();
    return {&a.Get<DataSystem::IntValue>("playerLevel"), &a.Get<DataSystem::IntValue>("startedLevel"),
            &a.Get<DataSystem::IntValue>("levelSeed"), &a.Get<DataSystem::IntValue>("lastBonusLoaded"),
            &a.Get<DataSystem::BoolValue>("bonusLoaded"), &a.Get<DataSystem::IntValue>("mainScore"),
            &a.Get<DataSystem::IntValue>("currency"),    &a.Get<DataSystem::GameEvent>("OnGameSuccess"),
            &a.Get<DataSystem::GameEvent>("OnGameFailed"), &a.Get<DataSystem::GameEvent>("OnGameCompleted"),
            &a.Get<DataSystem::GameEvent>("OnLevelSpawned"), &a.Get<DataSystem::GameEvent>("OnFly"),
            &a.Get<DataSystem::GameEvent>("OnGameInitialized"), &a.Get<DataSystem::BoolValue>("GameOver")};
}

engine::Material& SolidMaterial(World& w, const std::string& name, uint32_t rgb, float alpha = 1,
                                uint32_t emission = 0) {
    auto& m = w.assets().Get<engine::Material>(name);
    m.color = Color::FromHex(rgb, alpha);
    m.emission = Color::FromHex(emission);
    m.transparent = alpha < 1;
    return m;
}

engine::MeshRenderer& AddMesh(GameObject& go, engine::PrimitiveMesh mesh, engine::Material& m,
                              const Vector3& size = Vector3(1), const Vector3& offset = Vector3(0)) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.offset = offset;
    r.sharedMaterial(&m);
    return r;
}

// ---- Scene services: the save store, the event holder, the ticker, the initializer, the state
// driver and the level flow's bookkeeping.

// What SetUpWorld was asked for, kept by the world for the scene builds.
struct GameSetup {
    Content content;
    int levelOverride = -1;  // applied once, after the save store has loaded, at the next build
    std::optional<int32_t> seedOverride;
};

// Wakes right after the save store: a level asked for on the command line replaces the saved
// one, and the level label shows the level about to be played.
class LevelStart : public engine::Component {
public:
    DataSystem::IntValue* playerLevel = nullptr;
    DataSystem::IntValue* startedLevel = nullptr;
    DataSystem::IntValue* levelSeed = nullptr;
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
        // The counter may come from a damaged save or the command line: the label stops at the
        // largest number rather than overflowing.
        startedLevel->Value = playerLevel->Value < INT32_MAX ? playerLevel->Value + 1 : INT32_MAX;
    }
};

struct Services {
    DataSystem::DataCenter* store;
    GameManager* manager;
    Analytics* analytics;
    StateDriver* driver;
};

Services BuildServices(World& w, const SceneAssets& a) {
    GameObject& go = w.CreateObject("GameServices");
    auto& store = go.AddComponent<DataSystem::DataCenter>();
    store.dataContainers = SavableDataContainers(w.assets());
    auto& start = go.AddComponent<LevelStart>();
    start.playerLevel = a.playerLevel;
    start.startedLevel = a.startedLevel;
    start.levelSeed = a.levelSeed;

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
    auto& driver = go.AddComponent<StateDriver>();
    go.AddComponent<TargetFrameRATE>();

    auto& manager = go.AddComponent<GameManager>();
    manager.playerLevel = a.playerLevel;
    manager.startedLevel = a.startedLevel;
    manager.levelSeed = a.levelSeed;
    manager.bonusLoaded = a.bonusLoaded;
    auto& analytics = go.AddComponent<Analytics>();
    analytics.currentLevel = a.playerLevel;  // the counter that advances on success
    return {&store, &manager, &analytics, &driver};
}

// ---- The level: built from the content before the first frame.

void BuildLevel(World& w, const SceneAssets& a) {
    SetUpLevelBuilder(w.CreateObject("LevelBuilder"), w.Singleton<GameSetup>().content,
                      {a.playerLevel, a.levelSeed, a.lastBonusLoaded, a.bonusLoaded});
}

// ---- Light and camera.

void BuildLight(World& w) {
    GameObject& go = w.CreateObject("Directional Light");
    // From behind the runner's left shoulder, high: faces facing the camera stay bright.
    go.transform().rotation(engine::math::Euler(52, 62, 0));
    auto& light = go.AddComponent<engine::Light>();
    light.intensity = 0.5f;
    auto& rs = w.Singleton<engine::RenderSettings>();
    rs.ambient = Color::FromHex(0x9099ae);
    rs.fogColor = Color::FromHex(0xcdeaf7);
    rs.fogStart = 45;
    rs.fogEnd = 170;
}

// The main camera, placed by the live virtual camera: the play camera, which frames its follow
// target from behind and above, looking down the track.
engine::VirtualCamera& BuildCameras(World& w) {
    GameObject& go = w.CreateObject("Main Camera");
    go.tag = "MainCamera";
    go.AddComponent<engine::Camera>().fieldOfView = 55;
    go.AddComponent<engine::AudioListener>();
    GameObject& play = w.CreateObject("PlayCamera");
    play.transform().rotation(engine::math::Euler(20, 90, 0));
    auto& vcam = play.AddComponent<engine::VirtualCamera>();
    vcam.cameraDistance = 10;
    vcam.screenX = 0.5f;
    vcam.screenY = 0.72f;
    vcam.fieldOfView = 55;
    return vcam;
}

// ---- Interface: tap to start, level number, score counters, end screen.

// Interface sizes are laid out for a 720 pixel tall screen and scaled to the real one.
float UiScale() {
    const auto& s = engine::Screen::Current();
    return s.height > 0 ? static_cast<float>(s.height) / 720.0f : 1.0f;
}

GameObject& UiNode(World& w, const std::string& name, engine::Transform* parent, Vector2 anchor, Vector2 pivot,
                   Vector2 position, Vector2 size) {
    GameObject& go = w.CreateObject(name, parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    const float k = UiScale();
    rt.anchoredPosition = position * k;
    rt.sizeDelta = size * k;
    return go;
}

engine::Image& AddImage(GameObject& go, Color c, const std::string& sprite = "", bool raycastTarget = false) {
    auto& img = go.AddComponent<engine::Image>();
    img.color = c;
    img.sprite = sprite;
    img.raycastTarget = raycastTarget;
    return img;
}

engine::Text& AddText(GameObject& go, const std::string& text, float size, Color c = Color{1, 1, 1, 1},
                      engine::TextAlignment align = engine::TextAlignment::Center) {
    auto& t = go.AddComponent<engine::Text>();
    t.text(text);
    t.fontSize = size * UiScale();
    t.color = c;
    t.alignment = align;
    t.raycastTarget = false;
    return t;
}

void AddValueLabel(GameObject& go, engine::Text& text, DataSystem::IntValue* value, const std::string& prefix = "") {
    auto& writer = go.AddComponent<WriteUI_INT>();
    writer.myTextField = &text;
    writer.intValue = value;
    writer.prefix = prefix;
}

struct Interface {
    GameObject* canvas = nullptr;
    GameObject* startScreen = nullptr;
    GameObject* endScreen = nullptr;
    engine::Text* endTitle = nullptr;
    TapToStart* start = nullptr;
    engine::Button* continueButton = nullptr;
};

void AddCounter(World& w, engine::Transform* parent, const std::string& name, float x, Color icon,
                const std::string& sprite, DataSystem::IntValue* value) {
    GameObject& pill = UiNode(w, name, parent, {1, 1}, {1, 1}, {x, -24}, {170, 56});
    AddImage(pill, Color{0.08f, 0.12f, 0.25f, 0.45f}, "circle");
    GameObject& ic = UiNode(w, name + " Icon", &pill.transform(), {0, 0.5f}, {0, 0.5f}, {10, 0}, {36, 36});
    AddImage(ic, icon, sprite);
    GameObject& txt = UiNode(w, name + " Text", &pill.transform(), {0, 0.5f}, {0, 0.5f}, {54, 0}, {104, 50});
    auto& label = AddText(txt, "0", 30, Color{1, 1, 1, 1}, engine::TextAlignment::Left);
    AddValueLabel(txt, label, value);
}

Interface BuildInterface(World& w, const SceneAssets& a) {
    Interface ui;
    ui.canvas = &w.CreateObject("Canvas");
    ui.canvas->AddComponent<engine::RectTransform>().StretchToParent();
    engine::Transform* root = &ui.canvas->transform();

    // The level number, top centre.
    GameObject& level = UiNode(w, "Level", root, {0.5f, 1}, {0.5f, 1}, {0, -22}, {230, 60});
    AddImage(level, Color{0.08f, 0.12f, 0.25f, 0.45f}, "circle");
    GameObject& levelText = UiNode(w, "Level Text", &level.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {230, 60});
    AddValueLabel(levelText, AddText(levelText, "LEVEL", 34), a.startedLevel, "LEVEL ");

    // Score and currency, top right.
    AddCounter(w, root, "Score", -22, Color::FromHex(0xffd23f), "circle", a.mainScore);
    AddCounter(w, root, "Currency", -206, Color::FromHex(0x35e0f0), "rounded", a.currency);

    // Tap to start: the whole screen takes the press.
    ui.startScreen = &w.CreateObject("TapToStart", root);
    ui.startScreen->AddComponent<engine::RectTransform>().StretchToParent();
    AddImage(*ui.startScreen, Color{0, 0, 0, 0}, "", true);
    ui.start = &ui.startScreen->AddComponent<TapToStart>();
    GameObject& hint = UiNode(w, "Hint", &ui.startScreen->transform(), {0.5f, 0}, {0.5f, 0}, {0, 90}, {420, 80});
    AddImage(hint, Color{0.08f, 0.12f, 0.25f, 0.5f}, "circle");
    GameObject& hintText = UiNode(w, "Hint Text", &hint.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 80});
    AddText(hintText, "TAP TO START", 38);

    // The end screen, hidden until the run is over.
    ui.endScreen = &w.CreateObject("EndScreen", root);
    ui.endScreen->AddComponent<engine::RectTransform>().StretchToParent();
    AddImage(*ui.endScreen, Color{0.05f, 0.08f, 0.18f, 0.55f}, "", true);
    ui.continueButton = &ui.endScreen->AddComponent<engine::Button>();
    GameObject& title = UiNode(w, "Title", &ui.endScreen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 110});
    ui.endTitle = &AddText(title, "LEVEL COMPLETE", 72, Color::FromHex(0xffe15a));
    GameObject& cont = UiNode(w, "Continue", &ui.endScreen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {600, 70});
    AddText(cont, "TAP TO CONTINUE", 36);
    ui.endScreen->SetActive(false);
    return ui;
}

// ---- Sound: the mixer with its sources, the last one looping the music.

constexpr int kEffectSources = 4;

SounderMixer& BuildSound(World& w) {
    SoundClipsHolder& bank = SoundBank::Load(w.assets());
    GameObject& go = w.CreateObject("Sound");
    auto& mixer = go.AddComponent<SounderMixer>();
    mixer.soundON = &w.assets().Get<DataSystem::BoolValue>("soundON");
    mixer.audioClips = &bank;
    for (int i = 0; i <= kEffectSources; ++i) {
        auto& source = go.AddComponent<engine::AudioSource>();
        source.spatialBlend(0);
        mixer.sources.emplace_back(&source);
    }
    engine::AudioSource& music = *mixer.sources.back();
    music.clip = SoundBank::Music(bank);
    music.loop = true;  // the mixer starts every source when sound is on
    return mixer;
}

// The sounds of the level flow itself: the start press and the end of the run.
Sounder& AddFlowSounder(World& w, GameObject& go) {
    auto& sounder = go.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"OnDefault", "GatePass", "EnemyHit"});
    return sounder;
}

// ---- Stand-in: a runner, until the character takes its place.

constexpr float kRunSpeed = 8;

// Runs along the built level at running speed once started; at the foot of the end slope the
// level counts as won.
class StandInRun : public engine::Component {
public:
    float speed = kRunSpeed;
    bool running = false;
    engine::Ref<GameObject> endSlope;
    void Begin() { running = true; }
    void Update() override {
        if (!running) return;
        // The level stands from its builder's first frame on, which may be this one.
        if (!endSlope) endSlope = world().Find("EndSlope");
        const float endX = endSlope ? endSlope->transform().position().x : 0;
        Vector3 p = transform().position();
        p.x += speed * engine::Time::deltaTime();
        if (p.x >= endX) {
            p.x = endX;
            running = false;
            if (GlobalEventHolder* geh = GlobalEventHolder::geh(); geh && geh->OnGameSuccess) geh->OnGameSuccess->RaiseEmpty();
        }
        transform().position(p);
    }
};

GameObject& BuildStandInRunner(World& w) {
    engine::Material& body = SolidMaterial(w, "Runner", 0x2f6bff);
    engine::Material& skin = SolidMaterial(w, "RunnerSkin", 0xffd9b8);
    GameObject& go = w.CreateObject("Player");
    go.tag = "Player";
    auto& r = go.AddComponent<engine::SkinnedMeshRenderer>();
    r.mesh = engine::PrimitiveMesh::Capsule;
    r.size = {0.6f, 1.3f, 0.6f};
    r.offset = {0, 0.65f, 0};
    r.castShadow = true;
    r.sharedMaterial(&body);
    GameObject& head = w.CreateObject("Head", &go.transform());
    head.transform().localPosition({0, 1.55f, 0});
    AddMesh(head, engine::PrimitiveMesh::Sphere, skin, Vector3(0.45f));
    return go;
}

// ---- The level flow: what the start press, a won and a lost level set off.

DataSystem::GameEventListeners& Listen(GameObject& go, DataSystem::GameEvent* event) {
    auto& l = go.AddComponent<DataSystem::GameEventListeners>();
    l.Event = event;
    return l;
}

void WireLevelFlow(World& w, const SceneAssets& a, const Services& s, const Interface& ui) {
    GameObject& flow = w.CreateObject("LevelFlow");
    engine::Ref<Sounder> sounder = &AddFlowSounder(w, flow);
    engine::Ref<GameManager> manager = s.manager;
    engine::Ref<Analytics> analytics = s.analytics;
    engine::Ref<DataSystem::DataCenter> store = s.store;
    engine::Ref<GameObject> startScreen = ui.startScreen, endScreen = ui.endScreen;
    engine::Ref<engine::Text> endTitle = ui.endTitle;

    // The run's first state set; the character's components drive it once they exist.
    State_Scriptable* running = &w.assets().Get<State_Scriptable>("Running");
    engine::Ref<StateDriver> driver = s.driver;
    ui.start->OnTapDown.AddListener([manager, analytics, startScreen, driver, running, sounder] {
        if (!startScreen || !startScreen->activeSelf()) return;
        startScreen->SetActive(false);
        manager->OnGameStarted();
        analytics->CallGameStart();
        driver->SetActiveState({running});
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

// ---- The scene.

void BuildGameScene(World& w) {
    const SceneAssets a = Assets(w);
    const Services services = BuildServices(w, a);
    BuildLight(w);
    engine::VirtualCamera& playCamera = BuildCameras(w);
    Interface ui = BuildInterface(w, a);
    BuildSound(w);
    BuildLevel(w, a);
    WireLevelFlow(w, a, services, ui);

    // Stand-in until the character lands: a runner the play camera follows.
    GameObject& runner = BuildStandInRunner(w);
    auto& run = runner.AddComponent<StandInRun>();
    playCamera.Follow(&runner.transform());
    engine::Ref<StandInRun> runRef = &run;
    ui.start->OnTapDown.AddListener([runRef] {
        if (runRef) runRef->Begin();
    });
}

}  // namespace

void SetUpWorld(World& world, const GameOptions& options) {
    world.MakeCurrent();
    auto& setup = world.Singleton<GameSetup>();
    setup.content = LoadContent(options.contentDir);
    setup.levelOverride = options.level;
    NamePropLayers();
    RegisterContentTemplates(world, setup.content);
    SoundBank::Load(world.assets());
    SavableDataContainers(world.assets());  // the savable values with their defaults, before any load
    engine::TouchInput::For(world);
    world.RegisterScene(kGameSceneName, BuildGameScene);
}

void OverrideNextLevel(World& world, int level, std::optional<int32_t> seed) {
    auto& setup = world.Singleton<GameSetup>();
    setup.levelOverride = level;
    setup.seedOverride = seed;
}

Vector2 TapToStartPoint() {
    const auto& s = engine::Screen::Current();
    return {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f};
}

void PlayHeadless(World& world, double seconds) {
    world.MakeCurrent();
    world.LoadScene(0);
    engine::TouchInput& input = engine::TouchInput::For(world);
    engine::InputScript script;
    script.Tap(0, TapToStartPoint());
    script.AttachTo(input);
    // Frames of the fixed step; the first frame's input phase sees the press.
    const double step = world.settings().frameDeltaTime;
    while (world.time() + step * 0.5 < seconds) world.Step();
    input.driver = nullptr;
}

}  // namespace game
