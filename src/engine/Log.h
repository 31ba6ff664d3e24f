#pragma once
// Logging. Errors and warnings always go to stderr; the debug log (the game's diagnostic lines)
// is written only in a developer run (`--dev` or a debug build). Sinks let tests and the in-game
// log panel see both.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct Application {
    static inline std::string productName = "rungs";
    // True in a developer run: the game's "editor".
    static bool isEditor();
    static void isEditor(bool v);
};

void Log(LogLevel level, std::string_view message);
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
// The debug log: written only in a developer run.
void DebugLog(std::string_view message);

// Receives every line logged on this thread, debug lines included (those exist only in a
// developer run). Returns an id for RemoveLogSink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);
// Silences stderr on this thread (tests that provoke errors on purpose).
void SetLogQuiet(bool quiet);

// The text without the rich-text tags the in-game log panel renders (<color=red>, </b>...): what
// a terminal shows.
std::string StripMarkup(std::string_view text);

// Keeps what a library writes straight to the process's stderr (file descriptor 2) off the
// terminal while it lives, and hands those lines to the debug log when it ends, so a developer
// run still shows them. For calls into libraries that print their own diagnostics.
class StderrToDebugLog {
public:
    explicit StderrToDebugLog(std::string prefix);
    ~StderrToDebugLog();
    StderrToDebugLog(const StderrToDebugLog&) = delete;
    StderrToDebugLog& operator=(const StderrToDebugLog&) = delete;

private:
    std::string prefix_;
    int saved_ = -1;    // the real stderr
    int capture_ = -1;  // an unnamed temporary file that took its place
};

}  // namespace engine
