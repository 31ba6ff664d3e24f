// The cost of drawing a frame of the game: level 0 at 1280x720 through SDL's offscreen driver
// (Mesa's software GL, as on a machine without a graphics card), while the stand-in run moves the
// camera along the level. Each sample is one frame's scene and interface drawing, waited for to
// the last pixel; the game's own step is left out.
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
constexpr int kWidth = 1280, kHeight = 720;
// Software GL takes tens of milliseconds a frame: a few hundred frames say enough.
constexpr int kMaxFrames = 300;

std::vector<bench::Figure> RunRender(const bench::Options& options) {
    render::Window window(render::WindowOptions{kWidth, kHeight, true, false, "rungs bench"});
    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = kWidth;
    screen.height = kHeight;
    game::SetUpWorld(world, {RUNGS_CONTENT_DIR, 0});
    game::PlayHeadless(world, 1);

    render::Framebuffer target(kWidth, kHeight);
    render::GameRenderer renderer;
    target.Bind();
    const int frames = std::clamp(options.steps, 1, kMaxFrames);
    const int warmup = options.warmup >= 0 ? options.warmup : 20;
    for (int i = 0; i < warmup; ++i) {
        world.Step();
        renderer.Draw(world);
        render::Finish();
    }

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    std::size_t allocations = 0;
    for (int i = 0; i < frames; ++i) {
        world.Step();
        const std::size_t before = bench::AllocationCount();
        const auto start = Clock::now();
        renderer.Draw(world);
        render::Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        allocations += bench::AllocationCount() - before;
    }
    const auto& stats = renderer.scene().stats();
    return {
        {"render_frame_ms", bench::Median(ms), "ms"},
        {"render_frame_ms_max", *std::max_element(ms.begin(), ms.end()), "ms"},
        {"render_meshes", static_cast<double>(stats.meshes), "count"},
        {"render_allocs_per_frame", static_cast<double>(allocations) / frames, "count"},
    };
}

const bench::Register render{{
    "render",
    "a frame of level 0 at 1280x720 drawn through the offscreen driver (software GL)",
    RunRender,
}};

}  // namespace
