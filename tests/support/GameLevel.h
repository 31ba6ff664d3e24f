#pragma once
// A level of the real game scene on a 1280x720 screen, built and stepped once, with the
// character found and a touch script ready; `Start` taps to start the run, `Steer` hands the
// steering to the lanes bot (the onboarding levels cannot be won running straight).
#include <memory>

#include "bot/LaneBot.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/GameScene.h"

namespace testing_support {

struct GameLevel {
    engine::World world;
    engine::GameObject* player = nullptr;
    engine::InputScript script;
    std::unique_ptr<game::LaneBot> bot;

    explicit GameLevel(int level) {
        auto& screen = world.Singleton<engine::Screen>();
        screen.width = 1280;
        screen.height = 720;
        game::SetUpWorld(world, {RUNGS_CONTENT_DIR, level});
        world.LoadScene(0);
        world.Step();
        player = world.FindWithTag("Player");
    }
    ~GameLevel() {
        bot.reset();
        engine::TouchInput::For(world).driver = nullptr;
    }
    GameLevel(const GameLevel&) = delete;
    GameLevel& operator=(const GameLevel&) = delete;

    void Start() {
        script.Tap(world.time() + 0.01, game::TapToStartPoint());
        script.AttachTo(engine::TouchInput::For(world));
    }
    // After `Start`: the lanes bot steers, the script's taps and drags still run first.
    void Steer() { bot = game::LaneBot::Attach(world, engine::TouchInput::For(world)); }
    // The bot lets go: the script alone drives the finger again.
    void LetGo() { bot.reset(); }
};

}  // namespace testing_support
