#pragma once
// A level of the real game scene, set up as a test asks: which level of which content (and
// seed), on what screen, with a save folder of its own or a sound backend of the test's, and how
// far it gets before the test takes over (set up only, loaded, or loaded with one frame played).
// `Start` taps to start the run, `Steer` hands the steering to the lanes bot (the onboarding
// levels cannot be won running straight), `LetGo` takes it back.
//
//     testing_support::GameLevel level({.level = 3, .width = 720, .height = 1280, .save = true});
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "bot/LaneBotSettings.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace engine {
class GameObject;
}
namespace game {
class LaneBot;
}

namespace testing_support {

class TempDirectory;

// How far the level gets before the test takes over: SetUp leaves the scene unloaded for
// listeners to be added first (then `Load`), Loaded builds it without playing a frame,
// FirstFrame plays one.
enum class Until { SetUp, Loaded, FirstFrame };

struct GameLevelOptions {
    int level = 0;
    // Set: the level plays with this seed, as if the save had reached `level` with it.
    std::optional<int32_t> seed{};
    std::filesystem::path content = RUNGS_CONTENT_DIR;
    int width = 1280, height = 720;
    bool save = false;  // the save lives in a fresh folder of the level's own, not in memory
    // Set: the world hears through this backend from before the set-up on (`audio`).
    std::unique_ptr<engine::AudioBackend> audio{};
    Until until = Until::FirstFrame;
};

struct GameLevel {
    std::unique_ptr<TempDirectory> saveFolder;  // outlives the world that writes to it
    engine::World world;
    engine::GameObject* player = nullptr;
    engine::InputScript script;
    std::unique_ptr<game::LaneBot> bot;
    engine::AudioBackend* audio = nullptr;

    explicit GameLevel(int level) : GameLevel(GameLevelOptions{.level = level}) {}
    explicit GameLevel(GameLevelOptions options);
    ~GameLevel();
    GameLevel(const GameLevel&) = delete;
    GameLevel& operator=(const GameLevel&) = delete;

    // Builds the scene (after `Until::SetUp`); `frames` frames are played after it.
    void Load(int frames = 0);
    // The press on the start screen, `after` seconds from now.
    void Start(double after = 0.01);
    // After `Start`: the lanes bot steers, the script's taps and drags still run first.
    void Steer(const game::LaneBotSettings& settings = {});
    // The bot lets go: the script alone drives the finger again.
    void LetGo();
    const std::filesystem::path& savePath() const;
};

}  // namespace testing_support
