#pragma once
// The publisher's analytics service as the game sees it: a game-started and a game-finished call.
// Backends: one JSON line per call appended to analytics.jsonl in the data directory, or a
// recorder that keeps the calls for tests. A world starts with a recorder.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void GameStarted(std::string_view level) = 0;
    virtual void GameFinished(bool levelCompleted, long long score, std::string_view level) = 0;

    // The backend of the current world.
    static AnalyticsBackend& Current();
    // Replaces the current world's backend.
    static void Use(std::shared_ptr<AnalyticsBackend> backend);
};

// Keeps the calls in order, the latest `kKept` of them: it is also the backend of headless runs,
// which may play thousands of levels in one process.
class AnalyticsRecorder : public AnalyticsBackend {
public:
    static constexpr std::size_t kKept = 256;
    struct Call {
        enum Kind { Started, Finished } kind;
        std::string level;
        bool levelCompleted = false;
        long long score = 0;
        bool operator==(const Call&) const = default;
    };
    // Room for all it keeps from the start, so recording takes nothing from the heap.
    AnalyticsRecorder() { calls.reserve(kKept); }
    void GameStarted(std::string_view level) override;
    void GameFinished(bool levelCompleted, long long score, std::string_view level) override;
    std::vector<Call> calls;

private:
    void Record(Call call);
};

// Appends {"event":"game_started","level":"3","time":"2024-05-01T12:00:00Z"} or
// {"event":"game_finished","level":"3","completed":true,"score":0,"time":...} per call. A file that
// cannot be written is reported once on stderr; the game goes on.
class JsonlAnalyticsBackend : public AnalyticsBackend {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    explicit JsonlAnalyticsBackend(std::filesystem::path file);
    void GameStarted(std::string_view level) override;
    void GameFinished(bool levelCompleted, long long score, std::string_view level) override;
    const std::filesystem::path& file() const { return file_; }

private:
    void Append(const std::string& line);
    std::filesystem::path file_;
    bool reported_ = false;
};

}  // namespace engine
