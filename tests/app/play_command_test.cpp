// `rungs play`: without a display it plays the next levels headless with the bot; in a real
// window (an X server of its own, Xvfb) a tap starts the level and a drag steers the character.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/WindowSize.h"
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

// Real-time waits in this part poll for what they need with deadlines generous enough for a machine
// loaded many times over running the sanitizer build, where a window may take half a minute to map.
constexpr double kPatience = 120;

// Calls `ready` every 20 ms until it holds, for at most `seconds` of real time; whether it held.
bool WaitUntil(const std::function<bool()>& ready, double seconds = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An X server of the test's own with a 1024x768 screen; `display` is empty (and `why` says why)
// when none can start.
struct XServer {
    pid_t pid = -1;
    bool gone = false;  // reaped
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
        // The server writes the number and its newline in two writes and dies when the second
        // finds the pipe closed, so the pipe stays open until the newline has come.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (pid > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) < 0 && errno != EINTR) break;
            char buf[32];
            if (p.revents & POLLIN) {
                const ssize_t got = read(fds[0], buf, sizeof buf);
                if (got <= 0) break;
                number.append(buf, static_cast<std::size_t>(got));
            } else if (p.revents & (POLLHUP | POLLERR)) {
                break;
            }
        }
        close(fds[0]);
        if (const auto end = number.find('\n'); end != std::string::npos && end > 0)
            display = ":" + number.substr(0, end);
        else
            why = "Xvfb cannot start here (is the xvfb package installed? scripts/setup installs it)";
    }
    // Whether the server still runs: when it has gone, its display number may already be another's.
    bool running() {
        if (pid > 0 && !gone && waitpid(pid, nullptr, WNOHANG) == pid) gone = true;
        return pid > 0 && !gone;
    }
    ~XServer() {
        if (pid > 0 && !gone) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// `xdotool <args>` on the test's display, bounded; its standard output.
std::string Xdotool(const std::string& display, const std::string& args) {
    const std::string cmd = "DISPLAY=" + display + " timeout 60 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Why a window session cannot be had here, empty when it can.
std::string NoWindowSession(const XServer& x) {
    if (x.display.empty()) return x.why;
    if (system("command -v xdotool >/dev/null") != 0) return "xdotool is missing (scripts/setup installs it)";
    return "";
}

// `rungs <args>` on the display. Leak checking is off for these runs: the X11 path of the windowing
// library leaves a buffer of the system's message bus behind, which is not the game's.
testing_support::RungsInBackground PlayOn(const XServer& x, const std::string& args) {
    return testing_support::RungsInBackground("-u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display, args,
                                              600);
}

// The id of the game's window once it is mapped; empty when the game or the server ends first or
// no window comes.
std::string GameWindow(XServer& x, testing_support::RungsInBackground& game) {
    std::string window;
    WaitUntil([&] {
        if (!x.running()) return true;
        window = Xdotool(x.display, "search --onlyvisible --name '^rungs$'");
        window = window.substr(0, window.find('\n'));
        return !window.empty() || !game.running();
    });
    return x.running() ? window : "";
}

// What one session showed: the game started in a window, tapped, then dragged sideways.
struct WindowSession {
    std::string skip;      // why the session could not be had here
    std::string noWindow;  // why the game showed no window, though it could have
    Result run;
    std::vector<nlohmann::json> analytics, trace;
    double xAtTap = 0, xBeforeDrag = 0, zBeforeDrag = 0, xAfterDrag = 0, zAfterDrag = 0;
};

// The last sample of the trace, when there is one.
std::optional<nlohmann::json> Last(const std::vector<nlohmann::json>& lines) {
    if (lines.empty() || !lines.back().contains("x") || !lines.back().contains("z")) return std::nullopt;
    return lines.back();
}

// The trace of a game running in a window, read as it is written: a line a sample of game time.
// Every wait ends early once the game has stopped, so a game that died fails the test at once.
struct LiveTrace {
    std::filesystem::path file;
    testing_support::RungsInBackground& game;

    std::vector<nlohmann::json> lines() const { return JsonLines(file); }
    double GameTime() const {
        const auto last = Last(lines());
        return last ? (*last)["t"].get<double>() : -1;
    }
    bool Until(const std::function<bool()>& ready) const {
        return WaitUntil([&] { return ready() || !game.running(); });
    }
    // Waits until the game has run `seconds` of game time on from its last sample (from its first,
    // when there is none yet); that sample then.
    std::optional<nlohmann::json> RunOn(double seconds) const {
        Until([&] { return GameTime() >= 0; });
        const double from = GameTime();
        Until([&] { return GameTime() >= from + seconds; });
        return Last(lines());
    }
    // Waits until the game has taken its next few frames' input, so the event sent last reached it
    // in a frame of its own: a slow frame would otherwise take a whole drag at once and see only
    // where the finger was lifted.
    void NextFrames() const {
        const std::size_t seen = lines().size();
        Until([&] { return lines().size() >= seen + 3; });
    }
};

WindowSession PlayTapAndDrag() {
    WindowSession s;
    XServer x;
    if (s.skip = NoWindowSession(x); !s.skip.empty()) return s;
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save";
    const auto traceFile = scratch / "trace.jsonl";
    // A sample a frame or so, so the waits below can count frames.
    auto game = PlayOn(x, "play --window 640x360 --data-dir " + save.string() + " --trace " + traceFile.string() +
                              " --trace-every 0.02");
    const LiveTrace trace{traceFile, game};
    const std::string window = GameWindow(x, game);
    if (window.empty()) {
        const bool serverGone = !x.running();
        s.run = game.Stop();
        s.noWindow = serverGone ? "the test's X server stopped before the game's window appeared"
                                : "no game window appeared on Xvfb:\n" + s.run.err;
        return s;
    }
    const std::string on = "mousemove --window " + window + " ";
    if (const auto p = trace.RunOn(0)) s.xAtTap = (*p)["x"].get<double>();
    Xdotool(x.display, on + "320 180 click 1");  // the start screen's press
    if (const auto p = trace.RunOn(2.5)) {
        s.xBeforeDrag = (*p)["x"].get<double>();
        s.zBeforeDrag = (*p)["z"].get<double>();
    }
    Xdotool(x.display, on + "200 250 mousedown 1");
    trace.NextFrames();
    for (int i = 1; i <= 12; ++i) {
        Xdotool(x.display, on + std::to_string(200 + i * 20) + " 250");
        trace.NextFrames();
    }
    Xdotool(x.display, "mouseup 1");
    if (const auto p = trace.RunOn(2.5)) {
        s.xAfterDrag = (*p)["x"].get<double>();
        s.zAfterDrag = (*p)["z"].get<double>();
    }
    s.run = game.Stop();
    s.analytics = JsonLines(save / "analytics.jsonl");
    s.trace = trace.lines();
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
        ASSERT_TRUE(session_->noWindow.empty()) << session_->noWindow;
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

TEST(PlayOnASmallScreen, AWindowLargerThanTheScreenOpensWithinItInTheSameShape) {
    XServer x;
    if (const std::string skip = NoWindowSession(x); !skip.empty()) GTEST_SKIP() << skip;
    testing_support::TempDirectory scratch;
    auto game = PlayOn(x, "play --window 8192x8192 --data-dir " + (scratch / "save").string());
    const std::string window = GameWindow(x, game);
    const std::string geometry = window.empty() ? "" : Xdotool(x.display, "getwindowgeometry " + window);
    const Result r = game.Stop();
    ASSERT_FALSE(window.empty()) << (x.running() ? "no window\n" : "the test's X server stopped\n") << r.err;
    // Xvfb's screen is 1024x768 and has no panels: the square takes its height, centred.
    EXPECT_NE(geometry.find("Geometry: 768x768"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Position: 128,0 "), std::string::npos) << geometry;
    EXPECT_NE(r.err.find("--window 8192x8192 is larger than the usable part of the display (1024x768): the window "
                         "opens at 768x768, the same shape"),
              std::string::npos)
        << r.err;
}

TEST(PlayOnASmallScreen, AWindowThatWouldShrinkToASliverIsRefused) {
    XServer x;
    if (x.display.empty()) GTEST_SKIP() << x.why;
    testing_support::TempDirectory scratch;
    for (const auto& [size, sliver] : {std::pair{"8192x16", "1024x2"}, std::pair{"16x8192", "1x768"}}) {
        auto game = PlayOn(x, std::string("play --window ") + size + " --data-dir " + (scratch / "save").string());
        EXPECT_TRUE(WaitUntil([&] { return !game.running(); })) << size << ": it is refused, not played";
        const Result r = game.Stop();
        EXPECT_EQ(r.status, 2) << size << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("--window ") + size +
                             " does not fit the usable part of the display (1024x768) at its shape: it would be " + sliver),
                  std::string::npos)
            << r.err;
    }
}

TEST(PlayOnASmallScreen, AWindowKeepsItsShapeAsItIsFittedToTheScreen) {
    struct Case { int width, height; bool fits; int fittedWidth, fittedHeight; };
    const Case cases[] = {
        {640, 360, true, 640, 360},     // fits as asked
        {1024, 768, true, 1024, 768},   // the whole area
        {8192, 8192, true, 768, 768},   // the height runs out first
        {2000, 500, true, 1024, 256},   // the width does
        {3000, 2000, true, 1024, 682},  // rounded down, so it never spills over
        {8192, 16, false, 1024, 2},     // a sliver
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(app::FitWindowSize(c.width, c.height, 1024, 768, w, h), c.fits) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height;
    }
}
