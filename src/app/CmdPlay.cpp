// `rungs play`: the game in a window at 60 frames a second. The mouse is a finger (so are
// touches); Esc or closing the window quits, and the scene saves the progress as it quits.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/NumberChecks.h"
#include "app/WindowSize.h"
#include "engine/Audio.h"
#include "engine/DataDirectory.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"
#include "engine/backends/SdlHaptics.h"
#include "game/Content.h"
#include "game/GameScene.h"
#include "progression/DataCenter.h"
#include "render/GameRenderer.h"
#include "render/Window.h"

namespace {

struct PlayOptions {
    int level = -1;
    std::string window = "1280x720";
    std::string content = RUNGS_CONTENT_DIR;
    long long quitAfterFrames = 0;  // 0: play until asked to quit
};

constexpr double kFrameRate = 60;

int Run(const PlayOptions& o) {
    int width = 0, height = 0;
    if (!app::ParseWindowSize(o.window, width, height)) {
        std::fprintf(stderr, "rungs play: --window wants WxH between 16x16 and 8192x8192, got \"%s\"\n", o.window.c_str());
        return 2;
    }
    if (const std::string why = render::Window::NoDisplayReason(); !why.empty()) {
        std::fprintf(stderr, "rungs play: %s; `rungs shot --level N --at T --out F.png` renders the game without one\n",
                     why.c_str());
        return 1;
    }
    std::filesystem::path dataDir;
    try {
        dataDir = engine::ResolveDataDirectory(app::Common().dataDir);
    } catch (const engine::DataDirectoryError& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 2;
    }

    // The window (and its GL context) outlives the world, whose renderer draws into it.
    std::unique_ptr<render::Window> window;
    try {
        window = std::make_unique<render::Window>(render::WindowOptions{width, height, false, true, "rungs"});
    } catch (const render::WindowError& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 1;
    }

    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = window->width();
    screen.height = window->height();
    screen.dpi = window->dpi();
    engine::UseDataDirectory(dataDir);
    engine::Audio::SetBackend(engine::backends::OpenALAudio::OpenDevice());
    if (auto rumble = engine::backends::SdlHaptics::Open()) engine::Haptics::SetBackend(std::move(rumble));
    try {
        world.AddSystem(std::make_unique<render::GameRenderer>());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 1;
    }
    try {
        game::SetUpWorld(world, {o.content, o.level});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 2;
    }
    world.LoadScene(0);

    // Game Loop: measured frame time, paced to the target frame rate.
    engine::TouchInput& input = engine::TouchInput::For(world);
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (window->PumpEvents(input)) {
        screen.width = window->width();
        screen.height = window->height();
        const Uint64 now = SDL_GetPerformanceCounter();
        const double frameTime = std::clamp(static_cast<double>(now - last) / ticksPerSecond, 0.0, 0.1);
        last = now;
        world.Step(frameTime);
        window->Present();
        if (o.quitAfterFrames > 0 && world.frameCount() >= o.quitAfterFrames) break;
        if (app::Common().dev && world.frameCount() % 600 == 0)
            std::fprintf(stderr, "rungs play: frame %lld, %.1f ms\n", world.frameCount(), frameTime * 1000);

        const double target = 1.0 / (world.targetFrameRate > 0 ? world.targetFrameRate : kFrameRate);
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
    // Quitting is a moment the scene saves at, like the end of a level: what was gained in the
    // level so far is kept.
    if (auto* store = world.FindObjectOfType<DataSystem::DataCenter>()) store->SaveUsingSaveDataHolder();
    if (!engine::StoredSettings::Current().Save()) return 1;
    return 0;
}

const app::RegisterCommand kPlay([](CLI::App& root, int& status) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* cmd = root.add_subcommand("play", "play the game in a window (a click or touch starts, Esc quits)");
    cmd->add_option("--level", options->level, "play on from this level (0 is the first): it becomes the saved level; default: the saved level")
        ->check(app::WholeNumber(0));
    cmd->add_option("--data-dir", app::Common().dataDir, "where progress is saved (default $XDG_DATA_HOME/rungs)");
    cmd->add_option("--window", options->window, "the window's size in pixels, WxH")->capture_default_str();
    cmd->add_option("--content", options->content, "the content directory")->capture_default_str();
    // Hidden: the start-up benchmark times a run to its first frame.
    cmd->add_option("--quit-after-frames", options->quitAfterFrames, "quit after this many frames")
        ->check(CLI::PositiveNumber)
        ->group("");
    cmd->callback([options, &status] { status = Run(*options); });
});

}  // namespace
