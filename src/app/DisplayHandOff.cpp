// The commands that draw run in the front ends beside this one: `play` and the render bench in
// rungs-display, linked with the window, GL and audio libraries as well, and `shot` in rungs-shot,
// with GL alone. This one loads none of them, so `sim`, `levels`, `save`, `balance` and the
// bench's logic start in a few milliseconds: two thirds of a plain `sim`'s start went into loading
// SDL, OpenAL and the sixty libraries behind them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/HandOff.h"
#include "bench/Scenarios.h"

extern char** environ;

namespace {

// The render scenario's figures, from rungs-display's bench run with the same steps.
std::vector<bench::Figure> RunRender(const bench::Options& options) {
    const std::string display = app::FrontEnd("rungs-display").string();
    std::vector<std::string> words = {display, "bench", "--scenario", "render", "--steps", std::to_string(options.steps)};
    if (options.warmup >= 0) words.insert(words.end(), {"--warmup", std::to_string(options.warmup)});
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, display.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("# render skipped: %s did not succeed\n", display.c_str());
        return {};
    }
    std::vector<bench::Figure> figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        bench::Figure f;
        if (!line.starts_with('#') && words >> f.name >> f.value >> f.unit) figures.push_back(f);
    }
    return figures;
}

const bench::Register render{{
    "render",
    "a frame of level 0 at 1280x720 and at 1920x1080 drawn through the offscreen driver (software GL), its edges "
    "smoothed as the window draws it and without (run by rungs-display)",
    RunRender,
}};

}  // namespace

int app::RunPlay(const PlayOptions&) { return app::HandOff("rungs-display", "play"); }
int app::RunShot(const ShotOptions&) { return app::HandOff("rungs-shot", "shot"); }
