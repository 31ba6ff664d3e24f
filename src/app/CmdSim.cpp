// `rungs sim`: plays levels headless, one after another, with a bot that steers through the real
// input path; the scene is loaded again for every level, as the game does. One row (or JSON
// object) per level: level, kind, outcome, reached multiplier, level score, main score, frames,
// game seconds.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/NumberChecks.h"
#include "app/LevelRange.h"
#include "core/IntValue.h"
#include "engine/DataDirectory.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "game/Content.h"
#include "game/GameScene.h"
#include "game/LaneBot.h"
#include "levels/LevelPlan.h"
#include "progression/ScoreManager.h"
#include "services/LevelOutcome.h"

namespace {

struct SimOptions {
    std::optional<int> level;
    std::string levels;  // "A-B"
    std::optional<int32_t> seed;
    std::string bot = "lanes";
    bool json = false;
    double timeout = 240;  // game seconds a level may take before it counts as "timeout"
    std::string content = RUNGS_CONTENT_DIR;
};

int Run(const SimOptions& o) {
    int first = 0, last = 0;
    if (o.level) {
        first = last = *o.level;
    } else if (!o.levels.empty() && !app::ParseLevelRange(o.levels, first, last)) {
        std::fprintf(stderr, "rungs sim: --levels wants A-B with 0 <= A <= B, got \"%s\"\n", o.levels.c_str());
        return 2;
    }
    // The positive-number check lets nan and inf through: nan would play no frame, and inf would
    // script drags without end before the first frame.
    if (!(o.timeout > 0 && o.timeout <= 3600)) {
        std::fprintf(stderr, "rungs sim: --timeout wants game seconds above 0 and at most 3600, got %g\n", o.timeout);
        return 2;
    }
    if (o.bot != "none" && o.bot != "lanes") {
        std::fprintf(stderr, "rungs sim: --bot wants none or lanes, got \"%s\"\n", o.bot.c_str());
        return 2;
    }

    engine::World world;
    game::Content content;
    try {
        content = game::LoadContent(o.content);
        game::SetUpWorld(world, {o.content, -1});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs sim: %s\n", e.what());
        return 2;
    }
    // Without --data-dir the run keeps its progress in memory: a sweep never touches the
    // player's own save.
    if (!app::Common().dataDir.empty()) {
        try {
            engine::UseDataDirectory(engine::ResolveDataDirectory(app::Common().dataDir));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rungs sim: %s\n", e.what());
            return 2;
        }
    }

    auto& assets = world.assets();
    auto& playerLevel = assets.Get<DataSystem::IntValue>("playerLevel");
    auto& levelSeed = assets.Get<DataSystem::IntValue>("levelSeed");
    auto& lastBonus = assets.Get<DataSystem::IntValue>("lastBonusLoaded");
    auto& mainScore = assets.Get<DataSystem::IntValue>("mainScore");
    auto& reachedMultiplier = assets.Get<DataSystem::IntValue>("reachedMultiplier");
    auto& inGameScore = assets.Get<DataSystem::IntValue>("inGameScore");

    engine::TouchInput& input = engine::TouchInput::For(world);
    const Levels::LevelPlanSettings settings = content.PlanSettings();
    // Counted wide: a range that ends at the largest level number must not wrap around.
    for (long long wide = first; wide <= last; ++wide) {
        const int level = static_cast<int>(wide);
        std::optional<int32_t> seed;
        if (o.seed) seed = static_cast<int32_t>(static_cast<int64_t>(*o.seed) + (level - first));
        game::OverrideNextLevel(world, level, seed);
        world.LoadScene(0);
        // The part of the game that ends the level says how; the scene's build cleared it.
        const LevelOutcome& outcome = LevelOutcome::Current();

        const Levels::LevelPlan plan = Levels::PlanLevel(playerLevel.Value, levelSeed.Value, lastBonus.Value, settings);
        const int playedSeed = levelSeed.Value;
        const double start = world.time();
        const long long startFrame = world.frameCount();
        engine::InputScript script;
        script.Tap(start, game::TapToStartPoint());
        script.AttachTo(input);
        // The lanes bot steers after the press, through the same finger events as a player.
        std::unique_ptr<game::LaneBot> bot;
        if (o.bot == "lanes") bot = game::LaneBot::Attach(world, input);
        while (!outcome.decided() && world.time() - start < o.timeout) world.Step();
        bot.reset();
        input.driver = nullptr;
        LevelOutcome::Set(LevelOutcomeKind::Timeout);  // changes nothing once the level has ended
        const double seconds = world.time() - start;
        const long long frames = world.frameCount() - startFrame;
        // Let the level flow's responses (score, save) finish their frame before reading.
        world.Step();
        // The row's end-game figures: the multiplier reached and the level's score, which then
        // flows into the main score as the end screen's continue does it.
        const int multiplier = reachedMultiplier.Value;
        const int levelScore = inGameScore.Value;
        if (auto* score = world.FindObjectOfType<ScoreManager>()) score->CompleteFlows();

        if (o.json) {
            nlohmann::ordered_json row;
            row["level"] = level;
            row["kind"] = std::string(Levels::LevelKindName(plan.kind));
            row["seed"] = playedSeed;
            row["outcome"] = std::string(outcome.name());
            if (!outcome.reason.empty()) row["reason"] = outcome.reason;
            row["multiplier"] = multiplier;
            row["levelScore"] = levelScore;
            row["score"] = mainScore.Value;
            row["frames"] = frames;
            row["seconds"] = std::round(seconds * 1000.0) / 1000.0;
            std::printf("%s\n", row.dump().c_str());
        } else {
            if (level == first)
                std::printf("%5s  %-10s  %11s  %-10s  %4s  %10s  %8s  %7s  %8s\n", "level", "kind", "seed", "outcome",
                            "mult", "levelScore", "score", "frames", "seconds");
            std::printf("%5d  %-10s  %11d  %-10s  %4d  %10d  %8d  %7lld  %8.2f\n", level,
                        std::string(Levels::LevelKindName(plan.kind)).c_str(), playedSeed, std::string(outcome.name()).c_str(),
                        multiplier, levelScore, mainScore.Value, frames, seconds);
        }
        std::fflush(stdout);
    }
    // Progress asked to be kept but not written is a failure; the store has said why on stderr.
    if (!app::Common().dataDir.empty() && !engine::StoredSettings::Current().Save()) return 2;
    return 0;
}

const app::RegisterCommand kSim([](CLI::App& root, int& status) {
    auto options = std::make_shared<SimOptions>();
    CLI::App* cmd = root.add_subcommand("sim", "play levels headless with a steering bot and report how each ended");
    auto* level = cmd->add_option("--level", options->level, "one level number (0 is the first level)")
                      ->check(app::WholeNumber(0));
    cmd->add_option("--levels", options->levels, "a range of level numbers A-B")->excludes(level);
    cmd->add_option("--seed", options->seed,
                    "level seed of the first level played, advancing by one per level (default: the save's)");
    cmd->add_option("--bot", options->bot, "none or lanes")->capture_default_str();
    cmd->add_option("--data-dir", app::Common().dataDir,
                    "keep the progress in this directory (default: in memory only)");
    cmd->add_option("--timeout", options->timeout, "game seconds before a level counts as a timeout")
        ->check(app::Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    cmd->add_flag("--json", options->json, "one JSON object per level");
    cmd->add_option("--content", options->content, "the content directory")->capture_default_str();
    cmd->callback([options, &status] { status = Run(*options); });
});

}  // namespace
