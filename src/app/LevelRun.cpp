#include "app/LevelRun.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/IntValue.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "game/GameScene.h"
#include "balance/RunJson.h"
#include "bot/LaneBot.h"
#include "progression/DataCenter.h"
#include "progression/ScoreManager.h"
#include "services/LevelOutcome.h"
#include "services/GameAssets.h"

namespace app {

namespace {

int ValueOf(engine::World& world, engine::AssetName<DataSystem::IntValue> name) {
    const auto* v = world.assets().Find(name);
    return v ? v->Value : 0;
}

// The end screen's continue: what changed since the level ended is saved, as the press does
// before it loads the next level.
void FinishLevel(engine::World& world) {
    // The level's score flows into the main score over a moment after a win; the continue press
    // finishes that flow at once, and so does a headless run before the next level.
    if (auto* score = world.FindObjectOfType<ScoreManager>()) score->CompleteFlows();
    if (auto* store = world.FindObjectOfType<DataSystem::DataCenter>()) store->SaveUsingSaveDataHolder();
}

}  // namespace

bool ParseBot(std::string_view name, Bot& bot) {
    if (name == "none") bot = Bot::None;
    else if (name == "lanes") bot = Bot::Lanes;
    else if (name == "human") bot = Bot::Human;
    else return false;
    return true;
}

LevelRow PlayOneLevel(engine::World& world, const Levels::LevelPlanSettings& plans, const LevelRunOptions& o) {
    world.LoadScene(0);
    // The part of the game that ends the level says how; the scene's build cleared it.
    const LevelOutcome& outcome = LevelOutcome::Current();
    LevelRow row;
    row.level = ValueOf(world, GameAssets::kPlayerLevel);
    row.seed = ValueOf(world, GameAssets::kLevelSeed);
    row.kind = Levels::LevelKindName(Levels::PlanLevel(row.level, row.seed, ValueOf(world, GameAssets::kLastBonusLoaded), plans).kind);
    const int scoreBefore = ValueOf(world, GameAssets::kMainScore);
    balance::RunWatch watch;

    engine::TouchInput& input = engine::TouchInput::For(world);
    const double start = world.time();
    const long long startFrame = world.frameCount();
    engine::InputScript script;
    script.Tap(start, game::TapToStartPoint());
    script.AttachTo(input);
    // The bot steers after the press, through the same finger events as a player.
    std::unique_ptr<game::LaneBot> bot;
    if (o.bot == Bot::Lanes) bot = game::LaneBot::Attach(world, input);
    if (o.bot == Bot::Human) {
        game::LaneBotSettings hand = o.human;
        hand.noiseSeed = (o.human.noiseSeed * 0x9E3779B1u) ^ (static_cast<uint32_t>(row.level) * 0x85EBCA6Bu) ^
                         (static_cast<uint32_t>(row.seed) * 0xC2B2AE35u);
        bot = game::LaneBot::Attach(world, input, hand);
    }
    while (!outcome.decided() && world.time() - start < o.timeout) {
        world.Step();
        if (o.detail) watch.Frame(world);
        if (o.everyFrame) o.everyFrame(world);
    }
    bot.reset();
    input.driver = nullptr;
    LevelOutcome::Set(LevelOutcomeKind::Timeout);  // changes nothing once the level has ended
    if (o.detail) {
        watch.Decided(world, outcome.kind == LevelOutcomeKind::Success);
        row.detail = watch.detail();
    }
    row.seconds = world.time() - start;
    row.frames = world.frameCount() - startFrame;
    if (o.decided) o.decided(world);
    // Let the level flow's responses (score, save) finish their frame before reading.
    world.Step();

    row.outcome = outcome.name();
    row.reason = outcome.reason;
    row.multiplier = ValueOf(world, GameAssets::kReachedMultiplier);
    row.levelScore = ValueOf(world, GameAssets::kInGameScore);
    FinishLevel(world);
    row.score = ValueOf(world, GameAssets::kMainScore);
    row.earned = row.score - scoreBefore;
    return row;
}

void PrintRow(const LevelRow& row, bool json, bool header) {
    if (json) {
        nlohmann::ordered_json j;
        j["level"] = row.level;
        j["kind"] = row.kind;
        j["seed"] = row.seed;
        j["outcome"] = row.outcome;
        j["reason"] = row.reason;
        j["multiplier"] = row.multiplier;
        j["levelScore"] = row.levelScore;
        j["score"] = row.score;
        j["frames"] = row.frames;
        j["seconds"] = std::round(row.seconds * 1000.0) / 1000.0;
        if (row.detail) {
            j["earned"] = row.earned;
            balance::AddDetail(*row.detail, j);
        }
        std::printf("%s\n", j.dump().c_str());
    } else {
        if (header)
            std::printf("%5s  %-10s  %11s  %-10s  %-9s  %4s  %10s  %8s  %7s  %8s\n", "level", "kind", "seed", "outcome",
                        "reason", "mult", "levelScore", "score", "frames", "seconds");
        std::printf("%5d  %-10s  %11d  %-10s  %-9s  %4d  %10d  %8d  %7lld  %8.2f\n", row.level, row.kind.c_str(), row.seed,
                    row.outcome.c_str(), row.reason.empty() ? "-" : row.reason.c_str(), row.multiplier, row.levelScore,
                    row.score, row.frames, row.seconds);
    }
    std::fflush(stdout);
}

}  // namespace app
