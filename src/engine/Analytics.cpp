/*
 * Reports level starts and finishes to the backend held by the current world. The default recorder
 * keeps the calls in memory; the JSONL backend turns each into one JSON object with a UTC time and
 * appends it to its file. Callers reach the backend through Current, and Use swaps it.
 */
#include "engine/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/CheckedFiles.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
// Starts with a recorder, and Use replaces null with one, so Current has a backend to dereference.
struct AnalyticsSlot {
    std::shared_ptr<AnalyticsBackend> backend = std::make_shared<AnalyticsRecorder>();
};

std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The format fills 20 characters for a four-digit year, plus the terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

// The reference is not an owner: a later Use may destroy the backend behind it, so fetch it again
// instead of storing it.
AnalyticsBackend& AnalyticsBackend::Current() { return *World::Current().Singleton<AnalyticsSlot>().backend; }

void AnalyticsBackend::Use(std::shared_ptr<AnalyticsBackend> backend) {
    if (!backend) backend = std::make_shared<AnalyticsRecorder>();
    World::Current().Singleton<AnalyticsSlot>().backend = std::move(backend);
}

void AnalyticsRecorder::Record(Call call) {
    // At the limit the oldest call goes first, so the list holds the latest kKept calls in order.
    if (calls.size() == kKept) calls.erase(calls.begin());
    calls.push_back(std::move(call));
}
void AnalyticsRecorder::GameStarted(std::string_view level) {
    Record({Call::Started, std::string(level)});
}
void AnalyticsRecorder::GameFinished(bool levelCompleted, long long score, std::string_view level) {
    Record({Call::Finished, std::string(level), levelCompleted, score});
}

JsonlAnalyticsBackend::JsonlAnalyticsBackend(std::filesystem::path file) : file_(std::move(file)) {}

void JsonlAnalyticsBackend::GameStarted(std::string_view level) {
    // The ordered type writes the keys in the order they are set here.
    nlohmann::ordered_json line;
    line["event"] = "game_started";
    line["level"] = level;
    line["time"] = UtcNow();
    // The level name must be valid UTF-8, as dump throws on other bytes. The newline joins the
    // same string so that one write carries the whole line.
    Append(line.dump() + "\n");
}

void JsonlAnalyticsBackend::GameFinished(bool levelCompleted, long long score, std::string_view level) {
    nlohmann::ordered_json line;
    line["event"] = "game_finished";
    line["level"] = level;
    line["completed"] = levelCompleted;
    line["score"] = score;
    line["time"] = UtcNow();
    Append(line.dump() + "\n");
}

// One write on an append-only descriptor: lines from several runs never interleave. A link or a
// FIFO under the log's name is refused at once: the log is never written outside the data
// directory, and a run never waits for a reader.
void JsonlAnalyticsBackend::Append(const std::string& line) {
    std::string error;
    int fd = OpenForWriting(file_, WriteMode::Append, error);
    bool ok = fd >= 0;
    if (ok) {
        ssize_t n = ::write(fd, line.data(), line.size());
        if (n != static_cast<ssize_t>(line.size())) {
            ok = false;
            // The errno text is taken before close, which could change it.
            error = n < 0 ? std::strerror(errno) : "short write";
        }
        ::close(fd);
    }
    // Only the first failure is logged; later lines are still attempted.
    if (!ok && !reported_) {
        reported_ = true;
        LogWarning(fmt::format("analytics: cannot append to {}: {}", file_.string(), error));
    }
}

}  // namespace engine
