// Game events: listeners answer last-registered first, then code subscribers, then the follow-up
// event on its empty channel; delayed responses die with their listener's object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEventListeners.h"
#include "core/GlobalEventHolder.h"
#include "engine/World.h"

using namespace DataSystem;

namespace {
// Raises GameEvent assets inside a stepped World and compares one shared log of "name:channel"
// entries, which shows both who answered and in what order. Listener gives an object a logging
// callback for each channel and activates it last, since activation is what registers it. The
// tests then raise events, switch objects off and on or advance time, and read the log. The world
// is declared first because the two event references are initialised from its assets.
struct EventsFixture : ::testing::Test {
    engine::World world;
    std::vector<std::string> log;
    GameEvent& success = world.assets().Get<GameEvent>("OnGameSuccess");
    GameEvent& followUp = world.assets().Get<GameEvent>("OnGameCompleted");

    GameEventListeners& Listener(const std::string& name, GameEvent& e, float delay = 0) {
        auto& go = world.CreateObject(name);
        // The object is switched off while it is being set up, so registration happens only once
        // Event and delay are filled in.
        go.SetActive(false);
        auto& l = go.AddComponent<GameEventListeners>();
        l.Event = &e;
        l.delay = delay;
        // The name is captured by copy: the callback runs long after this call has returned, when
        // a temporary string passed in is gone.
        l.OnRaiseEmpty.AddListener(engine::Callback<>([this, name] { log.push_back(name + ":empty"); }));
        l.OnRaiseInt.AddListener(engine::Callback<int>([this, name](int v) { log.push_back(name + ":int" + std::to_string(v)); }));
        l.OnRaiseFloat.AddListener(engine::Callback<float>([this, name](float) { log.push_back(name + ":float"); }));
        go.SetActive(true);  // registers
        return l;
    }
};
}  // namespace

TEST_F(EventsFixture, ListenersAnswerLastRegisteredFirstThenCodeSubscribers) {
    Listener("A", success);
    Listener("B", success);
    Listener("C", success);
    success.OnRaiseEmpty.Add(engine::Callback<>([this] { log.push_back("code"); }));
    success.RaiseEmpty();
    EXPECT_EQ(log, (std::vector<std::string>{"C:empty", "B:empty", "A:empty", "code"}));
}

TEST_F(EventsFixture, RegisteringTwiceKeepsOneEntryAndReactivationRegistersAtTheEnd) {
    auto& a = Listener("A", success);
    Listener("B", success);
    // Registering a listener that is already in the list leaves the size at 2, and removing one
    // that was never in it does the same.
    success.RegisterListener(&a);
    EXPECT_EQ(success.listeners.size(), 2u);
    GameEventListeners stranger;
    success.UnregisterListener(&stranger);
    EXPECT_EQ(success.listeners.size(), 2u);
    // Deactivating takes A out of the list and activating appends it, so it moves from the front
    // to the back. As the walk runs from the back, A would now answer first.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    EXPECT_EQ(success.listeners.back(), &a);
}

TEST_F(EventsFixture, AFollowUpEventIsRaisedOnItsEmptyChannelOnly) {
    success.DefaultGameEventTOCall = &followUp;
    Listener("first", success);
    Listener("next", followUp);
    // The value 3 goes no further than the first event: "next" logs its empty channel and not
    // int3.
    success.RaiseInt(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first:int3", "next:empty"}));
}

TEST_F(EventsFixture, DelayedResponsesWaitOnTheEmptyAndIntChannelsOnly) {
    Listener("slow", success, 0.5f);
    success.RaiseEmpty();
    success.RaiseInt(4);
    // The float channel ignores the delay, so its entry comes first although it was raised last.
    success.RaiseFloat(1);
    EXPECT_EQ(log, (std::vector<std::string>{"slow:float"}));
    // 0.45 s is just short of the 0.5 s delay, and the further 0.1 s brings the total to 0.55 s.
    // The two waiting responses then run in the order they were raised.
    world.StepSeconds(0.45);
    EXPECT_EQ(log.size(), 1u);
    world.StepSeconds(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"slow:float", "slow:empty", "slow:int4"}));
}

TEST_F(EventsFixture, ADelayedResponseDiesWhenItsObjectIsDeactivated) {
    auto& l = Listener("slow", success, 0.5f);
    success.RaiseEmpty();
    world.StepSeconds(0.2);
    // Switching back on registers the listener again but does not revive the pending response. The
    // total of 1.2 s is well past the 0.5 s delay, so a surviving response would show in the log.
    l.gameObject().SetActive(false);
    l.gameObject().SetActive(true);
    world.StepSeconds(1.0);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsFixture, TheHolderIsTheScenesAndRaisingAnEmptyCallbackDoesNothing) {
    auto& holder = world.CreateObject("Events").AddComponent<GlobalEventHolder>();
    EXPECT_EQ(GlobalEventHolder::geh(), &holder);
    holder.OnEnemyHit.Invoke();  // no subscriber: nothing happens
    world.Destroy(holder.gameObject());
    // The destroyed holder is checked after a step, so the removal has had a frame to take effect.
    world.Step();
    EXPECT_EQ(GlobalEventHolder::geh(), nullptr);
}

TEST_F(EventsFixture, AResponseThatHidesAnEarlierListenerDoesNotMakeItselfAnswerTwice) {
    auto& hud = Listener("hud", success);  // registered first: answers last
    Listener("panel", success);
    auto& endScreen = Listener("endScreen", success);
    // The end screen takes the HUD away when the level is won.
    endScreen.OnRaiseEmpty.AddListener(engine::Callback<>([&hud] { hud.gameObject().SetActive(false); }));
    // The list is hud, panel, endScreen. An index walking the live list from the back would be at
    // 2 when the hud leaves, and index 1 would then be endScreen again, logging it twice.
    success.RaiseEmpty();
    EXPECT_EQ(log, (std::vector<std::string>{"endScreen:empty", "panel:empty"}));

    // The same when it takes away itself and the HUD together.
    log.clear();
    hud.gameObject().SetActive(true);
    auto& banner = Listener("banner", success);
    banner.OnRaiseEmpty.AddListener(engine::Callback<>([&hud, &banner] {
        hud.gameObject().SetActive(false);
        banner.gameObject().SetActive(false);
    }));
    // The list is now panel, endScreen, hud, banner, because reactivation put the hud behind the
    // end screen. Two entries vanish during the first response, yet the two remaining ones must
    // answer once each.
    success.RaiseEmpty();
    EXPECT_EQ(log, (std::vector<std::string>{"banner:empty", "endScreen:empty", "panel:empty"}));
}

// Each raise walks the listeners as they stand when it starts, also a raise from inside a response.
TEST_F(EventsFixture, ARaiseFromInsideAResponseSeesTheListenersAddedAndRemovedBeforeIt) {
    Listener("panel", success);
    auto& late = Listener("late", success);
    late.gameObject().SetActive(false);
    auto& oneShot = Listener("oneShot", success);
    // A one-shot answer: it leaves, lets a late listener in, then raises the event again.
    oneShot.OnRaiseEmpty.AddListener(engine::Callback<>([&] {
        // Leaving before the raise below is what ends the recursion, since this response would
        // otherwise call itself again.
        oneShot.gameObject().SetActive(false);
        late.gameObject().SetActive(true);
        success.RaiseEmpty();
    }));
    success.RaiseEmpty();
    // The inner raise sees panel and late, and so logs late, then panel. The outer one began with
    // panel and oneShot, so it adds only the last panel entry and does not call late.
    EXPECT_EQ(log, (std::vector<std::string>{"oneShot:empty", "late:empty", "panel:empty", "panel:empty"}));
}
