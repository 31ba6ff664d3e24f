// Scenes: a load requested during a frame happens at its end; an additive load adds a scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {
struct Loader : Component {
    int sceneToLoad = -1;
    bool additive = false;
    void Update() override {
        if (sceneToLoad < 0) return;
        if (additive) world().LoadSceneAdditive(sceneToLoad);
        else world().LoadScene(sceneToLoad);
        sceneToLoad = -1;
    }
};
}  // namespace

TEST(Scenes, ALoadDuringAFrameReplacesTheSceneAtItsEnd) {
    World world;
    world.RegisterScene("Game", [](World& w) { w.CreateObject("level").AddComponent<Loader>(); });
    world.RegisterScene("Overlay", [](World& w) { w.CreateObject("overlay"); });
    world.LoadScene(0);
    EXPECT_EQ(world.activeSceneName(), "Game");
    Ref<GameObject> level(world.Find("level"));

    level->GetComponent<Loader>()->sceneToLoad = 1;
    level->GetComponent<Loader>()->additive = true;
    world.Step();
    EXPECT_TRUE(level);
    EXPECT_NE(world.Find("overlay"), nullptr);
    EXPECT_EQ(world.activeSceneName(), "Game");

    level->GetComponent<Loader>()->sceneToLoad = 0;
    level->GetComponent<Loader>()->additive = false;
    world.Step();
    EXPECT_FALSE(level);                       // the old objects are gone...
    EXPECT_NE(world.Find("level"), nullptr);   // ...and the scene was built anew
    EXPECT_EQ(world.Find("overlay"), nullptr);
    EXPECT_EQ(world.sceneLoadCount(), 3);
}

namespace {
// A splash scene that moves on to the game as soon as it wakes, before any frame has run.
struct MoveOnAtOnce : Component {
    void Awake() override { world().LoadScene(1); }
};
struct Counted : Component {
    int* awakes;
    void Awake() override { ++*awakes; }
};
}  // namespace

TEST(Scenes, ASceneThatLoadsTheNextOneWhileItWakesIsReplacedCleanly) {
    World world;
    int splashParts = 0, gameParts = 0;
    world.RegisterScene("Splash", [&](World& w) {
        w.CreateObject("splash").AddComponent<MoveOnAtOnce>();
        for (int i = 0; i < 3; ++i) w.CreateObject("logo").AddComponent<Counted>().awakes = &splashParts;
    });
    world.RegisterScene("Game", [&](World& w) {
        for (int i = 0; i < 3; ++i) w.CreateObject("level").AddComponent<Counted>().awakes = &gameParts;
    });
    world.LoadScene(0);
    world.Step();
    EXPECT_EQ(world.activeSceneName(), "Game");
    EXPECT_EQ(gameParts, 3);
    EXPECT_EQ(world.Find("splash"), nullptr);
    EXPECT_EQ(world.Find("logo"), nullptr);
}

TEST(Worlds, AWorldReplacedByANewOneIsNeverCurrentAgainOnceFreed) {
    auto first = std::make_unique<World>();
    auto second = std::make_unique<World>();  // a fixture making a fresh world before dropping the old
    first.reset();
    EXPECT_EQ(World::CurrentOrNull(), second.get());
    second.reset();
    EXPECT_EQ(World::CurrentOrNull(), nullptr);  // not the freed first world
}

namespace {
// A shared value whose load step resets it, as the game's value and event assets do.
struct SharedCount : Asset {
    int value = 0;
    int loads = 0;
    void OnLoad() override {
        value = 0;
        ++loads;
    }
};
// Counts itself into the shared value when it wakes and notes whether the value was ready.
struct Counter : Component {
    SharedCount* shared = nullptr;
    bool sawLoaded = false;
    void Awake() override {
        sawLoaded = shared->loaded();
        ++shared->value;
    }
};
}  // namespace

TEST(Scenes, AnAssetFirstNamedByASceneLoadsInThatSceneBeforeItWakes) {
    // Reloading the scene, or adding one, must keep what the first scene wrote.
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive ? "additive" : "reload");
        World world;
        world.RegisterScene("Game", [](World& w) {
            auto& c = w.CreateObject("counter").AddComponent<Counter>();
            c.shared = &w.assets().Get<SharedCount>("shared");
        });
        world.RegisterScene("Overlay", [](World& w) { w.CreateObject("overlay"); });
        world.LoadScene(0);
        SharedCount* shared = world.assets().Find<SharedCount>("shared");
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(world.FindObjectOfType<Counter>()->sawLoaded);
        EXPECT_EQ(shared->value, 1);
        world.Step();
        if (additive) world.LoadSceneAdditive(1);
        else world.LoadScene(0);
        EXPECT_EQ(shared->loads, 1);
        EXPECT_EQ(shared->value, additive ? 1 : 2);
    }
}

TEST(Scenes, ANameFirstMetOnceTheSceneStandsIsLoggedAsAMisspelling) {
    // "EndGameReached" where the scene made "endGameReached": a second asset nobody sets.
    World world;
    world.RegisterScene("Game", [](World& w) { w.assets().Get<SharedCount>("endGameReached"); });
    std::vector<std::string> errors;
    const int sink = AddLogSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    SetLogQuiet(true);
    world.assets().Get<SharedCount>("made before the first scene");
    world.LoadScene(0);
    world.Step();
    world.assets().Get<SharedCount>("endGameReached");
    bool made = false;
    world.assets().GetOrMake<SharedCount>("Slab.Lit", &made);  // a builder's material, made when first used
    EXPECT_TRUE(made);
    EXPECT_TRUE(errors.empty()) << errors.front();

    world.assets().Get<SharedCount>("EndGameReached");
    world.assets().Get<SharedCount>("EndGameReached");
    SetLogQuiet(false);
    RemoveLogSink(sink);
    ASSERT_EQ(errors.size(), 1u) << "once, when the name first appears";
    EXPECT_NE(errors[0].find("\"EndGameReached\""), std::string::npos) << errors[0];
    EXPECT_EQ(world.assets().size(), 4u) << "the store still makes it: the frame goes on";
}

namespace {
// A scene-0 button whose responses ask for a scene load and then go on using the scene.
struct Panel : Component {
    ResponseList<> onPress;
};
}  // namespace

TEST(Scenes, ALoadAskedForDuringADeliveryOutsideAFrameWaitsUntilTheDeliveryEnds) {
    // The load comes from the outer delivery or from one nested inside it.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "direct");
        World world;
        world.RegisterScene("Game", [](World& w) { w.CreateObject("panel").AddComponent<Panel>(); });
        world.RegisterScene("Next", [](World& w) { w.CreateObject("next"); });
        world.LoadScene(0);
        Panel* panel = world.FindObjectOfType<Panel>();
        Ref<Panel> alive(*panel);
        Event<> inner;
        inner.Add(Callback<>([&] { world.LoadScene(1); }));
        panel->onPress.AddListener(Callback<>([&, nested] {
            if (nested) inner.Invoke();
            else world.LoadScene(1);
        }));
        std::vector<std::string> seen;
        panel->onPress.AddListener(Callback<>([&] { seen.push_back(world.activeSceneName()); }));
        panel->onPress.Invoke();
        // Everyone heard the press in the scene that was pressed; the next one came after.
        EXPECT_EQ(seen, std::vector<std::string>{"Game"});
        EXPECT_FALSE(alive);
        EXPECT_EQ(world.activeSceneName(), "Next");
        EXPECT_NE(world.Find("next"), nullptr);
    }
}
