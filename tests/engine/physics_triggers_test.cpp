// Trigger volumes on real Bullet: enter, stay and exit in the steps they happen, once each, on
// both objects and on the body that carries a collider on a child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Writes down every trigger message with the frame it came in.
struct Recorder : Component {
    // Holding the frame beside the text lets one comparison check both what arrived and in which
    // step.
    struct Entry {
        long long frame;
        std::string what;
        // Comparing whole logs with EXPECT_EQ needs this; frame and text must both match.
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> log;
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    // The name is that of the object holding the other collider, not of a body above it, so a
    // shape on a child is logged under the child's name.
    void Note(const char* what, Collider& other) {
        log.push_back({world().frameCount(), std::string(what) + " " + other.gameObject().name});
    }
};

// Lets a failed comparison print entries readably, such as 7:enter Zone. It sits in the same
// namespace as Recorder so that the test library finds it by argument lookup.
std::ostream& operator<<(std::ostream& os, const Recorder::Entry& e) { return os << e.frame << ":" << e.what; }

// Every kind has exactly one trigger and one kinematic body between the two sides. The zone is the
// trigger in the first two kinds and the runner's shape in the last two; the body is the runner's
// except in TriggerWithoutBody, where the zone carries it.
enum class Runner { BodyWithBox, BodyWithBoxOnChild, BodyWithTriggerOnChild, TriggerWithoutBody };

// The world owns these objects, so a Scene is valid only while its world lives. runner and
// runnerShape are the same object unless the kind puts the collider on a child.
struct Scene {
    GameObject* zone;
    GameObject* runner;        // the object that moves
    GameObject* runnerShape;   // the object with the runner's collider
};

// A zone box spanning x in [-1, 1] and a runner of width 1 that moves along x.
Scene Build(World& world, Runner kind) {
    Scene s{};
    s.zone = &world.CreateObject("Zone");
    auto& zoneBox = s.zone->AddComponent<BoxCollider>();
    zoneBox.size({2, 2, 2});
    s.runner = &world.CreateObject("Runner");
    // The runner's right side starts at -2.4, clear of the zone's edge at -1, so the first steps
    // must report nothing.
    s.runner->transform().position({-2.9f, 0, 0});
    s.runnerShape = s.runner;
    if (kind == Runner::BodyWithBoxOnChild || kind == Runner::BodyWithTriggerOnChild) {
        s.runnerShape = &world.CreateObject("RunnerShape", &s.runner->transform());
        // The child is shifted in y alone, so the overlap along x, which the test computes from
        // the runner's position, is the same for every kind.
        s.runnerShape->transform().localPosition({0, 0.2f, 0});
    }
    auto& box = s.runnerShape->AddComponent<BoxCollider>();
    if (kind == Runner::TriggerWithoutBody) {
        box.isTrigger(true);
        s.zone->AddComponent<Rigidbody>().isKinematic(true);
    } else {
        s.runner->AddComponent<Rigidbody>().isKinematic(true);
        if (kind == Runner::BodyWithTriggerOnChild) box.isTrigger(true);
        else zoneBox.isTrigger(true);
    }
    return s;
}

}  // namespace

TEST(Triggers, EnterStayAndExitArriveInTheirStepsOnceEachOnBothSides) {
    for (Runner kind : {Runner::BodyWithBox, Runner::BodyWithBoxOnChild, Runner::BodyWithTriggerOnChild,
                        Runner::TriggerWithoutBody}) {
        SCOPED_TRACE(static_cast<int>(kind));
        World world;
        Scene s = Build(world, kind);
        auto& zoneLog = s.zone->AddComponent<Recorder>();
        auto& shapeLog = s.runnerShape->AddComponent<Recorder>();
        // Null when runner and shape are one object, which already has a Recorder; a second one
        // would only repeat its log.
        Recorder* bodyLog = s.runner != s.runnerShape ? &s.runner->AddComponent<Recorder>() : nullptr;

        std::vector<Recorder::Entry> expectZone, expectRunner;
        bool before = false;
        for (int k = 0; k < 24; ++k) {
            // The boxes overlap while x is between -1.5 and 1.5. That gives enter at k = 6 (x =
            // -1.4), stay for k = 7 to 17 and exit at k = 18 (x = 1.6). No position comes closer
            // than about 0.1 to a limit, so collision margins and rounding cannot shift a message
            // by a step.
            const float x = -2.9f + 0.25f * static_cast<float>(k);
            s.runner->transform().position({x, 0, 0});
            world.Step(0.02);  // one physics step per frame
            const bool now = x + 0.5f > -1 && x - 0.5f < 1;
            // Overlap now and in the step before decides the message: new is enter, continued is
            // stay, just ended is exit, and none in either step means no message at all.
            const char* what = now && !before ? "enter" : now ? "stay" : before ? "exit" : nullptr;
            if (what) {
                // The count is read after the step and must equal the one the handler saw during
                // it, so a message delivered a step late fails.
                expectZone.push_back({world.frameCount(), std::string(what) + " " + s.runnerShape->name});
                expectRunner.push_back({world.frameCount(), std::string(what) + " Zone"});
            }
            before = now;
        }
        EXPECT_EQ(zoneLog.log, expectZone);
        EXPECT_EQ(shapeLog.log, expectRunner);
        // The body above a child collider hears the same messages as the child, in the same
        // frames.
        if (bodyLog) { EXPECT_EQ(bodyLog->log, expectRunner); }
    }
}

TEST(Triggers, ThePickupTriggerOfABodilessCharacterFindsAPartAsleepOnTheTrack) {
    World world;
    GameObject& track = world.CreateObject("Track");
    track.transform().position({0, -0.5f, 0});
    track.AddComponent<BoxCollider>().size({100, 1, 6});
    GameObject& part = world.CreateObject("Part");
    part.transform().position({10, 0.1f, 0});
    part.AddComponent<BoxCollider>().size({1, 0.2f, 0.5f});
    part.AddComponent<Rigidbody>().mass(5);
    GameObject& character = world.CreateObject("Character");
    GameObject& pickup = world.CreateObject("PickupTrigger", &character.transform());
    pickup.transform().localPosition({0, 0.9f, 0});
    auto& trigger = pickup.AddComponent<CapsuleCollider>();
    trigger.isTrigger(true);
    trigger.height(1.8f);
    auto& log = pickup.AddComponent<Recorder>();
    // Time for the part to settle and fall asleep. The assertion after it matters: with the part
    // still awake, the test would not show that a sleeping body is found.
    world.StepSeconds(4);
    ASSERT_TRUE(part.GetComponent<Rigidbody>()->IsSleeping());
    // Stops at the first message, so the character's position afterwards is where contact began.
    // Two hundred strides of 0.16 reach x = 32, well past the part, so a missed contact ends the
    // loop instead of hanging it.
    for (int i = 0; i < 200 && log.log.empty(); ++i) {
        character.transform().Translate({0.16f, 0, 0});
        world.Step(0.02);
    }
    ASSERT_FALSE(log.log.empty());
    EXPECT_EQ(log.log.front().what, "enter Part");
    // Contact is due near x = 9: the part's centre less its half width and the capsule's radius.
    // The tolerance of 0.2 leaves room for one stride of 0.16, since the first overlap is seen
    // only at the end of a stride.
    EXPECT_NEAR(character.transform().position().x, 10 - 0.5f - 0.5f, 0.2f);
    // The part was not pushed or woken by a trigger passing through it.
    EXPECT_TRUE(part.GetComponent<Rigidbody>()->IsSleeping());
}

TEST(Triggers, NothingIsReportedWithoutABodyOrAcrossLayersThatIgnoreEachOther) {
    World world;
    LayerMask::SetLayerName(8, "Player");
    LayerMask::SetLayerName(9, "Gate");
    GameObject& gate = world.CreateObject("Gate");
    gate.layer = LayerMask::NameToLayer("Gate");
    gate.AddComponent<BoxCollider>().isTrigger(true);
    auto& gateLog = gate.AddComponent<Recorder>();
    // All three objects sit at the origin and overlap throughout. This one is silent because
    // neither it nor the gate has a body; the next has a body but is kept out by its layer.
    GameObject& bodiless = world.CreateObject("Bodiless");
    bodiless.AddComponent<SphereCollider>();
    GameObject& ignored = world.CreateObject("Ignored");
    ignored.layer = LayerMask::NameToLayer("Player");
    ignored.AddComponent<SphereCollider>();
    ignored.AddComponent<Rigidbody>().isKinematic(true);
    Physics::IgnoreLayerCollision(8, 9);
    world.StepFrames(10);
    EXPECT_TRUE(gateLog.log.empty());
    // Asked with the layers swapped: ignoring holds in both directions.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // Passing false lifts the ignoring, and the next step reports the overlap as new. The single
    // entry also shows that the bodiless sphere still makes no pair.
    Physics::IgnoreLayerCollision(8, 9, false);
    world.Step(0.02);
    ASSERT_EQ(gateLog.log.size(), 1u);
    EXPECT_EQ(gateLog.log[0].what, "enter Ignored");
}

TEST(Triggers, AZoneSwitchedOffLosesItsContactsSilentlyAndEntersAgainWhenBack) {
    World world;
    GameObject& zone = world.CreateObject("Zone");
    zone.AddComponent<BoxCollider>().isTrigger(true);
    GameObject& runner = world.CreateObject("Runner");
    runner.AddComponent<SphereCollider>();
    runner.AddComponent<Rigidbody>().isKinematic(true);
    auto& log = runner.AddComponent<Recorder>();
    world.Step(0.02);
    world.Step(0.02);
    // Switching the zone off drops the pair without an exit, so code that counts enters against
    // exits cannot rely on one here. Once the zone is back, the same overlap is an enter again,
    // not a stay.
    zone.SetActive(false);
    world.Step(0.02);
    zone.SetActive(true);
    world.Step(0.02);
    std::vector<std::string> seen;
    for (auto& e : log.log) seen.push_back(e.what);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter Zone", "stay Zone", "enter Zone"}));
}

TEST(Triggers, AHandlerThatThrowsIsReportedAndTheOtherSideStillHears) {
    struct Thrower : Component {
        // The step has to catch this itself: it must not escape from Step, nor keep the message
        // from the runner.
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("broken pickup"); }
    };
    World world;
    SetLogQuiet(true);
    GameObject& zone = world.CreateObject("Zone");
    zone.AddComponent<BoxCollider>().isTrigger(true);
    zone.AddComponent<Thrower>();
    GameObject& runner = world.CreateObject("Runner");
    runner.AddComponent<SphereCollider>();
    runner.AddComponent<Rigidbody>().isKinematic(true);
    auto& log = runner.AddComponent<Recorder>();
    world.Step(0.02);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // log quiet for later tests.
    SetLogQuiet(false);
    ASSERT_EQ(log.log.size(), 1u);
    EXPECT_EQ(log.log[0].what, "enter Zone");
}

TEST(Triggers, APartThatChangesKindOrLayerInsideThePickupStaysOnePair) {
    constexpr int kPickups = 10, kCarried = 11, kDropped = 12, kCharacter = 13;
    World world;
    // Set from the start but without effect until the part is put on kDropped at the end.
    Physics::IgnoreLayerCollision(kDropped, kCharacter);
    GameObject& character = world.CreateObject("Character");
    character.layer = kCharacter;
    character.AddComponent<BoxCollider>().isTrigger(true);
    character.AddComponent<Rigidbody>().isKinematic(true);
    auto& pickupLog = character.AddComponent<Recorder>();
    GameObject& stack = world.CreateObject("Stack");
    // The stack has no collider and stands 30 up, so it makes no pair of its own; it serves as the
    // body the part is moved under.
    stack.AddComponent<Rigidbody>().isKinematic(true);
    stack.transform().position({0, 30, 0});
    GameObject& part = world.CreateObject("Part");
    part.layer = kPickups;
    part.AddComponent<BoxCollider>().size({0.5f, 0.2f, 0.5f});
    Rigidbody& body = part.AddComponent<Rigidbody>();
    // Without this the part would start to fall whenever it is not kinematic and could drift out
    // of the trigger.
    body.useGravity(false);
    auto& partLog = part.AddComponent<Recorder>();
    world.Step(0.02);
    // Joining the stack inside the trigger: kinematic, carried layer, then under the stack's body
    // (losing its own); the character's layer changes too. Each change is followed by a step.
    using Change = void (*)(GameObject& part, GameObject& character, GameObject& stack);
    // The lambdas capture nothing, so they convert to plain function pointers; the constexpr layer
    // numbers can be used in them without a capture.
    const Change changes[] = {
        [](GameObject& p, GameObject&, GameObject&) { p.GetComponent<Rigidbody>()->isKinematic(true); },
        [](GameObject& p, GameObject&, GameObject&) { p.layer = kCarried; },
        [](GameObject& p, GameObject&, GameObject&) { p.GetComponent<Rigidbody>()->isKinematic(false); },
        [](GameObject&, GameObject& c, GameObject&) { c.layer = kPickups; },
        [](GameObject& p, GameObject&, GameObject& s) {
            // The part's own body goes off first, so the collider then belongs to the stack's
            // body. The part has to keep its world position when reparented: at the stack's height
            // it would leave the trigger and log an exit.
            p.GetComponent<Rigidbody>()->enabled(false);
            p.transform().SetParent(&s.transform(), true);
        },
        [](GameObject&, GameObject& c, GameObject&) { c.layer = kCharacter; },
    };
    for (Change change : changes) {
        change(part, character, stack);
        world.Step(0.02);
    }
    // The two still overlap, but an ignored pair counts as ended: one exit in the first step, then
    // silence in the second.
    part.layer = kDropped;  // a part knocked off the stack: the two now ignore each other
    world.Step(0.02);
    world.Step(0.02);
    for (auto* log : {&pickupLog, &partLog}) {
        std::vector<std::string> seen;
        // Keeps just the word before the space, since the kind of message is what is compared
        // here.
        for (auto& e : log->log) seen.push_back(e.what.substr(0, e.what.find(' ')));
        std::vector<std::string> expected{"enter"};
        // One stay for each entry in changes, as each is followed by one step. Adding a change
        // means raising this number.
        expected.insert(expected.end(), 6, "stay");
        expected.push_back("exit");
        EXPECT_EQ(seen, expected);
    }
}

TEST(Triggers, BothSidesHearTheEnterEvenWhenTheFirstSwitchesItselfOff) {
    // A pickup that is collected on contact: its object goes off in its own handler.
    struct Collect : Component {
        // The object goes inactive while the enter is still being handed out, so the other side's
        // message must not depend on this side still being active.
        void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
    };
    // Both creation orders are run with both choices of collector, so the result cannot rest on
    // which side happens to be told first.
    for (bool zoneFirst : {true, false}) {
        for (bool zoneCollects : {true, false}) {
            SCOPED_TRACE(std::string(zoneFirst ? "zone made first" : "runner made first") +
                         (zoneCollects ? ", zone switches off" : ", runner switches off"));
            World world;
            GameObject* zone = nullptr;
            GameObject* runner = nullptr;
            auto makeZone = [&] {
                zone = &world.CreateObject("Zone");
                zone->AddComponent<BoxCollider>().isTrigger(true);
            };
            auto makeRunner = [&] {
                runner = &world.CreateObject("Runner");
                runner->AddComponent<SphereCollider>();
                runner->AddComponent<Rigidbody>().isKinematic(true);
            };
            if (zoneFirst) makeZone(), makeRunner();
            else makeRunner(), makeZone();
            auto& zoneLog = zone->AddComponent<Recorder>();
            auto& runnerLog = runner->AddComponent<Recorder>();
            (zoneCollects ? zone : runner)->AddComponent<Collect>();
            world.Step(0.02);
            ASSERT_EQ(zoneLog.log.size(), 1u);
            ASSERT_EQ(runnerLog.log.size(), 1u);
            // Frame 1 is the first step: both enters belong to the step in which the overlap was
            // found, even for the side told second.
            EXPECT_EQ(zoneLog.log[0], (Recorder::Entry{1, "enter Runner"}));
            EXPECT_EQ(runnerLog.log[0], (Recorder::Entry{1, "enter Zone"}));
        }
    }
}

// A part asleep inside a zone makes a pair neither side computes: it stays every step for as long
// as they rest, and leaves in the one step where either is taken far away by code.
TEST(Triggers, APartAsleepInAZoneStaysEveryStepAndLeavesOnceWhenEitherIsTakenAway) {
    enum class Away { ZoneMoved, PartMoved };
    for (Away away : {Away::ZoneMoved, Away::PartMoved}) {
        SCOPED_TRACE(static_cast<int>(away));
        World world;
        GameObject& track = world.CreateObject("Track");
        track.transform().position({0, -0.5f, 0});
        track.AddComponent<BoxCollider>().size({100, 1, 6});
        GameObject& zone = world.CreateObject("Zone");
        zone.transform().position({0, 0.5f, 0});
        // The sphere rests on the track and the part lies in its lowest 0.2, so they overlap from
        // the start. The zone has no body, so once the part sleeps nothing in the pair is moving.
        zone.AddComponent<SphereCollider>().isTrigger(true);
        auto& log = zone.AddComponent<Recorder>();
        GameObject& part = world.CreateObject("Part");
        part.transform().position({0, 0.1f, 0});
        part.AddComponent<BoxCollider>().size({1, 0.2f, 0.5f});
        Rigidbody& body = part.AddComponent<Rigidbody>();
        body.mass(5);
        world.StepSeconds(4);
        ASSERT_TRUE(body.IsSleeping());
        // Drops the enter and the stays logged while the part settled, so the ten steps below must
        // account for exactly ten entries.
        log.log.clear();
        for (int i = 0; i < 10; ++i) world.Step(0.02);
        ASSERT_EQ(log.log.size(), 10u);
        for (const auto& e : log.log) EXPECT_EQ(e.what, "stay Part");
        log.log.clear();
        // Either one is set 40 away by code, with no call to wake the part. The move alone has to
        // end the pair.
        if (away == Away::ZoneMoved) zone.transform().position({40, 0.5f, 0});
        else part.transform().position({-40, 0.1f, 0});
        for (int i = 0; i < 5; ++i) world.Step(0.02);
        // Five steps yield a single entry: the exit comes once and no stay follows it.
        ASSERT_EQ(log.log.size(), 1u);
        EXPECT_EQ(log.log[0].what, "exit Part");
        // The pair must also be gone from the world's own count, not merely silent.
        EXPECT_EQ(PhysicsWorld::Of(world).triggerPairCount(), 0);
    }
}
