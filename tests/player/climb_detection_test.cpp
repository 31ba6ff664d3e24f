// Climb detection: the single probe ahead, the wide search, one acceptance per surface, the
// hand-over marks, and the end of detection once the flight starts.
#include <gtest/gtest.h>

#include <vector>

#include "CharacterRig.h"

namespace {

using namespace character;

struct ClimbDetection : ::testing::Test {
    Rig rig;
    std::vector<ClimbableSurface*> accepted;
    int endClimbs = 0;

    ClimbDetection() {
        Block(rig.world, "Ground", -10, 400, 0);
        rig.events->OnEndClimbReached.Add([this] { ++endClimbs; });
    }
    // Runs for `seconds`; every acceptance is noted and its climb ended at once, as a climb
    // that the climbing parts finish would.
    void RunFor(double seconds) {
        const double end = rig.world.time() + seconds;
        while (rig.world.time() < end) {
            rig.world.Step();
            if (rig.crawling.Value) {
                accepted.push_back(rig.climb->climbableCurrent.lookup());
                rig.crawling.Value = false;
            }
        }
    }
    void Start() {
        rig.world.Step();
        rig.Run();
    }
};

TEST_F(ClimbDetection, TheSingleProbeTakesOnlyASurfaceWhoseTopIsAboveTheCharacter) {
    // Sunk into the track, its top below the probe.
    ClimbableSurface& low = Wall(rig.world, "LowStep", 5, 8, -0.2f, -0.8f);
    ClimbableSurface& high = Wall(rig.world, "Wall", 14, 16, 1.5f);
    Start();
    rig.climb->nextImmediateTimeLimitter = 1e9f;  // hold the single probe
    RunFor(1.0);
    EXPECT_TRUE(accepted.empty());
    EXPECT_EQ(rig.climb->climbableCurrent.lookup(), &low);
    RunFor(1.2);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0], &high);
    EXPECT_NEAR(rig.validHitPoint.Value.y, 1.5f, 0.01f);  // Bullet rounds the edge a little
    EXPECT_GT(rig.validHitPoint.Value.x, 13.6f);
    EXPECT_LT(rig.validHitPoint.Value.x, 16.4f);
    EXPECT_EQ(endClimbs, 0);
}

TEST_F(ClimbDetection, ALowSurfaceOnceSeenIsIgnoredByTheWideSearchToo) {
    ClimbableSurface& low = Wall(rig.world, "LowStep", 5, 8, -0.2f, -0.8f);
    Start();
    rig.climb->nextImmediateTimeLimitter = 1e9f;
    RunFor(1.0);
    ASSERT_EQ(rig.climb->climbableCurrent.lookup(), &low);
    rig.climb->nextImmediateTimeLimitter = 0;  // the single probe may hand over to the wide search
    RunFor(1.5);
    EXPECT_TRUE(accepted.empty());
}

TEST_F(ClimbDetection, TheWideSearchProbesAtTheTriggerDistanceThenZeroTwoAndSix) {
    rig.climb->reconRayNumber = 4;
    rig.climb->raySpacer = 2;
    struct { float offset; bool found; } cases[] = {{0, true}, {1, false}, {2, true}, {4, false}, {6, true}, {8, false}};
    for (const auto& c : cases) {
        Rig one;
        Block(one.world, "Ground", -10, 40, 0);
        // A thin surface of any height: the wide search takes it wherever one of its probes lands.
        ClimbableSurface& s = Wall(one.world, "Thin", c.offset - 0.1f, c.offset + 0.1f, -0.3f, -0.6f);
        one.world.Step();
        one.drive->DisableMovement();
        one.climb->reconRayNumber = 4;
        one.climb->raySpacer = 2;
        one.climb->findNextClimbable = true;  // the single probe would see (and keep) the one at 2
        one.Run();
        one.world.StepFrames(4);
        EXPECT_EQ(one.crawling.Value, c.found) << "offset " << c.offset;
        if (c.found) {
            EXPECT_EQ(one.climb->climbableCurrent.lookup(), &s);
            EXPECT_NEAR(one.climb->distantClimbablePoint.x, c.offset, 0.35f);
            EXPECT_EQ(one.validHitPoint.Value, one.climb->distantClimbablePoint);
            EXPECT_FALSE(one.climb->findNextClimbable);
        }
    }
    const float xs[] = {2, 0, 2, 6};
    for (int n = 0; n < 4; ++n) EXPECT_FLOAT_EQ(rig.climb->WideProbeOrigin(n).x - rig.climb->transform().position().x, xs[n]);
    EXPECT_FLOAT_EQ(rig.climb->WideProbeOrigin(3).y, rig.climb->transform().position().y + 10);
}

TEST_F(ClimbDetection, TwoWallsAreEachTakenOnceAndNeverTwiceInARow) {
    ClimbableSurface& first = Wall(rig.world, "WallA", 10, 12, 1.5f);
    ClimbableSurface& second = Wall(rig.world, "WallB", 22, 24, 2.5f);
    Start();
    RunFor(5);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0], &first);
    EXPECT_EQ(accepted[1], &second);
}

TEST_F(ClimbDetection, AnEndGameSurfaceRaisesTheEndClimbBeforeTheHandOver) {
    ClimbableSurface& slope = Wall(rig.world, "EndSlope", 10, 30, 3);
    slope.EndGame = true;
    Start();
    RunFor(2);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(endClimbs, 1);
}

TEST_F(ClimbDetection, NothingIsDetectedOnceTheFlightHasStarted) {
    Wall(rig.world, "Wall", 10, 12, 1.5f);
    Start();
    rig.events->OnFlyingStarted.Invoke();
    RunFor(3);
    EXPECT_TRUE(accepted.empty());
    EXPECT_GT(rig.position().x, 12);
}

TEST_F(ClimbDetection, WhileClimbingOrOutOfTheRunStateNothingIsDetected) {
    Wall(rig.world, "Wall", 6, 8, 1.5f);
    Start();
    rig.crawling.Value = true;
    rig.world.StepSeconds(1.5);
    EXPECT_FALSE(rig.climb->climbableCurrent);
    rig.crawling.Value = false;
    rig.driver->ClearStates();
    rig.world.StepSeconds(0.5);
    EXPECT_FALSE(rig.climb->climbableCurrent);
}

}  // namespace
