#pragma once
// The game scene (index 0, "Game"): one load per level. SetUpWorld registers it with a world
// together with what it needs (input, assets); loading it builds the scene's services, the level,
// the light, the main camera and the interface (tap to start, level number, score counters).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/Math.h"
#include "engine/World.h"

namespace engine {
class TouchInput;
}

namespace game {

struct Content;
struct UpgradeLevel;

inline constexpr const char* kGameSceneName = "Game";

struct GameOptions {
    std::filesystem::path contentDir;  // the level data (content/)
    int level = -1;                    // 0 or more: play this level instead of the saved one
    // The content of contentDir as a command already read it, taken as it is rather than read
    // again; null: read here.
    const Content* content = nullptr;
};

// Loads the content, registers the game scene, the game's templates and assets, and adds the
// touch input. Throws game::ContentError, naming the file and the field, for bad content.
void SetUpWorld(engine::World& world, const GameOptions& options);

// The next build of the game scene plays `level` (and `seed`, when given) instead of what the
// save holds, as if the player had reached it. Headless runs use it to sweep levels.
void OverrideNextLevel(engine::World& world, int level, std::optional<int32_t> seed = std::nullopt);
// The next build takes `level` as the last bonus level won: that number's bonus level is past,
// and it plays as a regular (or onboarding) level.
void OverrideLastBonus(engine::World& world, int level);
// The next build starts with these upgrade levels, as if bought; the save keeps them after.
void OverrideUpgradeLevels(engine::World& world, std::span<const UpgradeLevel> levels);

// Where a press starts the run: the middle of the screen, inside the full-screen start element.
engine::Vector2 TapToStartPoint();

// Headless play as `rungs shot` does it: loads the game scene, presses start at game time 0 and
// plays with the fixed frame step until game time `seconds`. At 0 it stops before the press, with
// the level built behind the start screen. `steer`, when given, takes the finger once the press
// is scripted (a bot attaches to the input); what it returns lives until the last frame is played.
using Steering = std::function<std::shared_ptr<void>(engine::TouchInput& input)>;
void PlayHeadless(engine::World& world, double seconds, const Steering& steer = {});

}  // namespace game
