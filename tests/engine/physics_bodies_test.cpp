// Rigid bodies on real Bullet: falling, resting, sleeping, pushes, kinematic carrying, run-time
// shapes and joints, as the ladder parts and the failing character use them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Collider.h"
#include "engine/FixedJoint.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "support/Allocations.h"

using namespace engine;

namespace {

GameObject& Ground(World& world, Vector3 size = {40, 1, 40}, Vector3 at = {0, -0.5f, 0}) {
    GameObject& g = world.CreateObject("Ground");
    g.transform().position(at);
    g.AddComponent<BoxCollider>().size(size);
    return g;
}

// A ladder-part-sized box with a body.
Rigidbody& Part(World& world, Vector3 at, float mass = 5) {
    GameObject& p = world.CreateObject("Part");
    p.transform().position(at);
    p.AddComponent<BoxCollider>().size({1.0f, 0.2f, 0.5f});
    Rigidbody& rb = p.AddComponent<Rigidbody>();
    rb.mass(mass);
    return rb;
}

}  // namespace

TEST(Bodies, APartDroppedOnTheTrackComesToRestOnItAndSleeps) {
    World world;
    Ground(world);
    Rigidbody& part = Part(world, {0, 3, 0});
    world.StepSeconds(0.5);
    EXPECT_FALSE(part.IsSleeping());
    world.StepSeconds(5);
    // Resting on the top face (y = 0) with its half height of 0.1 below its centre.
    EXPECT_NEAR(part.transform().position().y, 0.1f, 0.02f);
    EXPECT_NEAR(part.transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(part.velocity()), 0.01f);
    EXPECT_TRUE(part.IsSleeping());
    EXPECT_EQ(Physics::Current().awakeBodyCount(), 0);
}

TEST(Bodies, AVelocityChangeIgnoresMassAndAnImpulseDividesByIt) {
    struct Case { float mass; ForceMode mode; float push; float speed; };
    const Case cases[] = {
        {0.5f, ForceMode::VelocityChange, 10, 10}, {5, ForceMode::VelocityChange, 10, 10},
        {50, ForceMode::VelocityChange, 10, 10},   {5, ForceMode::Impulse, 10, 2},
        {1, ForceMode::Impulse, 10, 10},
    };
    for (const Case& c : cases) {
        World world;
        Rigidbody& part = Part(world, {0, 5, 0}, c.mass);
        part.useGravity(false);
        part.AddForce({0, 0, c.push}, c.mode);
        world.Step(0.02);
        EXPECT_NEAR(glm::length(part.velocity()), c.speed, 1e-3f) << "mass " << c.mass;
        EXPECT_GT(part.transform().position().z, 0.0f);
    }
}

TEST(Bodies, AContinuousForceAcceleratesByForceOverMassPerSecond) {
    World world;
    Rigidbody& part = Part(world, {0, 5, 0}, 2);
    part.useGravity(false);
    for (int i = 0; i < 50; ++i) {  // one second of physics steps
        part.AddForce({4, 0, 0}, ForceMode::Force);
        world.Step(0.02);
    }
    EXPECT_NEAR(part.velocity().x, 2.0f, 0.02f);
}

TEST(Bodies, FrozenRotationKeepsAThrownCharacterUpright) {
    World world;
    Ground(world);
    GameObject& character = world.CreateObject("Character");
    character.transform().position({0, 1, 0});
    Rigidbody& rb = character.AddComponent<Rigidbody>();
    rb.constraints(RigidbodyConstraints::FreezeRotation);
    rb.AddForce(Vector3(0, 3, 10), ForceMode::VelocityChange);
    character.AddComponent<BoxCollider>().size({0.6f, 1.8f, 0.6f});
    rb.AddTorque({0, 0, 500}, ForceMode::Force);
    world.StepSeconds(1);
    EXPECT_GT(character.transform().position().z, 3.0f);
    EXPECT_LT(math::Angle(character.transform().rotation(), math::Identity()), 0.01f);
}

TEST(Bodies, AKinematicPartFollowsItsTransformAndCarriesNoGravity) {
    World world;
    Rigidbody& part = Part(world, {0, 2, 0});
    part.isKinematic(true);
    world.StepSeconds(1);
    EXPECT_FLOAT_EQ(part.transform().position().y, 2.0f);
    part.transform().position({3, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, math::Down, hit, 20));
    EXPECT_EQ(hit.rigidbody(), &part);
    EXPECT_NEAR(hit.point.y, 2.1f, 1e-3f);
}

TEST(Bodies, ARemovedPartBecomesAFreeBodyAgainAndFalls) {
    World world;
    Ground(world);
    Rigidbody& part = Part(world, {0, 2, 0});
    part.isKinematic(true);
    part.useGravity(false);
    world.StepSeconds(0.5);
    part.isKinematic(false);
    part.useGravity(true);
    part.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    world.StepSeconds(3);
    EXPECT_NEAR(part.transform().position().y, 0.1f, 0.05f);
    EXPECT_GT(part.transform().position().z, 1.0f);
}

// A carried part is placed by code for a while (its pose is not kept for the write-back then),
// and let go it must fall from where it was carried to, its transform following it every step.
TEST(Bodies, APartLetGoAfterBeingCarriedFallsFromWhereItWasCarriedTo) {
    World world;
    Ground(world);
    Rigidbody& part = Part(world, {0, 0.1f, 0});
    world.StepSeconds(3);
    ASSERT_TRUE(part.IsSleeping());
    part.isKinematic(true);
    for (int i = 1; i <= 30; ++i) {
        part.transform().position({0.1f * static_cast<float>(i), 0.1f + 0.1f * static_cast<float>(i), 0});
        world.Step(0.02);
    }
    part.isKinematic(false);
    float lastY = part.transform().position().y;
    EXPECT_NEAR(lastY, 3.1f, 1e-4f);
    for (int i = 0; i < 20; ++i) {
        world.Step(0.02);
        const float y = part.transform().position().y;
        EXPECT_LT(y, lastY) << "step " << i;
        lastY = y;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({3, 10, 0}, math::Down, hit, 20));
        EXPECT_EQ(hit.rigidbody(), &part);
        EXPECT_NEAR(hit.point.y, y + 0.1f, 1e-3f);
    }
    world.StepSeconds(3);
    EXPECT_NEAR(part.transform().position().y, 0.1f, 0.02f);
    EXPECT_NEAR(part.transform().position().x, 3.0f, 0.05f);
}

// A kinematic body driven by MovePosition moves with the speed of its moves, so what it runs into
// is carried along at that speed rather than only shoved out of the way.
TEST(Bodies, ABoxDrivenByMovePositionCarriesACrateAlongAtItsOwnSpeed) {
    struct Driver : Component {
        Rigidbody* body = nullptr;
        void FixedUpdate() override {
            body->MovePosition(transform().position() + Vector3(4 * world().fixedDeltaTime(), 0, 0));
        }
    };
    World world;
    Ground(world, {400, 1, 10});
    GameObject& pusher = world.CreateObject("Pusher");
    pusher.transform().position({0, 0.5f, 0});
    pusher.AddComponent<BoxCollider>().size({1, 1, 1});
    Rigidbody& body = pusher.AddComponent<Rigidbody>();
    body.isKinematic(true);
    Rigidbody& crate = Part(world, {2, 0.4f, 0}, 2);
    crate.GetComponent<BoxCollider>()->size({0.8f, 0.8f, 0.8f});
    world.StepSeconds(1);
    pusher.AddComponent<Driver>().body = &body;
    world.StepSeconds(1.5);
    EXPECT_NEAR(pusher.transform().position().x, 6.0f, 0.1f);
    EXPECT_GT(crate.velocity().x, 3.5f);
    EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.85f);
}

TEST(Bodies, DragSlowsAndAngularDragStopsSpinning) {
    World world;
    Rigidbody& slow = Part(world, {0, 5, 0});
    Rigidbody& free = Part(world, {5, 5, 0});
    for (Rigidbody* rb : {&slow, &free}) {
        rb->useGravity(false);
        rb->angularDrag(0);
        rb->velocity({10, 0, 0});
    }
    slow.drag(2);
    world.StepSeconds(1);
    EXPECT_NEAR(free.velocity().x, 10.0f, 1e-3f);
    // (1 / (1 + 2 * 0.02)) ^ 50 of the speed is left after a second.
    EXPECT_NEAR(slow.velocity().x, 10.0f * std::pow(1 / 1.04f, 50.0f), 0.05f);
}

TEST(Bodies, CentreOfMassIsTheVolumeWeightedCentreOfTheColliders) {
    World world;
    GameObject& o = world.CreateObject("Dumbbell");
    o.transform().position({0, 5, 0});
    GameObject& heavy = world.CreateObject("Heavy", &o.transform());
    heavy.transform().localPosition({2, 0, 0});
    heavy.AddComponent<BoxCollider>().size({2, 2, 2});  // volume 8
    o.AddComponent<BoxCollider>().size({1, 1, 1});      // volume 1
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    world.Step();
    EXPECT_NEAR(rb.centerOfMass().x, 16.0f / 9.0f, 1e-4f);
    rb.ResetCenterOfMass();
    EXPECT_NEAR(rb.worldCenterOfMass().x, 16.0f / 9.0f, 1e-4f);
}

TEST(Bodies, AColliderAddedAtRunTimeCollidesFromTheNextStep) {
    World world;
    Rigidbody& part = Part(world, {0, 3, 0});
    world.StepSeconds(0.3);
    const float yBefore = part.transform().position().y;
    EXPECT_LT(yBefore, 3.0f);
    Ground(world, {40, 1, 40}, {0, 0.5f, 0});  // top face at y = 1
    world.StepSeconds(3);
    EXPECT_NEAR(part.transform().position().y, 1.1f, 0.03f);
}

TEST(Bodies, TheFailingCharacterGetsABodyAndABoxAndIsThrownBack) {
    World world;
    Ground(world);
    GameObject& character = world.CreateObject("Character");
    character.transform().position({10, 0.9f, 0});
    GameObject& sensor = world.CreateObject("Sensor", &character.transform());
    sensor.AddComponent<SphereCollider>().isTrigger(true);
    world.StepFrames(3);
    // The crawler's failure: a body with frozen rotation, a velocity change backwards, a box.
    Rigidbody& rb = character.AddComponent<Rigidbody>();
    rb.constraints(RigidbodyConstraints::FreezeRotation);
    rb.AddForce(Vector3(-10, 0, 0), ForceMode::VelocityChange);
    character.AddComponent<BoxCollider>().size({0.6f, 1.8f, 0.6f});
    EXPECT_EQ(sensor.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
    world.StepSeconds(0.5);
    EXPECT_LT(character.transform().position().x, 7.0f);
    EXPECT_NEAR(character.transform().position().y, 0.9f, 0.05f);  // stands on the track
    // The trigger on the child goes along.
    EXPECT_NEAR(sensor.transform().position().x, character.transform().position().x, 1e-4f);
}

TEST(Bodies, AFixedJointHoldsAPartToTheWorldAndToAnotherPart) {
    World world;
    Rigidbody& hung = Part(world, {0, 5, 0});
    hung.gameObject().AddComponent<FixedJoint>();
    Rigidbody& carried = Part(world, {0, 4, 0});
    carried.gameObject().AddComponent<FixedJoint>().connectedBody(&hung);
    Rigidbody& loose = Part(world, {3, 5, 0});
    world.StepSeconds(1);
    EXPECT_NEAR(hung.transform().position().y, 5.0f, 0.05f);
    EXPECT_NEAR(carried.transform().position().y, 4.0f, 0.05f);
    EXPECT_LT(loose.transform().position().y, 1.0f);
    EXPECT_TRUE(hung.GetComponent<FixedJoint>()->holding());
}

TEST(Bodies, ADeactivatedPartNeitherCollidesNorIsHit) {
    World world;
    Ground(world);
    Rigidbody& part = Part(world, {0, 0.1f, 0});
    world.Step();
    part.gameObject().SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, math::Down, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    part.gameObject().SetActive(true);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, math::Down, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "Part");
}

TEST(Bodies, APartMovedToALayerTheTrackIgnoresFallsThroughIt) {
    World world;
    constexpr int kStack = 14, kRemoved = 15;
    Physics::IgnoreLayerCollision(kRemoved, 0);
    Ground(world);
    Rigidbody& part = Part(world, {0, 0.1f, 0});
    part.gameObject().layer = kStack;
    world.StepSeconds(0.5);
    EXPECT_NEAR(part.transform().position().y, 0.1f, 0.02f);
    part.gameObject().layer = kRemoved;  // as a part knocked off the stack takes its removed layer
    part.WakeUp();
    world.StepSeconds(0.5);
    EXPECT_LT(part.transform().position().y, -0.5f);
}

TEST(Bodies, StepsAndQueriesAllocateNothingOnceTheWorldIsSettled) {
    World world;
    Ground(world, {400, 1, 8});
    for (int i = 0; i < 100; ++i) Part(world, {1.0f + 3.0f * static_cast<float>(i), 0.2f, 0});
    GameObject& runner = world.CreateObject("Runner");
    runner.AddComponent<Rigidbody>().isKinematic(true);
    runner.AddComponent<CapsuleCollider>().isTrigger(true);
    world.StepSeconds(4);
    RaycastHit hit;
    auto run = [&] {
        for (int i = 0; i < 200; ++i) {
            runner.transform().position({0.1f * static_cast<float>(i), 1, 0});
            Physics::SphereCast(runner.transform().position() + Vector3(1, 1, 0), 0.3f, math::Down, hit, 10);
            Physics::Raycast(runner.transform().position(), math::Forward, hit, 5);
            world.Step(0.02);
        }
    };
    run();  // the first run grows Bullet's pair and manifold pools to what the path needs
    testing_support::AllocationCounter counter;
    run();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Bodies, TheCollisionMatrixHoldsForEachColliderOfABody) {
    // A character whose body carries a foot box on the ground's layer partner and a sensor box on
    // a layer that ignores the wall: it stands on the ground, and the wall does not stop it.
    constexpr int kFeet = 14, kSensors = 15, kWall = 16;
    World world;
    Physics::IgnoreLayerCollision(kSensors, kWall);
    Ground(world);
    GameObject& wall = world.CreateObject("Wall");
    wall.layer = kWall;
    wall.transform().position({0, 2.5f, 0});
    wall.AddComponent<BoxCollider>().size({4, 1, 4});
    GameObject& character = world.CreateObject("Character");
    character.layer = kFeet;
    character.transform().position({0, 0.5f, 0});
    character.AddComponent<BoxCollider>().size({0.6f, 1, 0.6f});
    Rigidbody& body = character.AddComponent<Rigidbody>();
    body.freezeRotation(true);
    GameObject& sensor = world.CreateObject("Sensor", &character.transform());
    sensor.layer = kSensors;
    sensor.transform().localPosition({0, 1.2f, 0});
    sensor.AddComponent<BoxCollider>().size({0.8f, 1.4f, 0.8f});  // reaches into the wall above
    world.StepSeconds(1);
    EXPECT_NEAR(character.transform().position().y, 0.5f, 0.05f) << "stands on the ground";
    body.velocity({0, 6, 0});  // a jump: the sensor would hit the wall's underside at once
    world.StepSeconds(0.2f);
    EXPECT_GT(character.transform().position().y, 1.2f) << "the sensor's layer ignores the wall";
}

TEST(Bodies, ASecondRigidbodyOnOneObjectIsRefusedWithALoggedError) {
    World world;
    Ground(world);
    Rigidbody& first = Part(world, {0, 3, 0}, 2);
    std::vector<std::string> errors;
    int sink = AddLogSink([&](LogLevel l, std::string_view m) { if (l == LogLevel::Error) errors.emplace_back(m); });
    SetLogQuiet(true);
    Rigidbody& second = first.gameObject().AddComponent<Rigidbody>();
    SetLogQuiet(false);
    RemoveLogSink(sink);
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(first.gameObject().GetComponents<Rigidbody>().size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Part"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Rigidbody"), std::string::npos) << errors[0];
    // The one body still falls and comes to rest as before.
    world.StepSeconds(3);
    EXPECT_NEAR(first.transform().position().y, 0.1f, 0.02f);
    EXPECT_FLOAT_EQ(first.mass(), 2);
}

// A part dropped with some sideways motion onto a box lands on it whatever kind the box is: static,
// a kinematic body just placed (still awake), or one that has gone to sleep.
TEST(Bodies, APartLandsOnAKinematicBoxWhateverWayItMovesSideways) {
    enum class Ground { Static, KinematicAwake, KinematicAsleep };
    struct Case { Ground ground; Vector3 push; ForceMode mode; bool keepPushing; };
    const Case cases[] = {
        {Ground::Static, {1, 0, 0}, ForceMode::VelocityChange, false},
        {Ground::KinematicAwake, {0, 0, 0}, ForceMode::VelocityChange, false},
        {Ground::KinematicAwake, {1, 0, 0}, ForceMode::VelocityChange, false},
        {Ground::KinematicAwake, {0, 0, -1}, ForceMode::VelocityChange, false},
        {Ground::KinematicAwake, {2, 0, 0}, ForceMode::Force, true},
        {Ground::KinematicAsleep, {1, 0, 0}, ForceMode::VelocityChange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ground " << static_cast<int>(c.ground) << " push " << c.push.x << ","
                                        << c.push.z << (c.keepPushing ? " constant" : " once"));
        World world;
        GameObject& box = world.CreateObject("Box");
        box.transform().position({0, -0.5f, 0});
        box.AddComponent<BoxCollider>().size({20, 1, 20});
        if (c.ground != Ground::Static) box.AddComponent<Rigidbody>().isKinematic(true);
        if (c.ground == Ground::KinematicAsleep) world.StepSeconds(3);
        Rigidbody& part = Part(world, {0, 1, 0});
        part.AddForce(c.push, c.mode);
        for (int i = 0; i < 75; ++i) {  // 1.5 s: it lands within half a second
            if (c.keepPushing) part.AddForce(c.push, c.mode);
            world.Step(0.02);
        }
        EXPECT_NEAR(part.transform().position().y, 0.1f, 0.05f);
    }
}

TEST(Bodies, APartThatFallsPastEverythingSleepsOutOfSightAndAPushBringsItBack) {
    // The part starts beside the ground, so nothing is under it but what each case lays far below.
    enum class Below { Nothing, ALedge, AKinematicLift, NoGroundAtAll };
    struct Case { Below below; float restsAt; };  // NaN: sleeps far below everything instead
    const float fallen = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Below::Nothing, fallen},
        {Below::ALedge, -119.9f},         // 120 m down: it lands there, however far it fell
        {Below::AKinematicLift, -99.9f},
        {Below::NoGroundAtAll, fallen},  // keeps falling: there is nothing to be past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.below));
        World world;
        if (c.below != Below::NoGroundAtAll) Ground(world, {4, 1, 4});
        if (c.below == Below::ALedge) Ground(world, {4, 10, 4}, {10, -125, 0});
        if (c.below == Below::AKinematicLift) {
            GameObject& lift = world.CreateObject("Lift");
            lift.transform().position({10, -105, 0});
            lift.AddComponent<BoxCollider>().size({4, 10, 4});
            lift.AddComponent<Rigidbody>().isKinematic(true);
        }
        Rigidbody& part = Part(world, {10, 1, 0});
        world.StepSeconds(12);
        const float y = part.transform().position().y;
        if (!std::isnan(c.restsAt)) {
            EXPECT_NEAR(y, c.restsAt, 0.05f);
            continue;
        }
        if (c.below == Below::NoGroundAtAll) {
            EXPECT_FALSE(part.IsSleeping());
            EXPECT_LT(y, -600.0f);  // about g t^2 / 2, less the drag
            continue;
        }
        // 50 m below the ground's underside it sleeps where it is and stays there.
        EXPECT_TRUE(part.IsSleeping());
        EXPECT_LT(y, -50.5f);
        EXPECT_GT(y, -53.0f);
        world.StepSeconds(1);
        EXPECT_EQ(part.transform().position().y, y);
        // Thrown up, it is a moving body again.
        part.velocity({0, 20, 0});
        world.StepSeconds(0.5);
        EXPECT_GT(part.transform().position().y, y + 5);
    }
}
