// The engine's contract as the game relies on it: hook order, the fixed-step accumulator,
// scheduling, deferred destruction, exception containment and allocation-free frames.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "support/Allocations.h"

using namespace engine;

namespace {

// Steps a World by hand and checks which hooks, scheduled methods, physics steps, allocations and
// destructions come out of it. Small components defined beside the tests count or record the calls
// they get, and the assertions read those records after a known number of frames or seconds.
// Journaled components share one record through this pointer: JournalFixture aims it at its own
// vector for the length of a test and sets it back to null afterwards. In a plain TEST it stays
// null, so a Journaled there serves only as something to create and destroy.
std::vector<std::string>* gJournal = nullptr;

struct Journaled : Component {
    std::string id;
    // An entry is the id as it stands at the moment of the call, a dot and the hook's name, such
    // as "a.Start". An id set after Awake has run is therefore missing from the earlier entries.
    void Note(const std::string& what) { if (gJournal) gJournal->push_back(id + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// A World local to a test body is destroyed before TearDown runs, so the hooks called while it
// goes still find a live journal to write to.
struct JournalFixture : ::testing::Test {
    std::vector<std::string> journal;
    void SetUp() override { gJournal = &journal; }
    void TearDown() override { gJournal = nullptr; }
    // Gives the position of the first matching entry, or -1 if there is none. Since -1 sorts
    // before every real position, an order check proves something only if the entry expected first
    // is known to exist.
    long IndexOf(const std::string& entry) const {
        for (std::size_t i = 0; i < journal.size(); ++i) if (journal[i] == entry) return static_cast<long>(i);
        return -1;
    }
};

}  // namespace

// Loading wakes the objects at once, while Start waits for the next Step. The test therefore looks
// at the journal twice, once between the two calls and once after the frame.
TEST_F(JournalFixture, ALoadedSceneWakesEverythingBeforeAnyStartAndStartsBeforeTheFirstSteps) {
    World world;
    world.RegisterScene("Game", [](World& w) {
        for (const char* id : {"a", "b", "c"}) {
            auto& go = w.CreateObject(id);
            go.AddComponent<Journaled>().id = id;  // the id is set before Awake: the build defers it
        }
    });
    world.LoadScene(0);
    for (const char* id : {"a", "b", "c"}) {
        // Checked first so that the order check below can't pass on a missing Awake. A missing
        // OnEnable would read -1 and fail there.
        EXPECT_GE(IndexOf(std::string(id) + ".Awake"), 0);
        EXPECT_LT(IndexOf(std::string(id) + ".Awake"), IndexOf(std::string(id) + ".OnEnable"));
    }
    EXPECT_EQ(IndexOf("a.Start"), -1);
    // 0.05 s holds two steps of 0.02 s, so FixedUpdate entries exist to compare Start with.
    world.Step(0.05);  // a frame long enough for physics steps
    // The latest OnEnable of the three. A Start after this position comes after every object's
    // waking, not just after that of its own object.
    long lastWake = std::max({IndexOf("a.OnEnable"), IndexOf("b.OnEnable"), IndexOf("c.OnEnable")});
    for (const char* id : {"a", "b", "c"}) {
        long start = IndexOf(std::string(id) + ".Start");
        EXPECT_GT(start, lastWake);
        EXPECT_LT(start, IndexOf(std::string(id) + ".FixedUpdate"));
        EXPECT_LT(start, IndexOf(std::string(id) + ".Update"));
    }
}

TEST_F(JournalFixture, AnInactiveObjectWakesOnItsFirstActivation) {
    World world;
    auto& go = world.CreateObject("sleeper");
    go.SetActive(false);
    // Setting the id after AddComponent is in time here, because Awake doesn't run while the
    // object is inactive.
    go.AddComponent<Journaled>().id = "s";
    EXPECT_TRUE(journal.empty());
    go.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    go.SetActive(false);
    go.SetActive(true);
    // The second activation adds only an OnEnable. The journal then reads Awake, OnEnable,
    // OnDisable, OnEnable, which puts OnDisable at position 2.
    EXPECT_EQ(journal.back(), "s.OnEnable");
    EXPECT_EQ(IndexOf("s.OnDisable"), 2);
}

TEST(FrameLoop, PhysicsStepsFollowTheAccumulator) {
    World world;  // fixed step 0.02
    std::vector<int> steps;
    for (int i = 0; i < 12; ++i) {
        world.Step(1.0 / 60.0);
        // Frame 1 leaves 0.0167 s, less than a step. Frame 2 brings it to 0.0333 s, which gives
        // one step and leaves 0.0133 s. The remainder shrinks by 0.0033 s a frame until frame 6
        // uses it up, so frame 7 has no step again.
        steps.push_back(world.physicsStepsLastFrame());
    }
    // 1/60 s frames against 0.02 s steps: five steps every six frames.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));

    // Twelve frames make 0.2 s, exactly ten steps, so nothing is carried over and 0.1 s gives
    // five.
    world.Step(0.1);
    EXPECT_EQ(world.physicsStepsLastFrame(), 5);
    // A third of a second divided by 0.02 s is 16.67, so 16 whole steps run instead of the 250
    // that five seconds would need.
    world.Step(5.0);  // a stall: capped at a third of a second of game time
    EXPECT_EQ(world.physicsStepsLastFrame(), 16);
    // With game time stopped, even a long frame adds nothing for physics to use up.
    world.timeScale(0);
    world.Step(0.1);
    EXPECT_EQ(world.physicsStepsLastFrame(), 0);
}

TEST(FrameLoop, GameTimeIsTheStepsTimeInsidePhysicsAndTheFramesOutside) {
    World world;
    struct Clock : Component {
        std::vector<double> fixedTimes, frameTimes;
        void FixedUpdate() override { fixedTimes.push_back(world().time()); }
        void Update() override { frameTimes.push_back(world().time()); }
    };
    auto& clock = world.CreateObject("clock").AddComponent<Clock>();
    world.Step(0.05);
    // An ASSERT, because the lines below index both entries and must not run if they are missing.
    ASSERT_EQ(clock.fixedTimes.size(), 2u);
    EXPECT_NEAR(clock.fixedTimes[0], 0.02, 1e-9);
    EXPECT_NEAR(clock.fixedTimes[1], 0.04, 1e-9);
    // The frame's time is the full 0.05 s, although physics has only reached 0.04 s. The last 0.01
    // s waits for a later frame.
    EXPECT_NEAR(clock.frameTimes.at(0), 0.05, 1e-9);
}

namespace {
struct Scheduled : Component {
    int invoked = 0;
    int routineSteps = 0;
    // Invoke finds a method by the name registered here. The lambda keeps a plain this, so it is
    // valid only as long as the component is.
    void Awake() override { RegisterInvokable("Ping", [this] { ++invoked; }); }
    // Never ends by itself, so the count shows exactly how long the engine kept resuming it: one
    // more for each 0.1 s waited.
    Routine Count() {
        for (;;) {
            co_await WaitForSeconds{0.1f};
            ++routineSteps;
        }
    }
};
}  // namespace

TEST(Scheduling, DeactivationStopsRoutinesButNotMethodsScheduledByName) {
    World world;
    auto& go = world.CreateObject("s");
    auto& s = go.AddComponent<Scheduled>();
    s.StartCoroutine(s.Count());
    s.Invoke("Ping", 0.5f);
    // 0.25 s covers the waits that end at 0.1 and 0.2 s and stops well clear of the one at 0.3 s,
    // so rounding can't change the count.
    world.StepSeconds(0.25);
    EXPECT_EQ(s.routineSteps, 2);
    go.SetActive(false);
    // Time goes from 0.25 to 0.75 s with the object hidden, past the 0.5 s at which Ping is due.
    world.StepSeconds(0.5);
    EXPECT_EQ(s.routineSteps, 2);  // the routine stopped with the deactivation
    EXPECT_EQ(s.invoked, 1);       // the scheduled method still ran
    go.SetActive(true);
    world.StepSeconds(0.5);
    EXPECT_EQ(s.routineSteps, 2);  // and does not come back on reactivation
}

TEST(Scheduling, CancelInvokeAndRepeatingInvokes) {
    World world;
    auto& s = world.CreateObject("s").AddComponent<Scheduled>();
    s.Invoke("Ping", 0.2f);
    EXPECT_TRUE(s.IsInvoking("Ping"));
    s.CancelInvoke("Ping");
    world.StepSeconds(0.5);
    EXPECT_EQ(s.invoked, 0);
    s.InvokeRepeating("Ping", 0.1f, 0.1f);
    // Calls fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s. Stopping at 0.55 s, halfway to the sixth, keeps
    // the count at five despite rounding.
    world.StepSeconds(0.55);
    EXPECT_EQ(s.invoked, 5);
}

TEST(Scheduling, ARoutineRunsAtOnceUpToItsFirstWaitAndCanWaitAFrame) {
    World world;
    struct Stepper : Component {
        std::vector<long long> frames;
        Routine Run() {
            frames.push_back(world().frameCount());
            co_await NextFrame{};
            frames.push_back(world().frameCount());
            co_await NextFrame{};
            frames.push_back(world().frameCount());
        }
    };
    auto& s = world.CreateObject("s").AddComponent<Stepper>();
    world.Step();
    s.StartCoroutine(s.Run());
    // The 1 is recorded inside StartCoroutine itself, before any further Step.
    EXPECT_EQ(s.frames, (std::vector<long long>{1}));
    // One frame more than the two waits need. The routine has ended by then, so the third frame
    // adds nothing.
    world.StepFrames(3);
    EXPECT_EQ(s.frames, (std::vector<long long>{1, 2, 3}));
}

TEST_F(JournalFixture, DestructionIsDeferredToTheEndOfTheFrameAndHandlesThenReadMissing) {
    World world;
    auto& parent = world.CreateObject("p");
    auto& child = world.CreateObject("c", &parent.transform());
    auto& j = child.AddComponent<Journaled>();
    j.id = "c";
    Ref<GameObject> handle(child);
    Ref<Journaled> component(j);
    world.Step();
    // Only the parent is named. The handles to the child and its component must go missing with
    // it.
    world.Destroy(parent);
    EXPECT_TRUE(handle);  // still there until the frame ends
    world.Step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(component);
    EXPECT_EQ(component.lookup(), nullptr);
    // A handle has three ways to show a missing target: it tests false, lookup() gives null, and
    // -> throws. Use one of the first two where absence is expected.
    EXPECT_THROW(component->id, MissingReferenceError);
    EXPECT_LT(IndexOf("c.OnDisable"), IndexOf("c.OnDestroy"));
}

namespace {
// An interface as the game's are: no engine base, implemented by a component.
class ICarried {
public:
    virtual ~ICarried() = default;
    virtual int Height() const = 0;
};
// With two bases, the ICarried part normally lies at another address than the Component part. A
// handle to the interface therefore can't treat its pointer as a pointer to the component.
struct Carried : Component, ICarried {
    int Height() const override { return 3; }
};
}  // namespace

TEST(Destruction, AHandleToAnInterfaceReadsMissingOnceItsComponentIsDestroyed) {
    World world;
    auto& go = world.CreateObject("part");
    auto& part = go.AddComponent<Carried>();
    // One handle is built from a bare interface pointer and the other from a handle to the
    // concrete type. They must compare equal and go missing together.
    Ref<ICarried> carried(static_cast<ICarried*>(&part));
    Ref<ICarried> fromComponent = Ref<Carried>(part);
    world.Step();
    EXPECT_EQ(carried->Height(), 3);
    EXPECT_EQ(fromComponent, carried);
    world.Destroy(go);
    world.Step();
    EXPECT_FALSE(carried);
    EXPECT_FALSE(fromComponent);
    EXPECT_EQ(carried.lookup(), nullptr);
    EXPECT_THROW(carried->Height(), MissingReferenceError);
}

TEST(Exceptions, AnExceptionInOneUpdateIsLoggedWithNamesAndTheOthersStillUpdate) {
    World world;
    struct Faulty : Component {
        void Update() override { throw std::runtime_error("broken wiring"); }
    };
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    world.CreateObject("before").AddComponent<Counter>();
    // The faulty component sits between two counters, so the later counter's update shows that the
    // loop went on past the exception.
    world.CreateObject("Gate").AddComponent<Faulty>();
    auto& after = world.CreateObject("after").AddComponent<Counter>();
    std::vector<std::string> errors;
    SetLogQuiet(true);
    int sink = AddLogSink([&](LogLevel l, std::string_view m) { if (l == LogLevel::Error) errors.emplace_back(m); });
    world.Step();
    // The sink holds a reference to the local errors vector, so it must be removed before the test
    // returns.
    RemoveLogSink(sink);
    SetLogQuiet(false);
    EXPECT_EQ(after.updates, 1);
    ASSERT_EQ(errors.size(), 1u);
    // The message has to name the object, the component type and the hook as well as the
    // exception's text, so that a fault can be traced from the log alone.
    EXPECT_NE(errors[0].find("Gate/"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Faulty"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Update"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("broken wiring"), std::string::npos) << errors[0];
}

TEST(Lookups, FirstOfATypeInCreationOrderTagsAndAncestors) {
    World world;
    struct Marker : Component {};
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b", &a.transform());
    b.tag = "Player";
    auto& mb = b.AddComponent<Marker>();
    auto& c = world.CreateObject("c");
    c.AddComponent<Marker>();
    EXPECT_EQ(world.FindObjectOfType<Marker>(), &mb);
    EXPECT_EQ(world.FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(world.FindWithTag("Player"), &b);
    EXPECT_EQ(a.GetComponentInChildren<Marker>(), &mb);
    // The search upwards starts at the object itself, so b finds its own Marker.
    EXPECT_EQ(b.GetComponentInParent<Marker>(), &mb);
    // Hiding b takes its Marker out of the default searches. The type search falls through to c,
    // and the search below a finds it only when inactive objects are asked for with true.
    b.SetActive(false);
    EXPECT_EQ(a.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Marker>(true), &mb);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), c.GetComponent<Marker>());
}

TEST(Templates, InstantiationBuildsTheTreeAtTheGivenPlaceBeforeWakingIt) {
    World world;
    struct Probe : Component {
        float setting = 0;
        float seenAtAwake = -1;
        void Awake() override { seenAtAwake = setting; }
    };
    world.RegisterTemplate("Pickup", [](GameObject& root) {
        // Set after AddComponent and still seen by Awake, because waking waits until the builder
        // has finished.
        root.AddComponent<Probe>().setting = 3;
        auto& child = root.world().CreateObject("Mesh", &root.transform());
        child.transform().localPosition({0, 1, 0});
    });
    auto& go = world.Instantiate("Pickup", {10, 0, 2}, math::Euler(0, 90, 0));
    EXPECT_EQ(go.GetComponent<Probe>()->seenAtAwake, 3);
    // The child sits one unit up the axis the root turns about, so the quarter turn leaves it
    // there and only the root's place is added: (10, 0, 2) + (0, 1, 0) = (10, 1, 2).
    Vector3 childPos = go.transform().GetChild(0).position();
    EXPECT_NEAR(childPos.x, 10, 1e-5);
    EXPECT_NEAR(childPos.y, 1, 1e-5);
    EXPECT_NEAR(childPos.z, 2, 1e-5);
}

TEST(Allocations, SteadyStateFramesAllocateNothing) {
    World world;
    // Loads each frame with what a busy component uses: event delivery in both loops, a moving
    // transform, a routine that keeps waiting and a repeating scheduled method.
    struct Busy : Component {
        Event<int> changed;
        int sum = 0;
        void OnValue(int v) { sum += v; }
        void Awake() override { changed.Add(this, &Busy::OnValue); RegisterInvokable("Tick", [this] { ++sum; }); }
        void FixedUpdate() override { changed.Invoke(1); }
        void Update() override { changed.Invoke(2); transform().Translate({0.01f, 0, 0}); }
        Routine Forever() { for (;;) co_await WaitForSeconds{0.05f}; }
    };
    for (int i = 0; i < 50; ++i) {
        auto& b = world.CreateObject("busy").AddComponent<Busy>();
        b.StartCoroutine(b.Forever());
        b.InvokeRepeating("Tick", 0.1f, 0.1f);
    }
    // Lets buffers that grow on first use reach their size. At 1/60 s a frame this is half a
    // second, enough for the routine and Tick to come round several times before counting starts.
    world.StepFrames(30);  // warm up
    testing_support::AllocationCounter counter;
    world.StepFrames(120);
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(JournalFixture, StartRunsBeforeTheFirstFramesInputEvenWithoutAPhysicsStep) {
    World world;
    struct Pressing : System {
        std::vector<std::string>* log;
        void Input() override { log->push_back("input"); }
    };
    auto sys = std::make_unique<Pressing>();
    // Must be set before the move below, which leaves sys empty.
    sys->log = &journal;
    world.AddSystem(std::move(sys));
    world.RegisterScene("Game", [](World& w) { w.CreateObject("a").AddComponent<Journaled>().id = "a"; });
    world.LoadScene(0);
    world.Step(1.0 / 60.0);  // too short for a physics step
    EXPECT_LT(IndexOf("a.Start"), IndexOf("input"));
}

namespace {
// Takes its spawned effect with it when it goes, as pickups and popups do.
struct TakesCompanionAlong : Component {
    Ref<GameObject> companion;
    // The handle is tested first because the companion may already be gone. The Destroy call comes
    // from inside a teardown hook, so the destruction queue can grow while objects are being taken
    // down.
    void OnDisable() override { if (companion) world().Destroy(*companion); }
};
}  // namespace

TEST(Destruction, AComponentDestroyedTwiceInAFrameGoesOnce) {
    World world;
    auto& go = world.CreateObject("pickup");
    auto& j = go.AddComponent<Journaled>();
    Ref<Journaled> handle(j);
    world.Step();
    world.Destroy(j);
    world.Destroy(j);
    world.Step();
    // The second frame would bring out a request left in the queue after the component was freed.
    world.Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(go.GetComponent<Journaled>(), nullptr);
}

TEST(Destruction, WhatTheUnloadOfASceneQueuesForDestructionIsNotVisitedAfterItWasFreed) {
    World world;
    world.RegisterScene("Game", [](World& w) {
        auto& pickup = w.CreateObject("pickup");  // goes first on unload, while its effect still exists
        auto& effect = w.CreateObject("effect");
        effect.AddComponent<Journaled>();
        pickup.AddComponent<TakesCompanionAlong>().companion = effect;
    });
    world.LoadScene(0);
    world.Step();
    // The pickup was created first and goes first, so its effect is still alive when OnDisable
    // queues it. The unload then frees the effect, and the queued request must not reach it in the
    // next Step.
    world.LoadScene(0);  // the pickup's OnDisable queues the effect, which the unload frees
    world.Step();
    ASSERT_NE(world.Find("effect"), nullptr);
    EXPECT_TRUE(world.Find("effect")->alive());

    // A component queued for destruction, then its whole scene replaced before the frame ends.
    world.Destroy(*world.Find("effect")->GetComponent<Journaled>());
    world.LoadScene(0);
    world.Step();
    // The request was for the old scene's component. The new scene's effect has its own, which
    // must be untouched.
    EXPECT_NE(world.Find("effect")->GetComponent<Journaled>(), nullptr);
}

TEST(Scheduling, ARoutineThatHidesItsOwnObjectBeforeItsFirstWaitStopsThere) {
    World world;
    struct Popup : Component {
        int shownAgain = 0;
        Routine HideThenReturn() {
            gameObject().SetActive(false);  // a popup that tucks itself away...
            co_await WaitForSeconds{0.1f};
            ++shownAgain;                   // ...must not come back on its own
        }
    };
    auto& go = world.CreateObject("popup");
    auto& p = go.AddComponent<Popup>();
    world.Step();
    // The object is hidden while StartCoroutine is still running the routine's first stretch,
    // before there is a wait to cancel. The stop must still hold once the routine reaches its
    // co_await.
    p.StartCoroutine(p.HideThenReturn());
    EXPECT_FALSE(go.activeSelf());
    world.StepSeconds(0.2);
    go.SetActive(true);
    // Time runs past the 0.1 s wait both while hidden and after showing again, so neither a late
    // resume nor a resume on reactivation goes unnoticed.
    world.StepSeconds(0.2);
    EXPECT_EQ(p.shownAgain, 0);
}

TEST(FrameLoop, AFastForwardThatOutrunsThePhysicsCapNeverTurnsGameTimeBack) {
    World world;
    struct Clock : Component {
        double last = 0;
        bool wentBack = false;
        // Called from both hooks, so it compares physics time with frame time as well as each with
        // itself. The flag stays set once any reading is lower than the one before.
        void Note() { wentBack |= world().time() < last; last = world().time(); }
        void FixedUpdate() override { Note(); }
        void Update() override { Note(); }
    };
    auto& clock = world.CreateObject("clock").AddComponent<Clock>();
    world.timeScale(3);  // a simulation run at triple speed with slow frames
    // Each frame asks for 0.9 s of game time, or 45 steps of 0.02 s, far beyond a cap of a third
    // of a second. The frames at normal speed afterwards would show a clock set back to where
    // physics had got to.
    for (int i = 0; i < 5; ++i) world.Step(0.3);
    world.timeScale(1);
    world.StepFrames(30);
    EXPECT_FALSE(clock.wentBack);
}

TEST(FrameLoop, PhysicsResumesAfterTheFixedStepWasSetToZeroForAWhile) {
    World world;
    // A step of zero uses up no time, so a loop that takes steps until the time is spent would
    // never end.
    world.fixedDeltaTime(0);  // physics paused by a zero step
    world.StepFrames(3);
    EXPECT_EQ(world.physicsStepsLastFrame(), 0);
    world.fixedDeltaTime(0.02f);
    // The count covers the last frame only, and a single 1/60 s frame may have no step. Six frames
    // add 0.1 s, so a step is due in the sixth.
    world.StepFrames(6);
    EXPECT_GT(world.physicsStepsLastFrame(), 0);
}

namespace {
// Leaves a puff of smoke behind when it goes, as breakable props do.
struct LeavesSmoke : Component {
    int* smokes;
    // Creates an object while others are being destroyed, so a teardown that walks a fixed list of
    // objects would miss the smoke.
    void OnDestroy() override {
        auto& smoke = world().CreateObject("smoke");
        smoke.AddComponent<Journaled>().id = "smoke";
        smoke.AddComponent<BoxCollider>().isTrigger(true);
        ++*smokes;
    }
};
}  // namespace

TEST_F(JournalFixture, WhatAnOnDestroyCreatesWhileTheWorldGoesIsTakenDownWithIt) {
    int smokes = 0;
    {
        // The inner scope ends the world before the checks, while the journal and the smokes
        // counter live on to be read.
        World world;
        world.CreateObject("crate").AddComponent<LeavesSmoke>().smokes = &smokes;
        world.Step();
    }
    EXPECT_EQ(smokes, 1);
    EXPECT_GE(IndexOf("smoke.OnDestroy"), 0) << "the smoke went through its own OnDisable and OnDestroy";
    EXPECT_LT(IndexOf("smoke.OnDisable"), IndexOf("smoke.OnDestroy"));
}

TEST(Exceptions, ASystemThatThrowsIsLoggedAndTheFrameGoesOn) {
    World world;
    struct FaultyDriver : System {
        void Input() override { throw std::runtime_error("bot lost its script"); }
    };
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    world.AddSystem(std::make_unique<FaultyDriver>());
    auto& counter = world.CreateObject("counter").AddComponent<Counter>();
    std::vector<std::string> errors;
    SetLogQuiet(true);
    int sink = AddLogSink([&](LogLevel l, std::string_view m) { if (l == LogLevel::Error) errors.emplace_back(m); });
    world.StepFrames(2);
    RemoveLogSink(sink);
    SetLogQuiet(false);
    EXPECT_EQ(counter.updates, 2);
    // The driver throws in both frames, so a second error shows it is still called after the
    // first.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors[0].find("bot lost its script"), std::string::npos) << errors[0];
}

TEST(Scheduling, AScheduledMethodMayRegisterFurtherMethodsWhileItRuns) {
    World world;
    struct Growing : Component {
        int registered = 0;
        void Awake() override {
            RegisterInvokable("Grow", [this] {
                // Adds 64 entries to the registry from inside one of its own methods. If that
                // storage moves as it grows, the running lambda must survive it, since it still
                // uses its captured this on the next line.
                for (int i = 0; i < 64; ++i) RegisterInvokable("m" + std::to_string(i), [this] { ++registered; });
                ++registered;
            });
        }
    };
    auto& g = world.CreateObject("g").AddComponent<Growing>();
    g.Invoke("Grow", 0);
    world.Step();
    g.Invoke("m63", 0);
    world.Step();
    // One from Grow itself and one from m63, the last name it registered.
    EXPECT_EQ(g.registered, 2);
}

TEST(Scheduling, AKnockDownRescheduledEveryFrameUnderALongNameAllocatesNothing) {
    World world;
    struct KnockedDown : Component {
        int recovered = 0;
        void RegisterInvokables() override {
            // At 42 characters the name is longer than the usual std::string keeps inside itself,
            // so building a string from it on each call would show up as an allocation.
            RegisterInvokable("RecoverFromTheKnockDownOnceTheHitHasPassed", [this] { ++recovered; });
        }
        void Update() override {
            CancelInvoke("RecoverFromTheKnockDownOnceTheHitHasPassed");
            // The next frame cancels this call long before its 0.5 s are up, so scheduling and
            // cancelling repeat without the method coming due.
            Invoke("RecoverFromTheKnockDownOnceTheHitHasPassed", 0.5f);
        }
    };
    for (int i = 0; i < 20; ++i) world.CreateObject("hit").AddComponent<KnockedDown>();
    world.StepFrames(10);
    testing_support::AllocationCounter counter;
    world.StepFrames(60);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Scheduling, AMethodCanBeScheduledBeforeItsComponentWakes) {
    World world;
    struct Fader : Component {
        int faded = 0;
        bool awake = false;
        // Registered here and not in Awake, which doesn't run while the object is hidden; the name
        // has to be known by the time Invoke is called.
        void RegisterInvokables() override { RegisterInvokable("Fade", [this] { ++faded; }); }
        void Awake() override { awake = true; }
    };
    GameObject& hidden = world.CreateObject("popup");
    hidden.SetActive(false);
    auto& fader = hidden.AddComponent<Fader>();
    ASSERT_FALSE(fader.awake);
    fader.Invoke("Fade", 0);  // as a manager does for a popup it has not shown yet
    EXPECT_TRUE(fader.IsInvoking("Fade"));
    world.Step();
    EXPECT_EQ(fader.faded, 1);
}

namespace {
// Each N makes a distinct type, so one template supplies as many service types as the test needs.
template <int N> struct Service {};
template <int... N> void NameServices(World& world, std::integer_sequence<int, N...>) {
    (world.Instance<Service<N>>(), ...);
}
}  // namespace

TEST(Instances, ASlotHeldByReferenceStaysTheSlotWhileNewServiceTypesAreNamed) {
    World world;
    auto& owner = world.CreateObject("ticker");
    Component& ticker = owner.AddComponent<Component>();
    // Held as a reference to the stored pointer, not a copy. If adding slots moved the existing
    // ones, the later write through it would miss the slot that Instance looks up.
    Component*& slot = world.Instance<Component>();
    // Many new types, each with a slot of its own, after the one held.
    NameServices(world, std::make_integer_sequence<int, 64>{});
    slot = &ticker;
    EXPECT_EQ(world.Instance<Component>(), &ticker);
    world.RegisterScene("Game", [](World&) {});
    world.LoadScene(0);
    EXPECT_EQ(world.Instance<Component>(), nullptr) << "a scene load empties the slots";
}

namespace {
struct Counts {
    int fixed = 0, update = 0, late = 0;
};
// Overrides kept private, and hooks that come from a base between the type and Component.
class PrivateHooks : public Component {
public:
    Counts* counts = nullptr;
private:
    void FixedUpdate() override { ++counts->fixed; }
    void Update() override { ++counts->update; }
    void LateUpdate() override { ++counts->late; }
};
// Declares no hook itself, so looking only at the type's own members would find nothing to call.
class Inherited final : public PrivateHooks {};
struct OnlyLate : Component {
    Counts* counts = nullptr;
    void LateUpdate() override { ++counts->late; }
};
}  // namespace

TEST(FrameLoop, EveryHookAComponentOverridesIsCalledHoweverItIsDeclared) {
    World world;
    Counts a, b, c;
    GameObject& go = world.CreateObject("hooks");
    go.AddComponent<PrivateHooks>().counts = &a;
    go.AddComponent<Inherited>().counts = &b;
    go.AddComponent<OnlyLate>().counts = &c;
    world.StepFrames(6);  // 0.1 s: five physics steps
    for (const Counts* k : {&a, &b}) {
        EXPECT_EQ(k->fixed, 5);
        EXPECT_EQ(k->update, 6);
        EXPECT_EQ(k->late, 6);
    }
    EXPECT_EQ(c.late, 6);
}

TEST(MainCamera, IsTheFirstEnabledTaggedCameraAndNeverOneDestroyed) {
    World world;
    auto& untagged = world.CreateObject("untagged");
    // Created first and left untagged, so it would be the answer if the tag were ignored. It stays
    // enabled to the end, which makes the final null meaningful.
    untagged.AddComponent<Camera>();
    auto& first = world.CreateObject("first");
    first.tag = "MainCamera";
    Camera& firstCamera = first.AddComponent<Camera>();
    auto& second = world.CreateObject("second");
    second.tag = "MainCamera";
    Camera& secondCamera = second.AddComponent<Camera>();
    world.Step();
    EXPECT_EQ(Camera::main(), &firstCamera);
    firstCamera.enabled(false);
    EXPECT_EQ(Camera::main(), &secondCamera);
    // Enabled again before its object is destroyed, so that destruction alone has to rule it out.
    firstCamera.enabled(true);
    world.Destroy(first);
    world.Step();
    EXPECT_EQ(Camera::main(), &secondCamera);
    // Destroys only the component. The tagged object remains, and a tag without a camera must not
    // count.
    world.Destroy(secondCamera);
    world.Step();
    EXPECT_EQ(Camera::main(), nullptr);
}
