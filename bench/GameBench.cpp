// The cost of the real game, headless: whole levels played by `rungs sim`'s lanes bot (frame
// times, the split between the physics steps and the rest, heap allocations a frame, scene
// reloads), and the time the commands take to their first frame, each started as its own process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "engine/Input.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "content/Content.h"
#include "game/GameScene.h"
#include "bot/LaneBot.h"
#include "services/LevelOutcome.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Two systems around the physics: systems run their fixed step in the order they were added, so
// one added before the physics and one after it bracket exactly the physics' share of each step.
struct PhysicsClock {
    Clock::time_point started;
    Clock::duration spent{};
};
class PhysicsStart final : public engine::System {
public:
    explicit PhysicsStart(PhysicsClock& clock) : clock_(clock) {}
    void FixedStep(float) override { clock_.started = Clock::now(); }

private:
    PhysicsClock& clock_;
};
class PhysicsEnd final : public engine::System {
public:
    explicit PhysicsEnd(PhysicsClock& clock) : clock_(clock) {}
    void FixedStep(float) override { clock_.spent += Clock::now() - clock_.started; }

private:
    PhysicsClock& clock_;
};

// The casts' own clock: each cast (its sync and its Bullet query) is physics work that the
// logic's hooks ask for, and counts in logic_us. Its clock runs in the second pass only, so the
// first pass's figures carry none of its cost.
class CastClock final : public engine::PhysicsWorld::CastWatcher {
public:
    void Began() override { started_ = Clock::now(); }
    void Ended() override { spent += Clock::now() - started_; }
    Clock::duration spent{};

private:
    Clock::time_point started_;
};

constexpr int kLevels = 5;         // levels 0-4, each played to its end
constexpr double kTimeout = 240;   // game seconds, as `rungs sim`
constexpr int kSteadyAfter = 120;  // frames into a level before allocations count as steady

// What one pass over the levels measured.
struct Pass {
    std::vector<double> frameUs, physicsUs, logicUs, botUs, castUs, reloadMs;
    double gameSeconds = 0, wallSeconds = 0;
    std::size_t steadyAllocations = 0, allAllocations = 0;
    long long steadyFrames = 0, allFrames = 0;

    double SteadyAllocs() const {
        return steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0;
    }
    double AllAllocs() const {
        return allFrames ? static_cast<double>(allAllocations) / static_cast<double>(allFrames) : 0;
    }
};

Pass PlayLevels(engine::World& world, PhysicsClock& physics, CastClock* casts = nullptr) {
    engine::PhysicsWorld::Of(world).castWatcher = casts;
    engine::TouchInput& input = engine::TouchInput::For(world);
    Pass pass;
    // Whole levels: --steps and --warmup do not apply.
    for (int level = 0; level < kLevels; ++level) {
        game::OverrideNextLevel(world, level, 1000 + level);
        const auto loadStart = Clock::now();
        world.LoadScene(0);
        pass.reloadMs.push_back(bench::Millis(Clock::now() - loadStart));
        const LevelOutcome& outcome = LevelOutcome::Current();

        const double start = world.time();
        engine::InputScript script;
        script.Tap(start, game::TapToStartPoint());
        script.AttachTo(input);
        std::unique_ptr<game::LaneBot> bot = game::LaneBot::Attach(world, input);
        // The bot stands in for a player's finger, which costs a phone nothing: its planning is
        // timed apart from the game's own logic.
        Clock::duration botSpent{};
        input.driver = [&botSpent, drive = std::move(input.driver)](engine::TouchInput& touch) {
            const auto started = Clock::now();
            drive(touch);
            botSpent += Clock::now() - started;
        };
        int frame = 0;
        while (!outcome.decided() && world.time() - start < kTimeout) {
            physics.spent = {};
            botSpent = {};
            if (casts) casts->spent = {};
            const std::size_t allocationsBefore = bench::AllocationCount();
            const auto t0 = Clock::now();
            world.Step();
            const auto spent = Clock::now() - t0;
            const std::size_t allocations = bench::AllocationCount() - allocationsBefore;
            pass.allAllocations += allocations;
            ++pass.allFrames;
            if (++frame > kSteadyAfter) {
                pass.steadyAllocations += allocations;
                ++pass.steadyFrames;
            }
            pass.frameUs.push_back(bench::Micros(spent));
            pass.physicsUs.push_back(bench::Micros(physics.spent));
            pass.logicUs.push_back(bench::Micros(spent - physics.spent - botSpent));
            pass.botUs.push_back(bench::Micros(botSpent));
            if (casts) pass.castUs.push_back(bench::Micros(casts->spent));
            pass.wallSeconds += std::chrono::duration<double>(spent).count();
        }
        pass.gameSeconds += world.time() - start;
        bot.reset();
        input.driver = nullptr;
    }
    return pass;
}

// The same levels twice in one world: the first pass pays for what the world makes once (pools,
// caches, the allocator's first pages); the second is what a player's hundredth level costs.
std::vector<bench::Figure> RunLevel(const bench::Options&) {
    engine::World world;
    PhysicsClock physics;
    world.AddSystem(std::make_unique<PhysicsStart>(physics));
    game::SetUpWorld(world, {RUNGS_CONTENT_DIR, -1});
    engine::PhysicsWorld::Of(world);
    world.AddSystem(std::make_unique<PhysicsEnd>(physics));

    Pass first = PlayLevels(world, physics);
    CastClock casts;
    Pass second = PlayLevels(world, physics, &casts);
    engine::PhysicsWorld::Of(world).castWatcher = nullptr;
    const double frames = static_cast<double>(first.frameUs.size());
    double p99 = 0;
    if (!first.frameUs.empty()) {
        std::vector<double> sorted = first.frameUs;
        std::sort(sorted.begin(), sorted.end());
        p99 = sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.99 * frames))];
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    return {
        {"level_realtime_x", first.wallSeconds > 0 ? first.gameSeconds / first.wallSeconds : 0, "x"},
        {"frame_us_p50", bench::Median(first.frameUs), "us"},
        {"frame_us_p99", p99, "us"},
        {"logic_us", mean(first.logicUs), "us"},
        {"physics_us", mean(first.physicsUs), "us"},
        {"bot_us", mean(first.botUs), "us"},
        {"cast_us", mean(second.castUs), "us"},
        {"frame_allocs", first.SteadyAllocs(), "count"},
        {"frame_allocs_second_pass", second.SteadyAllocs(), "count"},
        {"frame_allocs_second_pass_all_frames", second.AllAllocs(), "count"},
        {"scene_reload_ms", bench::Median(first.reloadMs), "ms"},
        {"scene_reload_ms_second_pass", bench::Median(second.reloadMs), "ms"},
        {"level_frames", frames, "count"},
    };
}

// ---- A long level against a normal one: the same stretch of play (the first frames of one
// regular level and seed) with the builder laying ten times the chunks. What a frame does near
// the character is the same in both; the difference is what the frame pays for the rest of the
// level.

constexpr int kLongLevel = 12;
constexpr int kLongSeed = 1012;
constexpr int kLongFrames = 1500;  // 25 s of play, past the first climb of either level
constexpr int kLongRounds = 3;     // each level played this often, the best round kept

// The frames that build the level (the builder lays every chunk in its first frame) are counted
// apart: they grow with the level by their nature, and the figure is what play costs after them.
constexpr int kBuildFrames = 5;

struct StretchCost {
    double frameUs = 0;
    double buildFramesMs = 0;
    double objects = 0;
};

StretchCost PlayStretch(const game::Content& content) {
    engine::World world;
    game::SetUpWorld(world, {RUNGS_CONTENT_DIR, -1, &content});
    engine::TouchInput& input = engine::TouchInput::For(world);
    StretchCost best{1e300, 1e300, 0};
    for (int round = 0; round < kLongRounds; ++round) {
        game::OverrideNextLevel(world, kLongLevel, kLongSeed);
        world.LoadScene(0);
        const LevelOutcome& outcome = LevelOutcome::Current();
        engine::InputScript script;
        script.Tap(world.time(), game::TapToStartPoint());
        script.AttachTo(input);
        std::unique_ptr<game::LaneBot> bot = game::LaneBot::Attach(world, input);
        double wallUs = 0, buildUs = 0;
        int frames = 0;
        while (!outcome.decided() && frames < kLongFrames) {
            const auto t0 = Clock::now();
            world.Step();
            const double us = bench::Micros(Clock::now() - t0);
            if (++frames <= kBuildFrames) buildUs += us;
            else wallUs += us;
        }
        bot.reset();
        input.driver = nullptr;
        if (frames > kBuildFrames) best.frameUs = std::min(best.frameUs, wallUs / (frames - kBuildFrames));
        best.buildFramesMs = std::min(best.buildFramesMs, buildUs / 1000);
        best.objects = static_cast<double>(world.objects().size());
    }
    return best;
}

std::vector<bench::Figure> RunLongLevel(const bench::Options&) {
    game::Content normal = game::LoadContent(RUNGS_CONTENT_DIR);
    // The builder draws the count between its bounds; equal bounds lay exactly that many.
    const int chunks = Levels::PlanLevel(kLongLevel, kLongSeed, 0, normal.PlanSettings()).numberOfChunks;
    game::Content longer = normal;
    longer.builder.minNumberOfChunks = 10 * chunks;
    longer.builder.maxNumberOfChunks = 10 * chunks;
    const StretchCost a = PlayStretch(normal);
    const StretchCost b = PlayStretch(longer);
    return {
        {"normal_level_frame_us", a.frameUs, "us"},
        {"long_level_frame_us", b.frameUs, "us"},
        {"long_level_frame_ratio", a.frameUs > 0 ? b.frameUs / a.frameUs : 0, "x"},
        {"normal_level_build_frames_ms", a.buildFramesMs, "ms"},
        {"long_level_build_frames_ms", b.buildFramesMs, "ms"},
        {"normal_level_chunks", static_cast<double>(chunks), "count"},
        {"normal_level_objects", a.objects, "count"},
        {"long_level_objects", b.objects, "count"},
    };
}

// ---- Start-up: each command runs as its own process and stops after its first frame; the
// figure is the whole run, from the start of the process to its exit.

std::filesystem::path Self() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// Wall milliseconds of one run of `argv` (with `env` on top of this process's environment), or
// nullopt when it could not start or did not succeed.
std::optional<double> TimeRun(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env = {}) {
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
            return mine.compare(0, key.size() + 1, key + "=") == 0;
        });
        if (!replaced) envStrings.push_back(entry);
    }
    std::vector<char*> args, envs;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envStrings) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return std::nullopt;
    const double ms = bench::Millis(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ms;
}

constexpr int kStartRuns = 5;

std::optional<double> MedianRun(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env = {}) {
    std::vector<double> ms;
    for (int i = 0; i < kStartRuns; ++i) {
        auto t = TimeRun(argv, env);
        if (!t) return std::nullopt;
        ms.push_back(*t);
    }
    return bench::Median(ms);
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    for (std::size_t at = 0; at <= p.size();) {
        const std::size_t end = std::min(p.find(':', at), p.size());
        if (end > at && ::access((p.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A virtual X server for `play`: Xvfb picks a free display and writes its number to a pipe once
// it accepts connections.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> argv = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                         "1920x1080x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = 0;
            ::close(fds[0]);
            return;
        }
        // The read end stays open while the server runs: a server that writes its number again
        // (as it does when it resets) would die of a closed pipe.
        pipe_ = fds[0];
        char buffer[16] = {};
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer - 1);
        if (n <= 0) return;
        // The number comes before the server takes connections on a loaded core: wait for its
        // socket to answer.
        const int number = std::atoi(buffer);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
        for (int attempt = 0; attempt < 500; ++attempt) {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool up = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(s);
            if (up) {
                char name[24];
                std::snprintf(name, sizeof name, ":%d", number);
                display_ = name;
                return;
            }
            ::usleep(10000);
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pipe_ >= 0) ::close(pipe_);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    int pipe_ = -1;
    std::string display_;
};

std::vector<bench::Figure> RunStartUp(const bench::Options&) {
    std::vector<bench::Figure> figures;
    const std::string self = Self().string();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("rungs-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);

    // sim: one frame of level 0 (a timeout shorter than a frame), progress kept in memory.
    if (auto ms = MedianRun({self, "sim", "--level", "0", "--timeout", "0.001"}))
        figures.push_back({"first_frame_ms_sim", *ms, "ms"});
    else
        std::printf("# first_frame_ms_sim skipped: rungs sim did not succeed\n");
    // shot: the frame at game time 0, written as a PNG.
    if (auto ms = MedianRun({self, "shot", "--at", "0", "--out", (scratch / "first.png").string()}))
        figures.push_back({"first_frame_ms_shot", *ms, "ms"});
    else
        std::printf("# first_frame_ms_shot skipped: rungs shot did not succeed\n");
    // play: in a window on a virtual X server, quitting after its first presented frame.
    if (!OnPath("Xvfb")) {
        std::printf("# first_frame_ms_play skipped: no Xvfb (scripts/setup installs it)\n");
    } else {
        VirtualDisplay x;
        if (x.display().empty()) {
            std::printf("# first_frame_ms_play skipped: Xvfb did not start\n");
        } else if (auto ms = MedianRun({self, "play", "--level", "0", "--data-dir",
                                        (scratch / "data").string(), "--quit-after-frames", "1"},
                                       {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11"})) {
            figures.push_back({"first_frame_ms_play", *ms, "ms"});
        } else {
            std::printf("# first_frame_ms_play skipped: rungs play did not succeed under Xvfb\n");
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return figures;
}

const bench::Register level{{
    "level",
    "levels 0-4 played headless to their end by the lanes bot, twice in one world: frame times, physics "
    "against the rest, allocations and reloads (also of the second pass)",
    RunLevel,
}};

const bench::Register longLevel{{
    "long_level",
    "the first 25 s of one regular level as built and with ten times its chunks: the cost a frame pays "
    "for the length of the level once it is built, and the building frames apart",
    RunLongLevel,
}};

const bench::Register startUp{{
    "startup",
    "rungs sim, shot and play (under Xvfb) each run to their first frame, five runs each",
    RunStartUp,
}};

}  // namespace
