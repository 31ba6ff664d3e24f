// `rungs sim`: plays levels headless, one after another, as the game plays them: the scene is
// loaded again for every level, a bot steers through the real input path, and the level counter,
// the seed and the bonus levels go on as the level flow leaves them. One row (or JSON object) per
// level played: level, kind, seed, outcome, failure reason, multiplier, level score, main score,
// frames, game seconds.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/LevelRange.h"
#include "app/LevelRun.h"
#include "app/LevelSweep.h"
#include "app/MemoryRelease.h"
#include "app/NumberChecks.h"
#include "app/RunTrace.h"
#include "engine/DataDirectory.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "content/Content.h"
#include "game/GameScene.h"
#include "balance/Sweep.h"
#include "bot/LaneBot.h"

namespace {

struct SimOptions {
    std::optional<int> level;
    std::string levels;  // "A-B"
    int count = 1;       // without a level: how many levels to play on from the save
    std::optional<int32_t> seed;
    std::string bot = "lanes";
    game::LaneBot::Settings human = game::LaneBot::HumanSettings();
    bool json = false;
    bool detail = false;
    std::optional<int> lastBonus;
    std::optional<int> jobs;
    double timeout = 240;
    std::string trace;  // a file for the character's and the camera's positions
    double traceEvery = 1.0;
    std::string content = RUNGS_CONTENT_DIR;
};

// The seed of level `level` in a range from `first`: the first level's seed (given, or the level
// number as on a fresh save), one more per level after it, as `rungs levels` lists them.
int32_t RangeSeed(const SimOptions& o, int first, int level) {
    const long long wide = static_cast<long long>(o.seed.value_or(first)) + (level - first);
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

// Each level of the range alone, in a process of its own, `jobs` at a time; the rows come out in
// level order, the same bytes for any number of jobs.
int PlayApart(const SimOptions& o, const app::LevelRunOptions& run, int first, int last) {
    // Bad content is said once here rather than by every child.
    try {
        game::LoadContent(o.content);
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs sim: %s\n", e.what());
        return 2;
    }
    std::vector<std::vector<std::string>> jobs;
    for (long long wide = first; wide <= last; ++wide) {
        const int level = static_cast<int>(wide);
        jobs.push_back(app::ChildSimArgs({level, RangeSeed(o, first, level), o.lastBonus}, o.bot, run, o.content));
    }
    bool header = true;
    int status = 0;
    std::string error;
    const bool started = balance::RunJobs(jobs, *o.jobs, [&](std::size_t i, balance::JobResult& r) {
        std::fputs(r.err.c_str(), stderr);
        bool any = false;
        std::size_t from = 0;
        for (std::size_t to; (to = r.out.find('\n', from)) != std::string::npos; from = to + 1) {
            const std::string line = r.out.substr(from, to - from);
            app::LevelRow row;
            if (!app::ParseRow(line, row)) continue;
            any = true;
            if (o.json) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            } else {
                app::PrintRow(row, false, header);
            }
            header = false;
        }
        if (r.status != 0 || !any) {
            std::fprintf(stderr, "rungs sim: level %d ended without its row (exit status %d)\n", first + static_cast<int>(i),
                         r.status);
            status = r.status == 2 ? 2 : 1;
        }
    }, error);
    if (!started) {
        std::fprintf(stderr, "rungs sim: %s\n", error.c_str());
        return 1;
    }
    return status;
}

int Run(const SimOptions& o) {
    // Step 1: the arguments.
    int first = 0, last = 0;
    const bool range = o.level || !o.levels.empty();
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
    if (!app::TraceIntervalIsValid(o.traceEvery)) {
        std::fprintf(stderr, "rungs sim: --trace-every wants seconds between 0.001 and 3600, got %g\n", o.traceEvery);
        return 2;
    }
    app::RunTrace trace;
    if (!o.trace.empty() && !trace.Open(o.trace, o.traceEvery)) {
        std::fprintf(stderr, "rungs sim: --trace: cannot write %s: %s\n", o.trace.c_str(), std::strerror(errno));
        return 2;
    }
    app::LevelRunOptions run;
    run.timeout = o.timeout;
    if (trace.open()) run.everyFrame = [&trace](engine::World& w) { trace.Sample(w); };
    if (!app::ParseBot(o.bot, run.bot)) {
        std::fprintf(stderr, "rungs sim: --bot wants none, lanes or human, got \"%s\"\n", o.bot.c_str());
        return 2;
    }
    run.human = o.human;
    run.detail = o.detail;
    if (o.detail && !o.json) {
        std::fprintf(stderr, "rungs sim: --detail adds to the JSON rows: give --json too\n");
        return 2;
    }
    if (o.jobs) {
        if (o.levels.empty() || !app::Common().dataDir.empty() || trace.open()) {
            std::fprintf(stderr, "rungs sim: --jobs plays the levels of --levels each alone, without --data-dir or --trace\n");
            return 2;
        }
        return PlayApart(o, run, first, last);
    }

    // Step 2: the world, with the player's save when a data directory is given. Without one the
    // progress lives in memory: a sweep never touches the player's own save.
    engine::World world;
    game::Content content;
    try {
        content = game::LoadContent(o.content);
        game::SetUpWorld(world, {o.content, -1});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs sim: %s\n", e.what());
        return 2;
    }
    world.AddSystem(std::make_unique<app::ReleaseFreedMemory>());
    if (!app::Common().dataDir.empty()) {
        try {
            engine::UseDataDirectory(engine::ResolveDataDirectory(app::Common().dataDir));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rungs sim: %s\n", e.what());
            return 2;
        }
    }
    const Levels::LevelPlanSettings plans = content.PlanSettings();

    // Step 3: the levels. A range plays each of its numbers once; a won bonus level is followed by
    // the same number again, now regular, as the game follows it. Without a range the game goes on
    // from the save: a lost level is played again, a won one leads to the next.
    bool header = true;
    auto play = [&] {
        const app::LevelRow row = app::PlayOneLevel(world, plans, run);
        app::PrintRow(row, o.json, header);
        header = false;
        return row;
    };
    if (o.lastBonus) game::OverrideLastBonus(world, *o.lastBonus);
    if (range) {
        // Counted wide: a range that ends at the largest level number must not wrap around.
        for (long long wide = first; wide <= last; ++wide) {
            const int level = static_cast<int>(wide);
            game::OverrideNextLevel(world, level, RangeSeed(o, first, level));
            const app::LevelRow row = play();
            if (row.bonus() && row.won()) play();
        }
    } else {
        if (o.seed) game::OverrideNextLevel(world, -1, *o.seed);
        for (int i = 0; i < o.count; ++i) play();
    }

    // Progress asked to be kept but not written is a failure; the store has said why on stderr.
    if (!app::Common().dataDir.empty() && !engine::StoredSettings::Current().Save()) return 2;
    return 0;
}

const app::RegisterCommand kSim([](CLI::App& root, int& status) {
    auto options = std::make_shared<SimOptions>();
    CLI::App* cmd = root.add_subcommand(
        "sim", "play levels headless with a steering bot, as the game plays them, and report how each ended");
    auto* level = cmd->add_option("--level", options->level, "play this one level number (0 is the first level)")
                      ->check(app::WholeNumber(0));
    auto* levels = cmd->add_option("--levels", options->levels, "play each level number of the range A-B")->excludes(level);
    cmd->add_option("--count", options->count,
                    "without --level(s): how many levels to play on from the saved level, as the game goes on")
        ->check(app::WholeNumber(1, 100000))
        ->excludes(level)
        ->excludes(levels)
        ->capture_default_str();
    cmd->add_option("--seed", options->seed,
                    "level seed of the first level played (default: the save's; in a range, the first level "
                    "number, as `rungs levels` lists it); it advances as the game's does");
    cmd->add_option("--bot", options->bot,
                    "none, lanes (plans the track ahead and drags at once) or human (the lanes bot with a "
                    "person's hand: it reacts late and aims off, as the options below set)")
        ->capture_default_str();
    game::LaneBot::Settings& human = options->human;
    cmd->add_option("--reaction-delay", human.reactionDelay,
                    "human bot: seconds between what it sees and its finger's move")
        ->check(app::Number(0, 2, "seconds"))
        ->capture_default_str();
    cmd->add_option("--lead", human.lead,
                    "human bot: metres ahead along its plan it aims at, to make up for the delay")
        ->check(app::Number(0, 20, "metres"))
        ->capture_default_str();
    cmd->add_option("--aim-noise", human.aimNoise,
                    "human bot: metres its aim is off (standard deviation, drawn again for each new aim)")
        ->check(app::Number(0, 3, "metres"))
        ->capture_default_str();
    cmd->add_option("--horizon", human.lookAhead, "human bot: metres of track ahead it plans over")
        ->check(app::Number(1, 40, "metres"))
        ->capture_default_str();
    cmd->add_option("--bot-seed", human.noiseSeed,
                    "human bot: the seed of its aim's errors, mixed with each level's number and seed")
        ->capture_default_str();
    cmd->add_option("--data-dir", app::Common().dataDir,
                    "play on from the save in this directory and keep the progress there; a saved level is "
                    "never lowered (default: a fresh save in memory only)");
    cmd->add_option("--timeout", options->timeout, "game seconds before a level counts as a timeout")
        ->check(app::Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    cmd->add_flag("--json", options->json,
                  "one JSON object per level: level, kind, seed, outcome, reason, multiplier, levelScore, score, "
                  "frames, seconds");
    cmd->add_option("--trace", options->trace,
                    "write the character's and the camera's positions to this file at an interval of game time, "
                    "one JSON line each: t, level, x, y, z, camera [x, y, z]");
    cmd->add_option("--trace-every", options->traceEvery, "seconds of game time between trace lines")
        ->check(app::Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    cmd->add_option("--last-bonus", options->lastBonus,
                    "the last bonus level won, as the save keeps it: that number plays as a regular level")
        ->check(app::WholeNumber(0));
    cmd->add_flag("--detail", options->detail,
                  "with --json: each object also holds earned (what the main score gained), chunks (the level's "
                  "chunks in order), climbs (each climb's chunk, parts carried, parts used, passed, across a gap), "
                  "partsAtEnd (parts brought to the end piece, -1 if never reached) and failChunk");
    cmd->add_option("--jobs", options->jobs,
                    "with --levels: play each level alone (as --level L --seed S plays it), this many at once in "
                    "processes of their own; the rows come in level order, the same for every number of jobs")
        ->check(app::WholeNumber(1, 256));
    cmd->add_option("--content", options->content, "the content directory")->capture_default_str();
    cmd->callback([options, &status] { status = Run(*options); });
});

}  // namespace
