// `rungs shot`: builds a level, plays it headless for some seconds of game time with the fixed
// frame step (pressing start at 0) and renders that one frame offscreen to a PNG. Nobody steers
// unless --bot lanes asks for the lanes bot of `rungs sim`, so that a shot shows the level as
// played. No display is needed: a headless EGL context on Mesa's software renderer draws it.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "app/Commands.h"
#include "app/LevelRun.h"
#include "app/MemoryRelease.h"
#include "app/WindowSize.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "bot/LaneBot.h"
#include "content/Content.h"
#include "game/GameScene.h"
#include "render/GameRenderer.h"
#include "render/HeadlessContext.h"
#include "render/Offscreen.h"

int app::RunShot(const ShotOptions& o) {
    int width = 0, height = 0;
    if (!app::ParseWindowSize(o.size, width, height)) {
        std::fprintf(stderr, "rungs shot: --size wants WxH between 16x16 and 8192x8192, got \"%s\"\n", o.size.c_str());
        return 2;
    }
    // The range check lets "nan" through, which would take the frame at the start unasked.
    if (!(o.at >= 0 && o.at <= 3600)) {
        std::fprintf(stderr, "rungs shot: --at wants seconds between 0 and 3600, got %g\n", o.at);
        return 2;
    }

    app::Bot bot = app::Bot::None;
    if (!app::ParseBot(o.bot, bot) || bot == app::Bot::Human) {
        std::fprintf(stderr, "rungs shot: --bot wants none or lanes, got \"%s\"\n", o.bot.c_str());
        return 2;
    }

    // Loading the GL driver and compiling the renderer's programs is most of a shot's time and
    // needs nothing of the world: a thread of its own does it while the world is built and played.
    struct Drawing {
        std::unique_ptr<render::HeadlessContext> context;
        std::unique_ptr<render::GameRenderer> renderer;
        std::exception_ptr failed;
        std::thread maker;
        // Taken down on this thread, with the context current, whichever way the command ends.
        ~Drawing() {
            if (maker.joinable()) maker.join();
            if (!context) return;
            try {
                context->MakeCurrent();
            } catch (const render::ContextError&) {
            }
            renderer.reset();
        }
    } drawing;
    drawing.maker = std::thread([&drawing] {
        try {
            drawing.context = std::make_unique<render::HeadlessContext>();
            drawing.renderer = std::make_unique<render::GameRenderer>();
            drawing.context->LetGo();
        } catch (...) {
            drawing.failed = std::current_exception();
            if (drawing.context) drawing.context->LetGo();
        }
    });

    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = width;
    screen.height = height;
    try {
        game::SetUpWorld(world, {o.content, o.level});
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs shot: %s\n", e.what());
        return 2;
    }
    game::Steering lanes = [&world](engine::TouchInput& input) -> std::shared_ptr<void> {
        return game::LaneBot::Attach(world, input);
    };
    game::PlayHeadless(world, o.at, bot == app::Bot::Lanes ? lanes : game::Steering{});

    std::vector<std::uint8_t> pixels;
    drawing.maker.join();
    try {
        if (drawing.failed) std::rethrow_exception(drawing.failed);
        drawing.context->MakeCurrent();
        render::Framebuffer target(width, height);
        target.Bind();
        drawing.renderer->Draw(world);
        pixels = target.ReadPixels();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rungs shot: %s\n", e.what());
        return 1;
    }
    std::string error;
    if (!render::WritePng(o.out, width, height, pixels, error)) {
        std::fprintf(stderr, "rungs shot: %s\n", error.c_str());
        return 2;
    }
    return app::EndProcess(0);
}
