// Who stays awake and who is woken, on real Bullet: a character moved by code for a long run,
// and parts left resting on ground that goes away.
#include <gtest/gtest.h>

#include <string>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct EnterCounter : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

// Moves its object along +x through the transform every physics step, as the character does.
struct Mover : Component {
    float speed = 4;
    void FixedUpdate() override {
        transform().position(transform().position() + Vector3(speed * world().fixedDeltaTime(), 0, 0));
    }
};

GameObject& Ground(World& world, const char* name = "Ground") {
    GameObject& g = world.CreateObject(name);
    g.transform().position({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size({400, 1, 10});
    return g;
}

Rigidbody& Part(World& world, Vector3 at) {
    GameObject& p = world.CreateObject("Part");
    p.transform().position(at);
    p.AddComponent<BoxCollider>().size({1.0f, 0.2f, 0.5f});
    Rigidbody& rb = p.AddComponent<Rigidbody>();
    rb.mass(5);
    return rb;
}

}  // namespace

TEST(Waking, ACharacterMovedByCodeForTenSecondsStillEntersZonesAndPushesASleepingCrate) {
    World world;
    Ground(world);
    GameObject& runner = world.CreateObject("Runner");
    runner.transform().position({0, 1.0f, 0});  // a capsule 2 tall standing on the ground
    runner.AddComponent<CapsuleCollider>().radius(0.4f);
    runner.AddComponent<Rigidbody>().isKinematic(true);
    runner.AddComponent<Mover>();
    // 10 s at 4 m/s reaches x = 40; the zone and the crate wait beyond.
    GameObject& zone = world.CreateObject("Zone");
    zone.transform().position({44, 1, 0});
    zone.AddComponent<BoxCollider>().isTrigger(true);
    auto& zoneLog = zone.AddComponent<EnterCounter>();
    GameObject& crate = world.CreateObject("Crate");
    crate.transform().position({50, 0.4f, 0});
    crate.AddComponent<BoxCollider>().size({0.8f, 0.8f, 0.8f});
    Rigidbody& crateBody = crate.AddComponent<Rigidbody>();
    world.StepSeconds(10);
    ASSERT_TRUE(crateBody.IsSleeping());
    EXPECT_EQ(zoneLog.enters, 0);
    world.StepSeconds(3.5);  // past the zone and into the crate
    EXPECT_EQ(zoneLog.enters, 1);
    EXPECT_GT(crate.transform().position().x, 51.0f) << "the crate was left where it slept";
}

TEST(Waking, APartRestingOnGroundThatGoesAwayFalls) {
    enum class Away { ColliderOff, ObjectOff, ObjectDestroyed, ColliderDestroyed };
    for (Away away : {Away::ColliderOff, Away::ObjectOff, Away::ObjectDestroyed, Away::ColliderDestroyed}) {
        SCOPED_TRACE(static_cast<int>(away));
        World world;
        GameObject& ground = Ground(world);
        Rigidbody& part = Part(world, {0, 0.1f, 0});
        world.StepSeconds(3);
        ASSERT_TRUE(part.IsSleeping());
        switch (away) {
            case Away::ColliderOff: ground.GetComponent<BoxCollider>()->enabled(false); break;
            case Away::ObjectOff: ground.SetActive(false); break;
            case Away::ObjectDestroyed: world.Destroy(ground); break;
            case Away::ColliderDestroyed: world.Destroy(*ground.GetComponent<BoxCollider>()); break;
        }
        world.StepSeconds(0.5);
        EXPECT_LT(part.transform().position().y, -0.5f);
    }
}
