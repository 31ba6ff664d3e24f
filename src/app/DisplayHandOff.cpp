// The commands that draw (`play`, `shot` and the render bench) run in rungs-display, the same
// front end linked with the window, GL and audio libraries as well, which sits beside this one.
// This one loads none of them, so `sim`, `levels`, `save`, `balance` and the bench's logic start
// in a few milliseconds: two thirds of a plain `sim`'s start went into loading SDL, OpenAL and the
// sixty libraries behind them.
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
#include "bench/Scenarios.h"

extern char** environ;

namespace {

std::filesystem::path Display() {
    std::error_code e;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", e);
    return (e ? std::filesystem::path(".") : self.parent_path()) / "rungs-display";
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words) p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

// Becomes rungs-display with the same words, so the exit status, the output and the process are
// the command's own; returns only when that cannot start.
int HandOff(const char* command) {
    const std::string display = Display().string();
    std::vector<std::string> words = app::Common().words;
    if (words.empty()) words.push_back("rungs");
    words[0] = display;
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<char*> argv = Pointers(words);
    ::execv(display.c_str(), argv.data());
    std::fprintf(stderr, "rungs %s: cannot start %s: %s (it is built beside rungs)\n", command, display.c_str(),
                 std::strerror(errno));
    return 1;
}

// The render scenario's figures, from rungs-display's bench run with the same steps.
std::vector<bench::Figure> RunRender(const bench::Options& options) {
    const std::string display = Display().string();
    std::vector<std::string> words = {display, "bench", "--scenario", "render", "--steps", std::to_string(options.steps)};
    if (options.warmup >= 0) words.insert(words.end(), {"--warmup", std::to_string(options.warmup)});
    std::vector<char*> argv = Pointers(words);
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

int app::RunPlay(const PlayOptions&) { return HandOff("play"); }
int app::RunShot(const ShotOptions&) { return HandOff("shot"); }
