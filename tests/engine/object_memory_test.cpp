// The memory of objects and components is handed out again: what a frame builds after a scene
// load takes nothing from the heap, and a handle to a destroyed object never reads as the new
// object that took over its memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/World.h"
#include "support/Allocations.h"

using namespace engine;

namespace {

// A crystal-like prop: a root with a component that listens and waits, and a child piece.
struct Sparkle : Component {
    Event<> shone;
    int shines = 0;
    void Shine() { ++shines; }
    void Awake() override { shone.Add(this, &Sparkle::Shine); }
    Routine Twinkle() {
        co_await WaitForSeconds{0.1f};
        shone.Invoke();
    }
    void Start() override { StartCoroutine(Twinkle()); }
};
struct Piece : Component {};

// Lays out a flight's worth of sparkles once, at the frame it is told to.
struct Spawner : Component {
    const Template* sparkle = nullptr;
    long long atFrame = -1;
    std::vector<GameObject*> made;
    void Awake() override { made.reserve(32); }
    void Update() override {
        if (world().frameCount() != atFrame) return;
        for (int i = 0; i < 25; ++i) made.push_back(&world().Instantiate(*sparkle, {float(i), 0, 0}));
    }
};

void RegisterSparkle(World& world) {
    world.RegisterTemplate("Sparkle", [](GameObject& root) {
        root.AddComponent<Sparkle>();
        auto& child = root.world().CreateObject("Piece", &root.transform());
        child.AddComponent<Piece>();
    });
}

}  // namespace

TEST(ObjectMemory, PropsBuiltInAFrameAfterALoadTakeNothingFromTheHeap) {
    World world;
    RegisterSparkle(world);
    world.RegisterScene("Level", [](World& w) {
        auto& spawner = w.CreateObject("Spawner").AddComponent<Spawner>();
        spawner.sparkle = w.FindTemplate("Sparkle");
        for (int i = 0; i < 40; ++i) w.Instantiate("Sparkle", {0, float(i), 0});
    });
    world.LoadScene(0);
    auto* spawner = world.FindObjectOfType<Spawner>();
    spawner->atFrame = world.frameCount() + 5;
    world.StepFrames(3);

    testing_support::AllocationCounter counter;
    world.StepFrames(10);  // the spawning frame, the sparkles' first frames and their routines' end
    EXPECT_EQ(counter.count(), 0u);

    ASSERT_EQ(spawner->made.size(), 25u);
    for (GameObject* go : spawner->made) EXPECT_EQ(go->GetComponent<Sparkle>()->shines, 1);
}

TEST(ObjectMemory, AHandleToADestroyedObjectStaysMissingWhenItsMemoryIsHandedOutAgain) {
    World world;
    RegisterSparkle(world);
    std::vector<Ref<GameObject>> gone;
    std::vector<Ref<Sparkle>> goneSparkles;
    for (int i = 0; i < 10; ++i) {
        GameObject& go = world.Instantiate("Sparkle");
        gone.emplace_back(&go);
        goneSparkles.emplace_back(go.GetComponent<Sparkle>());
        world.Destroy(go);
    }
    world.Step();

    std::vector<GameObject*> fresh;
    for (int i = 0; i < 10; ++i) fresh.push_back(&world.Instantiate("Sparkle"));
    for (std::size_t i = 0; i < gone.size(); ++i) {
        EXPECT_FALSE(gone[i]);
        EXPECT_EQ(gone[i].lookup(), nullptr);
        EXPECT_FALSE(goneSparkles[i]);
        EXPECT_THROW(goneSparkles[i]->Shine(), MissingReferenceError);
    }
    for (GameObject* go : fresh) {
        EXPECT_TRUE(Ref<GameObject>(go));
        EXPECT_TRUE(go->alive());
        EXPECT_EQ(go->GetComponent<Sparkle>()->shines, 0);
    }
}

TEST(ObjectMemory, AComponentThatNeedsWiderAlignmentGetsIt) {
    World world;
    struct Wide : Component {
        alignas(64) float lanes[16] = {};
    };
    GameObject& go = world.CreateObject("wide");
    for (int i = 0; i < 4; ++i) {
        Wide& w = go.AddComponent<Wide>();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&w) % 64, 0u);
    }
}
