// The physics' spare memory between scenes: the blocks Bullet freed go back to the heap, and what
// is played afterwards, in a new world or in the one that kept running, plays exactly the same.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A pile of parts dropped on the track, tumbling into each other; `releaseAt` (in steps) hands
// the spare blocks back while the pile is still moving.
std::vector<Vector3> DropAPile(int releaseAt = -1) {
    World world;
    GameObject& ground = world.CreateObject("Ground");
    ground.transform().position({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size({40, 1, 40});
    std::vector<Rigidbody*> parts;
    for (int i = 0; i < 24; ++i) {
        GameObject& p = world.CreateObject("Part");
        p.transform().position({0.13f * static_cast<float>(i % 5), 1.0f + 0.35f * static_cast<float>(i), 0.07f * static_cast<float>(i % 3)});
        p.AddComponent<BoxCollider>().size({1.0f, 0.2f, 0.5f});
        Rigidbody& rb = p.AddComponent<Rigidbody>();
        rb.mass(5);
        parts.push_back(&rb);
    }
    for (int step = 0; step < 150; ++step) {
        if (step == releaseAt) Physics::ReleaseSpareMemory();
        world.Step(0.02);
    }
    std::vector<Vector3> at;
    for (Rigidbody* rb : parts) at.push_back(rb->transform().position());
    return at;
}

}  // namespace

TEST(PhysicsMemory, TheBlocksOfAFinishedSceneGoBackOnceAndTheNextPlaysTheSame) {
    const std::vector<Vector3> first = DropAPile();
    const std::size_t released = Physics::ReleaseSpareMemory();
#if !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers Bullet takes its blocks straight from the heap and keeps none.
    EXPECT_GT(released, 0u);
#endif
    (void)released;
    EXPECT_EQ(Physics::ReleaseSpareMemory(), 0u) << "the spare blocks were all handed back the first time";
    EXPECT_EQ(DropAPile(), first);
}

TEST(PhysicsMemory, HandingBackTheSpareBlocksMidSceneChangesNothingInIt) {
    const std::vector<Vector3> undisturbed = DropAPile();
    for (int releaseAt : {0, 1, 40, 149}) EXPECT_EQ(DropAPile(releaseAt), undisturbed) << "released at step " << releaseAt;
}
