#pragma once
// One level played headless, as `rungs sim` and `rungs play` without a display play it: the game
// scene loaded as the game loads it, the start pressed, a bot steering through the real input
// path, and the end screen's continue (save, then the next load). One row per level played.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance/RunWatch.h"
#include "bot/LaneBotSettings.h"
#include "engine/World.h"
#include "interface/Upgrades.h"
#include "levels/LevelPlan.h"

namespace app {

enum class Bot { None, Lanes, Human };
// "none", "lanes" or "human"; false for anything else.
bool ParseBot(std::string_view name, Bot& bot);

// What one level came to.
struct LevelRow {
    int level = 0;
    std::string kind;  // "onboarding", "regular", "bonus"
    int32_t seed = 0;
    std::string outcome;  // "success", "fail-wall", "fail-empty", "timeout"
    std::string reason;   // why a failure happened, empty on success
    int multiplier = 0;   // the multiplier slab the flight reached
    int levelScore = 0;   // the level's own score
    int score = 0;        // the main score once the level's score has flowed into it
    long long frames = 0;
    double seconds = 0;  // game seconds from the press to the end
    int earned = 0;      // what the main score gained
    std::optional<balance::RunDetail> detail;  // when asked for: what the run met on the way

    bool won() const { return outcome == "success"; }
    bool bonus() const { return kind == "bonus"; }
};

struct LevelRunOptions {
    Bot bot = Bot::Lanes;
    // The human-like bot's hand and horizon. Its seed is mixed with the level's number and seed, so its errors
    // differ from level to level and repeat for the same level, seed and bot seed.
    game::LaneBotSettings human = game::HumanLaneBotSettings();
    double timeout = 240;  // game seconds a level may take before it counts as "timeout"
    bool detail = false;   // watch the run for the balance report's figures
    // Upgrade levels the first level starts with, as if bought (the save keeps them after).
    std::vector<game::UpgradeLevel> upgrades;
    std::function<void(engine::World&)> everyFrame;  // after each frame of the run
    std::function<void(engine::World&)> decided;     // on the frame the level's end is known
};

// Plays the next level: whatever the level flow left (or an override set just before), as the
// game would load it. Call with the world current and its game scene registered.
LevelRow PlayOneLevel(engine::World& world, const Levels::LevelPlanSettings& plans, const LevelRunOptions& options);

// One row: a line of the table (with the header above the first), or one JSON object with the keys
// level, kind, seed, outcome, reason, multiplier, levelScore, score, frames, seconds (and, with the
// detail, earned, chunks, climbs, partsAtEnd, failChunk).
void PrintRow(const LevelRow& row, bool json, bool header);

}  // namespace app
