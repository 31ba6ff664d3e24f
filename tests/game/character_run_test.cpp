// The real character in the game scene: a level played with no steering, a scripted drag, the
// first wall it cannot climb, and a level played to its end with parts enough.
#include <gtest/gtest.h>
#include <cstdio>

#include "core/BoolValue.h"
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
#include "support/GameLevel.h"
#include "services/GameAssets.h"

namespace {

struct Level : testing_support::GameLevel {
    explicit Level(int level) : GameLevel(level) { Start(); }
    engine::Vector3 position() const { return player->transform().position(); }
    // Plays until the level is decided or `seconds` have passed.
    void Play(double seconds) {
        const double until = world.time() + seconds;
        while (world.time() < until) {
            if (LevelOutcome::Current().decided() && !afterEnd_) break;
            world.Step();
        }
    }
    // Plays until the shared climbing flag reads `climbing`, or `seconds` have passed.
    bool PlayUntilClimbing(bool climbing, double seconds) {
        const auto& flag = world.assets().Get(GameAssets::kCrawling);
        const double until = world.time() + seconds;
        while (world.time() < until && !LevelOutcome::Current().decided()) {
            if (flag.Value == climbing) return true;
            world.Step();
        }
        return flag.Value == climbing;
    }
    bool afterEnd_ = false;
};

// The first level lays its parts in the side lanes: played with steering, it climbs its wall.
TEST(CharacterRun, SteeringThroughTheFirstLevelClimbsTheWallFliesAndTheScoreFlowsIn) {
    Level level(0);
    level.Steer();
    auto& mainScore = level.world.assets().Get(GameAssets::kMainScore);
    const int before = mainScore.Value;
    level.Play(75);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    EXPECT_GE(level.world.assets().Get(GameAssets::kReachedMultiplier).Value, 1);
    EXPECT_GT(level.position().x, 200) << "landed on the multiplier row";
    level.afterEnd_ = true;
    level.Play(4);  // the end screen: the level's score flows into the main score
    EXPECT_GT(mainScore.Value, before);
}

TEST(CharacterRun, ADragOfAThirdOfTheScreenCrossesOneLane) {
    Level level(0);
    level.script.Drag(level.world.time() + 0.5, level.world.time() + 0.8, {500, 300}, {500 + 1280 / 3.0f, 300});
    level.Play(2);
    EXPECT_NEAR(level.position().z, -1.5f, 0.05f) << "a drag to the right steers to the character's right";
    EXPECT_GT(level.position().x, 8);
}

TEST(CharacterRun, ADragOnTheLadderDoesNotHoldUpTheClimbAndSteeringComesBackAfterIt) {
    Level level(0);
    level.Steer();  // the bot gathers the parts and lets go once the climb begins
    ASSERT_TRUE(level.PlayUntilClimbing(true, 50)) << "the onboarding level's low wall is climbed";
    level.LetGo();
    const float onTheLadder = level.position().z;
    // A slow sweep across most of the screen, begun on the ladder and lasting longer than the
    // climb: the pull of a finger that keeps dragging held the character off the parts.
    const double now = level.world.time(), fingerUp = now + 2.2;
    level.script.Drag(now + 0.02, fingerUp, {100, 300}, {1180, 300});
    ASSERT_TRUE(level.PlayUntilClimbing(false, 5)) << "the climb ends";
    EXPECT_LT(level.world.time(), fingerUp) << "while the finger still drags";
    EXPECT_FALSE(LevelOutcome::Current().decided()) << "and the level goes on";
    EXPECT_NEAR(level.position().z, onTheLadder, 0.05f) << "the drag did not pull the character off the ladder";
    while (level.world.time() < fingerUp + 0.5) level.world.Step();

    const double later = level.world.time();
    const float before = level.position().z;
    level.script.Drag(later + 0.05, later + 0.35, {600, 300}, {600 - 1280 / 3.0f, 300});
    level.Play(1);
    EXPECT_NEAR(level.position().z, before + 1.5f, 0.1f) << "steering works again: one lane to the left";
    level.Play(60);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
}

TEST(CharacterRun, WithoutPartsTheCharacterStopsAtTheFirstWallAndTheLevelFails) {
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
