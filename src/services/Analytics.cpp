/*
 * Reports a level's start and end to the debug log and to the analytics backend. Start copies the
 * level number, and the three Call methods read that copy, so Start must run first; until then
 * they report 0. Both endings go through Finished, which adds the outcome to the log line alone.
 */
#include "services/Analytics.h"

#include <iterator>
#include <string>

#include <fmt/format.h>

#include "core/Utility.h"
#include "engine/Analytics.h"
#include "engine/Object.h"
#include "services/LevelOutcome.h"

void Analytics::Start() {
    if (!currentLevel) throw engine::MissingReferenceError("Analytics: currentLevel is not set");
    _currentLevelCached = currentLevel->Value;
}

namespace {

// A log line built on the stack: the end of a level allocates nothing.
using Line = fmt::memory_buffer;

// How the level ended, for the log line: " (fail-wall: HitWall)"; nothing while undecided.
void AppendOutcome(Line& line) {
    const LevelOutcome& o = LevelOutcome::Current();
    if (!o.decided()) return;
    if (o.reason.empty()) fmt::format_to(std::back_inserter(line), " ({})", o.name());
    else fmt::format_to(std::back_inserter(line), " ({}: {})", o.name(), o.reason);
}

void Finished(bool completed, int level) {
    Line line;
    fmt::format_to(std::back_inserter(line), "{}, level: {}", completed ? "Level completed" : "Game failed", level);
    AppendOutcome(line);
    // The buffer has no terminating zero, so its length goes along with the pointer.
    Utility::DebugText(std::string_view(line.data(), line.size()));
    // number holds the digits itself and must outlive the view passed below.
    const auto number = fmt::format_int(level);
    engine::AnalyticsBackend::Current().GameFinished(completed, 0, std::string_view(number.data(), number.size()));
}

}  // namespace

void Analytics::CallGameStart() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Game started, level: " + level);
    engine::AnalyticsBackend::Current().GameStarted(level);
}

void Analytics::CallGameSuccess() { Finished(true, _currentLevelCached); }

void Analytics::CallGameOver() { Finished(false, _currentLevelCached); }
