#pragma once
// A run's row as `rungs sim --json --detail` prints it and the balance report reads it back.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "balance/RunWatch.h"

namespace balance {

// One level played by one bot, as the report counts it.
struct Run {
    int level = 0;
    int32_t seed = 0;
    std::string bot;
    std::string kind;     // "onboarding", "regular", "bonus"
    std::string outcome;  // "success", "fail-wall", "fail-empty", "timeout", or "crash" when no row came
    int multiplier = 0;
    int levelScore = 0;
    int earned = 0;  // what the main score gained: the level's score and the income
    double seconds = 0;
    RunDetail detail;

    bool won() const { return outcome == "success"; }
};

// Adds the keys chunks, climbs, partsAtEnd and failChunk to a row.
void AddDetail(const RunDetail& detail, nlohmann::ordered_json& row);

// Reads one row; false (and `run` partly filled) when the line is not a row with the detail.
bool ParseRun(const std::string& line, Run& run);

}  // namespace balance
