// The game scene's level flow as a player goes through it: a won level, the end screen, the next
// level's load, and what the save holds at each step.
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameScene.h"

TEST(GameScene, pointsGainedOnTheEndScreenSurviveTheNextLevelsLoad) {
    engine::World world;
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = 1280;
    screen.height = 720;
    game::SetUpWorld(world, {RUNGS_CONTENT_DIR, 3});
    int levelsBuilt = 0;
    engine::Callback<> countLevel([&] { ++levelsBuilt; });
    auto& spawned = world.assets().Get<DataSystem::GameEvent>("OnLevelSpawned");
    spawned.OnRaiseEmpty.Add(countLevel);
    world.LoadScene(0);
    world.Step();
    auto& score = world.assets().Get<DataSystem::IntValue>("mainScore");
    const int before = score.Value;

    world.assets().Get<DataSystem::GameEvent>("OnGameSuccess").RaiseEmpty();  // its responses save
    for (int i = 0; i < 5; ++i) world.Step();
    score.MyValue(score.Value + 50);  // a count-up on the end screen ends after that save

    engine::GameObject* end = world.Find("EndScreen");
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(end->activeSelf()) << "the won level shows its end screen";
    // Continue: a press on the end screen loads the next level.
    engine::TouchInput& input = engine::TouchInput::For(world);
    engine::InputScript script;
    script.Tap(world.time() + 0.01, game::TapToStartPoint());
    script.AttachTo(input);
    for (int i = 0; i < 5; ++i) world.Step();
    input.driver = nullptr;
    ASSERT_EQ(levelsBuilt, 2) << "the press loaded the next level";
    spawned.OnRaiseEmpty.Remove(countLevel);
    EXPECT_EQ(score.Value, before + 50) << "the load of the next level must not bring back an older save";
}
