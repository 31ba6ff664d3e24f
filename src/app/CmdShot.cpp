// `rungs shot`: builds a level, plays it headless for some seconds of game time with the fixed
// frame step (pressing start at 0) and renders that one frame offscreen to a PNG. Nobody steers
// unless --bot lanes asks for the lanes bot of `rungs sim`, so that a shot shows the level as
// played. No display is needed: SDL's offscreen driver gives a GL context on Mesa's software
// renderer.
#include <cstdio>
#include <memory>
#include <string>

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
#include "render/Offscreen.h"
#include "render/Window.h"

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

    // The GL context first: a world's scene reads the screen's size while it is built.
    std::unique_ptr<render::Window> window;
    try {
        window = std::make_unique<render::Window>(render::WindowOptions{width, height, true, false, "rungs shot"});
    } catch (const render::WindowError& e) {
        std::fprintf(stderr, "rungs shot: %s\n", e.what());
        return 1;
    }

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
    try {
        render::Framebuffer target(width, height);
        render::GameRenderer renderer;
        target.Bind();
        renderer.Draw(world);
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
