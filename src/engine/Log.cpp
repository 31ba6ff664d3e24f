#include "engine/Log.h"

#include <cstdio>
#include <vector>

namespace engine {

namespace {
#ifdef NDEBUG
bool gEditor = false;
#else
bool gEditor = true;
#endif
struct SinkEntry { int id; LogSink sink; };
thread_local std::vector<SinkEntry> tSinks;
thread_local int tNextSink = 1;
thread_local bool tQuiet = false;
thread_local bool tInSink = false;

void Dispatch(LogLevel level, std::string_view message) {
    if (tInSink) return;  // a sink that logs must not recurse
    tInSink = true;
    for (auto& s : tSinks) s.sink(level, message);
    tInSink = false;
}
}  // namespace

bool Application::isEditor() { return gEditor; }
void Application::isEditor(bool v) { gEditor = v; }

void Log(LogLevel level, std::string_view message) {
    if (!tQuiet && level != LogLevel::Debug) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    Dispatch(level, message);
}

void DebugLog(std::string_view message) {
    if (!Application::isEditor()) return;
    if (!tQuiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    Dispatch(LogLevel::Debug, message);
}

int AddLogSink(LogSink sink) {
    int id = tNextSink++;
    tSinks.push_back({id, std::move(sink)});
    return id;
}
void RemoveLogSink(int id) {
    std::erase_if(tSinks, [id](const SinkEntry& e) { return e.id == id; });
}
void SetLogQuiet(bool quiet) { tQuiet = quiet; }

}  // namespace engine
