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
#include "app/DataDirectoryCheck.h"
#include "app/LevelRange.h"
#include "app/LevelRun.h"
#include "app/LevelSweep.h"
#include "app/MemoryRelease.h"
#include "app/RunTrace.h"
#include "engine/DataDirectory.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "content/Content.h"
#include "game/GameScene.h"
#include "interface/Upgrades.h"
#include "balance/Sweep.h"
#include "bot/LaneBot.h"

namespace {

// The seed of level `level` in a range from `first`: the first level's seed (given, or the level
// number as on a fresh save), one more per level after it, as `rungs levels` lists them.
int32_t RangeSeed(const app::SimOptions& o, int first, int level) {
    const long long wide = static_cast<long long>(o.seed.value_or(first)) + (level - first);
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

// Each level of the range alone, in a process of its own, `jobs` at a time; the rows come out in
// level order, the same bytes for any number of jobs.
int PlayApart(const app::SimOptions& o, const app::LevelRunOptions& run, int first, int last) {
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
}  // namespace

int app::RunSim(const SimOptions& o) {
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
    std::string upgradeError;
    if (!game::ParseUpgradeLevels(o.upgrades, run.upgrades, upgradeError)) {
        std::fprintf(stderr, "rungs sim: --upgrades: %s\n", upgradeError.c_str());
        return 2;
    }
    // A player's bought levels are theirs: a sweep with other levels must not overwrite them.
    if (!run.upgrades.empty() && !app::Common().dataDir.empty()) {
        std::fprintf(stderr, "rungs sim: --upgrades plays on a save in memory, not with --data-dir\n");
        return 2;
    }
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
        game::SetUpWorld(world, {o.content, -1, &content});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs sim: %s\n", e.what());
        return 2;
    }
    world.AddSystem(std::make_unique<app::ReleaseFreedMemory>());
    if (!app::Common().dataDir.empty()) {
        try {
            engine::UseDataDirectory(app::WritableDataDirectory(app::Common().dataDir));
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
    game::OverrideUpgradeLevels(world, run.upgrades);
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
    return app::EndProcess(0);
}
