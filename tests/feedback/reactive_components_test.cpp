// The small components that let scenes react without code: activation and trigger wiring,
// timed removal, children switched on and off, pooled particles and the on-screen log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "feedback/ActivateDeactivateMe.h"
#include "feedback/DeactivateMeAfter.h"
#include "feedback/Logger.h"
#include "feedback/OnAnimationEnd.h"
#include "feedback/OnEnableDisableAction.h"
#include "feedback/OnTriggerActions.h"
#include "feedback/ParticleWorker.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "feedback/SounderMixer.h"
#include "services/ObjectPooler.h"

using namespace engine;

// The extra response at scene start belongs to OnEnableDisableAction alone; OnEnableAction answers
// each activation once.
TEST(ActivationWiring, EnableResponsesRunTwiceAtSceneStartAndDisableOnesOnDeactivation) {
    std::vector<std::string> heard;  // outlives the world, whose end deactivates the gate once more
    World world;
    GameObject* gate = nullptr;
    {
        // The listeners are attached inside the scope, before the gate wakes, so they hear its
        // very first activation.
        World::BuildScope scope(world);
        gate = &world.CreateObject("Gate");
        auto& both = gate->AddComponent<OnEnableDisableAction>();
        both.OnEnableAction.AddListener([&] { heard.push_back("both on"); });
        both.OnDisableAction.AddListener([&] { heard.push_back("both off"); });
        auto& onlyOn = gate->AddComponent<OnEnableAction>();
        onlyOn.OnEnableActionInvoker.AddListener([&] { heard.push_back("on"); });
    }
    world.Step();
    gate->SetActive(false);
    gate->SetActive(true);
    // The first two entries are the activation and the third is the repeat at the start of the
    // first frame. Then come the deactivation and the second activation, which has no repeat.
    EXPECT_EQ(heard, (std::vector<std::string>{"both on", "on", "both on", "both off", "both on", "on"}));
}

TEST(TriggerWiring, ResponsesHearEveryColliderEnteringAndLeavingAndTheReporterNamesIt) {
    World world;
    GameObject& zone = world.CreateObject("PickupTrigger");
    zone.AddComponent<BoxCollider>().isTrigger(true);
    auto& actions = zone.AddComponent<OnTriggerActions>();
    auto& reporter = zone.AddComponent<TriggerReporter>();
    std::vector<std::string> heard;
    actions.OnTriggerEnterAction.AddListener([&] { heard.push_back("enter"); });
    actions.OnTriggerExitAction.AddListener([&] { heard.push_back("exit"); });
    reporter.OnEnterReported.AddListener([&](Collider* c) { heard.push_back("entered " + c->gameObject().name); });
    reporter.OnExitReported.AddListener([&](Collider* c) { heard.push_back("left " + c->gameObject().name); });
    GameObject& part = world.CreateObject("LadderPart");
    // Starts well outside the zone, so the first step sees no overlap and the enter comes from the
    // move alone.
    part.transform().position({5, 0, 0});
    part.AddComponent<SphereCollider>();
    // Kinematic, so gravity and contacts leave the part alone and only the position writes below
    // move it.
    part.AddComponent<Rigidbody>().isKinematic(true);
    world.Step(0.02);
    part.transform().position({0, 0, 0});
    world.Step(0.02);
    // A second step with the part still inside: entering must be told once, not on each step of
    // the overlap.
    world.Step(0.02);
    part.transform().position({5, 0, 0});
    world.Step(0.02);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "entered LadderPart", "exit", "left LadderPart"}));
}

TEST(TimedRemoval, ADestroyAfterAtItsDefaultRemovesItsObjectFiveSecondsAfterActivation) {
    World world;
    GameObject& burst = world.CreateObject("Burst");
    burst.AddComponent<DestroyAfter>();
    // The object is destroyed during the test, after which `burst` must not be used. The Ref can
    // still be asked and turns false.
    Ref<GameObject> alive(burst);
    world.StepSeconds(4.9);
    EXPECT_TRUE(alive);
    // Brings the total to 5.1 s, just past the default; the check before it stood at 4.9 s.
    world.StepSeconds(0.2);
    EXPECT_FALSE(alive);
}

TEST(TimedRemoval, DeactivateMeAfterSwitchesItsObjectOffAfterTheTimer) {
    World world;
    GameObject* popup = nullptr;
    {
        World::BuildScope scope(world);
        popup = &world.CreateObject("Popup");
        // Set inside the scope, so the popup wakes with 0.5 s already in place.
        popup->AddComponent<DeactivateMeAfter>().timer = 0.5f;
    }
    world.StepSeconds(0.45);
    EXPECT_TRUE(popup->activeSelf());
    // 0.45 + 0.1 = 0.55 s, just past the timer. The object is switched off, not destroyed, so
    // `popup` can still be read.
    world.StepSeconds(0.1);
    EXPECT_FALSE(popup->activeSelf());
}

TEST(TimedRemoval, AClipEndDeactivatesOrDestroysAfterTellingItsListeners) {
    World world;
    GameObject& a = world.CreateObject("Popup");
    auto& keep = a.AddComponent<DeactivateAfterANimationEnd>();
    GameObject& b = world.CreateObject("Burst");
    auto& gone = b.AddComponent<DeactivateAfterANimationEnd>();
    // `keep` stays at the default, which deactivates; only `gone` destroys its object.
    gone.destroyObjectONEnd = true;
    int started = 0, ended = 0;
    keep.OnAnimationStarted.Add([&] { ++started; });
    keep.OnAnimationEnded.Add([&] { ++ended; });
    keep.OnClipStarted();
    keep.OnClipEnd();
    gone.OnClipStarted();  // nobody listens: nothing to tell
    gone.OnClipEnd();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    // Deactivation takes effect within OnClipEnd itself, with no frame stepped.
    EXPECT_FALSE(a.activeSelf());
    Ref<GameObject> burst(b);
    // Destruction waits for the world to step, so the object is still there and active here, and
    // taking a Ref to it is still valid.
    EXPECT_TRUE(b.activeSelf());
    world.StepFrames(2);
    EXPECT_FALSE(burst);

    auto& end = world.CreateObject("Text").AddComponent<OnAnimationEnd>();
    int responses = 0;
    end.OnAnimationEndEvent.AddListener([&] { ++responses; });
    end.OnAnimationEnded();
    EXPECT_EQ(responses, 1);
}

TEST(ActivateDeactivateMe, HidesItsChildrenAtStartUnlessVisited) {
    // Each case gets a world of its own, because `visited` is read when the component starts and
    // ActivateMe changes it.
    for (bool visited : {false, true}) {
        World world;
        GameObject* holder = nullptr;
        GameObject* child = nullptr;
        ActivateDeactivateMe* switcher = nullptr;
        {
            World::BuildScope scope(world);
            holder = &world.CreateObject("Checkpoint");
            child = &world.CreateObject("Flag", &holder->transform());
            switcher = &holder->AddComponent<ActivateDeactivateMe>();
            switcher->visited = visited;
        }
        world.Step();
        // Not visited hides the child at start, visited leaves it shown, so the child's state
        // equals the flag in both cases.
        EXPECT_EQ(child->activeSelf(), visited);
        switcher->ActivateMe();
        EXPECT_TRUE(child->activeSelf());
        EXPECT_TRUE(switcher->visited);
        switcher->DeactivateMe();
        EXPECT_FALSE(child->activeSelf());
        // Hiding the children again does not undo the visit: ActivateMe sets the flag and
        // DeactivateMe leaves it as it is.
        EXPECT_TRUE(switcher->visited);
    }
}

TEST(ParticleWorker, TwoQuickBurstsUseTwoEffectsPlacedAtTheWorker) {
    World world;
    const Template& sparkle = world.RegisterTemplate("Sparkle", [](GameObject& r) { r.AddComponent<ParticleSystem>(); });
    GameLogic::ObjectPooler* pooler = nullptr;
    {
        World::BuildScope scope(world);
        pooler = &world.CreateObject("Pool").AddComponent<GameLogic::ObjectPooler>();
        // Two pools with the same effect, so that selectedid = 1 has to pick the second. Its three
        // effects leave one spare after two bursts.
        pooler->poolObjects.resize(2);
        pooler->poolObjects[0].prefab = &sparkle;
        pooler->poolObjects[1].prefab = &sparkle;
        pooler->poolObjects[1].maxCount = 3;
    }
    GameObject& crystal = world.CreateObject("Crystal");
    // Away from the origin, so an effect left where it was created would fail the position check.
    crystal.transform().position({7, 1, -1});
    auto& worker = crystal.AddComponent<ParticleWorker>();
    worker.selectedid = 1;
    world.Step();
    worker.PlayParticle();
    // No frame passes between the bursts, so the first effect is still in use and the second burst
    // has to take another.
    worker.PlayParticle();
    int playing = 0;
    for (auto& e : pooler->poolObjects[1].specializedObjects) {
        // Effects that have emitted nothing were not taken. Were both bursts sent to one effect,
        // `playing` would end at 1.
        if (e->emittedTotal() == 0) continue;
        ++playing;
        EXPECT_EQ(e->emittedTotal(), 10);
        EXPECT_TRUE(e->gameObject().activeInHierarchy());
        EXPECT_EQ(e->transform().position(), Vector3(7, 1, -1));
    }
    EXPECT_EQ(playing, 2);
}

TEST(Logger, ShowsTheLogInItsPanelKeepingTheLatestText) {
    World world;
    Application::isEditor(true);
    SetLogQuiet(true);
    GameObject& panel = world.CreateObject("LogBox");
    auto& box = panel.AddComponent<RectTransform>();
    auto& label = world.CreateObject("LogText", &panel.transform()).AddComponent<Text>();
    // The panel starts hidden; the logger has to show it on waking.
    panel.SetActive(false);
    Logger* logger = nullptr;
    {
        World::BuildScope scope(world);
        logger = &world.CreateObject("Logger").AddComponent<Logger>();
        logger->box = &box;
        logger->debugText = &label;
    }
    // No frame has been stepped: the logger wakes when the build scope closes, so its first lines
    // are already in the label.
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(box.sizeDelta.y, 200);
    // rfind with position 0 looks only at the start of the text, so this is a "starts with" test.
    // The time that follows changes from run to run, so only its AM or PM ending is checked.
    EXPECT_EQ(label.text().rfind("[Log] : \n\n[Log] : Starting log... ", 0), 0u) << label.text();
    EXPECT_TRUE(label.text().ends_with(" PM\n\n[Log] : \n\n") || label.text().ends_with(" AM\n\n[Log] : \n\n"));

    LogWarning("the ladder is short");
    EXPECT_TRUE(label.text().ends_with("[Warning] : the ladder is short\n\n"));
    EXPECT_EQ(Logger::debugLog(), label.text());
    // These lines come to 6490 characters: 10 of 20, 90 of 21 and 200 of 22. That overfills the
    // panel, so the oldest text is cut and the newest line stays whole.
    for (int i = 0; i < 300; ++i) DebugLog("climbing " + std::to_string(i));
    EXPECT_EQ(label.text().size(), Logger::kKeptCharacters);
    EXPECT_TRUE(label.text().ends_with("[Log] : climbing 299\n\n"));

    logger->ToggleBox();
    EXPECT_EQ(box.sizeDelta.y, 1080);
    logger->ToggleBox();
    EXPECT_EQ(box.sizeDelta.y, 200);

    // Once the logger is gone, messages reach nothing of it.
    world.Destroy(logger->gameObject());
    world.Step();
    DebugLog("after");
    EXPECT_FALSE(label.text().ends_with("after\n\n"));
    // The quiet setting is global and would otherwise carry over into the tests that run next.
    SetLogQuiet(false);
}

// Another component may schedule these before their own component wakes (an inactive popup, a
// mixer in a scene still being built): the methods exist from the moment the component is added.
TEST(ScheduledFeedback, ThePopupsAndTheMixersMethodsCanBeScheduledBeforeTheyWake) {
    World world;
    std::vector<std::string> errors;
    int sink = AddLogSink([&](LogLevel l, std::string_view m) { if (l == LogLevel::Error) errors.emplace_back(m); });
    SetLogQuiet(true);
    GameObject& hidden = world.CreateObject("hidden");
    // The object stays inactive throughout, so neither component wakes before its method is
    // scheduled by name.
    hidden.SetActive(false);
    auto& popup = hidden.AddComponent<PopupValueDisplayHandler>();
    auto& mixer = hidden.AddComponent<SounderMixer>();
    popup.Invoke("DisableAnimator", 0.5f);
    mixer.Invoke("PitchHandler", 0.5f);
    SetLogQuiet(false);
    RemoveLogSink(sink);
    // No time is stepped, so both calls are still waiting and the methods themselves do not run.
    EXPECT_TRUE(popup.IsInvoking("DisableAnimator"));
    EXPECT_TRUE(mixer.IsInvoking("PitchHandler"));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}
