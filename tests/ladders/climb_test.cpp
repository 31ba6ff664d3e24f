// Climbs: the swing of the ladder onto the wall, climbing past parts, rebuilding what is left,
// and the two ways a climb ends the level.
#include <gtest/gtest.h>

#include "ladders/LadderRig.h"
#include "player/CameraFollower.h"
#include "player/ClimbableSurface.h"
#include "services/LevelOutcome.h"

using namespace engine;
using namespace rig;

namespace {

// One climb from set-up to result. The world is declared before the services and the character
// because members are built in that order and destroyed in reverse, and both of them need it.
struct Climb {
    explicit Climb(int parts) : services(world), character(world) {
        // The outcome is global, so one left by an earlier test would make Run stop before its
        // first step.
        LevelOutcome::Clear();
        world.Step();
        carried = character.Carry(world, parts);  // the manager and the swing subscribe meanwhile
        // Set after the parts are carried, so that each climb starts with Running as the single
        // active state.
        character.driver->SetActiveState({character.Running});
        wall = &world.CreateObject("Wall").AddComponent<ClimbableSurface>();
    }
    // The wall's top edge, seen from the foot of the ladder.
    void Start(Vector3 edgeFromAnchor) {
        // The point is relative to the anchor, not the world origin. It is written before the wall
        // is reported, so the climb begins with the new edge and not the previous one.
        character.validHitPoint->Value = character.AnchorPosition() + edgeFromAnchor;
        character.manager->AcceptValidClimbable(wall);
    }
    void Run(double seconds) {
        // Stops at the frame that decides the level, so a test can look at the very next step. An
        // undecided climb runs for the full time.
        for (double t = 0; t < seconds && !LevelOutcome::Current().decided(); t += 1.0 / 60) world.Step();
    }
    World world;
    Services services;
    Character character;
    std::vector<LadderPartPickup*> carried;
    ClimbableSurface* wall = nullptr;
};

}  // namespace

TEST(Swing, TheAimIsLoweredToHalfAUnitAboveALadderThatIsTooShort) {
    Climb climb(3);
    const float top = climb.carried.back()->transform().position().y;
    struct Case { float above; float aimY; };
    // An edge 3 above the top part is lowered to 0.5 above it. An edge 0.2 below the top is within
    // reach and stays as it is. In both cases x and z are left alone.
    for (Case c : {Case{3.0f, top + 0.5f}, Case{-0.2f, top - 0.2f}}) {
        climb.character.validHitPoint->Value = {4, top + c.above, 1};
        const Vector3 aim = climb.character.rotator->ValidHitpointHeightCorrection();
        EXPECT_FLOAT_EQ(aim.y, c.aimY) << c.above;
        EXPECT_FLOAT_EQ(aim.x, 4);
        EXPECT_FLOAT_EQ(aim.z, 1);
    }
}

TEST(Swing, TheLadderLeansTowardsTheWallDuringTheClimbAndIsPutBackOnTheCharacterAfterIt) {
    Climb climb(5);
    const Quaternion onTheBack = climb.character.holder->transform().localRotation();
    // The edge is 1.0 from the foot (0.6 and 0.8), within the 1.5 that five parts span, so the
    // level goes on after the climb.
    climb.Start({0.6f, 0.8f, 0});
    float lean = 0;
    // The time limit keeps a climb that never ends from hanging the test.
    while (climb.character.crawler->climbUp && climb.world.time() < 10) {
        climb.world.Step(0.02);
        // The x part of the up direction is 0 while the ladder stands upright and grows as it tips
        // towards +x. The largest value is kept because the ladder is upright again by the end.
        lean = std::max(lean, climb.character.holder->transform().up().x);
    }
    EXPECT_GT(lean, 0.1f) << "leaning towards the wall (+x)";
    EXPECT_FALSE(LevelOutcome::Current().decided());
    EXPECT_EQ(climb.character.holder->transform().parent(), &climb.character.go->transform());
    EXPECT_LT(math::Angle(climb.character.holder->transform().localRotation(), onTheBack), 1e-3f);
    EXPECT_FALSE(climb.character.rotator->readyToRoll);
}

TEST(Climb, PassingThreeOfFivePartsRemovesThoseThreeAndRebuildsTheOtherTwo) {
    Climb climb(5);
    climb.Start({0.45f, 0.6f, 0});  // 0.75 from the foot: reached just past the third part
    climb.Run(3);
    ASSERT_FALSE(climb.character.crawler->climbUp) << "the climb ended";
    EXPECT_FALSE(LevelOutcome::Current().decided());
    // Parts start at 0, 0.3, 0.6, 0.9 and 1.2 along the ladder, so three of them begin below 0.75
    // and the fourth does not.
    EXPECT_EQ(climb.character.crawler->stackCounter, 3);
    auto& stacked = climb.character.stack->ladderStacked;
    ASSERT_EQ(stacked.size(), 2u);
    EXPECT_EQ(stacked[0], climb.carried[3]);
    EXPECT_EQ(stacked[1], climb.carried[4]);
    // The first part left becomes the new foot, right on the anchor, and the next sits on its
    // connection point. Without the rebuild they would hang 0.9 up, above a gap.
    EXPECT_NEAR(glm::length(climb.carried[3]->transform().position() - climb.character.AnchorPosition()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(climb.carried[4]->transform().position() -
                            climb.carried[3]->connectionPoint->position()), 0, 1e-4f);
    EXPECT_EQ(climb.carried[3]->transform().parent(), &climb.character.anchor->transform());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(climb.carried[i]->Stacked()) << i;
        EXPECT_EQ(climb.carried[i]->transform().parent(), nullptr) << i;
    }
    // The climbing states have to be gone, not merely joined by Running, or the character would
    // run and climb at once.
    ASSERT_EQ(climb.character.driver->activeStates.size(), 1u);
    EXPECT_EQ(climb.character.driver->activeStates[0], climb.character.Running);
    EXPECT_FALSE(climb.character.crawlingFlag->Value);
}

TEST(Climb, PassingThreeOfFourPartsUsesUpAllFour) {
    Climb climb(4);
    climb.Start({0.45f, 0.6f, 0});
    climb.Run(3);
    ASSERT_FALSE(climb.character.crawler->climbUp);
    // The counter still says three: it counts the parts passed. The single part left over is
    // dropped as well, unlike the two that are rebuilt after a climb with five.
    EXPECT_EQ(climb.character.crawler->stackCounter, 3);
    EXPECT_TRUE(climb.character.stack->ladderStacked.empty());
    for (auto* part : climb.carried) EXPECT_FALSE(part->Stacked());
    EXPECT_FALSE(LevelOutcome::Current().decided());
}

TEST(Climb, TwoPartsOnAWallFourPartsHighHitTheWall) {
    Climb climb(2);
    // Two parts span 2 * 0.3 = 0.6, half of the distance, so the ladder runs out on the way up.
    climb.Start({0.72f, 0.96f, 0});  // 1.2 from the foot
    climb.Run(3);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::FailWall);
    EXPECT_EQ(LevelOutcome::Current().reason, "HitWall");
    EXPECT_EQ(climb.character.crawler->stackCounter, 2);
    EXPECT_TRUE(climb.character.crawler->over);
    EXPECT_TRUE(climb.character.stack->ladderStacked.empty());
    EXPECT_EQ(climb.services.failures, 1);
    // Hitting the wall leaves the camera following; falling into a gap, tested next, stops it.
    EXPECT_EQ(climb.services.cameraStops, 0);
    Rigidbody& body = *climb.character.body;
    EXPECT_FALSE(body.isKinematic());
    // Taken before the step, so the throw is measured against the way the character faced when it
    // hit.
    const Vector3 right = climb.character.go->transform().right();
    climb.world.Step();
    EXPECT_LT(glm::dot(body.velocity(), right), 0) << "thrown back from the wall";
    climb.world.StepSeconds(1);
    EXPECT_EQ(climb.services.failures, 1) << "a failure is final";
}

TEST(Climb, ALadderLaidAcrossAGapThatIsTooShortFallsFlatAndStopsTheCamera) {
    Climb climb(2);
    GameObject& point = climb.world.CreateObject("FollowPoint");
    auto& follower = point.AddComponent<CameraFollower>();
    follower.target = &climb.character.go->transform();
    // Following is switched on and stepped first, so finding it off later shows that the fall
    // stopped it.
    follower.SetShouldFollow(true);
    climb.world.Step();
    climb.Start({2.0f, 0, 0});  // the far edge of the gap, level with the foot
    // Checked before the world runs: reporting the wall is already enough to tell a level crossing
    // from a climb.
    EXPECT_TRUE(climb.character.crawler->runOver);
    climb.Run(3);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::FailEmpty);
    EXPECT_EQ(LevelOutcome::Current().reason, "FallFlat");
    EXPECT_EQ(climb.services.cameraStops, 1);
    EXPECT_FALSE(follower._shouldFollow);
    EXPECT_EQ(climb.services.failures, 1);
    climb.world.Step();
    // Forwards here, where the wall failure throws the body backwards.
    EXPECT_GT(glm::dot(climb.character.body->velocity(), climb.character.go->transform().right()), 0)
        << "pushed on over the gap";
}

TEST(Climb, NoPartsAtANormalWallHitItAtOnce) {
    Climb climb(0);
    climb.Start({0.45f, 0.6f, 0});
    // Two short steps, 0.04 s in all, are enough, because there is no ladder to swing or climb
    // first.
    climb.world.Step(0.02);
    climb.world.Step(0.02);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::FailWall);
}

TEST(Climb, AtTheEndGameWallRunningOutOfLadderHandsOverToTheEndGame) {
    for (int parts : {0, 2}) {
        Climb climb(parts);
        // Set before Start, because Start is what hands the wall to the manager.
        climb.wall->EndGame = true;
        climb.Start({0.72f, 5.0f, 0});  // far higher than the ladder
        climb.Run(3);
        EXPECT_FALSE(LevelOutcome::Current().decided()) << parts;
        EXPECT_TRUE(climb.character.endGameReached->Value) << parts;
        // EndGame joins Running instead of replacing it, and the order in the list is checked too.
        ASSERT_EQ(climb.character.driver->activeStates.size(), 2u) << parts;
        EXPECT_EQ(climb.character.driver->activeStates[0], climb.character.Running);
        EXPECT_EQ(climb.character.driver->activeStates[1], climb.character.EndGame);
        EXPECT_FALSE(climb.character.crawler->over);
    }
}

TEST(Climb, AWallReportedDuringAClimbIsIgnored) {
    Climb climb(5);
    climb.Start({0.45f, 0.6f, 0});
    // One step puts the first climb under way before the second wall is reported.
    climb.world.Step(0.02);
    ClimbableSurface& other = climb.world.CreateObject("OtherWall").AddComponent<ClimbableSurface>();
    other.FailSurface = true;
    climb.character.manager->AcceptValidClimbable(&other);
    // The first wall is still the requested one, and the stack has lost nothing to the second.
    EXPECT_EQ(climb.character.manager->requestedClimbable.lookup(), climb.wall);
    EXPECT_EQ(climb.character.stack->ladderStacked.size(), 5u);
}
