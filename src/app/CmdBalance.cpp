// `rungs balance`: plays every level of a range with every bot on every seed, each run alone in a
// process of its own and many at once, and writes what a level designer reads instead of tables:
// a page of charts (index.html), the same figures as JSON (report.json) and the rows played
// (runs.jsonl, one per run with its bot).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/LevelRange.h"
#include "app/LevelRun.h"
#include "app/LevelSweep.h"
#include "balance/Figures.h"
#include "balance/ReportPage.h"
#include "balance/RunJson.h"
#include "balance/Sweep.h"
#include "content/Content.h"
#include "engine/World.h"
#include "interface/Upgrades.h"
#include "services/GameAssets.h"

namespace {

namespace fs = std::filesystem;

// "1-5" or "1,2,7" (or a mix: "1-3,9").
bool ParseSeeds(const std::string& text, std::vector<int32_t>& seeds) {
    std::size_t from = 0;
    // With <= an empty text or a trailing comma still gives a last, empty part to judge instead of
    // passing unnoticed. "1-3,9" gives "1-3", then "9"; from is then 6, past the size of 5, and
    // the loop ends.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        int a = 0, b = 0;
        if (app::ParseLevelRange(part, a, b)) {
            // Refuses a huge range before it is expanded; the count at the end would only see it
            // once the vector had grown.
            if (b - a > 10000) return false;
            for (int s = a; s <= b; ++s) seeds.push_back(s);
        } else {
            // What is no range must be one whole number. stoll stops at the first character it
            // cannot use, so "7x" leaves used at 1 of 2 and is refused; with no digits, or a
            // number too large, it throws, which is refused too.
            try {
                std::size_t used = 0;
                const long long v = std::stoll(part, &used);
                if (used != part.size() || v < INT32_MIN || v > INT32_MAX) return false;
                seeds.push_back(static_cast<int32_t>(v));
            } catch (const std::exception&) {
                return false;
            }
        }
        from = comma + 1;
    }
    // Repeated seeds are kept and count towards the limit, each giving runs of its own.
    return !seeds.empty() && seeds.size() <= 10000;
}

// Takes names separated by commas and fails on the first one ParseBot does not know. A repeated
// name is dropped, so no bot is played twice, and the order first given stays.
bool ParseBots(const std::string& text, std::vector<std::string>& bots) {
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string name = text.substr(from, comma - from);
        app::Bot bot;
        if (!app::ParseBot(name, bot)) return false;
        if (std::find(bots.begin(), bots.end(), name) == bots.end()) bots.push_back(name);
        from = comma + 1;
    }
    return !bots.empty();
}

// The upgrades' prices and effects as the start screen sells them, level by level.
std::vector<balance::UpgradeTable> UpgradeTables() {
    engine::World world;
    // The tables hold their own copies of titles and values, so they outlive the world made here.
    std::vector<balance::UpgradeTable> tables;
    for (const game::GameUpgrade& u : game::PrepareUpgrades(world.assets())) {
        balance::UpgradeTable t;
        t.title = std::string(u.definition->title);
        t.income = u.definition->effectAsset == GameAssets::kLevelIncome;
        for (int level = 0; level < u.priceCurve->numberOfLevels; ++level) {
            t.price.push_back(u.priceCurve->GetValueAtLevel(level));
            t.effect.push_back(u.effectCurve->GetValueAtLevel(level));
        }
        tables.push_back(t);
    }
    return tables;
}

// The same upgrade levels with START PARTS at `level` (level 0 leaves it out, as a fresh save has it).
std::vector<game::UpgradeLevel> WithStartParts(const std::vector<game::UpgradeLevel>& levels, const game::UpgradeDefinition* start,
                                               int level) {
    std::vector<game::UpgradeLevel> out;
    for (const game::UpgradeLevel& l : levels)
        if (l.definition != start) out.push_back(l);
    // The entry was dropped above and comes back last with the new level, so it is there once at
    // most. Level 0 is written out only where the given levels already name it: {A 2} stays {A 2}
    // at level 0 and becomes {A 2, start 3} at level 3.
    if (level > 0 || std::any_of(levels.begin(), levels.end(), [&](const game::UpgradeLevel& l) { return l.definition == start; }))
        out.push_back({start, level});
    return out;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a write that fails only then, as on a full disk,
    // shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "rungs balance: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}
}  // namespace

// Checks every option and loads the content first, returning 2 before any run starts, then queues
// the runs, gathers their rows and writes the report. It returns 1 when the runs could not be
// started or a file not written. A single run that fails is recorded as a crash and leaves the
// status at 0.
int app::RunBalance(const BalanceOptions& o) {
    balance::SweepPlan plan;
    if (!app::ParseLevelRange(o.levels, plan.firstLevel, plan.lastLevel) || plan.lastLevel - plan.firstLevel > 100000) {
        std::fprintf(stderr, "rungs balance: --levels wants A-B with 0 <= A <= B, got \"%s\"\n", o.levels.c_str());
        return 2;
    }
    if (!ParseSeeds(o.seeds, plan.seeds)) {
        std::fprintf(stderr, "rungs balance: --seeds wants seeds or ranges with commas (\"1-5\", \"1,4,9\"), got \"%s\"\n",
                     o.seeds.c_str());
        return 2;
    }
    if (!ParseBots(o.bots, plan.bots)) {
        std::fprintf(stderr, "rungs balance: --bots wants none, lanes or human with commas, got \"%s\"\n", o.bots.c_str());
        return 2;
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "rungs balance: --out wants the directory to write the report into\n");
        return 2;
    }
    std::vector<game::UpgradeLevel> upgrades;
    std::string upgradeError;
    if (!game::ParseUpgradeLevels(o.upgrades, upgrades, upgradeError)) {
        std::fprintf(stderr, "rungs balance: --upgrades: %s\n", upgradeError.c_str());
        return 2;
    }
    // An empty range: without --start-parts the sweep loop below makes no pass.
    int startFrom = 0, startTo = -1;
    if (!o.startParts.empty() && (!app::ParseLevelRange(o.startParts, startFrom, startTo) || startTo > 1000)) {
        std::fprintf(stderr, "rungs balance: --start-parts wants START PARTS levels A-B with 0 <= A <= B <= 1000, got \"%s\"\n",
                     o.startParts.c_str());
        return 2;
    }
    engine::World upgradeWorld;
    const std::vector<game::GameUpgrade> shop = game::PrepareUpgrades(upgradeWorld.assets());
    // Stays zeroed when no upgrade has the START PARTS effect; its null effectCurve then gives 0
    // parts in the sweep.
    game::GameUpgrade startTable{};
    for (const game::GameUpgrade& u : shop)
        if (u.definition->effectAsset == GameAssets::kStartingParts) startTable = u;
    game::Content content;
    try {
        content = game::LoadContent(o.content);
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs balance: %s\n", e.what());
        return 2;
    }
    std::error_code ec;
    // An existing directory is no error but makes the call return false, so ec is tested and not
    // the result. Doing this before the runs keeps a bad path from costing a whole sweep.
    fs::create_directories(o.out, ec);
    if (ec || !fs::is_directory(o.out)) {
        std::fprintf(stderr, "rungs balance: cannot make the directory %s: %s\n", o.out.c_str(), ec.message().c_str());
        return 2;
    }
    plan.chunkOrder = content.regular;
    plan.levelSeeds = o.levelSeeds;

    // Every (bot, level, seed) alone. The level's number counts as its bonus won, so a bonus
    // number plays its regular level: what the curve is made of.
    struct Job {
        std::string bot;
        int level;
        int32_t seed;
        int sweep = -1;  // the START PARTS sweep's entry this run belongs to; -1: the main runs
    };
    std::vector<Job> jobs;
    // commands[i] starts the run that jobs[i] describes. The callback gets only the index, so the
    // two must grow together.
    std::vector<std::vector<std::string>> commands;
    app::LevelRunOptions run;
    run.timeout = o.timeout;
    run.detail = true;
    run.human = o.human;
    run.upgrades = upgrades;
    auto add = [&](const std::string& bot, int sweep, const app::LevelRunOptions& r) {
        // Counted wide, so a range ending at the largest int still ends.
        for (long long level = plan.firstLevel; level <= plan.lastLevel; ++level)
            for (int32_t seed : plan.seeds) {
                app::LevelRunOptions one = r;
                app::ParseBot(bot, one.bot);
                // Once every chunk is unlocked a layout follows the seed alone: with the same seeds
                // for every level the late levels repeat five layouts. Seeds of their own per level
                // give each level its own.
                if (o.levelSeeds) seed = static_cast<int32_t>(static_cast<uint32_t>(seed) * 1000u + static_cast<uint32_t>(level));
                // With seeds per level, seed 3 at level 12 has become 3 * 1000 + 12 = 3012, in
                // unsigned arithmetic so that a large seed wraps instead of overflowing. seed is a
                // copy: plan.seeds keeps what was given.
                jobs.push_back({bot, static_cast<int>(level), seed, sweep});
                commands.push_back(app::ChildSimArgs({static_cast<int>(level), seed, static_cast<int>(level)}, bot, one, o.content));
            }
    };
    for (const std::string& bot : plan.bots) add(bot, -1, run);
    // START PARTS levels the main runs already played with the human-like bot are not played again.
    int baseStart = 0;
    for (const game::UpgradeLevel& u : upgrades)
        if (u.definition == startTable.definition) baseStart = u.level;
    const bool humanPlayed = std::find(plan.bots.begin(), plan.bots.end(), "human") != plan.bots.end();
    std::vector<balance::StartPartsRuns> sweeps;
    for (int level = startFrom; level <= startTo; ++level) {
        balance::StartPartsRuns sweep;
        sweep.level = level;
        sweep.parts = startTable.effectCurve ? startTable.effectCurve->GetValueAtLevel(level) : 0;
        sweep.upgrades = WithStartParts(upgrades, startTable.definition, level);
        // With the human bot among the main runs and START PARTS at 2 in --upgrades, a sweep of
        // 0-4 queues levels 0, 1, 3 and 4 and borrows level 2 from the main runs.
        sweep.main = humanPlayed && level == baseStart;
        if (!sweep.main) {
            app::LevelRunOptions r = run;
            r.upgrades = sweep.upgrades;
            // The size before the push below is the index this sweep is about to get, so add has
            // to come first.
            add("human", static_cast<int>(sweeps.size()), r);
        }
        sweeps.push_back(sweep);
    }
    // hardware_concurrency may return 0 when the count is unknown.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int parallel = o.jobs > 0 ? o.jobs : cores;
    std::fprintf(stderr, "rungs balance: %zu runs, %d at a time\n", jobs.size(), parallel);

    std::vector<balance::Run> runs;
    std::string rows;
    std::size_t done = 0, reported = 0;
    std::string error;
    // Called with a job's index and result. It changes runs, rows, sweeps and the counters without
    // a lock, so calls must not overlap.
    const bool started = balance::RunJobs(commands, parallel, [&](std::size_t i, balance::JobResult& r) {
        const Job& job = jobs[i];
        balance::Run one;
        bool any = false;
        std::size_t from = 0;
        // Takes only lines closed by a newline, so a last line cut short is never parsed; lines
        // that are no run are passed over.
        for (std::size_t to; (to = r.out.find('\n', from)) != std::string::npos; from = to + 1) {
            const std::string line = r.out.substr(from, to - from);
            if (!balance::ParseRun(line, one)) continue;
            any = true;
            // Parsed again as plain JSON, so the row keeps all its fields in order and only gains
            // the bot and any upgrades.
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(line);
            j["bot"] = job.bot;
            const auto& played = job.sweep < 0 ? upgrades : sweeps[static_cast<std::size_t>(job.sweep)].upgrades;
            if (!played.empty()) j["upgrades"] = game::UpgradeLevelsText(played);
            rows += j.dump() + "\n";
            break;  // the level itself; nothing follows a regular level
        }
        // A row is not enough: a nonzero exit status also makes the run a crash. one is reset
        // first, so nothing parsed from the output reaches the figures.
        if (!any || r.status != 0) {
            std::fprintf(stderr, "rungs balance: %s, level %d, seed %d: no row (exit status %d)%s%s", job.bot.c_str(), job.level,
                         job.seed, r.status, r.err.empty() ? "" : ": ", r.err.empty() ? "\n" : r.err.c_str());
            one = balance::Run{};
            one.level = job.level;
            one.seed = job.seed;
            one.outcome = "crash";
        }
        one.bot = job.bot;
        if (job.sweep < 0) runs.push_back(one);
        else sweeps[static_cast<std::size_t>(job.sweep)].runs.push_back(one);
        ++done;
        // Reports when the finished tenths change: of 40 runs the 4th is the first to print, as 4
        // * 10 / 40 = 1 while 3 * 10 / 40 is still 0.
        if (done * 10 / jobs.size() != reported) {
            reported = done * 10 / jobs.size();
            std::fprintf(stderr, "rungs balance: %zu of %zu runs\n", done, jobs.size());
        }
    }, error);
    if (!started) {
        std::fprintf(stderr, "rungs balance: %s\n", error.c_str());
        return 1;
    }
    // Only now is runs complete, so the sweep entry that was not queued gets its copies of the
    // human runs here.
    for (balance::StartPartsRuns& sweep : sweeps)
        if (sweep.main)
            for (const balance::Run& r : runs)
                if (r.bot == "human") sweep.runs.push_back(r);

    const nlohmann::ordered_json figures = balance::Figures(plan, runs, UpgradeTables(), sweeps);
    const fs::path dir(o.out);
    // Stops at the first file that fails; the page comes last, so it is written only after both
    // data files.
    if (!WriteFile(dir / "runs.jsonl", rows) || !WriteFile(dir / "report.json", figures.dump(2) + "\n") ||
        !WriteFile(dir / "index.html", balance::ReportPage(figures)))
        return 1;
    // The page's path goes to stdout, apart from the progress and errors on stderr.
    std::printf("%s\n", (dir / "index.html").string().c_str());
    return 0;
}
