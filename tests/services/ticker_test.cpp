// The service ticker: tick callbacks once a frame, delayed commands with their completion, and
// the command scan that runs twice a frame once the first command was scheduled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IntValue.h"
#include "engine/World.h"
#include "services/ServiceTicker.h"
#include "services/GameAssets.h"

namespace {
struct TickerFixture : ::testing::Test {
    engine::World world;
    ServiceTicker& ticker = world.CreateObject("Ticker").AddComponent<ServiceTicker>();
    std::vector<std::string> log;
    std::function<void()> Note(std::string s) { return [this, s] { log.push_back(s); }; }
};

struct Ticking : engine::Component {
    int ticks = 0;
    bool removeSelf = false;
    void Tick() {
        ++ticks;
        if (removeSelf) ServiceTicker::st()->RemoveSubscriber(this, &Ticking::Tick);
    }
};
}  // namespace

TEST_F(TickerFixture, ADelayedCommandRunsOnceAtLeastItsDelayLaterThenCompletes) {
    world.Step();
    ticker.CommandExecutionService(1, Note("a"), "x", Note("c"), 0, false);
    world.StepSeconds(0.98);
    EXPECT_TRUE(log.empty());
    world.StepSeconds(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    world.StepSeconds(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(ticker.commandStack.empty());
}

TEST_F(TickerFixture, AWorkerCommandRunsTwiceAFrameAndOnceMoreWhenItCompletes) {
    world.Step();
    int runs = 0;
    int completed = 0;
    ticker.CommandExecutionService(0, [&] { ++runs; }, "move", [&] { ++completed; }, 0.6f, true);
    EXPECT_TRUE(ticker.commandRunning);
    world.Step();
    EXPECT_EQ(runs, 2);  // once from the scan among the tick callbacks, once from the frame step
    // 0.6 s is 36 frames; the command is due once more than 0.6 s have passed.
    for (int f = 2; f <= 36; ++f) world.Step();
    EXPECT_EQ(runs, 72);
    EXPECT_EQ(completed, 0);
    world.Step();
    EXPECT_EQ(runs, 72 + 1 + 1);  // the first pass's worker run plus its completion run
    EXPECT_EQ(completed, 1);
    world.Step();
    EXPECT_EQ(runs, 74);
}

TEST_F(TickerFixture, ADurationOverridesTheDelayAndIsStrictlyGreater) {
    world.Step();
    ticker.CommandExecutionService(3, Note("a"), "flow", Note("c"), 0.5f, false);
    world.StepSeconds(0.5);
    EXPECT_TRUE(log.empty());  // exactly 0.5 s is not more than 0.5 s
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(TickerFixture, CommandsDueInTheSameFrameCompleteInScheduleOrder) {
    world.Step();
    ticker.CommandExecutionService(0.1f, Note("first"), "x", Note("first done"), 0, false);
    ticker.CommandExecutionService(0.05f, Note("second"), "x", Note("second done"), 0, false);
    world.StepSeconds(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "second done", "first", "first done"}));
    log.clear();
    ticker.CommandExecutionService(0.1f, Note("p"), "x", nullptr, 0, false);
    ticker.CommandExecutionService(0.1f, Note("q"), "x", Note("q done"), 0, false);
    world.StepSeconds(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"p", "q", "q done"}));
}

TEST_F(TickerFixture, AZeroDelayCommandScheduledDuringTheTickRunsInTheSameFrame) {
    world.Step();
    ticker.CommandExecutionService(0, Note("now"), "x", nullptr, 0, false);
    EXPECT_TRUE(log.empty());
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
}

TEST_F(TickerFixture, SubscribersAreKeptOnceAndMayRemoveThemselvesDuringTheirTick) {
    auto& t = world.CreateObject("t").AddComponent<Ticking>();
    ticker.AddSubscriber(&t, &Ticking::Tick);
    ticker.AddSubscriber(&t, &Ticking::Tick);  // same method, same object: ignored
    world.Step();
    EXPECT_EQ(t.ticks, 1);
    t.removeSelf = true;
    world.Step();
    EXPECT_EQ(t.ticks, 2);
    world.Step();
    EXPECT_EQ(t.ticks, 2);
    ticker.RemoveSubscriber(&t, &Ticking::Tick);  // not subscribed: nothing happens
    // Directly on the event there is no duplicate check.
    ticker.OnServiceTick.Add(&t, &Ticking::Tick);
    t.removeSelf = false;
    ticker.OnServiceTick.Add(&t, &Ticking::Tick);
    world.Step();
    EXPECT_EQ(t.ticks, 4);
}

TEST(SceneReload, KeepsDataAssetsAndDropsObjectsTickCallbacksAndCommands) {
    engine::World world;
    auto& level = world.assets().Get(GameAssets::kPlayerLevel);
    level.savable = true;
    int commandsRun = 0;
    int ticks = 0;
    world.RegisterScene("Game", [&](engine::World& w) {
        auto& t = w.CreateObject("Ticker").AddComponent<ServiceTicker>();
        t.AddSubscriber(engine::Callback<>([&] { ++ticks; }));
        t.CommandExecutionService(1, [&] { ++commandsRun; }, "flow", nullptr, 0, false);
    });
    world.LoadScene(0);
    ServiceTicker* first = ServiceTicker::st();
    engine::Ref<ServiceTicker> firstRef(first);
    world.StepFrames(3);
    EXPECT_EQ(ticks, 3);
    level.MyValue(4);

    world.RegisterScene("Empty", [](engine::World& w) { w.CreateObject("Ticker").AddComponent<ServiceTicker>(); });
    world.LoadScene(1);
    EXPECT_FALSE(firstRef);
    EXPECT_NE(ServiceTicker::st(), nullptr);
    EXPECT_FALSE(ServiceTicker::st()->commandRunning);
    world.StepSeconds(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(commandsRun, 0);
    EXPECT_EQ(level.Value, 4);
    EXPECT_EQ(world.objects().size(), 1u);
}

TEST_F(TickerFixture, ACommandWhoseActionThrowsDoesNotHoldBackTheCommandsBehindIt) {
    world.Step();
    int moves = 0;
    // A move that reaches for an object that is gone: it throws on every pass.
    ticker.CommandExecutionService(0, [] { throw engine::MissingReferenceError("the chest is gone"); }, "move",
                                   Note("move done"), 0.3f, true);
    ticker.CommandExecutionService(0, [&] { ++moves; }, "moveLerp", Note("lerp done"), 0.1f, true);
    ticker.CommandExecutionService(0.2f, Note("flow"), "flow", nullptr, 0, false);
    world.StepSeconds(0.5);
    EXPECT_GT(moves, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"lerp done", "flow", "move done"}));
    EXPECT_TRUE(ticker.commandStack.empty());
}

TEST_F(TickerFixture, ACommandGivenForAComponentDoesNothingOnceItIsGoneButStillLeavesTheList) {
    world.Step();
    auto& mover = world.CreateObject("Mover").AddComponent<Ticking>();
    auto& other = world.CreateObject("Other").AddComponent<Ticking>();
    ticker.CommandExecutionService(mover, 0, Note("move"), "lerp", Note("moved"), 0.3f, true);
    ticker.CommandExecutionService(other, 0, Note("other"), "lerp", Note("other done"), 0.3f, true);
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"move", "other", "move", "other"}));

    world.Destroy(mover.gameObject());
    world.Step();  // it goes at the end of this frame
    log.clear();
    world.StepSeconds(0.5);
    for (const std::string& line : log) EXPECT_NE(line.rfind("move", 0), 0u) << line;
    EXPECT_EQ(log.back(), "other done");
    EXPECT_TRUE(ticker.commandStack.empty());
}

// A player who leaves the game running for days still gets the same timings: the frames until a
// command comes due do not depend on how long the session has run.
TEST(TickerClock, ACommandTakesTheSameFramesAfterDaysOfPlayAsAtTheStart) {
    auto framesUntilDone = [](double startTime, float delay, float duration) {
        engine::WorldSettings settings;
        settings.startTime = startTime;
        engine::World world(settings);
        auto& ticker = world.CreateObject("Ticker").AddComponent<ServiceTicker>();
        world.Step();
        bool done = false;
        ticker.CommandExecutionService(delay, [] {}, "wait", [&] { done = true; }, duration, false);
        int frames = 0;
        while (!done && frames < 1000) {
            world.Step();
            ++frames;
        }
        return frames;
    };
    constexpr double kDay = 86400;
    // Delays between two frames: a reading of the clock in float steps by 1/32 s after three days
    // and by 1/2 s after ninety, so such a command came due frames early or late.
    for (auto [delay, duration] : {std::pair{0.51f, 0.0f}, std::pair{1.31f, 0.0f}, std::pair{0.0f, 0.61f}}) {
        const int fresh = framesUntilDone(0, delay, duration);
        for (double start : {3 * kDay, 90 * kDay})
            EXPECT_EQ(framesUntilDone(start, delay, duration), fresh)
                << "delay " << delay << " duration " << duration << " after " << start / kDay << " days";
    }
}
