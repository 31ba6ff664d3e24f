#pragma once
// The balance report's figures from the runs of a sweep: win rates by band of ten levels and by
// bot, the parts to spare at walls, the multipliers reached, earnings against upgrade prices and
// the chunks where each bot fails. Every chart of the page is drawn from these, and they are
// written as they stand to the report's JSON.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "balance/RunJson.h"
#include "interface/Upgrades.h"

namespace balance {

// One upgrade's price and effect at each level of it, as the start screen sells them.
struct UpgradeTable {
    std::string title;   // "START PARTS"
    bool income = false;  // its effect is paid for every won level
    std::vector<int> price, effect;
};

struct SweepPlan {
    int firstLevel = 0, lastLevel = 0;
    std::vector<int32_t> seeds;
    bool levelSeeds = false;  // level L of seed S was played with seed 1000 S + L
    std::vector<std::string> bots;
    std::vector<std::string> chunkOrder;  // the regular chunks in unlock order; others follow by name
};

// The human-like bot's runs at one START PARTS level, every level and seed of the sweep again.
struct StartPartsRuns {
    int level = 0;  // the upgrade's level
    int parts = 0;  // the parts it lays on the back at the start
    std::vector<game::UpgradeLevel> upgrades;  // all the levels the runs started with
    bool main = false;  // the main runs' own setting: their human-like runs are these
    std::vector<Run> runs;
};

nlohmann::ordered_json Figures(const SweepPlan& plan, const std::vector<Run>& runs, const std::vector<UpgradeTable>& upgrades,
                               const std::vector<StartPartsRuns>& startParts = {});

}  // namespace balance
