// Callbacks with identity and the delivery rules of events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"

using engine::Callback;
using engine::Event;

namespace {
struct Listener {
    std::vector<std::string>* log;
    std::string id;
    void On(int v) { log->push_back(id + std::to_string(v)); }
    void Other(int v) { log->push_back(id + "other" + std::to_string(v)); }
};
}  // namespace

TEST(Events, OrderDuplicatesAndRemovalOfTheMostRecentEqualCallback) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e.Add(&a, &Listener::On);
    e.Add(&b, &Listener::On);
    e.Add(&a, &Listener::On);  // twice: runs twice
    e.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
    log.clear();
    e.Remove(&a, &Listener::On);  // takes the last occurrence
    e.Remove(&a, &Listener::Other);  // never added: nothing happens
    e.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
    EXPECT_TRUE(Callback<int>::Of(&a, &Listener::On) == Callback<int>::Of(&a, &Listener::On));
    EXPECT_FALSE(Callback<int>::Of(&a, &Listener::On) == Callback<int>::Of(&b, &Listener::On));
    EXPECT_FALSE(Callback<int>::Of(&a, &Listener::On) == Callback<int>::Of(&a, &Listener::Other));
}

TEST(Events, ChangesDuringADeliveryApplyFromTheNextDelivery) {
    std::vector<std::string> log;
    Event<int> e;
    Callback<int> late([&](int v) { log.push_back("late" + std::to_string(v)); });
    Callback<int> self;
    self = Callback<int>([&](int v) {
        log.push_back("self" + std::to_string(v));
        e.Remove(self);
        e.Add(late);
    });
    e.Add(self);
    e.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self1"}));
    e.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"self1", "late2"}));
}

TEST(Events, AThrowingCallbackDoesNotStopTheOthers) {
    int reached = 0;
    Event<> e;
    e.Add(Callback<>([] { throw std::runtime_error("bad"); }));
    e.Add(Callback<>([&] { ++reached; }));
    e.Invoke();
    EXPECT_EQ(reached, 1);
}

TEST(Events, AClearDuringADeliveryLetsTheRunningCallbacksFinishAndEmptiesTheEventAfterIt) {
    std::vector<std::string> log;
    Event<int> e;
    e.Add(Callback<int>([&](int v) {
        e.Clear();  // the level's wiring is torn down from one of its own responses
        log.push_back("first" + std::to_string(v));
    }));
    e.Add(Callback<int>([&](int v) { log.push_back("second" + std::to_string(v)); }));
    e.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1"}));
    EXPECT_TRUE(e.empty());
    e.Invoke(2);
    EXPECT_EQ(log.size(), 2u);
}

TEST(Events, ACallbackThrowingSomethingOtherThanAnExceptionLeavesTheEventWorking) {
    int late = 0;
    Event<> e;
    Callback<> adder;
    adder = Callback<>([&] {
        e.Add(Callback<>([&] { ++late; }));
        throw 42;
    });
    e.Add(adder);
    e.Invoke();
    e.Remove(adder);
    e.Invoke();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(e.size(), 1u);
}

#include "engine/World.h"

TEST(Events, ACallbackOfADestroyedComponentIsSkipped) {
    engine::World world;
    struct Listening : engine::Component {
        int* calls;
        void On(int) { ++*calls; }
    };
    int calls = 0;
    Event<int> assetEvent;  // outlives the scene, like an asset's
    auto& l = world.CreateObject("listener").AddComponent<Listening>();
    l.calls = &calls;
    assetEvent.Add(&l, &Listening::On);  // and the component never removes it
    assetEvent.Invoke(1);
    world.Destroy(l.gameObject());
    world.Step();
    assetEvent.Invoke(2);
    EXPECT_EQ(calls, 1);
}

TEST(Events, ADeliveryStartedInsideACallbackSeesTheChangesMadeBeforeIt) {
    std::vector<std::string> log;
    Event<int> changed;
    // A one-shot listener: it leaves, then writes the value again (which delivers again).
    Callback<int> once;
    once = Callback<int>([&](int v) {
        log.push_back("once" + std::to_string(v));
        changed.Remove(once);
        if (v < 5) changed.Invoke(v + 1);
    });
    Callback<int> joiner([&](int v) { log.push_back("joined" + std::to_string(v)); });
    changed.Add(once);
    changed.Add(Callback<int>([&](int v) {
        log.push_back("watcher" + std::to_string(v));
        if (v == 2) changed.Add(joiner);
    }));
    changed.Invoke(1);
    // The nested delivery of 2 no longer has the one-shot listener; the outer delivery of 1 still
    // calls the watcher it started with, and the joiner added during it waits for the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"once1", "watcher2", "watcher1"}));
    changed.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"once1", "watcher2", "watcher1", "watcher3", "joined3"}));
}
