// The position arbiter and the props' movers, stepped frame by frame.
#include <gtest/gtest.h>

#include "engine/Transform.h"
#include "engine/World.h"
#include "levels/MakeBezierCurve.h"
#include "motion/BalanceRotate.h"
#include "motion/FollowCurve.h"
#include "motion/MoveOverTime.h"
#include "motion/Mover.h"
#include "motion/MoverBase.h"
#include "motion/Rotator.h"
#include "motion/TransformPositioner.h"

using namespace engine;

// The rows run in order against one arbiter, so an expectation rests on what the rows before it
// left behind. The 3 taken at priority 3 stands against both requests for 9 at priority 1, and
// only the reset at priority 3 lets the later 5 through.
TEST(TransformPositioner, AStepDownArcShutsOutTheRunningRequestsUntilItResets) {
    World world;
    GameObject& character = world.CreateObject("Character");
    auto& arbiter = character.AddComponent<TransformPositioner>();
    ITransformMovable& movable = arbiter;
    // The fields count only where the kind uses them: x for Set, priority for Set and Reset. The
    // zeros in the Able row are filler, and that kind always switches movement off.
    struct Request { enum { Set, Reset, Able } kind; float x; int priority; float expectX; };
    const Request story[] = {
        {Request::Set, 1, 1, 1},    // the forward drive
        {Request::Set, 2, 1, 2},    // priority 1 after 1 is always taken
        {Request::Set, 3, 3, 3},    // the arc
        {Request::Set, 9, 1, 3},    // the drive during the arc: ignored
        {Request::Reset, 0, 1, 3},  // a lower reset changes nothing
        {Request::Set, 9, 1, 3},
        {Request::Set, 4, 3, 4},    // the arc's last point
        {Request::Reset, 0, 3, 4},
        {Request::Set, 5, 1, 5},    // running again
        {Request::Able, 0, 0, 5},   // switched off: nothing is taken
        {Request::Set, 6, 3, 5},
    };
    for (const Request& r : story) {
        if (r.kind == Request::Set) movable.SetPosition(r.x, 0, 0, r.priority);
        else if (r.kind == Request::Reset) movable.ResetPriority(r.priority);
        else movable.AbleToMove(false);
        EXPECT_FLOAT_EQ(character.transform().position().x, r.expectX);
    }
    // Switched on again, the arbiter takes a request of priority 1, although one of priority 3 was
    // refused just before. A refused request therefore leaves no priority behind that would block
    // the drive.
    movable.AbleToMove(true);
    movable.SetPosition(7, 1, 2, 1);
    EXPECT_EQ(character.transform().position(), Vector3(7, 1, 2));
}

// Each case gets its own world, so no direction or timer carries over. A start at 2 is already on
// the right end and must head left; 0 and -2 must head right.
TEST(Mover, AtItsRightEndItTurnsBackAtOnceBetweenTheEndsItHeadsRight) {
    struct Case { float startX; float expectDirection; };
    for (Case c : {Case{2, -1}, Case{0, +1}, Case{-2, +1}}) {
        World world;
        GameObject* prop = nullptr;
        {
            World::BuildScope scope(world);  // as a template builds it
            prop = &world.CreateObject("Saw");
            // The start z of 0.3 is deliberately off the path, so that the check for 0 below shows
            // the mover setting z itself, while the y of 0.5 has to survive.
            prop->transform().localPosition({c.startX, 0.5f, 0.3f});
            auto& mover = prop->AddComponent<Mover>();
            mover.leftAncor = -2;
            mover.rightAncor = 2;
            mover.speedOfMovement = 0.5f;
            mover.delayMovement = 0;
        }
        world.StepFrames(1);
        const float first = prop->transform().localPosition().x;
        world.StepFrames(10);
        const float later = prop->transform().localPosition().x;
        EXPECT_FLOAT_EQ(first, c.startX);
        // Multiplying by the expected sign lets one check serve both directions: from 2 the
        // difference is negative, and times -1 it becomes positive.
        EXPECT_GT((later - first) * c.expectDirection, 0) << c.startX;
        EXPECT_FLOAT_EQ(prop->transform().localPosition().z, 0);  // the path lies at local z 0
        EXPECT_FLOAT_EQ(prop->transform().localPosition().y, 0.5f);
    }
}

TEST(Mover, WaitsOutItsDelayBeforeMoving) {
    World world;
    GameObject& prop = world.CreateObject("Saw");
    {
        World::BuildScope scope(world);
        auto& mover = prop.AddComponent<Mover>();  // delayMovement 1 s by default
        mover.leftAncor = -2;
        mover.rightAncor = 2;
    }
    // 0.9 s is still inside the delay of 1 s. The next 0.3 s brings the total to 1.2 s, which
    // leaves about 0.2 s of movement, and from the middle that goes to the right.
    world.StepSeconds(0.9);
    EXPECT_FLOAT_EQ(prop.transform().localPosition().x, 0);
    world.StepSeconds(0.3);
    EXPECT_GT(prop.transform().localPosition().x, 0);
}

// One pass covers 4 units in 2 s, so 2 units a second. It starts at the left end, which puts the
// cart at 0 after 1 s and at about 1.9 after 2.05 s, having turned at 2. After 4.05 s it has
// turned again near -2.
TEST(LoopMover, ALinearPassOfTwoSecondsCrossesAndComesBack) {
    World world;
    GameObject& rail = world.CreateObject("Rail");
    rail.transform().position({10, 0, 0});
    GameObject& cart = world.CreateObject("Cart", &rail.transform());
    auto& mover = rail.AddComponent<LoopMover>();
    // The component sits on the rail but moves another object, the cart, which is the rail's
    // child.
    mover.objectTomove = &cart.transform();
    mover.movementAxis = {0, 0, 1};
    mover.leftRightLimit = {2, -2};  // right end at z + 2, left end at z - 2
    mover.movementduration = 2;
    world.StepSeconds(1);
    EXPECT_NEAR(cart.transform().position().z, 0, 0.1f);
    world.StepSeconds(1.05);  // across, and a little way back
    EXPECT_NEAR(cart.transform().position().z, 1.9f, 0.05f);
    EXPECT_FALSE(mover.moveToRight);
    world.StepSeconds(2);
    EXPECT_NEAR(cart.transform().position().z, -1.9f, 0.1f);  // each turn holds the end for a frame
    EXPECT_TRUE(mover.moveToRight);
    // Switched off on the way and on again, it resumes where it was.
    rail.SetActive(false);
    rail.SetActive(true);
    // The counter is the share of the current pass that is done. About 0.05 s into a pass of 2 s
    // gives 0.025, a little less for the frames held at the turns.
    EXPECT_NEAR(mover.counter, 0.03f, 0.03f);
}

TEST(Rotator, AFixedPassRestsAtTheRightAngleAndAContinuousOneKeepsTurning) {
    World world;
    GameObject& barrier = world.CreateObject("Barrier");
    auto& once = barrier.AddComponent<Rotator>();
    once.leftAncor = 0;
    once.rightAncor = 90;
    once.toFixedPosition = true;
    GameObject& fan = world.CreateObject("Fan");
    auto& spin = fan.AddComponent<Rotator>();
    spin.continuous = true;
    spin.speedOfRotation = 3;  // 30 degrees a second
    world.StepSeconds(3);
    // The angle between two rotations is compared instead of Euler values, since one rotation can
    // be written as Euler angles in more than one way.
    EXPECT_NEAR(math::Angle(barrier.transform().localRotation(), math::Euler(0, 0, 90)), 0, 0.5f);
    // The counter may end a little past 1, so the check asks only whether it has reached it.
    EXPECT_FLOAT_EQ(once.movementCounter >= 1 ? 1.0f : 0.0f, 1.0f);
    EXPECT_NEAR(fan.transform().localEulerAngles().z, 90, 1.0f);
}

TEST(BalanceRotate, PullsATippedObjectBackUpright) {
    World world;
    GameObject& sign = world.CreateObject("Sign");
    auto& balance = sign.AddComponent<BalanceRotate>();
    balance.rotateDumpening = 5;
    // One step passes before the sign is tipped, so the component is already running when the tilt
    // appears.
    world.Step();
    sign.transform().rotation(math::Euler(0, 0, 40));
    world.StepSeconds(0.1);
    const float partly = math::Angle(sign.transform().rotation(), math::Identity());
    // The bounds ask for a pull that is under way but not finished after 0.1 s, without fixing its
    // exact rate.
    EXPECT_GT(partly, 5);
    EXPECT_LT(partly, 40);
    balance.stopRotation = true;  // snaps back within one step
    world.Step(0.02);
    EXPECT_NEAR(math::Angle(sign.transform().rotation(), math::Identity()), 0, 0.01f);
}

TEST(SimpleMovers, DriftTurnAndFollowChosenAxes) {
    World world;
    GameObject& cloud = world.CreateObject("Cloud");
    auto& drift = cloud.AddComponent<MoveOverTime>();
    drift.direction = {0, 0, 1};
    drift.speed = 2;
    GameObject& wheel = world.CreateObject("Wheel");
    auto& turn = wheel.AddComponent<RotateObstacle>();
    // The axis carries the speed as well: 90 around y means 90 degrees a second, so the two
    // seconds stepped below give 180.
    turn.rotationAxis = {0, 90, 0};
    GameObject& target = world.CreateObject("Target");
    target.transform().position({10, 4, 3});
    GameObject& shadow = world.CreateObject("Shadow");
    shadow.transform().position({0, 7, 0});
    auto& follow = shadow.AddComponent<FollowMe>();
    follow.objectToFollow = &target.transform();
    follow.folowAxes = {1, 0, 1};
    follow.smoothFollow = 50;  // a whole step's fraction: it lands on the goal
    world.StepSeconds(1);
    EXPECT_FLOAT_EQ(cloud.transform().position().z, 0);  // not switched on yet
    drift.SetShouldMove(true);
    world.StepSeconds(1);
    EXPECT_NEAR(cloud.transform().position().z, 2, 1e-3f);
    EXPECT_NEAR(wheel.transform().eulerAngles().y, 180, 1.0f);
    // The axes act as factors on the target's position. With y at 0 the shadow goes to height 0:
    // it keeps neither its own 7 nor the target's 4.
    EXPECT_NEAR(glm::length(shadow.transform().position() - Vector3(10, 0, 3)), 0, 1e-3f);
}

TEST(FollowCurve, AdvancesOnePointAFrameAndGoesRound) {
    World world;
    GameObject& curveObject = world.CreateObject("Curve");
    auto& curve = curveObject.AddComponent<MakeBezierCurve>();
    // Each point's x equals its index, so the bird's x tells which point it took last.
    for (std::size_t i = 0; i < curve.positions.size(); ++i) curve.positions[i] = {static_cast<float>(i), 0, 0};
    GameObject& bird = world.CreateObject("Bird");
    auto& follow = bird.AddComponent<FollowCurve>();
    world.StepFrames(3);
    // Three frames take points 0, 1 and 2. The counter is one ahead of the bird, as it names the
    // next point to take.
    EXPECT_FLOAT_EQ(bird.transform().position().x, 2);
    world.StepFrames(100);
    EXPECT_EQ(follow.positionCounter, 3);  // 103 points taken, round all 100 and on
}
