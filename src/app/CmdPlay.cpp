// `rungs play`: the game in a window at 60 frames a second. The mouse is a finger (so are
// touches); Esc or closing the window quits, and the scene saves the progress as it quits.
// Without a display it plays the player's next levels headless with the lanes bot instead, on a
// copy of the save in a temporary folder, prints a row for each and keeps a picture of the moment
// each ended in that folder: a bot's levels are never the player's progress.
#include <SDL2/SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/DataDirectoryCheck.h"
#include "app/LevelRun.h"
#include "app/MemoryRelease.h"
#include "app/RunTrace.h"
#include "app/StillScreen.h"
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
#include "content/Content.h"
#include "game/GameScene.h"
#include "progression/DataCenter.h"
#include "game/CharacterTemplate.h"
#include "interface/ResultScreens.h"
#include "services/TapToStart.h"
#include "render/GameRenderer.h"
#include "render/HeadlessContext.h"
#include "render/Offscreen.h"
#include "render/Window.h"

namespace {

constexpr double kFrameRate = 60;
constexpr int kHeadlessLevels = 3;  // played with the bot when there is no display

// The save the scene makes as the game quits, kept on disk; false when it could not be written
// (the store has said why on stderr).
bool SaveOnQuit(engine::World& world) {
    if (auto* store = world.FindObjectOfType<DataSystem::DataCenter>()) store->SaveUsingSaveDataHolder();
    return engine::StoredSettings::Current().Save();
}

// A folder of its own in the system's temporary directory with a copy of the save in `dataDir`
// (its settings file and the generation before, where there are any): the bot's levels play on
// the copy, so they never become the player's progress. Empty, with `error` set, when it cannot
// be made.
std::filesystem::path CopyOfSave(const std::filesystem::path& dataDir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string name = ((ec ? fs::path("/tmp") : base) / "rungs-play-XXXXXX").string();
    if (!mkdtemp(name.data())) {
        error = "cannot make a folder for a copy of the save in " + fs::path(name).parent_path().string() + ": " +
                std::strerror(errno);
        return {};
    }
    const fs::path folder = name;
    const std::string file = engine::StoredSettings::kFileName;
    for (const std::string& n : {file, file + engine::StoredSettings::kPreviousSuffix}) {
        if (!fs::is_regular_file(fs::symlink_status(dataDir / n, ec))) continue;
        if (!fs::copy_file(dataDir / n, folder / n, ec)) {
            error = "cannot copy " + (dataDir / n).string() + " to " + folder.string() + ": " + ec.message();
            return {};
        }
    }
    return folder;
}

// No display: the player's next levels, played headless with the same bot as `rungs sim --bot
// lanes` on a copy of the save, a row each, and a picture of the frame each level's end was known
// at (the landing that won, the wall that stopped the climb) beside the copy. Exit status 0 when
// everything was played and written, 1 when a picture or the copy's save could not be written.
int PlayWithoutDisplay(const app::PlayOptions& o, const std::string& why, const std::filesystem::path& dataDir, int width,
                       int height, app::RunTrace& trace) {
    std::string copyError;
    const std::filesystem::path folder = CopyOfSave(dataDir, copyError);
    if (folder.empty()) {
        std::fprintf(stderr, "rungs play: %s; %s\n", why.c_str(), copyError.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "rungs play: %s; playing your next %d levels headless with the lanes bot instead, on a copy of your "
                 "save in %s: your own save in %s stays as it is\n",
                 why.c_str(), kHeadlessLevels, folder.c_str(), dataDir.c_str());
    // Pictures need a GL context, which the offscreen driver gives without a display.
    std::unique_ptr<render::Window> offscreen;
    std::string noPictures;
    try {
        offscreen = std::make_unique<render::Window>(render::WindowOptions{width, height, true, false, "rungs play"});
    } catch (const render::WindowError& e) {
        noPictures = e.what();
        std::fprintf(stderr, "rungs play: no pictures: %s\n", e.what());
    }

    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = width;
    screen.height = height;
    engine::UseDataDirectory(folder);
    game::Content content;
    try {
        content = game::LoadContent(o.content);
        game::SetUpWorld(world, {o.content, o.level, &content});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 2;
    }
    world.AddSystem(std::make_unique<app::ReleaseFreedMemory>());
    std::unique_ptr<render::GameRenderer> renderer;
    if (offscreen) {
        try {
            renderer = std::make_unique<render::GameRenderer>();
        } catch (const std::exception& e) {
            noPictures = e.what();
            std::fprintf(stderr, "rungs play: no pictures: %s\n", e.what());
        }
    }

    bool allWritten = noPictures.empty();
    std::vector<std::uint8_t> pixels;
    app::LevelRunOptions run;
    run.bot = app::Bot::Lanes;
    run.everyFrame = [&trace](engine::World& w) { trace.Sample(w); };
    run.decided = [&](engine::World& w) {
        pixels.clear();
        if (!renderer) return;
        try {
            render::Framebuffer target(width, height);
            target.Bind();
            renderer->Draw(w);
            pixels = target.ReadPixels();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rungs play: no picture: %s\n", e.what());
        }
    };
    std::vector<std::string> pictures;
    for (int i = 1; i <= kHeadlessLevels; ++i) {
        const app::LevelRow row = app::PlayOneLevel(world, content.PlanSettings(), run);
        app::PrintRow(row, false, i == 1);
        if (pixels.empty()) {
            allWritten = false;
            continue;
        }
        const std::filesystem::path file =
            folder / ("headless-" + std::to_string(i) + "-level-" + std::to_string(row.level) + "-" + row.outcome + ".png");
        std::string error;
        if (render::WritePng(file, width, height, pixels, error)) {
            pictures.push_back(file.string());
        } else {
            std::fprintf(stderr, "rungs play: %s\n", error.c_str());
            allWritten = false;
        }
    }
    if (!pictures.empty()) {
        std::printf("pictures of the moment each level ended, beside the copy of the save in %s:\n", folder.c_str());
        for (const std::string& p : pictures) std::printf("  %s\n", p.c_str());
    }
    std::printf("to play in a window, run `rungs play` where a display is open (DISPLAY or WAYLAND_DISPLAY set)\n");
    std::fflush(stdout);
    if (!SaveOnQuit(world)) return 1;
    return allWritten ? 0 : 1;
}

// The start screen or a result screen is up: nothing happens until the player presses.
bool WaitsForAPress(engine::World& world) {
    return world.FindObjectOfType<TapToStart>() || world.FindObjectOfType<game::WinTally>() ||
           world.FindObjectOfType<game::FailReason>();
}
}  // namespace

int app::RunPlay(const PlayOptions& o) {
    int width = 0, height = 0;
    if (!app::ParseWindowSize(o.window, width, height)) {
        std::fprintf(stderr, "rungs play: --window wants WxH between 16x16 and 8192x8192, got \"%s\"\n", o.window.c_str());
        return 2;
    }
    if (!app::TraceIntervalIsValid(o.traceEvery)) {
        std::fprintf(stderr, "rungs play: --trace-every wants seconds between 0.001 and 3600, got %g\n", o.traceEvery);
        return 2;
    }
    app::RunTrace trace;
    if (!o.trace.empty() && !trace.Open(o.trace, o.traceEvery)) {
        std::fprintf(stderr, "rungs play: --trace: cannot write %s: %s\n", o.trace.c_str(), std::strerror(errno));
        return 2;
    }
    std::filesystem::path dataDir;
    try {
        dataDir = app::WritableDataDirectory(app::Common().dataDir);
    } catch (const engine::DataDirectoryError& e) {
        std::fprintf(stderr, "rungs play: %s\n", e.what());
        return 2;
    }
    // Loading the GL driver is most of what the window's context costs on a software renderer: it
    // loads on a thread of its own while SDL's video connects to the display.
    std::jthread driver(render::LoadGlDriver);
    if (const std::string why = render::Window::NoDisplayReason(); !why.empty()) {
        driver.join();
        return PlayWithoutDisplay(o, why, dataDir, width, height, trace);
    }
    // A window larger than the screen would open mostly off it, out of reach of the mouse.
    if (const auto area = render::Window::UsableDisplayArea()) {
        int fittedWidth = 0, fittedHeight = 0;
        if (!app::FitWindowSize(width, height, area->width, area->height, fittedWidth, fittedHeight)) {
            std::fprintf(stderr,
                         "rungs play: --window %dx%d does not fit the usable part of the display (%dx%d) at its shape: "
                         "it would be %dx%d, under the smallest window of %dx%d; give a size closer to the display's "
                         "shape\n",
                         width, height, area->width, area->height, fittedWidth, fittedHeight, app::kSmallestWindowSide,
                         app::kSmallestWindowSide);
            return 2;
        }
        if (fittedWidth != width || fittedHeight != height) {
            std::fprintf(stderr,
                         "rungs play: --window %dx%d is larger than the usable part of the display (%dx%d): the "
                         "window opens at %dx%d, the same shape\n",
                         width, height, area->width, area->height, fittedWidth, fittedHeight);
            width = fittedWidth;
            height = fittedHeight;
        }
    }

    // The window (and its GL context) outlives the world, whose renderer draws into it.
    driver.join();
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
    if (auto rumble = engine::backends::SdlHaptics::Open()) engine::Haptics::SetBackend(std::move(rumble));
    // The game's content, templates and sounds are set up on a thread of its own (the audio device
    // opened first: the sound bank is made for it) while this one compiles the renderer's
    // programs, which need nothing of them. The scene itself is built here, after: its objects
    // log, and the log's sinks belong to the thread that registers them.
    std::string contentError;
    std::exception_ptr buildFailed;
    std::jthread builder([&] {
        try {
            world.MakeCurrent();
            engine::Audio::SetBackend(engine::backends::OpenALAudio::OpenDevice());
            game::SetUpWorld(world, {o.content, o.level});
        } catch (const game::ContentError& e) {
            contentError = e.what();
        } catch (...) {
            buildFailed = std::current_exception();
        }
    });
    std::unique_ptr<render::GameRenderer> made;
    std::string rendererError;
    try {
        made = std::make_unique<render::GameRenderer>();
    } catch (const std::exception& e) {
        rendererError = e.what();
    }
    builder.join();
    world.MakeCurrent();
    if (buildFailed) std::rethrow_exception(buildFailed);
    if (!contentError.empty()) {
        std::fprintf(stderr, "rungs play: %s\n", contentError.c_str());
        return 2;
    }
    if (!made) {
        std::fprintf(stderr, "rungs play: %s\n", rendererError.c_str());
        return 1;
    }
    // The loop below draws, and only the frames that look different.
    made->drawEachFrame = false;
    render::GameRenderer* renderer = made.get();
    world.AddSystem(std::move(made));
    world.AddSystem(std::make_unique<app::ReleaseFreedMemory>());
    world.LoadScene(0);

    // Game Loop: measured frame time, paced to the target frame rate (and to the display's refresh
    // by the swap where the driver waits for it). A frame that would look like the one on screen is
    // neither drawn nor presented.
    engine::TouchInput& input = engine::TouchInput::For(world);
    app::StillScreen still;
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (window->PumpEvents(input)) {
        screen.width = window->width();
        screen.height = window->height();
        const Uint64 now = SDL_GetPerformanceCounter();
        const double frameTime = std::clamp(static_cast<double>(now - last) / ticksPerSecond, 0.0, 0.1);
        last = now;
        world.Step(frameTime);
        trace.Sample(world);
        if (still.ShouldDraw(world, static_cast<double>(now) / ticksPerSecond, WaitsForAPress(world))) {
            const std::clock_t before = std::clock();
            renderer->Draw(world);
            window->Present();
            still.Drawn(static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC);
        }
        if (o.quitAfterFrames > 0 && world.frameCount() >= o.quitAfterFrames) break;
        if (app::Common().dev && world.frameCount() % 600 == 0)
            std::fprintf(stderr, "rungs play: frame %lld, %.1f ms\n", world.frameCount(), frameTime * 1000);

        const double target = 1.0 / (world.targetFrameRate > 0 ? world.targetFrameRate : kFrameRate);
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
    // Quitting is a moment the scene saves at, like the end of a level: what was gained in the
    // level so far is kept.
    return app::EndProcess(SaveOnQuit(world) ? 0 : 1);
}
