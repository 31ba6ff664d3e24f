#include "services/Analytics.h"

#include <string>

#include "core/Utility.h"
#include "engine/Analytics.h"
#include "engine/Object.h"
#include "services/LevelOutcome.h"

void Analytics::Start() {
    if (!currentLevel) throw engine::MissingReferenceError("Analytics: currentLevel is not set");
    _currentLevelCached = currentLevel->Value;
}

namespace {

// How the level ended, for the log line: " (fail-wall: HitWall)"; empty while undecided.
std::string OutcomeNote() {
    const LevelOutcome& o = LevelOutcome::Current();
    if (!o.decided()) return {};
    return " (" + std::string(o.name()) + (o.reason.empty() ? "" : ": " + o.reason) + ")";
}

}  // namespace

void Analytics::CallGameStart() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Game started, level: " + level);
    engine::AnalyticsBackend::Current().GameStarted(level);
}

void Analytics::CallGameSuccess() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Level completed, level: " + level + OutcomeNote());
    engine::AnalyticsBackend::Current().GameFinished(true, 0, level);
}

void Analytics::CallGameOver() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Game failed, level: " + level + OutcomeNote());
    engine::AnalyticsBackend::Current().GameFinished(false, 0, level);
}
