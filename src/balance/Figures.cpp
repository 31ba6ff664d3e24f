/*
 * Condenses the runs of a balance sweep into one JSON report. Figures first learns from all main
 * runs how many parts each wall needs, then measures every run against those needs: per bot and
 * level band, per chunk, and for the start-parts runs. Each bot's mean earnings, gathered in the
 * per-bot pass, later price the upgrades, so that pass has to come first. Figures with nothing to
 * divide by come out as null rather than 0, and ordered_json keeps the keys in the order they are
 * assigned.
 */
#include "balance/Figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "progression/LevelReward.h"

namespace balance {

namespace {

using nlohmann::ordered_json;

// Both ends are included.
struct Band {
    int from, to;
};

// Bands of ten levels; a last band of fewer than five levels joins the one before (0-9, ...,
// 90-100 rather than a band of level 100 alone).
std::vector<Band> Bands(int first, int last) {
    std::vector<Band> bands;
    // Bands start at multiples of ten and are clipped to the sweep: levels 3 to 24 give 3-9, 10-19
    // and 20-24.
    for (int from = first - first % 10; from <= last; from += 10) bands.push_back({std::max(from, first), std::min(from + 9, last)});
    // The difference is one less than the number of levels, so 20-24 (4) stays a band while 20-23
    // (3) joins 10-19 to make 10-23. A short first band is left as it is.
    if (bands.size() >= 2 && bands.back().to - bands.back().from < 4) {
        bands[bands.size() - 2].to = bands.back().to;
        bands.pop_back();
    }
    return bands;
}

// A running mean that is null in JSON until something is added, so "no data" cannot be taken for a
// mean of 0.
struct Mean {
    double sum = 0;
    int n = 0;
    void Add(double v) {
        sum += v;
        ++n;
    }
    ordered_json Json(int digits = 2) const {
        if (n == 0) return nullptr;
        const double scale = std::pow(10.0, digits);
        return std::round(sum / n * scale) / scale;
    }
};

// A percentage to one decimal: 1 of 3 gives round(333.3) / 10 = 33.3. Null when there is nothing
// to take a share of.
ordered_json Percent(int part, int whole) {
    if (whole == 0) return nullptr;
    return std::round(1000.0 * part / whole) / 10.0;
}

// Takes a copy because it sorts. The list must not be empty, since an even count reads the element
// before the middle; 3, 5, 8, 10 gives 6.5.
double Median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A wall is told apart by its chunk and its place among the climbs of that chunk in a run.
using WallKey = std::pair<std::string, int>;

// Gives one key per climb in the same order, so callers use one index for both lists. The ordinal
// counts climbs in a row within one chunk name and restarts when the name changes: A, A, B, A
// gives A 0, A 1, B 0, A 0.
std::vector<WallKey> WallKeys(const Run& run) {
    std::vector<WallKey> keys;
    std::string last;
    int ordinal = 0;
    for (const Climb& c : run.detail.climbs) {
        ordinal = c.chunk == last ? ordinal + 1 : 0;
        last = c.chunk;
        // The suffix keeps climbs across apart from walls of the same chunk, though both advance
        // the same ordinal.
        keys.push_back({c.chunk + (c.across ? " (across)" : ""), ordinal});
    }
    return keys;
}

}  // namespace

ordered_json Figures(const SweepPlan& plan, const std::vector<Run>& runs, const std::vector<UpgradeTable>& upgrades,
                     const std::vector<StartPartsRuns>& startParts) {
    const std::vector<Band> bands = Bands(plan.firstLevel, plan.lastLevel);
    // Gives -1 for a level outside the sweep; such a run is left out of the per-bot tables but
    // still counts in the totals of runs and crashes.
    auto bandOf = [&](int level) {
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (level >= bands[i].from && level <= bands[i].to) return static_cast<int>(i);
        return -1;
    };

    // What a wall needs: the parts a climb over it took, the median over every run that got over.
    // A wall nobody got over needs at least one more than the most any run brought to it.
    std::map<WallKey, std::vector<int>> used;
    std::map<WallKey, int> mostFailed;
    // Takes in the runs of all bots, and has to finish before need is first called, or early
    // answers would rest on part of the data.
    for (const Run& run : runs) {
        const auto keys = WallKeys(run);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Climb& c = run.detail.climbs[i];
            if (c.passed) used[keys[i]].push_back(c.used);
            else mostFailed[keys[i]] = std::max(mostFailed[keys[i]], c.carried);
        }
    }
    // If the best failed attempts carried 4 and 6 parts and nobody passed, the need is 7, so the
    // run with 6 is one short. A wall in neither map, possible for one met only in the start-parts
    // runs, starts from 0 and needs 1.
    auto need = [&](const WallKey& k) {
        auto it = used.find(k);
        if (it != used.end()) return Median(it->second);
        return static_cast<double>(mostFailed[k] + 1);
    };

    ordered_json out;
    out["levels"] = {plan.firstLevel, plan.lastLevel};
    out["seeds"] = plan.seeds;
    out["levelSeeds"] = plan.levelSeeds;
    out["bots"] = plan.bots;
    out["runs"] = runs.size();
    int crashes = 0;
    for (const Run& r : runs) crashes += r.outcome == "crash";
    out["crashes"] = crashes;
    ordered_json bandJson = ordered_json::array();
    for (const Band& b : bands) bandJson.push_back(ordered_json{{"from", b.from}, {"to", b.to}});
    out["bands"] = bandJson;

    ordered_json winRate, ranges = ordered_json::array(), neverWon, seconds, spare, shortWalls, multiplier, timesTwo,
                          byParts, earnings;
    // The stretches a designer talks about: the first regular levels, the early game, the rest.
    const Band named[] = {{3, 10}, {11, 30}, {31, 60}, {61, 100}};
    // Clipped to the sweep, and dropped when wholly outside it: a sweep of levels 5 to 20 reports
    // 5-10 and 11-20.
    for (const Band& n : named) {
        if (n.to < plan.firstLevel || n.from > plan.lastLevel) continue;
        ranges.push_back(ordered_json{{"from", std::max(n.from, plan.firstLevel)}, {"to", std::min(n.to, plan.lastLevel)}, {"winRate", ordered_json::object()}});
    }
    std::map<std::string, Mean> meanEarned;
    for (const std::string& bot : plan.bots) {
        // The vectors are indexed by band; twos and wins hold a single counter each.
        std::vector<int> won(bands.size()), played(bands.size()), shortN(bands.size()), walls(bands.size()), twos(1), wins(1);
        std::vector<Mean> secs(bands.size()), spareMean(bands.size()), mult(bands.size()), earned(bands.size());
        std::map<int, Mean> multByParts;  // parts at the end piece, in fives
        std::map<int, int> levelWins, levelRuns;
        std::vector<int> rangeWon(ranges.size()), rangeRuns(ranges.size());
        for (const Run& r : runs) {
            if (r.bot != bot) continue;
            const int b = bandOf(r.level);
            if (b < 0) continue;
            ++played[static_cast<std::size_t>(b)];
            ++levelRuns[r.level];
            for (std::size_t i = 0; i < ranges.size(); ++i)
                if (r.level >= ranges[i]["from"].get<int>() && r.level <= ranges[i]["to"].get<int>()) {
                    ++rangeRuns[i];
                    rangeWon[i] += r.won();
                }
            const auto keys = WallKeys(r);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // Skipped here rather than in WallKeys, so that the index still fits both lists.
                if (r.detail.climbs[i].across) continue;
                // Negative when the run came with fewer parts than the wall needs. Won and lost
                // runs both count, as this stands before the check for a win.
                const double s = r.detail.climbs[i].carried - need(keys[i]);
                spareMean[static_cast<std::size_t>(b)].Add(s);
                ++walls[static_cast<std::size_t>(b)];
                shortN[static_cast<std::size_t>(b)] += s < 0;
            }
            // Everything below is per won run; a lost run adds only to the played counts and the
            // wall figures.
            if (!r.won()) continue;
            ++won[static_cast<std::size_t>(b)];
            ++levelWins[r.level];
            secs[static_cast<std::size_t>(b)].Add(r.seconds);
            mult[static_cast<std::size_t>(b)].Add(r.multiplier);
            earned[static_cast<std::size_t>(b)].Add(r.earned);
            // Gathered over all bands, for the upgrade prices further down.
            meanEarned[bot].Add(r.earned);
            ++wins[0];
            twos[0] += r.multiplier <= 2;
            // Integer division makes the buckets: 12 parts fall in bucket 2, printed as "10-14". A
            // negative count is taken as 0.
            multByParts[std::max(0, r.detail.partsAtEnd) / 5].Add(r.multiplier);
        }
        ordered_json w = ordered_json::array(), s = ordered_json::array(), sp = ordered_json::array(),
                     sh = ordered_json::array(), m = ordered_json::array(), e = ordered_json::array();
        // One entry per band in the order of the "bands" list; readers match them by position.
        for (std::size_t i = 0; i < bands.size(); ++i) {
            w.push_back(Percent(won[i], played[i]));
            s.push_back(secs[i].Json(1));
            sp.push_back(spareMean[i].Json(1));
            sh.push_back(Percent(shortN[i], walls[i]));
            m.push_back(mult[i].Json(2));
            e.push_back(earned[i].Json(1));
        }
        winRate[bot] = w;
        seconds[bot] = s;
        spare[bot] = sp;
        shortWalls[bot] = sh;
        multiplier[bot] = m;
        earnings[bot] = e;
        timesTwo[bot] = Percent(twos[0], wins[0]);
        ordered_json parts = ordered_json::array();
        for (const auto& [bucket, mean] : multByParts)
            parts.push_back(ordered_json{{"parts", std::to_string(bucket * 5) + "-" + std::to_string(bucket * 5 + 4)}, {"wins", mean.n}, {"multiplier", mean.Json(2)}});
        byParts[bot] = parts;
        ordered_json never = ordered_json::array();
        // Goes through the levels this bot played, so a level without runs is not reported as
        // never won.
        for (const auto& [level, n] : levelRuns)
            if (levelWins[level] == 0) never.push_back(level);
        neverWon[bot] = never;
        for (std::size_t i = 0; i < ranges.size(); ++i) ranges[i]["winRate"][bot] = Percent(rangeWon[i], rangeRuns[i]);
    }
    out["winRate"] = winRate;
    out["namedRanges"] = ranges;
    out["levelsNeverWon"] = neverWon;
    out["secondsPerWin"] = seconds;
    out["spareAtWalls"] = spare;
    out["wallsMetShort"] = shortWalls;
    out["multiplier"] = multiplier;
    out["winsAtTimesTwoOrLess"] = timesTwo;
    out["multiplierByPartsAtEnd"] = byParts;
    out["earningsPerWin"] = earnings;
    // The part of a won level's earnings that is its reward, the same for every bot.
    ordered_json reward = ordered_json::array();
    for (const Band& b : bands) {
        Mean m;
        // Each level of the band weighs the same, however many runs it had.
        for (int level = b.from; level <= b.to; ++level) m.Add(DataSystem::LevelReward(level));
        reward.push_back(m.Json(1));
    }
    out["levelRewardPerBand"] = reward;

    // Upgrades: how many won levels each step costs at a bot's mean earnings, and for the income
    // how many won levels a step takes to pay for itself.
    ordered_json ups = ordered_json::array();
    for (const UpgradeTable& u : upgrades) {
        ordered_json steps = ordered_json::array();
        // The effect list needs at least as many entries as the price list, since both are read at
        // the same index.
        for (std::size_t i = 0; i < u.price.size(); ++i) {
            ordered_json step{{"level", i}, {"price", u.price[i]}, {"effect", u.effect[i]}};
            ordered_json afford;
            for (const std::string& bot : plan.bots) {
                const Mean& m = meanEarned[bot];
                // A price of 500 at mean earnings of 120 gives 4.2 won levels. Null for a bot that
                // won nothing or earned nothing.
                afford[bot] = m.n && m.sum > 0 ? ordered_json(std::round(10.0 * u.price[i] / (m.sum / m.n)) / 10.0) : ordered_json(nullptr);
            }
            step["wonLevelsToAfford"] = afford;
            // The price at a level buys the next level's effect, so the last effect has no
            // payback. A price of 60 that raises the income from 10 to 15 pays back after 12 won
            // levels.
            if (u.income && i + 1 < u.effect.size()) {
                const int gain = u.effect[i + 1] - u.effect[i];
                step["wonLevelsToPayBack"] = gain > 0 ? ordered_json(std::round(10.0 * u.price[i] / gain) / 10.0) : ordered_json(nullptr);
            }
            steps.push_back(step);
        }
        ups.push_back(ordered_json{{"title", u.title}, {"income", u.income}, {"steps", steps}});
    }
    out["upgrades"] = ups;

    // Chunks: walls met and runs lost there, by bot; in unlock order, then the others by name. A
    // chunk the unlock order names again (one more draw in the pool) keeps its first place.
    std::vector<std::string> names;
    std::map<std::string, bool> seen;
    for (const std::string& n : plan.chunkOrder)
        if (!seen[n]) {
            seen[n] = true;
            names.push_back(n);
        }
    std::vector<std::string> others;
    // Picks up chunks that runs laid or failed in but the unlock order does not name.
    for (const Run& r : runs) {
        for (const std::string& c : r.detail.chunks)
            if (!seen[c]) {
                seen[c] = true;
                others.push_back(c);
            }
        if (!r.detail.failChunk.empty() && !seen[r.detail.failChunk]) {
            seen[r.detail.failChunk] = true;
            others.push_back(r.detail.failChunk);
        }
    }
    // Sorted so the report does not depend on the order of the runs.
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    ordered_json chunks = ordered_json::array();
    for (const std::string& name : names) {
        ordered_json met, lost, rate, laid;
        bool any = false;
        for (const std::string& bot : plan.bots) {
            int m = 0, l = 0, placed = 0;
            for (const Run& r : runs) {
                if (r.bot != bot) continue;
                // Counts placements, not runs: a chunk laid twice in one run adds 2.
                for (const std::string& c : r.detail.chunks) placed += c == name;
                for (const Climb& c : r.detail.climbs) m += c.chunk == name && !c.across;
                l += !r.won() && r.detail.failChunk == name;
            }
            any = any || placed > 0 || l > 0;
            laid[bot] = placed;
            met[bot] = m;
            lost[bot] = l;
            // Null when the bot met no wall here, even if it lost a run in this chunk.
            rate[bot] = Percent(l, m);
        }
        // Leaves out a chunk that no listed bot was given or lost a run in.
        if (!any) continue;
        ordered_json needs = ordered_json::array();
        // Lists the walls somebody got over, by rising ordinal as the map sorts them. Keys of
        // climbs across carry the suffix and so do not match the plain name.
        for (const auto& [key, v] : used)
            if (key.first == name) needs.push_back(need(key));
        chunks.push_back(ordered_json{{"name", name}, {"wallNeeds", needs}, {"laid", laid}, {"wallsMet", met}, {"lost", lost}, {"lostPerWall", rate}});
    }
    out["chunks"] = chunks;

    // START PARTS: do more parts on the back at the start lose fewer walls? The walls' needs are
    // the main runs', so a wall counts short by the same measure at every level of the upgrade.
    ordered_json sweep = ordered_json::array();
    // Each entry pools its runs over all bots and levels into one row.
    for (const StartPartsRuns& s : startParts) {
        int played = 0, won = 0, met = 0, lost = 0, shortN = 0;
        Mean spareMean;
        for (const Run& r : s.runs) {
            ++played;
            won += r.won();
            // Counts only lost runs that name a chunk, so wins and losses need not add up to the
            // runs played.
            lost += !r.won() && !r.detail.failChunk.empty();
            const auto keys = WallKeys(r);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (r.detail.climbs[i].across) continue;
                ++met;
                const double spare = r.detail.climbs[i].carried - need(keys[i]);
                spareMean.Add(spare);
                shortN += spare < 0;
            }
        }
        sweep.push_back(ordered_json{{"level", s.level},
                                     {"parts", s.parts},
                                     {"upgrades", game::UpgradeLevelsText(s.upgrades)},
                                     {"runs", played},
                                     {"winRate", Percent(won, played)},
                                     {"wallsMet", met},
                                     {"lostAtWalls", lost},
                                     {"lostPerWall", Percent(lost, met)},
                                     {"wallsMetShort", Percent(shortN, met)},
                                     {"spareAtWalls", spareMean.Json(1)}});
    }
    out["startParts"] = sweep;
    return out;
}

}  // namespace balance
