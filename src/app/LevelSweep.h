#pragma once
// Levels played each alone in a process of its own, side by side: the machinery of
// `rungs sim --levels A-B --jobs N` and of `rungs balance`. A child is `rungs sim --level L
// --seed S --json` with the same bot and settings, so a level's rows never depend on the levels
// around it or on how many run at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/LevelRun.h"

namespace app {

struct ChildLevel {
    int level = 0;
    int32_t seed = 0;
    std::optional<int> lastBonus;  // play the number as regular when its bonus counts as won
};

// The child's command line for one level, as `run` would play it.
std::vector<std::string> ChildSimArgs(const ChildLevel& level, const std::string& bot, const LevelRunOptions& run,
                                      const std::string& content);

// A row printed by `sim --json`, read back (the detail too, when it has one).
bool ParseRow(const std::string& line, LevelRow& row);

}  // namespace app
