// The cost of drawing a frame of the game: level 0 at 1280x720 and 1920x1080 through SDL's
// offscreen driver (Mesa's software GL, as on a machine without a graphics card), while the run
// moves the camera along the level. Each sample is one frame drawn as the window draws it (the
// sky, the meshes, their smoothed outlines, shadows, particles and the interface, into a target
// of the frame's size), waited for to the last pixel. Left out: the game's own step, and the
// window's hand-over of the finished frame to the display, a copy of its pixels that the window
// system makes. Pinned to one core, as the figures are taken, the software GL rasterises on the
// drawing thread itself; with more cores it shares the rasterising out to threads of its own. The
// same frame without the smoothing is measured beside it.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Scenarios.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/GameScene.h"
#include "render/GameRenderer.h"
#include "render/Offscreen.h"
#include "render/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
// Software GL takes tens of milliseconds a frame: a few hundred frames say enough.
constexpr int kMaxFrames = 200;

struct SizeResult {
    double medianMs = 0;
    double maxMs = 0;
    std::size_t allocations = 0;
    int frames = 0;
    int meshes = 0;
};

SizeResult RunSize(int width, int height, bool smoothEdges, const bench::Options& options) {
    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = width;
    screen.height = height;
    game::SetUpWorld(world, {RUNGS_CONTENT_DIR, 0});
    game::PlayHeadless(world, 1);

    render::Framebuffer target(width, height);
    render::GameRenderer renderer;
    renderer.scene().smoothEdges = smoothEdges;
    target.Bind();
    const int frames = std::clamp(options.steps, 1, kMaxFrames);
    // Mesa's software GL compiles a variant of a program (through LLVM, which allocates with the
    // global operator new) the first time each combination of draw states meets it; over the first
    // few seconds of the run they all appear. The figures are of the steady state after them.
    const int warmup = options.warmup >= 0 ? options.warmup : 240;
    for (int i = 0; i < warmup; ++i) {
        world.Step();
        renderer.Draw(world);
        render::Finish();
    }

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    SizeResult r;
    for (int i = 0; i < frames; ++i) {
        world.Step();
        const std::size_t before = bench::AllocationCount();
        const auto start = Clock::now();
        renderer.Draw(world);
        // Counted before the wait: on one core Mesa's software GL rasterises inside Finish, on
        // this thread, and its own allocations are not the game's.
        r.allocations += bench::AllocationCount() - before;
        render::Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    r.frames = frames;
    r.maxMs = *std::max_element(ms.begin(), ms.end());
    r.medianMs = bench::Median(ms);
    r.meshes = renderer.scene().stats().meshes;
    return r;
}

std::vector<bench::Figure> RunRender(const bench::Options& options) {
    // One context for both sizes; each size draws into its own offscreen target.
    render::Window window(render::WindowOptions{1920, 1080, true, false, "rungs bench"});
    const SizeResult small = RunSize(1280, 720, true, options);
    const SizeResult large = RunSize(1920, 1080, true, options);
    const SizeResult smallPlain = RunSize(1280, 720, false, options);
    const SizeResult largePlain = RunSize(1920, 1080, false, options);
    const double frames = small.frames + large.frames;
    return {
        {"render_frame_ms_1280x720", small.medianMs, "ms"},
        {"render_frame_ms_1920x1080", large.medianMs, "ms"},
        {"render_frame_ms_max", std::max(small.maxMs, large.maxMs), "ms"},
        {"render_frame_ms_1280x720_no_aa", smallPlain.medianMs, "ms"},
        {"render_frame_ms_1920x1080_no_aa", largePlain.medianMs, "ms"},
        {"render_meshes", static_cast<double>(small.meshes), "count"},
        {"render_allocs_per_frame", static_cast<double>(small.allocations + large.allocations) / frames, "count"},
    };
}

const bench::Register render{{
    "render",
    "a frame of level 0 at 1280x720 and at 1920x1080 drawn through the offscreen driver (software GL), its edges smoothed as the window draws it and without",
    RunRender,
}};

}  // namespace
