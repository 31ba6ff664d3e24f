// The analytics service hears of level starts and ends, one JSON line per call on disk.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Analytics.h"
#include "engine/DataDirectory.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "support/TempDirectory.h"

using namespace engine;

TEST(AnalyticsBackend, AWorldStartsWithARecorderThatKeepsItsCalls) {
    World world;
    AnalyticsBackend::Current().GameStarted("3");
    AnalyticsBackend::Current().GameFinished(false, 0, "3");
    // The cast gives null when another kind of backend is in use, so the check below also proves
    // which one a new world installs.
    auto* recorder = dynamic_cast<AnalyticsRecorder*>(&AnalyticsBackend::Current());
    ASSERT_NE(recorder, nullptr);
    using Call = AnalyticsRecorder::Call;
    // A start carries only its level and leaves the remaining fields at their defaults, whereas a
    // finish fills in the completion flag and the score too.
    EXPECT_EQ(recorder->calls, (std::vector<Call>{{Call::Started, "3"}, {Call::Finished, "3", false, 0}}));
}

// A headless run of thousands of levels must not grow the record without end.
TEST(AnalyticsBackend, TheRecorderKeepsTheLatestCallsOfALongRunInOrder) {
    World world;
    auto* recorder = dynamic_cast<AnalyticsRecorder*>(&AnalyticsBackend::Current());
    ASSERT_NE(recorder, nullptr);
    // Each level makes two calls, so the kept calls cover the last kKept / 2 levels. If kKept were
    // 100, 110 levels would make 220 calls and the oldest one left would be the start of level 60.
    // This needs an even kKept; with an odd one the record would open with a finish.
    const std::size_t levels = AnalyticsRecorder::kKept + 10;
    for (std::size_t level = 0; level < levels; ++level) {
        recorder->GameStarted(std::to_string(level));
        recorder->GameFinished(true, static_cast<long long>(level), std::to_string(level));
    }
    ASSERT_EQ(recorder->calls.size(), AnalyticsRecorder::kKept);
    EXPECT_EQ(recorder->calls.back().level, std::to_string(levels - 1));
    EXPECT_EQ(recorder->calls.back().kind, AnalyticsRecorder::Call::Finished);
    EXPECT_EQ(recorder->calls.front().level, std::to_string(levels - AnalyticsRecorder::kKept / 2));
    EXPECT_EQ(recorder->calls.front().kind, AnalyticsRecorder::Call::Started);
}

TEST(AnalyticsBackend, TheFileBackendAppendsOneJsonLinePerCall) {
    testing_support::TempDirectory dir;
    World world;
    const auto file = dir / JsonlAnalyticsBackend::kFileName;
    {
        // The inner block closes the stream, so the earlier line is on disk before the backend
        // appends to the file.
        std::ofstream earlier(file);
        earlier << R"({"event":"game_started","level":"1","time":"x"})" << "\n";
    }
    // The switch comes after the world is built, because a new world puts its own recorder in
    // place.
    AnalyticsBackend::Use(std::make_shared<JsonlAnalyticsBackend>(file));
    AnalyticsBackend::Current().GameStarted("12");
    AnalyticsBackend::Current().GameFinished(true, 0, "12");

    // The file is read while the backend is still in use, so each call must have written its line
    // out by the time it returns.
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << "earlier runs' lines are kept";
    EXPECT_EQ(lines[1]["event"], "game_started");
    EXPECT_EQ(lines[1]["level"], "12");
    EXPECT_EQ(lines[2]["event"], "game_finished");
    EXPECT_EQ(lines[2]["completed"], true);
    EXPECT_EQ(lines[2]["score"], 0);
    EXPECT_EQ(lines[2]["level"], "12");
    // The time differs from run to run, so only its type is checked.
    EXPECT_TRUE(lines[2]["time"].is_string());
}

TEST(AnalyticsBackend, AWorldPointedAtADataDirectoryKeepsSettingsAndAnalyticsThere) {
    testing_support::TempDirectory dir;
    World world;
    UseDataDirectory(dir.path());
    // No separate save is called, so setting a value must be enough to create the settings file.
    PlayerPrefs::SetInt("FRESHBUILD", 1);
    AnalyticsBackend::Current().GameStarted("0");
    EXPECT_TRUE(std::filesystem::exists(dir / StoredSettings::kFileName));
    EXPECT_TRUE(std::filesystem::exists(dir / JsonlAnalyticsBackend::kFileName));
}

// The analytics log is never written through a link nor waited on as a FIFO: the call returns at
// once, says why once, and nothing outside the data directory changes.
TEST(AnalyticsBackend, ALogThatIsALinkOrAFifoIsRefusedAtOnce) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        testing_support::TempDirectory dir;
        testing_support::TempDirectory outside;
        const auto log = dir.path() / engine::JsonlAnalyticsBackend::kFileName;
        if (fifo) {
            ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
        } else {
            // The temporary stream closes at the end of the statement, so the text is complete
            // before the link to it is made.
            std::ofstream(outside.path() / "victim") << "keep me";
            std::filesystem::create_symlink(outside.path() / "victim", log);
        }
        engine::World world;
        // The backend is used directly and not installed as the current one, so only these two
        // calls can touch the log.
        engine::JsonlAnalyticsBackend backend(log);
        backend.GameStarted("1");  // returns: a FIFO without a reader would not hang it
        backend.GameFinished(true, 5, "1");
        // Only the link case has a target to compare. For the FIFO, getting past the two calls is
        // the check.
        if (!fifo) {
            std::ifstream in(outside.path() / "victim");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "keep me");
        }
    }
}
