// The state driver: activation completes the current set and starts the new one; every physics
// step drives the active states in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "services/GameInitializer.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"

namespace {
// The states made here write their events into one shared log, so a test reads the order of calls
// across several states from a single list. `world` must stay declared above `driver`, whose
// initialiser creates the object in it.
struct StatesFixture : ::testing::Test {
    engine::World world;
    std::vector<std::string> log;
    StateDriver& driver = world.CreateObject("Player").AddComponent<StateDriver>();
    State_Scriptable& Make(const std::string& name) {
        auto& s = world.assets().Get<State_Scriptable>(name);
        // `name` is captured by copy: the parameter refers to a temporary string made from a
        // literal such as "A", which is gone by the time the event fires.
        s.OnStateStarted.Add(engine::Callback<>([this, name] { log.push_back(name + "-started"); }));
        s.OnStateCompleted.Add(engine::Callback<>([this, name] { log.push_back(name + "-completed"); }));
        s.OnStateDrive.Add(engine::Callback<>([this, name] { log.push_back(name + "-drive"); }));
        return s;
    }
};
}  // namespace

TEST_F(StatesFixture, ActivatingASetCompletesTheOldOneThenStartsAndDrivesTheNewInOrder) {
    auto& a = Make("A");
    auto& b = Make("B");
    auto& c = Make("C");
    driver.SetActiveState({&c});
    // Drops the "C-started" of the setup, so the log holds the switch alone.
    log.clear();
    driver.SetActiveState({&a, &b});
    EXPECT_EQ(log, (std::vector<std::string>{"C-completed", "A-started", "B-started"}));
    log.clear();
    // One step of 0.02 s drives each active state exactly once; C, replaced above, stays silent.
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"A-drive", "B-drive"}));
}

TEST_F(StatesFixture, ClearedStatesAreNotCompletedAndAnActiveStateRestarts) {
    auto& a = Make("A");
    auto& d = Make("D");
    // Has no listeners, so it is started and later replaced without leaving a line in the log.
    auto& silent = world.assets().Get<State_Scriptable>("silent");
    driver.SetActiveState({&a});
    // Drops A without raising its completion, so the next activation has nothing to complete and
    // logs only "D-started".
    driver.ClearStates();
    log.clear();
    driver.SetActiveState({&d, &silent});
    EXPECT_EQ(log, (std::vector<std::string>{"D-started"}));
    log.clear();
    // D is in both the old set and the new one and gets no special treatment: it completes, then
    // starts again. The new set replaces the old, so one state is left, not three.
    driver.SetActiveState({&d});
    EXPECT_EQ(log, (std::vector<std::string>{"D-completed", "D-started"}));
    EXPECT_EQ(driver.activeStates.size(), 1u);
}

TEST(GameInitializer, WithNoInitializablesTheEventComesFirstThenTheGameLogicCopiesAtHeightMinus500) {
    engine::World world;
    std::vector<std::string> log;
    auto& initialized = world.assets().Get(GameAssets::kOnGameInitialized);
    initialized.OnRaiseEmpty.Add(engine::Callback<>([&] {
        // The lookup records whether a copy already existed when the event was raised, which the
        // order of the log lines alone would not show.
        log.push_back(world.Find("Logic") ? "event after copy" : "event");
    }));
    const engine::Template& logic = world.RegisterTemplate("Logic", [&](engine::GameObject& go) {
        // Already sees y = -500 here, so the height is applied before the template's builder runs
        // on the copy.
        log.push_back("copy at " + std::to_string(static_cast<int>(go.transform().position().y)));
    });
    auto& init = world.CreateObject("Init").AddComponent<GameLogic::GameInitializer>();
    init.gameLogic = {&logic};
    init.OnGameInitialized = &initialized;
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"event", "copy at -500"}));
}

namespace {
// An initializable that never finishes by itself: it keeps the completion callback in `pending`,
// and the test calls that when the next one may start.
struct Slow : engine::Component, IInitializable {
    int order = 0;
    std::vector<std::string>* log = nullptr;
    std::function<void()> pending;
    std::string myName() const override { return gameObject().name; }
    int InitOrder() const override { return order; }
    void InitOrder(int o) override { order = o; }
    void OnInitialized(std::function<void()> done) override {
        log->push_back(myName());
        pending = std::move(done);
    }
    engine::GameObject* GetMyGameObject() override { return &gameObject(); }
    std::string GetScriptName() const override { return "Slow"; }
};
}  // namespace

TEST(GameInitializer, StartsInitializablesOneAfterAnotherInAscendingOrder) {
    engine::World world;
    std::vector<std::string> log;
    auto& done = world.assets().Get(GameAssets::kOnGameInitialized);
    done.OnRaiseEmpty.Add(engine::Callback<>([&] { log.push_back("initialized"); }));
    Slow* slows[3];
    // The 1 goes first although it was created second; the two 5s follow in the order of their
    // creation, late1 before late2.
    int orders[3] = {5, 1, 5};
    const char* names[3] = {"late1", "early", "late2"};
    for (int i = 0; i < 3; ++i) {
        slows[i] = &world.CreateObject(names[i]).AddComponent<Slow>();
        slows[i]->order = orders[i];
        slows[i]->log = &log;
    }
    auto& init = world.CreateObject("Init").AddComponent<GameLogic::GameInitializer>();
    init.OnGameInitialized = &done;
    world.Step();
    // A whole frame has passed and only one has started, because its callback is still held back.
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));
    slows[1]->pending();
    // Works only after the call above, which starts late1 and so fills its `pending`; calling an
    // empty std::function throws std::bad_function_call. The last callback raises the event at
    // once, without another Step.
    slows[0]->pending();
    slows[2]->pending();
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late1", "late2", "initialized"}));
}
