// The animator, the character's controller and the animation handler: requests, the knock-down
// after an enemy hit, and running again once the fall has played out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "feedback/Sounder.h"
#include "feedback/SounderMixer.h"
#include "content/CharacterAnimation.h"
#include "player/AnimationHandler.h"
#include "services/ServiceTicker.h"
#include "support/Allocations.h"
#include "services/GameAssets.h"

namespace {

using game::CharacterAnimation;

// Reads layer 0, the only one the animator has.
std::string_view StateOf(const engine::Animator& a) { return a.GetCurrentAnimatorStateInfo(0).name(); }

// Stands in for the forward drive, which asks for its running animation on every physics step.
struct RunningDrive : engine::Component {
    // Must be set before the next physics step, because FixedUpdate uses it without a check.
    AnimationHandler* handler = nullptr;
    void FixedUpdate() override { handler->AnimatorTransition("Run", "drive"); }
};

// The character with its handler and sound player, the model child with the animator, and the
// scene's event holder, ticker and mixer.
struct CharacterScene {
    engine::World world;
    engine::RecordingAudio& audio = engine::Audio::Install<engine::RecordingAudio>();
    GlobalEventHolder* geh = nullptr;
    ServiceTicker* ticker = nullptr;
    AnimationHandler* handler = nullptr;
    engine::Animator* animator = nullptr;
    SoundClipsHolder& clips = world.assets().Get<SoundClipsHolder>("clips");
    int slowdowns = 0;

    CharacterScene() {
        // Open until the constructor ends, so the services, the mixer and the character are built
        // as one scene and no frame runs in between.
        engine::World::BuildScope scope(world);
        auto& services = world.CreateObject("services");
        geh = &services.AddComponent<GlobalEventHolder>();
        ticker = &services.AddComponent<ServiceTicker>();

        auto& soundON = world.assets().Get(GameAssets::kSoundON);
        // The mixer gets a pointer to this flag, which is set here so that the hit can be heard.
        soundON.Value = true;
        auto& hit = world.assets().Get<engine::AudioClip>("hit");
        hit.samples.assign(100, 0.2f);
        // The character's sound entry names a clip by its index in this list: EnemyHit with 0
        // leads to this one clip, which the knock-down test looks for.
        clips.allClips = {&hit};
        auto& mixerObject = world.CreateObject("mixer");
        auto& source = world.CreateObject("source", &mixerObject.transform()).AddComponent<engine::AudioSource>();
        auto& mixer = mixerObject.AddComponent<SounderMixer>();
        mixer.soundON = &soundON;
        mixer.audioClips = &clips;
        mixer.sources = {&source};

        auto& character = world.CreateObject("character");
        auto& model = world.CreateObject("model", &character.transform());
        animator = &model.AddComponent<engine::Animator>();
        animator->runtimeAnimatorController = &CharacterAnimation::Controller(world.assets());
        handler = &character.AddComponent<AnimationHandler>();
        handler->animator = animator;
        character.AddComponent<Sounder>().MySounds = {{"EnemyHit", 0}};
    }
    // Each test calls this itself before it raises an event. The first step gets the components
    // running, and only then is the slowdown listener added, so the count starts at 0.
    void Start() {
        world.Step();
        geh->OnEnemyHitSlowDownRequested.Add([this] { ++slowdowns; });
    }
    // Looks for the handler's checker among the ticker's callbacks by building an equal delegate
    // from the same object and method. It is true while at least one is registered, so it cannot
    // tell one checker from two.
    bool CheckerRunning() const {
        return ticker->OnServiceTick.Contains(
            ServiceTicker::OnServiceTickDelegate::Of(handler, &AnimationHandler::AnimationStoppedWorkerChecker));
    }
};

}  // namespace

TEST(AnimationHandler, TheLastRequestOfAFrameWins) {
    CharacterScene s;
    s.Start();
    s.handler->AnimatorTransition("Run", "drive");
    s.handler->AnimatorTransition("Climb", "crawler");
    // No frame has run yet, so it is the second request itself that cleared the first trigger, not
    // a transition that used it up.
    EXPECT_FALSE(s.animator->GetTrigger("Run"));
    EXPECT_TRUE(s.animator->GetTrigger("Climb"));
    s.world.Step();
    EXPECT_EQ(StateOf(*s.animator), "Climb");
}

TEST(AnimationHandler, LandingAndIddleAreSetButNeverCleared) {
    CharacterScene s;
    s.Start();
    s.handler->AnimatorTransition("Iddle");
    s.handler->AnimatorTransition("Landing");
    EXPECT_TRUE(s.animator->GetTrigger("Iddle")) << "a landing request does not clear a pending idle";
    // Run and FallFlat each clear the other requests that can be cleared. Landing and Iddle stay
    // pending through both, while Run gives way to FallFlat.
    s.handler->AnimatorTransition("Run");
    s.handler->AnimatorTransition("FallFlat");
    EXPECT_TRUE(s.animator->GetTrigger("Landing"));
    EXPECT_TRUE(s.animator->GetTrigger("Iddle"));
    EXPECT_FALSE(s.animator->GetTrigger("Run"));

    // Iddle is still pending from before, so the proof that the event reached the handler is that
    // FallFlat is gone.
    s.geh->OnRequestIddlePose.Invoke();
    EXPECT_TRUE(s.animator->GetTrigger("Iddle"));
    EXPECT_FALSE(s.animator->GetTrigger("FallFlat")) << "the idle request goes through the same door";
}

TEST(AnimationHandler, AnEnemyHitKnocksTheCharacterDownUntilTheFallHasPlayedOut) {
    CharacterScene s;
    s.Start();
    s.handler->AnimatorTransition("Run");
    s.world.Step();
    ASSERT_EQ(StateOf(*s.animator), "Run");

    s.geh->OnEnemyHit.Invoke();
    // The world has not been stepped since the hit, so the slowdown, the trigger and the sound all
    // come from within the event call.
    EXPECT_EQ(s.slowdowns, 1) << "the slowdown is asked for at the hit";
    EXPECT_TRUE(s.animator->GetTrigger("FallFlat"));
    // An assertion, not an expectation, because the next line reads the first element.
    ASSERT_EQ(s.audio.played.size(), 1u);
    EXPECT_EQ(s.audio.played[0].clip, s.clips.allClips[0]) << "the hit sounds";

    // The drive keeps asking for its running animation on every physics step of the fall, the
    // first of them before the controller has taken the fall.
    s.handler->gameObject().AddComponent<RunningDrive>().handler = s.handler;
    // The limit of 200 frames ends the loop if the checker never goes away; the check after the
    // loop then reports it.
    int frames = 0;
    float lastFallTime = 0;
    while (s.CheckerRunning() && frames < 200) {
        s.world.Step();
        ++frames;
        // One request came with the hit and one more comes with each frame: after 10 frames the
        // count is 11.
        EXPECT_EQ(s.slowdowns, 1 + frames) << "once per frame of the fall, frame " << frames;
        // The time starts at 0, so a first frame in any state but the fall would fail too. Once
        // the state changes, the last time seen must have reached 1, the end of the fall.
        if (StateOf(*s.animator) == "Fall Flat") lastFallTime = s.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
        else EXPECT_GE(lastFallTime, 1.0f) << "the fall is not cut short, frame " << frames;
    }
    EXPECT_FALSE(s.CheckerRunning());
    // The length in seconds times 60 gives frames at 60 a second, rounded down. Up to two more are
    // allowed for entering the fall and noticing its end.
    const int fallFrames = static_cast<int>(CharacterAnimation::kFallFlatLength * 60);
    EXPECT_GE(frames, fallFrames);
    EXPECT_LE(frames, fallFrames + 2);
    EXPECT_EQ(StateOf(*s.animator), "Run");

    // The running requests go on during these frames, so they alone must not bring the slowdowns
    // back.
    s.world.StepFrames(5);
    EXPECT_EQ(s.slowdowns, 1 + frames) << "no requests once the character is up";
}

TEST(AnimationHandler, AHitWhileAlreadyDownAtTheEndRequestsRunOnItsFirstFrame) {
    CharacterScene s;
    s.Start();
    // Starts the fall at normalized time 1, already played out, so the checker finds it finished
    // on its first tick.
    s.animator->Play("Fall Flat", 1.0f);
    s.geh->OnEnemyHit.Invoke();
    s.world.Step();
    EXPECT_FALSE(s.CheckerRunning());
    // One slowdown at the hit and one from the single tick. The checker's request for Run and the
    // animator's change of state both fit into that one step.
    EXPECT_EQ(s.slowdowns, 2);
    EXPECT_EQ(StateOf(*s.animator), "Run");
}

TEST(AnimationHandler, ASecondHitDuringTheFallChecksTwiceAFrameUntilTheFallEnds) {
    CharacterScene s;
    s.Start();
    s.geh->OnEnemyHit.Invoke();
    s.world.StepFrames(10);
    // One at the hit and ten from the frames. The second hit makes it 12 at once, and the next
    // frame adds two, one for each registered checker, which gives 14.
    ASSERT_EQ(s.slowdowns, 11);
    s.geh->OnEnemyHit.Invoke();
    EXPECT_EQ(s.slowdowns, 12);
    s.world.Step();
    EXPECT_EQ(s.slowdowns, 14) << "both checkers ask";
    for (int i = 0; i < 200 && s.CheckerRunning(); ++i) s.world.Step();
    EXPECT_FALSE(s.CheckerRunning()) << "the fall's end removes both";
    // How many frames the rest of the fall took does not matter here, so the count is stored and
    // only compared with itself.
    const int settled = s.slowdowns;
    s.world.StepFrames(3);
    EXPECT_EQ(s.slowdowns, settled);
    EXPECT_EQ(StateOf(*s.animator), "Run");
}

TEST(AnimationHandler, RunningRequestsAndTheFallsFramesAllocateNothing) {
    CharacterScene s;
    // A recorder that keeps a list of played sounds could allocate on its own, so a silent backend
    // takes its place. The scene's audio reference belongs to the replaced recorder and is not
    // used from here on.
    engine::Audio::SetBackend(std::make_unique<engine::SilentAudio>());
    s.handler->gameObject().AddComponent<RunningDrive>().handler = s.handler;
    s.Start();
    // These frames come before the counter exists, so allocations on first use are not counted.
    // The five frames after the hit do the same for the fall.
    s.world.StepFrames(30);
    {
        testing_support::AllocationCounter counter;
        s.world.StepFrames(120);
        EXPECT_EQ(counter.count(), 0u) << "running";
    }
    s.geh->OnEnemyHit.Invoke();
    s.world.StepFrames(5);
    {
        testing_support::AllocationCounter counter;
        s.world.StepFrames(50);
        EXPECT_EQ(counter.count(), 0u) << "falling";
    }
    // The checker is still registered after 5 + 50 frames, so the measured stretch lay wholly
    // within the fall.
    ASSERT_TRUE(s.CheckerRunning());
}

TEST(CharacterAnimation, EveryTriggerOfTheGameLeadsToItsState) {
    struct Case { const char* from; const char* trigger; const char* state; };
    // Each row reads: from this state, with this trigger, this state after one step. In the rows
    // that keep their state the trigger has no effect within that step.
    const Case cases[] = {
        {"Iddle", "Run", "Run"},           {"Run", "RunOver", "Run Over"},   {"Run Over", "Run", "Run"},
        {"Run", "Climb", "Climb"},         {"Climb", "Run", "Run"},          {"Climb", "RunOver", "Run Over"},
        {"Run", "FallFlat", "Fall Flat"},  {"Climb", "FallFlat", "Fall Flat"}, {"Climb", "HitWall", "Hit Wall"},
        {"Run", "Fly", "Fly"},             {"Climb", "Fly", "Fly"},          {"Fly", "Landing", "Landing"},
        {"Run", "Iddle", "Iddle"},         {"Fly", "HokeyPokey", "Hokey Pokey"},
        // What is down stays down, and a landing is not cut by the flight it ends.
        {"Fall Flat", "Run", "Fall Flat"}, {"Hit Wall", "Run", "Hit Wall"}, {"Landing", "Fly", "Landing"},
    };
    engine::World world;
    auto& animator = world.CreateObject("model").AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &CharacterAnimation::Controller(world.assets());
    for (const Case& c : cases) {
        // Without this a trigger that a row left unused would stay set and could fire in the next
        // one, as Run does after the row that stays in Fall Flat.
        animator.enabled(false);
        animator.enabled(true);  // from the default state with no trigger set
        animator.Play(c.from);
        animator.SetTrigger(c.trigger);
        world.Step();
        EXPECT_EQ(StateOf(animator), c.state) << c.trigger << " from " << c.from;
    }

    const auto& controller = CharacterAnimation::Controller(world.assets());
    // The index is used without a check; the table above has already been through Fall Flat, so
    // the name is known to exist.
    const engine::AnimatorState& fall = controller.states[static_cast<std::size_t>(controller.FindState("Fall Flat"))];
    EXPECT_FLOAT_EQ(fall.length, CharacterAnimation::kFallFlatLength);
    EXPECT_FALSE(fall.loop);
    for (const char* t : {"Run", "RunOver", "Climb", "FallFlat", "HitWall", "Fly", "Iddle", "Landing"})
        EXPECT_GE(controller.FindTrigger(t), 0) << t;
}

TEST(CharacterAnimation, AFallPlayedOutGetsUpAndALandingSettlesIntoIdle) {
    engine::World world;
    auto& animator = world.CreateObject("model").AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &CharacterAnimation::Controller(world.assets());
    animator.Play("Fall Flat");
    animator.SetTrigger("Run");
    // Stops 0.1 s short of the end; the next 0.2 s carries the animator past it. The trigger is
    // set only once, so it has to stay pending for the whole fall.
    world.StepSeconds(CharacterAnimation::kFallFlatLength - 0.1);
    EXPECT_EQ(StateOf(animator), "Fall Flat") << "a pending run waits for the fall's end";
    world.StepSeconds(0.2);
    EXPECT_EQ(StateOf(animator), "Run");

    animator.Play("Landing");
    // No trigger is set here: the landing moves on to Iddle by itself when its length is over.
    world.StepSeconds(CharacterAnimation::kLandingLength + 0.1);
    EXPECT_EQ(StateOf(animator), "Iddle");
}

// ---- The animator itself

namespace {
// Receives the animator's named events through the bindings made in the test. Steps and ends are
// counted apart, so a looping state's marks do not mix with the final one.
struct EventCounter : engine::Component {
    int steps = 0;
    int ends = 0;
    void Step() { ++steps; }
    void End() { ++ends; }
};
}  // namespace

TEST(Animator, TimeRunsAtTheControllersSpeedAndEventsFireAtTheirMarksEveryCycle) {
    engine::World world;
    auto& c = world.assets().Get<engine::AnimatorController>("walker");
    // The state added first is the default one, to which the animator returns when it is enabled
    // again at the end of the test. Its length of 1 s makes normalized time equal to seconds at
    // speed 1.
    c.AddState("Walk", 1.0f, true);
    c.AddState("Stop", 0.5f, false);
    c.AddTransition("Walk", "Stop", "Halt");
    c.AddEvent("Walk", 0.25f, "Step");
    c.AddEvent("Walk", 0.75f, "Step");
    c.AddEvent("Stop", 1.0f, "End");
    auto& go = world.CreateObject("walker");
    auto& counter = go.AddComponent<EventCounter>();
    auto& animator = go.AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &c;
    animator.BindEvent("Step", engine::Callback<>::Of(&counter, &EventCounter::Step));
    animator.BindEvent("End", engine::Callback<>::Of(&counter, &EventCounter::End));

    world.Step(0.5);  // a frame is capped at 1/3 s
    world.Step(0.3);
    // The step of 0.5 s counts as 0.333, and 0.3 is added, which gives about 0.633.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 3 + 0.3f, 1e-4f);
    // At double speed each step of 0.3 s moves the time by 0.6, so three of them add 1.8 and the
    // time reaches about 2.433. It keeps growing over the cycles and does not wrap to 0.
    animator.speed = 2;
    world.Step(0.3);
    world.Step(0.3);
    world.Step(0.3);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 3 + 0.3f + 1.8f, 1e-4f);
    EXPECT_EQ(counter.steps, 5) << "marks at 0.25, 0.75, 1.25, 1.75, 2.25 passed";

    animator.speed = 0;
    world.Step(0.3);
    EXPECT_EQ(counter.steps, 5) << "a stopped animator sends nothing";

    animator.speed = 1;
    animator.SetTrigger("Halt");
    // Four steps make 0.8 s, more than the 0.5 s that Stop lasts, so the animator is seen after
    // the end mark has been passed.
    for (int i = 0; i < 4; ++i) world.Step(0.2);
    const auto info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Stop"));
    EXPECT_FLOAT_EQ(info.length(), 0.5f);
    EXPECT_GT(info.normalizedTime, 1.0f) << "a state that does not loop goes on past its end and holds";
    EXPECT_EQ(counter.ends, 1) << "its end mark fires once";
    EXPECT_FALSE(animator.GetTrigger("Halt")) << "the transition used the trigger up";

    // Stop has no transition for this trigger, so it would stay pending. Switching off and on has
    // to clear it, or Walk would leave for Stop on the next step.
    animator.SetTrigger("Halt");
    animator.enabled(false);
    animator.enabled(true);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Walk")) << "enabled again: from the default state";
    EXPECT_FALSE(animator.GetTrigger("Halt"));
    EXPECT_FALSE(animator.GetCurrentAnimatorStateInfo(1).state) << "there is one layer";
}
