// Ground, wall and fall sensing: following the ground's height, the step-down arc, gaps, the side
// pushes away from walls and missing ground, and the sound and haptic of stairs.
#include <gtest/gtest.h>

#include <vector>

#include "CharacterRig.h"

namespace {

using namespace character;

struct Drop {
    const char* story;
    float upper;
    bool arc;
};

TEST(GroundCheck, ADropOfAUnitOrMoreIsAnArcAndLessIsFollowedDirectly) {
    const Drop cases[] = {{"a step down of 2 is an arc", 2.0f, true},
                          {"a step down of 0.5 is followed directly", 0.5f, false}};
    for (const auto& c : cases) {
        Rig rig({0, c.upper, 0});
        Block(rig.world, "Upper", -10, 5, c.upper);
        Block(rig.world, "Lower", 5, 60, 0);
        rig.world.Step();
        rig.Run();
        bool arced = false, priorityHeld = false;
        float xAtArcStart = 0, hitAtArcStart = 0, lowest = 99;
        while (rig.world.time() < 3) {
            rig.world.Step();
            if (rig.ground->fallTriggered && !arced) {
                xAtArcStart = rig.ground->fallStartingPoint.x;
                hitAtArcStart = rig.ground->currentHitPoint.x;
            }
            arced |= rig.ground->fallTriggered;
            priorityHeld |= rig.arbiter->lastPrio == 3;
            lowest = std::min(lowest, rig.position().y);
        }
        EXPECT_EQ(arced, c.arc) << c.story;
        EXPECT_EQ(priorityHeld, c.arc) << c.story;
        EXPECT_NEAR(rig.position().y, 0, 1e-3f) << c.story;
        EXPECT_GT(lowest, -1e-3f) << c.story;  // never below the ground it lands on
        if (c.arc) {
            // The arc runs from where it began to a unit beyond the ground hit.
            EXPECT_FLOAT_EQ(rig.ground->fallCurve.front().x, xAtArcStart) << c.story;
            EXPECT_FLOAT_EQ(rig.ground->fallCurve.back().x, hitAtArcStart + 1) << c.story;
        }
    }
}

// Bullet rounds box edges by its collision margin, so a sphere passing over an edge reads the
// drop a few hundredths short; the threshold itself is told here from flat ground.
TEST(GroundCheck, TheDropThatStartsAnArcIsAUnitOrMore) {
    struct { float before; bool arc; } cases[] = {{1.0f, true}, {0.99f, false}, {1.5f, true}};
    for (const auto& c : cases) {
        Rig rig;
        Block(rig.world, "Ground", -10, 60, 0);
        rig.world.Step();
        rig.drive->DisableMovement();
        rig.Run();
        rig.world.StepSeconds(0.1);
        ASSERT_NEAR(rig.ground->currentHitPoint.y, 0.0f, 1e-5f);
        rig.ground->oldHitPoint.y = c.before;
        do rig.world.Step();
        while (rig.world.physicsStepsLastFrame() == 0);
        EXPECT_EQ(rig.ground->fallTriggered, c.arc) << c.before;
    }
}

TEST(GroundCheck, DuringTheArcTheDrivesPositionsAreShutOut) {
    Rig rig({0, 2, 0});
    Block(rig.world, "Upper", -10, 5, 2);
    Block(rig.world, "Lower", 5, 60, 0);
    rig.world.Step();
    rig.Run();
    while (!rig.ground->fallTriggered && rig.world.time() < 2) rig.world.Step();
    ASSERT_TRUE(rig.ground->fallTriggered);
    while (rig.arbiter->lastPrio != 3) rig.world.Step();
    const float end = rig.ground->fallCurve.back().x;
    // A priority-1 request in the middle of the arc changes nothing.
    const Vector3 before = rig.position();
    rig.arbiter->SetPosition(before.x + 50, 7, before.z, 1);
    EXPECT_EQ(rig.position(), before);
    while (rig.ground->fallTriggered) rig.world.Step();
    EXPECT_LE(rig.position().x, end + 0.2f);
}

TEST(GroundCheck, AGapInsideTheBandKeepsTheHeightAndNeverArcs) {
    Rig rig({0, 0.5f, 0});
    Block(rig.world, "Before", -10, 5, 0.5f);
    Block(rig.world, "After", 9, 60, 0.5f);
    rig.world.Step();
    rig.Run();
    bool overGap = false;
    while (rig.world.time() < 3) {
        rig.world.Step();
        overGap |= rig.ground->noHit;
        EXPECT_FALSE(rig.ground->fallTriggered);
        EXPECT_NEAR(rig.position().y, 0.5f, 0.05f);  // edges read a little low
    }
    EXPECT_TRUE(overGap);
    EXPECT_GT(rig.position().x, 9);
    EXPECT_FALSE(rig.ground->noHit);
}

TEST(GroundCheck, OutsideTheBandAMissingGroundLeavesTheGapMarkAsItWas) {
    Rig rig({0, 0, 2.7f});
    rig.ground->HARDCLAMPLEFTRIGHT_ = {-2.5f, 2.5f};
    rig.world.Step();
    rig.Run();
    rig.ground->noHit = false;
    rig.world.StepFrames(3);
    EXPECT_FALSE(rig.ground->noHit);
    rig.ground->noHit = true;
    rig.world.StepFrames(3);
    EXPECT_TRUE(rig.ground->noHit);
}

struct Side {
    const char* story;
    float groundZ0, groundZ1;
    float wallZ0, wallZ1;  // no wall when equal
    float expected;        // remainingDelta.z after the step
};

TEST(GroundCheck, TheSideProbesPushAwayFromWallsAndMissingGround) {
    const Side cases[] = {
        {"a clear track pushes nothing", -2.8f, 2.8f, 0, 0, 0},
        {"a wall close on the left pushes right", -2.8f, 2.8f, 0.7f, 2.8f, -0.1f},
        {"a wall close on the right pushes left", -2.8f, 2.8f, -2.8f, -0.7f, 0.1f},
        {"no ground on the left pushes right", -2.8f, 0.3f, 0, 0, -0.1f},
        {"no ground on the right pushes left", -0.3f, 2.8f, 0, 0, 0.1f},
        {"no ground on either side: the right side wins", -0.3f, 0.3f, 0, 0, 0.1f},
    };
    for (const auto& c : cases) {
        Rig rig;
        Block(rig.world, "Ground", -10, 60, 0, -1, c.groundZ0, c.groundZ1);
        if (c.wallZ0 != c.wallZ1) Block(rig.world, "Wall", -5, 30, 3, 0, c.wallZ0, c.wallZ1);
        rig.steer->damping = 0;  // keeps the push where the probe put it
        rig.world.Step();
        rig.drive->DisableMovement();
        rig.Run();
        while (rig.world.physicsStepsLastFrame() == 0) rig.world.Step();
        EXPECT_FLOAT_EQ(rig.steer->remainingDelta.z, c.expected) << c.story;
        EXPECT_EQ(rig.ground->hitValue, 0) << c.story;  // the ground probe resets it for the next step
    }
}

TEST(GroundCheck, EveryStepOverStairsSoundsAndRequestsAHaptic) {
    Rig rig;
    Block(rig.world, "Track", -10, 2, 0);
    Block(rig.world, "Stairs", 2, 60, 0).tag = "Stairs";
    rig.world.Step();
    rig.drive->DisableMovement();
    rig.Run();
    rig.world.StepSeconds(0.1);
    EXPECT_EQ(rig.stepSounds, 0);  // the rig is still over the plain track
    rig.player->transform().position({3, 0, 0});
    int steps = 0;
    while (steps < 3) {
        rig.world.Step();
        steps += rig.world.physicsStepsLastFrame();
    }
    EXPECT_EQ(rig.stepSounds, 3);
    EXPECT_EQ(rig.Felt(HapticTypes::MediumImpact), 3);  // a light request plays a medium impact
}

TEST(GroundCheck, WhileClimbingOnlyTheRigIsPlaced) {
    Rig rig({0, 0, 0});
    Block(rig.world, "Ground", -10, 60, 1.5f);  // above the feet: following it would lift the character
    rig.world.Step();
    rig.drive->DisableMovement();
    rig.crawling.Value = true;
    rig.Run();
    rig.world.StepSeconds(0.2);
    EXPECT_EQ(rig.position().y, 0);
    EXPECT_EQ(rig.ground->transform().position(), rig.position() + Vector3(1, 1, 0));
    rig.crawling.Value = false;
    rig.world.StepSeconds(0.1);
    EXPECT_NEAR(rig.position().y, 1.5f, 1e-3f);
}

}  // namespace
