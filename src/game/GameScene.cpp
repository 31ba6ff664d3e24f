#include "game/GameScene.h"

#include <string>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "services/GameInitializer.h"
#include "services/ServiceTicker.h"
#include "services/StateDriver.h"

// The scene is built in sections, one function each: assets, services, level, light and camera,
// interface, then the stand-ins for the parts of the game that have not landed yet. A subsystem
// that hooks its components into the scene adds one clearly marked call in BuildGameScene.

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
    return {&a.Get<DataSystem::IntValue>("playerLevel"), &a.Get<DataSystem::IntValue>("mainScore"),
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

// ---- Scene services: the event holder, the ticker, the initializer and the state driver.

void BuildServices(World& w, const SceneAssets& a) {
    GameObject& go = w.CreateObject("GameServices");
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
    go.AddComponent<StateDriver>();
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

engine::Camera& BuildMainCamera(World& w) {
    GameObject& go = w.CreateObject("Main Camera");
    go.tag = "MainCamera";
    auto& cam = go.AddComponent<engine::Camera>();
    cam.fieldOfView = 55;
    return cam;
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

// A label that shows a shared int and rewrites itself at every change.
class IntLabel : public engine::Component {
public:
    DataSystem::IntValue* value = nullptr;
    engine::Ref<engine::Text> label;
    std::string prefix;

    void OnEnable() override {
        if (!value) return;
        value->MyValueChanged.Add(this, &IntLabel::Write);
        Write(value->Value);
    }
    void OnDisable() override {
        if (value) value->MyValueChanged.Remove(this, &IntLabel::Write);
    }
    void Write(int32_t v) {
        if (label) label->text(prefix + std::to_string(v));
    }
};

struct Interface {
    GameObject* canvas = nullptr;
    GameObject* startScreen = nullptr;
    GameObject* endScreen = nullptr;
    engine::Button* startButton = nullptr;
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
    auto& writer = txt.AddComponent<IntLabel>();
    writer.value = value;
    writer.label = &label;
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
    AddText(levelText, "LEVEL " + std::to_string(a.playerLevel->Value + 1), 34);

    // Score and currency, top right.
    AddCounter(w, root, "Score", -22, Color::FromHex(0xffd23f), "circle", a.mainScore);
    AddCounter(w, root, "Currency", -206, Color::FromHex(0x35e0f0), "rounded", a.currency);

    // Tap to start: the whole screen takes the press.
    ui.startScreen = &w.CreateObject("TapToStart", root);
    ui.startScreen->AddComponent<engine::RectTransform>().StretchToParent();
    AddImage(*ui.startScreen, Color{0, 0, 0, 0}, "", true);
    ui.startButton = &ui.startScreen->AddComponent<engine::Button>();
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
    AddText(title, "LEVEL COMPLETE", 72, Color::FromHex(0xffe15a));
    GameObject& cont = UiNode(w, "Continue", &ui.endScreen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {600, 70});
    AddText(cont, "TAP TO CONTINUE", 36);
    ui.endScreen->SetActive(false);
    return ui;
}

// ---- Stand-ins: a test track, a runner and a following camera, until the level content, the
// character and the virtual camera take their places.

constexpr float kRunSpeed = 8;
constexpr float kTrackHalfWidth = 2.8f;

Color LadderColour(int type) {
    static const uint32_t colours[] = {0x2f6bff, 0xff7a1a, 0x2fd05a, 0xffd830};
    return Color::FromHex(colours[type & 3]);
}

// Lays a straight track with rows of ladder parts, gates, crystals, walls, an end slope and a row
// of multiplier slabs; returns where the run ends.
float BuildTestTrack(World& w) {
    engine::Material& track = SolidMaterial(w, "Track", 0xe4dff0);
    engine::Material& edge = SolidMaterial(w, "TrackEdge", 0x9c8fd6);
    engine::Material& wall = SolidMaterial(w, "Wall", 0xb9b3c9);
    engine::Material& crystal = SolidMaterial(w, "Crystal", 0x35e0f0, 1, 0x0b4d55);
    engine::Material& water = SolidMaterial(w, "Water", 0x86d9ea);
    engine::Material* ladder[4];
    engine::Material* gate[4];
    for (int t = 0; t < 4; ++t) {
        ladder[t] = &w.assets().Get<engine::Material>("Ladder" + std::to_string(t));
        ladder[t]->color = LadderColour(t);
        gate[t] = &w.assets().Get<engine::Material>("Gate" + std::to_string(t));
        gate[t]->color = LadderColour(t);
        gate[t]->color.a = 0.45f;
        gate[t]->transparent = true;
    }

    GameObject& level = w.CreateObject("Level");
    engine::Transform* root = &level.transform();
    const float length = 300;
    GameObject& sea = w.CreateObject("Water", root);
    sea.transform().position({length * 0.5f, -7, 0});
    AddMesh(sea, engine::PrimitiveMesh::Plane, water, {1200, 1, 600});

    for (float x = -20; x < length; x += 25) {
        GameObject& g = w.CreateObject("Ground", root);
        g.transform().position({x + 12.5f, -0.5f, 0});
        AddMesh(g, engine::PrimitiveMesh::Cube, track, {25, 1, 2 * kTrackHalfWidth});
        for (float side : {-1.0f, 1.0f}) {
            GameObject& e = w.CreateObject("Edge", &g.transform());
            e.transform().localPosition({0, 0.1f, side * (kTrackHalfWidth + 0.15f)});
            AddMesh(e, engine::PrimitiveMesh::Cube, edge, {25, 1.2f, 0.3f});
        }
    }

    const float lanes[] = {-1.5f, 0, 1.5f};
    for (int row = 0; row < 12; ++row) {
        const float x = 14 + static_cast<float>(row) * 9;
        const int type = row % 4;
        const float lane = lanes[(row * 2) % 3];
        for (int i = 0; i < 4; ++i) {
            GameObject& p = w.CreateObject("LadderPart", root);
            p.transform().position({x + static_cast<float>(i) * 1.1f, 0.35f, lane});
            AddMesh(p, engine::PrimitiveMesh::Cube, *ladder[type], {0.28f, 0.14f, 1.0f});
            for (float side : {-0.45f, 0.45f}) AddMesh(p, engine::PrimitiveMesh::Cube, *ladder[type], {0.5f, 0.12f, 0.1f}, {0, 0, side});
        }
        GameObject& c = w.CreateObject("Crystal", root);
        c.transform().position({x + 5, 0.6f, lanes[(row * 2 + 1) % 3]});
        c.transform().rotation(engine::math::Euler(0, 45, 0));
        AddMesh(c, engine::PrimitiveMesh::Sphere, crystal, {0.45f, 0.7f, 0.45f});
    }
    for (float x : {70.0f, 150.0f}) {
        const int type = static_cast<int>(x) / 70 % 4;
        for (float z : {-1.4f, 1.4f}) {
            GameObject& g = w.CreateObject("Gate", root);
            g.transform().position({x, 1.4f, z});
            AddMesh(g, engine::PrimitiveMesh::Cube, *gate[type], {0.2f, 2.8f, 2.6f});
        }
    }
    for (float x : {125.0f, 200.0f}) {
        GameObject& g = w.CreateObject("Wall", root);
        g.transform().position({x, 1.5f, 0});
        AddMesh(g, engine::PrimitiveMesh::Cube, wall, {1.2f, 3, 2 * kTrackHalfWidth});
    }
    GameObject& slope = w.CreateObject("EndSlope", root);
    slope.transform().position({length - 40, 3, 0});
    slope.transform().rotation(engine::math::Euler(0, 90, 0));  // the wedge rises along its +z: the track's +x
    AddMesh(slope, engine::PrimitiveMesh::Wedge, wall, {2 * kTrackHalfWidth, 6, 30});
    for (int i = 0; i < 10; ++i) {
        GameObject& s = w.CreateObject("Multiplier", root);
        s.transform().position({length - 20 + static_cast<float>(i) * 4.2f, -0.3f, 0});
        AddMesh(s, engine::PrimitiveMesh::Cube, *ladder[i % 4], {4, 0.6f, 2 * kTrackHalfWidth});
    }
    return length - 44;
}

// Runs along the track at running speed once started, then shows the end screen.
class StandInRun : public engine::Component {
public:
    float speed = kRunSpeed;
    float endX = 100;
    bool running = false;
    engine::Ref<GameObject> endScreen;
    void Begin() { running = true; }
    void Update() override {
        if (!running) return;
        Vector3 p = transform().position();
        p.x += speed * engine::Time::deltaTime();
        if (p.x >= endX) {
            p.x = endX;
            running = false;
            if (endScreen) endScreen->SetActive(true);
        }
        transform().position(p);
    }
};

// Keeps the main camera behind and above the target, looking ahead of it.
class StandInFollow : public engine::Component {
public:
    engine::Ref<GameObject> target;
    Vector3 offset{-7.5f, 6.0f, 0};
    float lookAhead = 7;
    void LateUpdate() override {
        if (!target) return;
        const Vector3 t = target->transform().position();
        transform().position(t + offset);
        transform().LookAt(t + Vector3(lookAhead, 0.5f, 0));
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

// ---- The scene.

// What SetUpWorld was asked for, kept by the world for the scene builds.
struct GameSetup {
    int levelOverride = -1;  // applied once, after the save store has loaded, at the first build
};

void BuildGameScene(World& w) {
    const SceneAssets a = Assets(w);
    BuildServices(w, a);
    if (auto& setup = w.Singleton<GameSetup>(); setup.levelOverride >= 0) {
        a.playerLevel->Value = setup.levelOverride;
        setup.levelOverride = -1;
    }
    BuildLight(w);
    engine::Camera& cam = BuildMainCamera(w);
    Interface ui = BuildInterface(w, a);

    // Stand-ins until the level content, the character and the virtual camera land.
    const float endX = BuildTestTrack(w);
    GameObject& runner = BuildStandInRunner(w);
    auto& run = runner.AddComponent<StandInRun>();
    run.endX = endX;
    run.endScreen = ui.endScreen;
    auto& follow = cam.gameObject().AddComponent<StandInFollow>();
    follow.target = &runner;
    follow.LateUpdate();

    GameObject* startScreen = ui.startScreen;
    engine::Ref<StandInRun> runRef = &run;
    ui.startButton->onClick.AddListener([startScreen, runRef] {
        startScreen->SetActive(false);
        if (runRef) runRef->Begin();
    });
    DataSystem::IntValue* playerLevel = a.playerLevel;
    ui.continueButton->onClick.AddListener([playerLevel] {
        playerLevel->MyValue(playerLevel->Value + 1);
        World::Current().LoadScene(0);
    });
}

}  // namespace

void SetUpWorld(World& world, const GameOptions& options) {
    world.MakeCurrent();
    engine::TouchInput::For(world);
    world.Singleton<GameSetup>().levelOverride = options.level;
    world.RegisterScene(kGameSceneName, BuildGameScene);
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
