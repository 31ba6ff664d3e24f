/*
 * Collects log messages in one text held by the world and mirrors it into the panel's label. Awake
 * empties that text and registers a sink; from then on a message goes through TypeOf to HandleLog,
 * which appends it, trims the text and rewrites the label. The sink has to be in place before the
 * opening lines are logged, since they reach the panel through it.
 */
#include "feedback/Logger.h"

#include <ctime>

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace {

struct SharedLog {
    std::string text;
};

// "3/7/2025 2:05 PM": the short date and time forms the panel's first line has always shown.
std::string ShortDateAndTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 14 becomes 2 PM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return fmt::format("{}/{}/{} {}:{:02} {}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, hour12,
                       local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

// Levels other than Error and Warning become Log, so messages from the sink never arrive as Assert
// or Exception.
Logger::LogType TypeOf(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Error: return Logger::LogType::Error;
        case engine::LogLevel::Warning: return Logger::LogType::Warning;
        default: return Logger::LogType::Log;
    }
}

}  // namespace

std::string& Logger::debugLog() { return engine::World::Current().Singleton<SharedLog>().text; }

const char* Logger::TypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Logger::Awake() {
    if (debugText) debugText->text("");
    world().Singleton<SharedLog>().text.clear();
    sink_ = engine::AddLogSink([this](engine::LogLevel level, std::string_view message) {
        HandleLog(message, {}, TypeOf(level));
    });
    engine::DebugLog("");
    engine::DebugLog("Starting log... " + ShortDateAndTime());
    engine::DebugLog("");
    if (box) {
        box->gameObject().SetActive(true);
        box->sizeDelta.y = 200;
    }
}

// The sink goes with the logger, so a message after its destruction reaches nothing dead.
void Logger::OnDestroy() {
    // Zero means no sink is registered, so a repeated call does nothing.
    if (sink_) engine::RemoveLogSink(sink_);
    sink_ = 0;
}

void Logger::HandleLog(std::string_view logString, std::string_view stackTrace, LogType type) {
    std::string& log = world().Singleton<SharedLog>().text;
    log += "[";
    log += TypeName(type);
    log += "] : ";
    log += logString;
    if (type == LogType::Exception) {
        log += "\n";
        log += stackTrace;
    }
    log += "\n\n";
    if (log.size() > kKeptCharacters) {
        // Sizes are in bytes: a text of 2100 loses its first 52, plus any continuation bytes right
        // after them.
        std::size_t cut = log.size() - kKeptCharacters;
        // Never in the middle of a character: the label must stay valid UTF-8.
        while (cut < log.size() && (static_cast<unsigned char>(log[cut]) & 0xC0) == 0x80) ++cut;
        log.erase(0, cut);
    }
    if (debugText) debugText->text(log);
}

void Logger::ToggleBox() {
    if (!box) return;
    // Awake sets the height to 200, which is not above 200, so the first toggle opens the panel to
    // 1080 and the next one folds it.
    box->sizeDelta.y = box->sizeDelta.y > 200 ? 200 : 1080;
}
