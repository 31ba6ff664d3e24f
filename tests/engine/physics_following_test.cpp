// The physics follows what code does to objects between its steps: colliders are found where they
// were last put, however they were moved (their own object, a parent, the body that carries them),
// after others around them were switched off, switched on again or destroyed; and a changed layer
// holds from the next step, for a collider alone, on a body and on a body's child.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace following {

// One box the script tracks: it lies on its own lane (z) and layer, so a ray down the lane with
// the layer's mask sees it alone.
struct Tracked {
    std::string name;
    GameObject* mover;   // the object the script moves (the box's own, a parent or its body)
    BoxCollider* box;
    float lane;
    float x = 0;         // where the mover was last put
    float before = 0;    // and where it was before that
    bool live = true;    // switched on and not destroyed
    bool destroyed = false;
};

// Where a ray straight down finds the box, if it does.
bool Seen(const Tracked& t, float x, RaycastHit& hit) {
    return Physics::Raycast({x, 10, t.lane}, math::Down, hit, 20, 1 << t.box->gameObject().layer);
}

void ExpectFoundWhereLastPut(const std::vector<Tracked>& all, const std::string& after) {
    for (const Tracked& t : all) {
        if (t.destroyed) continue;
        SCOPED_TRACE(t.name + " after " + after);
        RaycastHit hit;
        if (!t.live) {
            EXPECT_FALSE(Seen(t, t.x, hit));
            continue;
        }
        ASSERT_TRUE(Seen(t, t.x, hit));
        EXPECT_EQ(hit.collider, t.box);
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
        // Nothing is left where it stood before.
        if (t.before != t.x) { EXPECT_FALSE(Seen(t, t.before, hit)); }
        EXPECT_FALSE(Seen(t, t.x + 3, hit));
    }
}

}  // namespace following

using following::Tracked;

TEST(Following, CollidersAreFoundWhereCodeLastPutThemWhateverWasSwitchedOffOrDestroyedAroundThem) {
    World world;
    std::vector<Tracked> all;
    int lane = 0;
    auto boxOn = [&](GameObject& holder, GameObject& mover, const std::string& name) {
        holder.layer = 8 + lane;
        auto& box = holder.AddComponent<BoxCollider>();
        all.push_back({name, &mover, &box, 3.0f * static_cast<float>(lane++)});
    };
    // A crystal-like box alone.
    GameObject& lone = world.CreateObject("Lone");
    boxOn(lone, lone, "lone");
    // Two boxes on one object, the second on the next lane by its centre.
    GameObject& twin = world.CreateObject("Twin");
    twin.layer = 8 + lane;
    auto& first = twin.AddComponent<BoxCollider>();
    auto& second = twin.AddComponent<BoxCollider>();
    second.center({0, 0, 3});
    all.push_back({"twin first", &twin, &first, 3.0f * static_cast<float>(lane++)});
    all.push_back({"twin second", &twin, &second, 3.0f * static_cast<float>(lane++)});
    // A box on a child of a plain object that moves (a gate's bar).
    GameObject& holder = world.CreateObject("Holder");
    GameObject& held = world.CreateObject("Held", &holder.transform());
    boxOn(held, holder, "held");
    // A box on a child of a kinematic body (a carried part's shape).
    GameObject& carrier = world.CreateObject("Carrier");
    carrier.AddComponent<Rigidbody>().isKinematic(true);
    GameObject& carried = world.CreateObject("Carried", &carrier.transform());
    boxOn(carried, carrier, "carried");
    // A kinematic body's own box.
    GameObject& body = world.CreateObject("Body");
    body.AddComponent<Rigidbody>().isKinematic(true);
    boxOn(body, body, "body");
    // The twins' lanes are 3 apart through the centre; the rest follow on.
    for (Tracked& t : all) t.mover->transform().position({0, 0, t.box == &second ? all[1].lane : t.lane});
    ExpectFoundWhereLastPut(all, "set-up");

    // A fixed script of moves, switches, steps and destructions: the mix the level's props go
    // through, in an order that leaves watches of one object between those of others.
    std::mt19937 rng(26);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int op = 0; op < 600; ++op) {
        // A few changes at a time, so moves wait for the physics while others come and go.
        std::string what;
        for (int burst = 1 + pick(4); burst-- > 0;) {
            Tracked& t = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
            if (t.destroyed) continue;
            const int choice = pick(10);
            if (choice < 4) {
                const float x = 6.0f * static_cast<float>(pick(40) - 20);
                for (Tracked& same : all)
                    if (same.mover == t.mover) {
                        same.before = same.x;
                        same.x = x;
                    }
                const Vector3 p = t.mover->transform().position();
                t.mover->transform().position({x, p.y, p.z});
                what += "moving " + t.name + ", ";
            } else if (choice < 7) {
                t.box->enabled(!t.box->enabled());
                t.live = t.box->enabled();
                what += "switching " + t.name + ", ";
            } else if (choice < 9 || op < 400 || pick(4) != 0) {
                world.Step(0.02);
                what += "a step, ";
            } else {
                // Destroyed at the end of the frame, with everything else on its object.
                GameObject* going = t.mover;
                world.Destroy(*going);
                world.Step(0.02);
                for (Tracked& same : all)
                    if (same.mover == going) same.destroyed = true;
                what += "destroying " + t.name + ", ";
            }
        }
        ExpectFoundWhereLastPut(all, what + " (" + std::to_string(op) + ")");
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Following, ALayerTheBallIgnoresLetsItFallFromTheNextStepAndTheOldLayerHoldsItAgain) {
    constexpr int kSolid = 8, kGhost = 9, kBall = 10;
    enum class Floor { Alone, OnABody, OnABodysChild };
    for (Floor kind : {Floor::Alone, Floor::OnABody, Floor::OnABodysChild}) {
        SCOPED_TRACE(static_cast<int>(kind));
        World world;
        Physics::IgnoreLayerCollision(kGhost, kBall);
        GameObject& floorRoot = world.CreateObject("Floor");
        floorRoot.transform().position({0, -0.5f, 0});
        GameObject* shape = &floorRoot;
        if (kind != Floor::Alone) floorRoot.AddComponent<Rigidbody>().isKinematic(true);
        if (kind == Floor::OnABodysChild) shape = &world.CreateObject("FloorShape", &floorRoot.transform());
        shape->AddComponent<BoxCollider>().size({10, 1, 10});
        shape->layer = kSolid;

        auto drop = [&](float x) -> Rigidbody& {
            GameObject& ball = world.CreateObject("Ball");
            ball.layer = kBall;
            ball.transform().position({x, 1, 0});
            ball.AddComponent<SphereCollider>().radius(0.25f);
            return ball.AddComponent<Rigidbody>();
        };
        Rigidbody& first = drop(0);
        world.StepSeconds(1);
        EXPECT_NEAR(first.transform().position().y, 0.25f, 0.03f);

        shape->layer = kGhost;
        first.WakeUp();
        world.StepSeconds(1);
        EXPECT_LT(first.transform().position().y, -1.0f) << "the floor's new layer is ignored by the ball's";

        shape->layer = kSolid;
        Rigidbody& second = drop(3);
        world.StepSeconds(1);
        EXPECT_NEAR(second.transform().position().y, 0.25f, 0.03f) << "back on its old layer, it holds a ball again";
    }
}

TEST(Following, ACastThatSeesOneLayerFindsWhatMovedOnItAndLeavesTheRestForLater) {
    constexpr int kFeet = 8, kSensor = 9, kProp = 10, kOther = 11;
    World world;
    // A character with a box on its own object and a sensor box on a child, on two layers.
    GameObject& character = world.CreateObject("Character");
    character.layer = kFeet;
    character.AddComponent<BoxCollider>();
    character.AddComponent<Rigidbody>().isKinematic(true);
    GameObject& sensor = world.CreateObject("Sensor", &character.transform());
    sensor.layer = kSensor;
    sensor.transform().localPosition({0, 0, 3});
    auto& sensorBox = sensor.AddComponent<BoxCollider>();
    // A prop that changes layer and place between two steps.
    GameObject& prop = world.CreateObject("Prop");
    prop.layer = kProp;
    prop.transform().position({0, 0, 6});
    auto& propBox = prop.AddComponent<BoxCollider>();
    world.Step(0.02);

    auto foundAt = [](Vector3 at, int layer) -> Collider* {
        RaycastHit hit;
        return Physics::Raycast(at + Vector3(0, 10, 0), math::Down, hit, 20, 1 << layer) ? hit.collider : nullptr;
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const float x = 5.0f * static_cast<float>(round);
        character.transform().position({x, 0, 0});
        prop.transform().position({x, 0, 6});
        prop.layer = round % 2 ? kOther : kProp;
        // Each cast sees one layer; what it cannot see is placed when another cast or the step needs it.
        EXPECT_EQ(foundAt({x, 0, 3}, kSensor), &sensorBox);
        EXPECT_EQ(foundAt({x, 0, 6}, prop.layer), &propBox);
        EXPECT_EQ(foundAt({x, 0, 0}, kFeet), character.GetComponent<BoxCollider>());
        EXPECT_EQ(foundAt({x - 5, 0, 0}, kFeet), nullptr);
        world.Step(0.02);
    }
}
