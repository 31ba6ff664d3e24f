#include "game/GameScene.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/BoolValue.h"
#include "core/GameEventListeners.h"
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
#include "props/CollisionLayers.h"
#include "content/Content.h"
#include "props/ContentScene.h"
#include "interface/GameInterface.h"
#include "game/KeptProgress.h"
#include "game/LevelFlowWiring.h"
#include "props/PropTemplates.h"
#include "game/SaveAssets.h"
#include "game/SceneServices.h"
#include "sound/SoundBank.h"
#include "player/CameraFollower.h"
#include "services/LevelOutcome.h"
#include "services/TapToStart.h"
#include "services/GameAssets.h"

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
    // Right after a step down the wall is just behind the character: the camera looks over it.
    vcam.clearanceNearest = 4;
    play.AddComponent<CameraControl>().cmv_playCam = &vcam;

    // A failed level: the character falls or is thrown back while the follow point stays, so a
    // camera of its own takes over from where the view is and keeps the character framed.
    GameObject& fail = w.CreateObject("FailCamera");
    fail.transform().rotation(engine::math::Euler(tuning.pitch, 90, 0));
    auto& failCam = fail.AddComponent<engine::VirtualCamera>();
    failCam.priority = vcam.priority + 10;
    failCam.cameraDistance = tuning.distance;
    failCam.screenX = tuning.screenX;
    failCam.screenY = 0.58f;  // between the failure's reason and the retry button
    failCam.fieldOfView = tuning.fieldOfView;
    failCam.damping = 0.35f;
    failCam.clearanceLayers = CollisionLayers::Mask({CollisionLayers::Climbable, CollisionLayers::Ground});
    failCam.clearanceNearest = vcam.clearanceNearest;
    failCam.Follow(&character.transform());
    failCam.enabled(false);
    auto& failed = fail.AddComponent<DataSystem::GameEventListeners>();
    failed.Event = &w.assets().Get(GameAssets::kOnGameFailed);
    engine::Ref<engine::VirtualCamera> failRef = &failCam;
    failed.OnRaiseEmpty.AddListener([failRef] {
        if (!failRef) return;
        if (engine::Camera* main = engine::Camera::main()) failRef->transform().position(main->transform().position());
        failRef->enabled(true);
    });
}

// ---- Sound: the mixer with its sources, the last one looping the music.

constexpr int kEffectSources = 4;

SounderMixer& BuildSound(World& w) {
    SoundClipsHolder& bank = SoundBank::Load(w.assets());
    GameObject& go = w.CreateObject("Sound");
    auto& mixer = go.AddComponent<SounderMixer>();
    mixer.soundON = &w.assets().Get(GameAssets::kSoundON);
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

// ---- The scene.

void BuildGameScene(World& w) {
    LevelOutcome::Clear();
    const Tuning& tuning = w.Singleton<GameSetup>().content.tuning;
    const SceneAssets a = SceneAssets::Of(w);
    const Services services = BuildServices(w, a);
    KeepSavedProgress(w, *services.store, a);
    BuildLight(w);
    Interface ui = BuildInterface(w, {a.mainScore, a.startedLevel, a.bonusLoaded});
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
    setup.content = options.content ? *options.content : LoadContent(options.contentDir);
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

void OverrideLastBonus(World& world, int level) { world.Singleton<GameSetup>().lastBonusOverride = level; }

void OverrideUpgradeLevels(World& world, std::span<const UpgradeLevel> levels) {
    world.Singleton<GameSetup>().upgradeOverride.assign(levels.begin(), levels.end());
}

Vector2 TapToStartPoint() {
    const auto& s = engine::Screen::Current();
    return {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f};
}

void PlayHeadless(World& world, double seconds, const Steering& steer) {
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
    std::shared_ptr<void> steering = steer ? steer(input) : nullptr;
    // Frames of the fixed step; the first frame's input phase sees the press.
    const double step = world.settings().frameDeltaTime;
    while (world.time() + step * 0.5 < seconds) world.Step();
    steering.reset();
    input.driver = nullptr;
}

}  // namespace game
