// The game scene's level flow as a player goes through it: a won level, the end screen, the next
// level's load, and what the save holds at each step; and what the scene offers the character.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/Animator.h"
#include "engine/VirtualCamera.h"
#include "feedback/CallHaptic.h"
#include "feedback/PopValue.h"
#include "game/CharacterTemplate.h"
#include "props/CollisionLayers.h"
#include "interface/GameInterface.h"
#include "game/GameScene.h"
#include "game/SceneServices.h"
#include "player/AnimationHandler.h"
#include "player/CameraFollower.h"
#include "player/MoveForward.h"
#include "services/ObjectPooler.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"

TEST(GameScene, PointsGainedOnTheEndScreenSurviveTheNextLevelsLoad) {
    testing_support::GameLevel level({.level = 3, .until = testing_support::Until::SetUp});
    engine::World& world = level.world;
    int levelsBuilt = 0;
    engine::Callback<> countLevel([&] { ++levelsBuilt; });
    auto& spawned = world.assets().Get(GameAssets::kOnLevelSpawned);
    spawned.OnRaiseEmpty.Add(countLevel);
    level.Load(1);
    auto& score = world.assets().Get(GameAssets::kMainScore);
    const int before = score.Value;

    world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();  // its responses save
    for (int i = 0; i < 5; ++i) world.Step();
    score.MyValue(score.Value + 50);  // a count-up on the end screen ends after that save

    engine::GameObject* end = world.Find("EndScreen");
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(end->activeSelf()) << "the won level shows its end screen";
    // Continue: a press on the end screen loads the next level.
    level.Start();
    for (int i = 0; i < 5; ++i) world.Step();
    engine::TouchInput::For(world).driver = nullptr;
    ASSERT_EQ(levelsBuilt, 2) << "the press loaded the next level";
    spawned.OnRaiseEmpty.Remove(countLevel);
    EXPECT_EQ(score.Value, before + 12 + 50) << "the load of the next level must not bring back an older save (12: level 3's reward)";
}

// The services and the character that the character's components will look up: the effect pool,
// the popups, the haptics caller, the follow point the camera frames, the tagged play camera, and
// the character with its children, animator on the model and state driver on its own object.
TEST(GameScene, TheCharacterAndTheServicesItLooksUpAreInTheScene) {
    testing_support::GameLevel level(3);
    engine::World& world = level.world;

    engine::GameObject* player = level.player;
    ASSERT_NE(player, nullptr);
    const game::Character c = game::Character::Of(*player);
    for (engine::GameObject* child : {c.model, c.gateSensor, c.climbProbe, c.groundSensorRig, c.ladderHolder, c.stackAnchor})
        EXPECT_NE(child, nullptr);
    ASSERT_NE(c.animator, nullptr);
    EXPECT_NE(c.animator->runtimeAnimatorController, nullptr);
    ASSERT_NE(c.animation, nullptr);
    EXPECT_EQ(c.animation->animator.lookup(), c.animator);
    EXPECT_NE(c.positioner, nullptr);
    EXPECT_NE(c.driver, nullptr);
    EXPECT_EQ(player->layer, game::CollisionLayers::Character);

    auto* pooler = GameLogic::ObjectPooler::op();
    ASSERT_NE(pooler, nullptr);
    ASSERT_EQ(pooler->poolObjects.size(), 2u);
    for (const auto& pool : pooler->poolObjects)
        EXPECT_EQ(pool.specializedObjects.size(), static_cast<std::size_t>(game::EffectPools::kCopies));
    EXPECT_NE(pooler->GetOneParticle(game::EffectPools::CrystalBurst), nullptr);
    ASSERT_NE(PopValue::pop(), nullptr);
    EXPECT_EQ(PopValue::pop()->transform().childCount(), game::kTextPopups);
    EXPECT_NE(CallHaptic::_aInstance(), nullptr);

    engine::GameObject* playCam = world.FindWithTag("CMV_PlayCam");
    ASSERT_NE(playCam, nullptr);
    engine::Transform* point = playCam->GetComponent<engine::VirtualCamera>()->Follow();
    ASSERT_NE(point, nullptr);
    auto* follower = point->gameObject().GetComponent<CameraFollower>();
    ASSERT_NE(follower, nullptr) << "the camera frames the follow point, not the character";
    EXPECT_EQ(follower->target.lookup(), &player->transform());

    // The start press sets the running state on the character's driver, and the run moves the
    // character through its position arbiter; the follow point goes after it.
    level.Start();
    for (int i = 0; i < 60; ++i) world.Step();
    engine::TouchInput::For(world).driver = nullptr;
    ASSERT_EQ(c.driver->activeStates.size(), 1u);
    EXPECT_EQ(c.driver->activeStates[0], &world.assets().Get(GameAssets::kRunningState));
    EXPECT_GT(player->transform().position().x, 4);
    EXPECT_GT(point->position().x, 3);
}

// A name the store first meets once the world is set up is a misspelt one: a level played to its
// end screen names none, and the character reads the end-game flag under the game's own name.
TEST(GameScene, ALevelPlayedToItsEndScreenNamesNoAssetTheSetUpDidNotMake) {
    std::vector<std::string> late;
    const int sink = engine::AddLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error && m.find("first named after") != std::string_view::npos) late.emplace_back(m);
    });
    {
        testing_support::GameLevel level(0);
        level.Start();
        level.Steer();
        const double until = level.world.time() + 70;
        while (level.world.time() < until && !LevelOutcome::Current().decided()) level.world.Step();
        EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
        level.world.StepSeconds(4);  // the end screen and its count-up
        auto* drive = level.player->GetComponent<MoveForward>();
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->EndGameReached, level.world.assets().Find(GameAssets::kEndGameReached));
    }
    engine::RemoveLogSink(sink);
    EXPECT_TRUE(late.empty()) << late.size() << " late names, the first: " << late.front();
}
