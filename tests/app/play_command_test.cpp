// `rungs play`: without a display it plays the next levels headless with the bot; in a real
// window (an X server of its own, Xvfb) a tap starts the level and a drag steers the character.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

using Result = testing_support::CommandResult;
using testing_support::RunRungs;

std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) lines.push_back(std::move(j));  // a line still being written is not one yet
    }
    return lines;
}

int SavedLevel(const std::filesystem::path& dir) {
    Result shown = RunRungs("save show --json --data-dir " + dir.string());
    EXPECT_EQ(shown.status, 0) << shown.err;
    return nlohmann::json::parse(shown.out)["values"]["playerLevel"].get<int>();
}

// Runs `rungs <args>` as on a machine without a display.
Result RunWithoutDisplay(const std::string& args) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::optional<std::string> kept[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(names[i])) kept[i] = v;
        unsetenv(names[i]);
    }
    Result r = RunRungs(args);
    for (int i = 0; i < 3; ++i)
        if (kept[i]) setenv(names[i], kept[i]->c_str(), 1);
    return r;
}

}  // namespace

TEST(PlayCommand, WithoutADisplayTheBotPlaysOnACopyOfTheSaveAndKeepsAPictureOfEachEndBesideIt) {
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save", trace = scratch / "trace.jsonl";
    ASSERT_EQ(RunRungs("sim --level 1 --data-dir " + save.string()).status, 0);
    ASSERT_EQ(SavedLevel(save), 2);
    Result r = RunWithoutDisplay("play --window 320x180 --data-dir " + save.string() + " --trace " + trace.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("on a copy of your save in "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("to play in a window"), std::string::npos) << r.out;
    // The bot plays on from the player's level, a row each...
    for (const char* row : {"    2  onboarding", "    3  regular", "    4  regular"})
        EXPECT_NE(r.out.find(row), std::string::npos) << r.out;
    // ...but the player's save does not move on, and no picture lands in the data directory.
    EXPECT_EQ(SavedLevel(save), 2);
    for (const auto& entry : std::filesystem::directory_iterator(save))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
    // The pictures are in the temporary folder the message names.
    const std::string named = "beside the copy of the save in ";
    const auto at = r.out.find(named);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::filesystem::path folder = r.out.substr(at + named.size(), r.out.find(":\n", at) - at - named.size());
    EXPECT_NE(folder.parent_path(), save);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        EXPECT_NE(r.out.find(entry.path().string()), std::string::npos) << entry.path() << " is not named\n" << r.out;
        EXPECT_GT(std::filesystem::file_size(entry.path()), 1000u) << entry.path();
    }
    EXPECT_EQ(pictures, 3);
    std::filesystem::remove_all(folder);
    const auto samples = JsonLines(trace);
    ASSERT_GT(samples.size(), 30u);
    EXPECT_GT(samples[5]["x"].get<double>(), samples[1]["x"].get<double>() + 10) << "the character ran";
}

TEST(PlayCommand, ADataDirectoryThatTakesNoFileIsRefusedBeforeAnythingIsPlayed) {
    // A directory of the kernel's can be listed but takes no new file, even for root.
    if (!std::filesystem::is_directory("/sys/kernel")) GTEST_SKIP() << "no /sys/kernel here";
    for (const char* args : {"play --window 320x180 --data-dir /sys/kernel", "sim --level 0 --data-dir /sys/kernel"}) {
        Result r = RunWithoutDisplay(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("data directory /sys/kernel takes no new file"), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(r.out.find("success"), std::string::npos) << args << ": nothing is played\n" << r.out;
    }
}

TEST(PlayCommand, ALevelAskedForPlaysItWithoutLoweringTheSavedLevel) {
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save";
    ASSERT_EQ(RunRungs("sim --level 6 --data-dir " + save.string()).status, 0);
    ASSERT_EQ(SavedLevel(save), 7);
    Result r = RunWithoutDisplay("play --level 1 --window 320x180 --data-dir " + save.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    1  onboarding"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    3  regular"), std::string::npos) << "it plays on from the level asked for\n" << r.out;
    EXPECT_EQ(SavedLevel(save), 7);
    Result help = RunRungs("play --help");
    EXPECT_NE(help.out.find("never lowered"), std::string::npos) << help.out;
}

TEST(PlayCommand, ATraceFileThatCannotBeWrittenIsABadArgument) {
    testing_support::TempDirectory scratch;
    Result r = RunWithoutDisplay("play --trace " + (scratch / "no" / "such" / "trace").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("trace"), std::string::npos) << r.err;
}

// ---- In a real window.

namespace {

// An X server of the test's own; `display` is empty (and `why` says why) when none can start.
struct XServer {
    pid_t pid = -1;
    std::string display, why;

    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe for Xvfb";
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[32] = {};
        if (pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], buf, sizeof buf - 1) > 0) {
            display = ":" + std::string(buf).substr(0, std::string(buf).find('\n'));
        } else {
            why = "Xvfb cannot start here (is the xvfb package installed? scripts/setup installs it)";
        }
        close(fds[0]);
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// `xdotool <args>` on the test's display, bounded; its standard output.
std::string Xdotool(const std::string& display, const std::string& args) {
    const std::string cmd = "DISPLAY=" + display + " timeout 20 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// What one session showed: the game started in a window, tapped, then dragged sideways.
struct WindowSession {
    std::string skip;  // why the session could not be had
    Result run;
    std::vector<nlohmann::json> analytics, trace;
    double xAtTap = 0, xBeforeDrag = 0, zBeforeDrag = 0, xAfterDrag = 0, zAfterDrag = 0;
};

// The last sample of the trace, when there is one.
std::optional<nlohmann::json> Last(const std::vector<nlohmann::json>& lines) {
    if (lines.empty() || !lines.back().contains("x") || !lines.back().contains("z")) return std::nullopt;
    return lines.back();
}

WindowSession PlayTapAndDrag() {
    WindowSession s;
    XServer x;
    if (x.display.empty()) {
        s.skip = x.why;
        return s;
    }
    if (system("command -v xdotool >/dev/null") != 0) {
        s.skip = "xdotool is missing (scripts/setup installs it)";
        return s;
    }
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save", trace = scratch / "trace.jsonl";
    // Leak checking is off for this run: the X11 path of the windowing library leaves a buffer of
    // the system's message bus behind, which is not the game's.
    testing_support::RungsInBackground game("-u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display,
                                            "play --window 640x360 --data-dir " + save.string() + " --trace " +
                                                trace.string());
    std::string window = Xdotool(x.display, "search --sync --onlyvisible --name '^rungs$'");
    window = window.substr(0, window.find('\n'));
    if (window.empty()) {
        s.run = game.Stop();
        s.skip = "no game window appeared on Xvfb: " + s.run.err.substr(0, s.run.err.find('\n'));
        return s;
    }
    const std::string on = "mousemove --window " + window + " ";
    Wait(1.5);
    if (const auto p = Last(JsonLines(trace))) s.xAtTap = (*p)["x"].get<double>();
    Xdotool(x.display, on + "320 180 click 1");  // the start screen's press
    Wait(2.5);
    if (const auto p = Last(JsonLines(trace))) {
        s.xBeforeDrag = (*p)["x"].get<double>();
        s.zBeforeDrag = (*p)["z"].get<double>();
    }
    std::string drag = on + "200 250 mousedown 1";
    for (int i = 1; i <= 12; ++i) drag += " sleep 0.02 " + on + std::to_string(200 + i * 20) + " 250";
    drag += " mouseup 1";
    Xdotool(x.display, drag);
    Wait(2.5);
    if (const auto p = Last(JsonLines(trace))) {
        s.xAfterDrag = (*p)["x"].get<double>();
        s.zAfterDrag = (*p)["z"].get<double>();
    }
    s.run = game.Stop();
    s.analytics = JsonLines(save / "analytics.jsonl");
    s.trace = JsonLines(trace);
    return s;
}

class PlayInAWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new WindowSession(PlayTapAndDrag()); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override {
        if (!session_->skip.empty()) GTEST_SKIP() << session_->skip;
    }
    static WindowSession* session_;
};
WindowSession* PlayInAWindow::session_ = nullptr;

}  // namespace

TEST_F(PlayInAWindow, ATapStartsTheLevel) {
    const WindowSession& s = *session_;
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    ASSERT_FALSE(s.analytics.empty()) << "no analytics line: the tap did not start the level\n" << s.run.err;
    EXPECT_EQ(s.analytics.front()["event"], "game_started");
    EXPECT_EQ(s.analytics.front()["level"], "0");
    EXPECT_GT(s.xBeforeDrag, s.xAtTap + 5) << "the character runs once started";
    EXPECT_GT(s.trace.size(), 3u);
}

TEST_F(PlayInAWindow, ADragMovesTheCharacterSideways) {
    const WindowSession& s = *session_;
    const double sideways = std::abs(s.zAfterDrag - s.zBeforeDrag);
    EXPECT_GT(sideways, 0.5) << "z before the drag " << s.zBeforeDrag << ", after " << s.zAfterDrag;
    EXPECT_GT(s.xAfterDrag, s.xBeforeDrag) << "it still runs forward";
}
