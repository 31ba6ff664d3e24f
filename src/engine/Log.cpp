/*
 * Writes log lines to stderr and hands them to the sinks registered on the calling thread. Log and
 * DebugLog both end in Dispatch, but DebugLog drops its line first when the run is not a developer
 * run. Sinks, their ids and the quiet flag belong to a thread, while the developer flag is shared
 * by the process. StderrToDebugLog swaps descriptor 2 for a temporary file and replays what it
 * caught through DebugLog.
 */
#include "engine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    // The nested line may still reach stderr; it just reaches no sink.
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
        // A string_view need not end in a zero byte, so the length bounds the print.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    Dispatch(level, message);
}

void DebugLog(std::string_view message) {
    if (!Application::isEditor()) return;
    if (!tQuiet) {
        const std::string plain = StripMarkup(message);
        std::fprintf(stderr, "%s\n", plain.c_str());
    }
    // Sinks get the message with its tags; only the terminal copy is stripped.
    Dispatch(LogLevel::Debug, message);
}

int AddLogSink(LogSink sink) {
    int id = tNextSink++;
    tSinks.push_back({id, std::move(sink)});
    return id;
}
void RemoveLogSink(int id) {
    // Ids are counted per thread, so remove a sink on the thread that added it; an unknown id
    // removes nothing.
    std::erase_if(tSinks, [id](const SinkEntry& e) { return e.id == id; });
}
void SetLogQuiet(bool quiet) { tQuiet = quiet; }

std::string StripMarkup(std::string_view text) {
    static constexpr std::string_view kTags[] = {"color", "b", "i", "u", "s", "size", "material", "quad"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            // Only a '<' that opens a known tag is dropped. In "1 < <b>2" the first one reads "
            // <b" as its tag, is kept as text, and the scan goes on to drop "<b>", giving "1 < 2".
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                tag = tag.substr(0, tag.find('='));
                bool known = false;
                for (std::string_view k : kTags) known = known || tag == k;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

StderrToDebugLog::StderrToDebugLog(std::string prefix) : prefix_(std::move(prefix)) {
    // Text buffered so far must reach the real stderr before the descriptor is swapped.
    std::fflush(stderr);
    char name[] = "/tmp/rungs-stderr-XXXXXX";
    capture_ = ::mkstemp(name);
    if (capture_ < 0) return;
    ::unlink(name);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(capture_);
        saved_ = capture_ = -1;
    }
}

StderrToDebugLog::~StderrToDebugLog() {
    if (capture_ < 0) return;
    // Flushed while descriptor 2 is still the file, so buffered library output is captured too.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::string text;
    char buf[4096];
    ::lseek(capture_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(capture_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(capture_);
    // Runs after stderr is restored, since DebugLog prints there itself. Empty lines are skipped
    // and a last line without a newline still counts: "a\n\nb" logs a, then b.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) DebugLog(prefix_ + text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace engine
