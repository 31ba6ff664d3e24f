#include "services/Analytics.h"

#include <string>

#include "core/Utility.h"
#include "engine/Analytics.h"
#include "engine/Object.h"

void Analytics::Start() {
    if (!currentLevel) throw engine::MissingReferenceError("Analytics: currentLevel is not set");
    _currentLevelCached = currentLevel->Value;
}

void Analytics::CallGameStart() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Game started, level: " + level);
    engine::AnalyticsBackend::Current().GameStarted(level);
}

void Analytics::CallGameSuccess() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Level completed, level: " + level);
    engine::AnalyticsBackend::Current().GameFinished(true, 0, level);
}

void Analytics::CallGameOver() {
    const std::string level = std::to_string(_currentLevelCached);
    Utility::DebugText("Game failed, level: " + level);
    engine::AnalyticsBackend::Current().GameFinished(false, 0, level);
}
