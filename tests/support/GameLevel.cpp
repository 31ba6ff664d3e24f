/*
 * Builds a game world in stages: screen size and sound backend first, then the game's set-up, the
 * seed and the save folder, and the scene last. Taps and the bot's steering reach it afterwards
 * through the world's touch input.
 */
#include "support/GameLevel.h"

#include "bot/LaneBot.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "game/GameScene.h"
#include "support/TempDirectory.h"

namespace testing_support {

GameLevel::GameLevel(GameLevelOptions options) {
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = options.width;
    screen.height = options.height;
    if (options.audio) {
        world.MakeCurrent();
        audio = &engine::Audio::SetBackend(std::move(options.audio));
    }
    game::SetUpWorld(world, {options.content, options.level});
    if (options.seed) game::OverrideNextLevel(world, options.level, options.seed);
    if (options.save) {
        saveFolder = std::make_unique<TempDirectory>();
        engine::StoredSettings::Current().Open(saveFolder->path());
    }
    if (options.until != Until::SetUp) Load(options.until == Until::FirstFrame ? 1 : 0);
}

GameLevel::~GameLevel() {
    // Members are destroyed in reverse order, `script` before `world`, so the bot and the touch
    // driver are dropped here while everything they refer to still exists.
    bot.reset();
    engine::TouchInput::For(world).driver = nullptr;
}

void GameLevel::Load(int frames) {
    world.LoadScene(0);
    for (int i = 0; i < frames; ++i) world.Step();
    // Looked up after the frames have run; with `Until::SetUp`, `player` stays null until `Load`
    // is called.
    player = world.FindWithTag("Player");
}

void GameLevel::Start(double after) {
    script.Tap(world.time() + after, game::TapToStartPoint());
    script.AttachTo(engine::TouchInput::For(world));
}

void GameLevel::Steer(const game::LaneBotSettings& settings) {
    bot = game::LaneBot::Attach(world, engine::TouchInput::For(world), settings);
}

void GameLevel::LetGo() { bot.reset(); }

const std::filesystem::path& GameLevel::savePath() const {
    static const std::filesystem::path none;
    return saveFolder ? saveFolder->path() : none;
}

}  // namespace testing_support
