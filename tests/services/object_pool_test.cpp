// The scene's object pool: effects handed out round robin, the self-expanding get, and the pool
// handing itself to the components that want it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "services/ObjectPooler.h"
#include "support/Allocations.h"

using namespace engine;
using GameLogic::IPooler;
using GameLogic::ObjectPooler;

namespace {

// A pickup sparkle: an object with a particle effect.
const Template& Sparkle(World& world) {
    return world.RegisterTemplate("Sparkle", [](GameObject& root) { root.AddComponent<ParticleSystem>(); });
}

// Builds a pooler with a single pool, at index 0. The scope stays open until the return, so the
// template and the count are filled in before it closes. The tests run a Step before they look
// into the pool, since the copies are expected only after it.
ObjectPooler& Pooler(World& world, const Template& t, int maxCount) {
    World::BuildScope scope(world);
    auto& pooler = world.CreateObject("Pool").AddComponent<ObjectPooler>();
    pooler.poolObjects.resize(1);
    // Only the address is kept, so the template has to outlive its use by the pooler.
    pooler.poolObjects[0].prefab = &t;
    pooler.poolObjects[0].maxCount = maxCount;
    return pooler;
}

}  // namespace

TEST(ObjectPool, EffectsComeRoundRobinFromTheSecondCopyAndShareOneCounter) {
    World world;
    ObjectPooler& pooler = Pooler(world, Sparkle(world), 3);
    world.Step();
    auto& pool = pooler.poolObjects[0];
    ASSERT_EQ(pool.specializedObjects.size(), 3u);
    auto copy = [&](int i) { return pool.specializedObjects[static_cast<std::size_t>(i)].lookup(); };
    EXPECT_EQ(ObjectPooler::op(), &pooler);
    // The counter moves on before it is used: with 3 copies and a start at 0 the gets give 1, 2,
    // 0, then 1 and 2 again.
    EXPECT_EQ(pooler.GetOneParticle(0), copy(1));
    EXPECT_EQ(pooler.GetOneParticle(0), copy(2));
    EXPECT_EQ(pooler.GetOneParticle(0), copy(0));
    EXPECT_EQ(pooler.GetObjectFromPoolNonExpanding(0), &copy(1)->gameObject());  // the same counter
    EXPECT_EQ(pooler.GetOneParticle(0), copy(2));
    // Parked inactive out of sight; handing one out creates nothing.
    for (auto& e : pool.specializedObjects) {
        // By now each copy has been handed out at least once and is still parked, so neither
        // getter activates or moves what it returns.
        EXPECT_FALSE(e->gameObject().activeSelf());
        EXPECT_EQ(e->transform().position(), Vector3(0, 0, 100));
    }
    // Created after the earlier gets and read right after one call, so it covers that call alone.
    testing_support::AllocationCounter counter;
    pooler.GetOneParticle(0);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(ObjectPool, TheExpandingGetCreatesABurstOnlyWhenFiftyOrFewerAreLeft) {
    struct Case { int available; std::size_t leftAfter; std::size_t pooledAfter; };
    // 60 leaves 59, above the limit, so nothing is created. 51 leaves 50, which sets off a burst
    // of 150: 200 available, 201 pooled. An empty pool ends with 150 in both lists and still
    // returns an object.
    for (Case c : {Case{60, 59, 60}, Case{51, 200, 201}, Case{0, 150, 150}}) {
        World world;
        ObjectPooler& pooler = Pooler(world, Sparkle(world), c.available);
        world.Step();
        auto& pool = pooler.poolObjects[0];
        // Read before the get, which takes from the back of the list. Calling back() on an empty
        // vector is undefined, hence the null for the case of 0.
        GameObject* top = c.available ? pool.availableObjectsInPool.back().lookup() : nullptr;
        GameObject* got = pooler.GetObjectFromPool(0);
        ASSERT_NE(got, nullptr);
        if (top) {
            EXPECT_EQ(got, top);
        }
        EXPECT_FALSE(got->activeSelf());  // the caller activates and places it
        EXPECT_EQ(pool.availableObjectsInPool.size(), c.leftAfter) << c.available;
        EXPECT_EQ(pool.pooledObjects.size(), c.pooledAfter) << c.available;
    }
}

TEST(ObjectPool, AReturnedObjectIsListedTwiceAndAvailableAgain) {
    World world;
    ObjectPooler& pooler = Pooler(world, Sparkle(world), 60);
    world.Step();
    GameObject* got = pooler.GetObjectFromPool(0);
    // Activated and moved away so that the checks below can see the return undo both.
    got->SetActive(true);
    got->transform().position({4, 0, 0});
    pooler.AddBackTOPool(0, *got);
    auto& pool = pooler.poolObjects[0];
    // The return appends a second entry for the same object, so the size of pooledObjects is not a
    // count of distinct objects.
    EXPECT_EQ(std::count(pool.pooledObjects.begin(), pool.pooledObjects.end(), got), 2);
    EXPECT_EQ(pool.availableObjectsInPool.back().lookup(), got);
    EXPECT_FALSE(got->activeSelf());
    EXPECT_EQ(got->transform().position(), Vector3(0, 0, 100));
}

TEST(ObjectPool, ACopyDestroyedElsewhereIsSkippedNotRecreatedOverAndOver) {
    World world;
    ObjectPooler& pooler = Pooler(world, Sparkle(world), 60);
    world.Step();
    auto& pool = pooler.poolObjects[0];
    GameObject* doomed = pool.availableObjectsInPool.back().lookup();
    GameObject* below = pool.availableObjectsInPool[pool.availableObjectsInPool.size() - 2].lookup();
    world.Destroy(*doomed);
    world.Step();
    EXPECT_EQ(pooler.GetObjectFromPool(0), below);
    // Two entries leave the list, the dead one and the one returned: 60 - 2 = 58, still above 50,
    // so no burst blurs the count.
    EXPECT_EQ(pool.availableObjectsInPool.size(), 58u);
}

TEST(ObjectPool, ThePoolHandsItselfToTheComponentsThatAskAndRejectsUnknownPools) {
    struct Wants : Component, IReferenceInjector<IPooler> {
        IPooler* pooler = nullptr;
        void SetMeUp(IPooler* p) override { pooler = p; }
    };
    World world;
    auto& wants = world.CreateObject("Crystal").AddComponent<Wants>();
    ObjectPooler& pooler = Pooler(world, Sparkle(world), 2);
    world.Step();
    EXPECT_EQ(wants.pooler, &pooler);
    SetLogQuiet(true);
    // The only valid index is 0; 3 lies past the end and -1 before the start, and both give null.
    EXPECT_EQ(pooler.GetOneParticle(3), nullptr);
    EXPECT_EQ(pooler.GetObjectFromPool(-1), nullptr);
    SetLogQuiet(false);
}
