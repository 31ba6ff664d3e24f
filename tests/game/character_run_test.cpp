// The real character in the game scene: a level played with no steering, a scripted drag, the
// first wall it cannot climb, and a level played to its end with parts enough.
#include <gtest/gtest.h>

#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/CharacterTemplate.h"
#include "game/GameScene.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderStackWorker.h"
#include "services/LevelOutcome.h"

namespace {

struct Level {
    engine::World world;
    engine::GameObject* player = nullptr;
    engine::InputScript script;

    explicit Level(int level) {
        auto& screen = world.Singleton<engine::Screen>();
        screen.width = 1280;
        screen.height = 720;
        game::SetUpWorld(world, {RUNGS_CONTENT_DIR, level});
        world.LoadScene(0);
        world.Step();
        player = world.FindWithTag("Player");
        script.Tap(world.time() + 0.01, game::TapToStartPoint());
        script.AttachTo(engine::TouchInput::For(world));
    }
    ~Level() { engine::TouchInput::For(world).driver = nullptr; }
    engine::Vector3 position() const { return player->transform().position(); }
    // Plays until the level is decided or `seconds` have passed.
    void Play(double seconds) {
        const double until = world.time() + seconds;
        while (world.time() < until) {
            if (LevelOutcome::Current().decided() && !afterEnd_) break;
            world.Step();
        }
    }
    bool afterEnd_ = false;
};

TEST(CharacterRun, runningStraightThroughTheFirstLevelClimbsTheWallFliesAndTheScoreFlowsIn) {
    Level level(0);
    auto& mainScore = level.world.assets().Get<DataSystem::IntValue>("mainScore");
    const int before = mainScore.Value;
    level.Play(60);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    EXPECT_GE(level.world.assets().Get<DataSystem::IntValue>("reachedMultiplier").Value, 1);
    EXPECT_GT(level.position().x, 200) << "landed on the multiplier row";
    level.afterEnd_ = true;
    level.Play(4);  // the end screen: the level's score flows into the main score
    EXPECT_GT(mainScore.Value, before);
}

TEST(CharacterRun, aDragOfAThirdOfTheScreenCrossesOneLane) {
    Level level(0);
    level.script.Drag(level.world.time() + 0.5, level.world.time() + 0.8, {500, 300}, {500 + 1280 / 3.0f, 300});
    level.Play(2);
    EXPECT_NEAR(level.position().z, -1.5f, 0.05f) << "a drag to the right steers to the character's right";
    EXPECT_GT(level.position().x, 8);
}

TEST(CharacterRun, withoutPartsTheCharacterStopsAtTheFirstWallAndTheLevelFails) {
    Level level(0);
    for (LadderPartPickup* part : level.world.FindObjectsOfType<LadderPartPickup>()) part->gameObject().SetActive(false);
    level.Play(60);
    const LevelOutcome& outcome = LevelOutcome::Current();
    EXPECT_EQ(outcome.kind, LevelOutcomeKind::FailWall);
    EXPECT_EQ(outcome.reason, "HitWall");
    // The onboarding level's low wall stands in its last chunk, far from the end slope.
    const engine::GameObject* slope = level.world.Find("EndSlope");
    ASSERT_NE(slope, nullptr);
    EXPECT_LT(level.position().x, slope->transform().position().x - 20);
}

}  // namespace
