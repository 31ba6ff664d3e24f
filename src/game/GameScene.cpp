#include "game/GameScene.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "progression/DataCenter.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/VirtualCamera.h"
#include "feedback/SounderMixer.h"
#include "game/CharacterTemplate.h"
#include "game/CollisionLayers.h"
#include "game/Content.h"
#include "game/ContentScene.h"
#include "game/GameInterface.h"
#include "game/LevelFlowWiring.h"
#include "game/PropTemplates.h"
#include "game/SaveAssets.h"
#include "game/SceneServices.h"
#include "game/SoundBank.h"
#include "player/CameraFollower.h"
#include "services/LevelOutcome.h"
#include "services/TapToStart.h"

// The scene is built in sections, each in its own file: the services (SceneServices), the
// interface (GameInterface), the level, the character (CharacterTemplate), the level flow's
// wiring (LevelFlowWiring); light, camera and sound are here.

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {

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

// The main camera, placed by the live virtual camera: the play camera ("CMV_PlayCam"), which
// frames the follow point from behind and above, looking down the track. The follow point goes
// after the character tightly along the track and softly sideways, and stays when the character
// falls over a ladder that is too short.
void BuildCameras(World& w, const CameraTuning& tuning, GameObject& character) {
    GameObject& go = w.CreateObject("Main Camera");
    go.tag = "MainCamera";
    go.AddComponent<engine::Camera>().fieldOfView = tuning.fieldOfView;
    go.AddComponent<engine::AudioListener>();

    GameObject& point = w.CreateObject("FollowPoint");
    point.transform().position(character.transform().position());
    auto& follower = point.AddComponent<CameraFollower>();
    follower.target = &character.transform();
    follower.followSpeed = tuning.followSpeed;

    GameObject& play = w.CreateObject("PlayCamera");
    play.tag = "CMV_PlayCam";
    play.transform().rotation(engine::math::Euler(tuning.pitch, 90, 0));
    auto& vcam = play.AddComponent<engine::VirtualCamera>();
    vcam.cameraDistance = tuning.distance;
    vcam.screenX = tuning.screenX;
    vcam.screenY = tuning.screenY;
    vcam.fieldOfView = tuning.fieldOfView;
    vcam.Follow(&point.transform());
    // Walls and plateaus stand between the camera and the character after a step down or beside
    // a climb: the camera comes in before them rather than showing their inside.
    vcam.clearanceLayers = CollisionLayers::Mask({CollisionLayers::Climbable});
    play.AddComponent<CameraControl>().cmv_playCam = &vcam;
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

// ---- A level asked for on the command line keeps the saved progress.
//
// `play --level N` and the sweeps of `sim` play a level that is not the save's. The level counter,
// the seed and the last bonus won then go on in memory from scene to scene, while the save keeps
// the progress it had, until the player wins a level at or past the saved one: from that win on
// the save follows the game again. Playing an earlier level never lowers the saved level, and
// losing a later one never raises it.

struct KeptProgress {
    enum class Phase { Off, Starting, On } phase = Phase::Off;
    DataSystem::IntValue* startedLevel = nullptr;
    int32_t savedLevel = 0;  // as the save document holds it
};

// Stands in the save store's list for one of the progress values.
class KeptValue : public DataSystem::ISaveDataHolderJson {
public:
    KeptValue(DataSystem::IntValue& value, KeptProgress& kept, bool isLevel)
        : value_(value), kept_(kept), isLevel_(isLevel) {}

    DataSystem::SaveDataHolder GetMyData() override {
        DataSystem::SaveDataHolder record;
        WriteMyData(record);
        return record;
    }
    void WriteMyData(DataSystem::SaveDataHolder& record) override {
        if (kept_.phase != KeptProgress::Phase::Off && WonAtOrPastTheSave()) kept_.phase = KeptProgress::Phase::Off;
        if (kept_.phase == KeptProgress::Phase::Off || !known_) return value_.WriteMyData(record);
        const int32_t live = value_.Value;
        value_.Value = saved_;
        value_.WriteMyData(record);
        value_.Value = live;
    }
    void SetMyData(const DataSystem::SaveDataHolder& loaded) override {
        const int32_t live = value_.Value;
        value_.SetMyData(loaded);  // throws for a damaged record, before anything changes here
        Know(value_.Value);
        if (kept_.phase == KeptProgress::Phase::On) value_.Value = live;  // play on from memory
    }
    void ResetMyData() override {
        value_.ResetMyData();
        Know(value_.Value);
    }

private:
    void Know(int32_t saved) {
        saved_ = saved;
        known_ = true;
        if (isLevel_) kept_.savedLevel = saved;
    }
    bool WonAtOrPastTheSave() const {
        const int32_t built = kept_.startedLevel ? kept_.startedLevel->Value - 1 : 0;
        return LevelOutcome::Current().kind == LevelOutcomeKind::Success && built >= kept_.savedLevel;
    }
    DataSystem::IntValue& value_;
    KeptProgress& kept_;
    bool isLevel_;
    int32_t saved_ = 0;
    bool known_ = false;  // no document read yet: the live value is what the save holds
};

// Puts the keepers into the store's list before it loads (the scene's components wake after the
// build). A pending command-line level starts a keeping session; the first load of it still reads
// the save, so the save's values are known.
void KeepSavedProgress(World& w, DataSystem::DataCenter& store, const SceneAssets& a) {
    auto& kept = w.Singleton<KeptProgress>();
    kept.startedLevel = a.startedLevel;
    const GameSetup& setup = w.Singleton<GameSetup>();
    if (kept.phase == KeptProgress::Phase::Starting) kept.phase = KeptProgress::Phase::On;
    const bool asked = setup.levelOverride >= 0 || setup.seedOverride.has_value();
    if (asked && kept.phase == KeptProgress::Phase::Off) kept.phase = KeptProgress::Phase::Starting;
    struct Keepers {
        std::vector<std::unique_ptr<KeptValue>> values;
    };
    auto& keepers = w.Singleton<Keepers>();
    if (keepers.values.empty()) {
        keepers.values.push_back(std::make_unique<KeptValue>(*a.playerLevel, kept, true));
        keepers.values.push_back(std::make_unique<KeptValue>(*a.levelSeed, kept, false));
        keepers.values.push_back(std::make_unique<KeptValue>(*a.lastBonusLoaded, kept, false));
    }
    const DataSystem::IntValue* progress[] = {a.playerLevel, a.levelSeed, a.lastBonusLoaded};
    for (auto& entry : store.dataContainers)
        for (std::size_t i = 0; i < 3; ++i)
            if (entry == static_cast<const DataSystem::ISaveDataHolderJson*>(progress[i])) entry = keepers.values[i].get();
}

// ---- The scene.

void BuildGameScene(World& w) {
    LevelOutcome::Clear();
    const Tuning& tuning = w.Singleton<GameSetup>().content.tuning;
    const SceneAssets a = SceneAssets::Of(w);
    const Services services = BuildServices(w, a);
    KeepSavedProgress(w, *services.store, a);
    BuildLight(w);
    Interface ui = BuildInterface(w, a);
    BuildSound(w);
    BuildLevel(w, a);
    const Character character = Character::Of(w.Instantiate(kCharacterTemplate));
    BuildCameras(w, tuning.camera, *character.root);
    WireLevelFlow(w, a, services, ui, character);
}

}  // namespace

void SetUpWorld(World& world, const GameOptions& options) {
    world.MakeCurrent();
    auto& setup = world.Singleton<GameSetup>();
    setup.content = LoadContent(options.contentDir);
    setup.levelOverride = options.level;
    NameCollisionLayers();
    ApplyCollisionMatrix();
    RegisterContentTemplates(world, setup.content);
    RegisterEffectTemplates(world);
    RegisterCharacterTemplate(world, setup.content.tuning);
    SoundBank::LoadFor(world);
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
    if (seconds <= 0) {
        // The picture before the press: one frame without time, so the level stands built
        // (before-first-frame steps) and the camera placed behind the start screen.
        world.Step(0.0);
        return;
    }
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
