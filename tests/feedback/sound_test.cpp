// The mixer, the sound players and the haptics caller, heard through a recording backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/BoolValue.h"
#include "engine/Audio.h"
#include "engine/Haptics.h"
#include "engine/World.h"
#include "feedback/CallHaptic.h"
#include "feedback/Sounder.h"
#include "feedback/SounderMixer.h"
#include "support/Allocations.h"
#include "services/GameAssets.h"

namespace {

using engine::HapticTypes;

// A scene with a mixer of `sourceCount` sources over five short clips, sound on.
struct MixerScene {
    // Declared first because the members below are initialised from it; it is also the last to be
    // destroyed.
    engine::World world;
    engine::RecordingAudio& audio = engine::Audio::Install<engine::RecordingAudio>();
    DataSystem::BoolValue& soundON = world.assets().Get(GameAssets::kSoundON);
    SoundClipsHolder& clips = world.assets().Get<SoundClipsHolder>("clips");
    std::vector<engine::AudioSource*> sources;
    SounderMixer* mixer = nullptr;

    explicit MixerScene(int sourceCount = 3, bool on = true) {
        for (int i = 0; i < 5; ++i) {
            auto& clip = world.assets().Get<engine::AudioClip>("clip " + std::to_string(i));
            clip.frequency = 1000;
            clip.samples.assign(300, 0.25f);  // 0.3 s
            clips.allClips.push_back(&clip);
        }
        // Written straight to the field, before a mixer exists to hear of it. The tests change it
        // later through MyValue, which the mixer reacts to.
        soundON.Value = on;
        // Lives until the constructor returns, so the mixer wakes only after its sound switch,
        // clips, volume and sources are all set.
        engine::World::BuildScope scope(world);
        auto& go = world.CreateObject("mixer");
        for (int i = 0; i < sourceCount; ++i) {
            auto& child = world.CreateObject("source " + std::to_string(i), &go.transform());
            sources.push_back(&child.AddComponent<engine::AudioSource>());
        }
        mixer = &go.AddComponent<SounderMixer>();
        mixer->soundON = &soundON;
        mixer->audioClips = &clips;
        mixer->volume = 0.8f;
        for (auto* s : sources) mixer->sources.push_back(s);
    }
    // The first frame starts the mixer; later ones pass time.
    void Start() { world.Step(0.05); }
    std::size_t Played() const { return audio.played.size(); }
    // Needs at least one recorded sound, since back() on an empty list is undefined; check
    // Played() first.
    const engine::RecordingAudio::Played& Last() const { return audio.played.back(); }
    // Finds the source by comparing voices, as the recording knows voices and not components.
    // Gives -1 when no source of the scene has that voice.
    int SourceOfLast() const {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i]->voice() == Last().voice) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

// The mixer remembers only the latest sound. Sound 0 is dropped after 0.05 s of its 0.1 s window,
// but once sound 1 has played, 0 is let through with no time passing at all.
TEST(SounderMixer, TheSameSoundTwiceWithinItsWindowIsDroppedWhileAnotherPlays) {
    MixerScene s;
    s.Start();
    s.mixer->soundPlayFrequency = 0.1f;

    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 1u);
    s.world.Step(0.05);
    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 1u) << "a repeat 0.05 s later is dropped";
    s.mixer->PlaySound(1);
    EXPECT_EQ(s.Played(), 2u) << "a different sound plays";
    EXPECT_EQ(s.Last().clip, s.clips.allClips[1]);
    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 3u) << "the different sound took over the window";
}

TEST(SounderMixer, CloseSoundsClimbInPitchAndAQuietPauseStartsTheClimbAgain) {
    MixerScene s;
    // Four steps from 1 to 1.2 make each close sound 0.2 / 4 = 0.05 higher than the one before.
    s.mixer->maxCutsToMaxPitch = 4;
    s.Start();
    // The mixer is the only one drawing random numbers here, so the offsets can be replayed.
    engine::Random replay(s.world.settings().seed);
    // Draws one number for each sound, as the mixer does. It must be called exactly once after
    // each sound with a random offset, in the same order, or the two sequences drift apart.
    auto expectPitch = [&](float base, const char* when) {
        float offset = replay.Range(-0.2f, 0.2f);
        EXPECT_FLOAT_EQ(s.Last().pitch, base + offset) << when;
        EXPECT_LE(std::abs(offset), 0.2f);
    };

    const float bases[] = {1.0f, 1.05f, 1.1f, 1.15f, 1.2f, 1.2f};
    for (int i = 0; i < 6; ++i) {
        // Neighbouring indices differ, so the repeat window drops none of the six.
        s.mixer->PlaySound(i % 5);
        ASSERT_EQ(s.Played(), static_cast<std::size_t>(i + 1));
        expectPitch(bases[i], i < 5 ? "rising over four steps" : "held at the top");
        s.world.Step(0.1);
    }
    // The loop above ended with a step of 0.1 s, so these four bring the quiet to 0.5 s.
    for (int i = 0; i < 4; ++i) s.world.Step(0.1);  // 0.5 s of quiet in all: not yet a pause
    s.mixer->PlaySound(1);
    expectPitch(1.2f, "0.5 s of quiet keeps the climb");
    for (int i = 0; i < 6; ++i) s.world.Step(0.1);
    // Takes the quiet clearly past 0.6 s, so rounding in the added steps cannot decide the result.
    s.world.Step(0.01);
    s.mixer->PlaySound(2);
    expectPitch(1.0f, "0.6 s of quiet starts again at 1");
    s.mixer->PlaySound(3);
    expectPitch(1.05f, "and climbs again");
    // A plain sound is played at full volume; the mixer's own 0.8 is set on the sources instead.
    EXPECT_FLOAT_EQ(s.Last().volume, 1.0f);
    EXPECT_FLOAT_EQ(s.Last().spatialBlend, 0.0f);
}

TEST(SounderMixer, WithSoundOffNothingPlaysButTheRepeatGateStillRecords) {
    MixerScene s(3, false);
    s.Start();
    for (auto* src : s.sources) EXPECT_FALSE(src->enabled()) << "sound off: sources are switched off";

    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 0u);
    EXPECT_EQ(s.mixer->counter, 0) << "a refused sound does not count towards the pitch climb";

    // Goes through the setter, so the mixer hears of the change and switches its sources on
    // without a frame in between.
    s.soundON.MyValue(true);
    for (auto* src : s.sources) {
        EXPECT_TRUE(src->enabled());
        EXPECT_FLOAT_EQ(src->volume(), 0.8f) << "sound on: every source gets the mixer's volume";
    }
    s.world.Step(0.05);
    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 0u) << "the refused request still blocks the same sound for its window";
    // Now 0.11 s after the first refused request, and the same sound is let through.
    s.world.Step(0.06);
    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 1u);
}

TEST(SounderMixer, SoundOnStartsWhatTheSceneAssignedToEachSource) {
    MixerScene s(3, true);
    // Assigned before the first frame, because the mixer looks at each source's own clip when the
    // sound goes on.
    s.sources[2]->clip = s.clips.allClips[4];  // the last source carries the music
    s.sources[2]->loop = true;
    s.Start();
    EXPECT_TRUE(s.sources[2]->isPlaying());
    EXPECT_FALSE(s.sources[0]->isPlaying()) << "a source without a clip of its own waits for sounds";
    s.soundON.MyValue(false);
    EXPECT_FALSE(s.sources[2]->isPlaying());
    EXPECT_FALSE(s.sources[2]->enabled());
}

// With n sources the mixer turns through the first n - 1: four sources give 0, 1, 2 and then 0
// again. A single source has to serve for everything.
TEST(SounderMixer, SourcesAreTakenInTurnAndTheLastOneIsLeftToTheScene) {
    struct Case { int sources; std::vector<int> used; };
    const Case cases[] = {
        {3, {0, 1, 0, 1, 0}},
        {4, {0, 1, 2, 0, 1}},
        {1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MixerScene s(c.sources);
        s.Start();
        for (std::size_t i = 0; i < c.used.size(); ++i) {
            // The clip changes with every call, so the repeat window stays out of the way though
            // no time passes.
            s.mixer->PlaySound(static_cast<int>(i % 5));
            ASSERT_EQ(s.Played(), i + 1);
            EXPECT_EQ(s.SourceOfLast(), c.used[i]) << c.sources << " sources, sound " << i;
            EXPECT_TRUE(s.Last().oneShot);
        }
    }
}

TEST(SounderMixer, EachOverloadSetsItsOwnVolumePitchAndPlace) {
    MixerScene s;
    s.mixer->maxCutsToMaxPitch = 4;
    s.Start();
    // Same seed as the mixer's world, so the replay yields the offsets the mixer is about to draw.
    engine::Random replay(s.world.settings().seed);

    s.mixer->PlaySound(0, 0.4f);
    EXPECT_FLOAT_EQ(s.Last().volume, 0.4f);
    EXPECT_FLOAT_EQ(s.Last().pitch, 1.0f + replay.Range(-0.2f, 0.2f));

    s.mixer->PlaySound(1, 0.5f, 0.7f);
    EXPECT_FLOAT_EQ(s.Last().volume, 0.5f);
    EXPECT_FLOAT_EQ(s.Last().pitch, 0.7f) << "a given pitch is taken as it is";
    EXPECT_EQ(s.mixer->counter, 2) << "it still counts as a close sound";

    // Puts the climb at its top of four steps, so the placed sound's base is its maximum rather
    // than a value in between.
    s.mixer->counter = 4;
    s.mixer->PlaySound(2, engine::Vector3(3, 1, -2));
    EXPECT_FLOAT_EQ(s.Last().spatialBlend, 1.0f);
    EXPECT_EQ(s.Last().position, engine::Vector3(3, 1, -2)) << "the source moves to where the sound is";
    // This is only the second number of the replay: the call with a given pitch drew none. Had it
    // drawn one, the offsets would no longer match.
    EXPECT_FLOAT_EQ(s.Last().pitch, 2.0f + replay.Range(-0.2f, 0.2f)) << "placed sounds climb to 2";

    s.mixer->PlaySound(3);
    EXPECT_FLOAT_EQ(s.Last().spatialBlend, 0.0f) << "the next plain sound is in the head again";
}

// The scene has five clips, so 7 lies past the end and -1 before the start. Neither may reach the
// list, and a valid index must still play afterwards.
TEST(SounderMixer, AClipIndexOutsideTheListPlaysNothingButIsRecorded) {
    MixerScene s;
    s.Start();
    s.mixer->PlaySound(7);
    EXPECT_EQ(s.Played(), 0u);
    EXPECT_EQ(s.mixer->oldSoundId, 7);
    s.mixer->PlaySound(-1);
    EXPECT_EQ(s.Played(), 0u);
    s.mixer->PlaySound(0);
    EXPECT_EQ(s.Played(), 1u);
}

TEST(SounderMixer, NoStepsToTheTopMeansNoClimbRatherThanABrokenPitch) {
    MixerScene s;
    // With zero steps, the share of the climb would be a division by zero.
    s.mixer->maxCutsToMaxPitch = 0;
    s.Start();
    for (int i = 0; i < 3; ++i) s.mixer->PlaySound(i);
    // The base stays at 1, so the pitch lies within the random 0.2 either way. A pitch that is not
    // a number would fail both comparisons.
    EXPECT_GE(s.Last().pitch, 0.8f);
    EXPECT_LE(s.Last().pitch, 1.2f);
}

TEST(Sounder, ANamedSoundIsPickedAmongItsRowsAndAnUnknownNameStaysSilent) {
    MixerScene s;
    auto& go = s.world.CreateObject("pickup");
    auto& sounder = go.AddComponent<Sounder>();
    sounder.MySounds = {{"Pickup", 0}, {"Drop", 1}, {"Pickup", 2}};
    int told = 0;
    sounder.OnSoundPlayed.AddListener([&] { ++told; });
    s.Start();

    std::vector<int> picked;
    // Forty picks make a miss practically impossible: if both rows are equally likely, one of them
    // is left out about twice in 2^40 runs.
    for (int i = 0; i < 40; ++i) picked.push_back(sounder.GetRandomIndexOfThisName("Pickup"));
    EXPECT_NE(std::find(picked.begin(), picked.end(), 0), picked.end());
    EXPECT_NE(std::find(picked.begin(), picked.end(), 2), picked.end());
    EXPECT_EQ(std::count(picked.begin(), picked.end(), 1), 0);
    EXPECT_EQ(sounder.GetIndexOfThisName("Pickup"), (std::vector<int32_t>{0, 2}));

    // The row's number is an index into the mixer's clips, so "Drop" with 1 plays clip 1.
    sounder.PlaySoundHandler("Drop");
    ASSERT_EQ(s.Played(), 1u);
    EXPECT_EQ(s.Last().clip, s.clips.allClips[1]);
    EXPECT_EQ(told, 1);

    sounder.PlaySoundHandler("pickup");  // names match exactly
    sounder.PlayDefault();               // no "OnDefault" row
    EXPECT_EQ(s.Played(), 1u);
    EXPECT_EQ(told, 1) << "a name without a row tells nobody";
}

TEST(Sounder, ASounderMadeBeforeTheMixerFindsItOnlyOnARequestByIndex) {
    engine::World world;
    auto& audio = engine::Audio::Install<engine::RecordingAudio>();
    auto& early = world.CreateObject("early");
    auto& sounder = early.AddComponent<Sounder>();
    sounder.MySounds = {{"OnDefault", 1}, {"GatePass", 2}};
    int told = 0;
    sounder.OnSoundPlayed.AddListener([&] { ++told; });
    // The sounder looked for a mixer when it was added and there was none yet, so its reference is
    // empty.
    EXPECT_FALSE(sounder.mixer);

    sounder.PlaySoundHandler("GatePass");
    EXPECT_EQ(told, 1) << "no mixer: nothing plays, but the request is told";

    // The mixer arrives.
    auto& soundON = world.assets().Get(GameAssets::kSoundON);
    soundON.Value = true;
    auto& clips = world.assets().Get<SoundClipsHolder>("clips");
    for (int i = 0; i < 3; ++i) {
        auto& clip = world.assets().Get<engine::AudioClip>("c" + std::to_string(i));
        clip.samples.assign(100, 0.1f);
        clips.allClips.push_back(&clip);
    }
    auto& mixerObject = world.CreateObject("mixer");
    auto& source = world.CreateObject("source", &mixerObject.transform()).AddComponent<engine::AudioSource>();
    auto& mixer = mixerObject.AddComponent<SounderMixer>();
    mixer.soundON = &soundON;
    mixer.audioClips = &clips;
    // The only source, so it plays the sounds itself instead of being left to the scene.
    mixer.sources = {&source};
    world.Step();

    sounder.PlaySoundHandler("GatePass");
    EXPECT_EQ(audio.played.size(), 0u) << "a name request does not look for the mixer again";
    // Plays the "OnDefault" row, index 1. This path looks for a missing mixer and keeps it, which
    // is why the named request after it is heard too.
    sounder.PlayDefault();
    ASSERT_EQ(audio.played.size(), 1u) << "a request by index does";
    EXPECT_EQ(audio.played.back().clip, clips.allClips[1]);
    sounder.PlaySoundHandler("GatePass");
    EXPECT_EQ(audio.played.size(), 2u) << "and from then on it knows the mixer";
    // Two named requests without a mixer, the default and the last named one: listeners are told
    // of all four, though only two sounds played.
    EXPECT_EQ(told, 4);
}

TEST(Sounder, PlaysOnEnableAndOnDisableWhenAskedTo) {
    MixerScene s;
    s.Start();
    auto& go = s.world.CreateObject("door");
    // Switched off before the sounder is added, so its rows and flags are in place by the time it
    // is first enabled.
    go.SetActive(false);
    auto& sounder = go.AddComponent<Sounder>();
    sounder.MySounds = {{"OnEnable", 3}, {"OnDisable", 4}};
    sounder.playOnEnable = sounder.playOnDisable = true;
    go.SetActive(true);
    ASSERT_EQ(s.Played(), 1u);
    EXPECT_EQ(s.Last().clip, s.clips.allClips[3]);
    // The sound comes from a source under the mixer's object, so switching the door off does not
    // cut it short.
    go.SetActive(false);
    ASSERT_EQ(s.Played(), 2u);
    EXPECT_EQ(s.Last().clip, s.clips.allClips[4]);
}

TEST(CallHaptic, LightMediumAndHeavyShareOneCooldownAndManualIgnoresIt) {
    engine::World world;
    auto& felt = engine::Haptics::Install<engine::HapticsRecorder>();
    auto& haptic = world.CreateObject("haptics").AddComponent<CallHaptic>();
    haptic.hapticFrequency = 0.2f;
    world.Step(0.1);

    haptic.HapticLight();
    // Comes in the same frame as the light one, inside the cooldown that one started, so only one
    // impact is recorded.
    haptic.HeavyHaptic();
    ASSERT_EQ(felt.played.size(), 1u);
    EXPECT_EQ(felt.played[0].preset, HapticTypes::MediumImpact) << "light plays a medium impact";

    const double cooldownEnd = haptic.nextHaptic;
    haptic.ManualHaptic(HapticTypes::HeavyImpact);
    ASSERT_EQ(felt.played.size(), 2u);
    EXPECT_EQ(felt.played[1].preset, HapticTypes::HeavyImpact);
    // Exact equality is right here, as the value must not have been written at all.
    EXPECT_EQ(haptic.nextHaptic, cooldownEnd) << "a manual impact leaves the cooldown alone";

    world.Step(0.15);
    haptic.HapticMedium();
    EXPECT_EQ(felt.played.size(), 2u) << "still inside the 0.2 s";
    // 0.15 + 0.1 = 0.25 s since the light impact, past the 0.2 s. The refused medium one in
    // between did not extend the cooldown.
    world.Step(0.1);
    haptic.HeavyHaptic();
    ASSERT_EQ(felt.played.size(), 3u);
    EXPECT_EQ(felt.played[2].preset, HapticTypes::HeavyImpact);

    // Templates and response lists reach the scene's caller through the asset.
    world.Step(0.3);
    // Nothing here links the asset to the component; the call still reaches the scene's caller, as
    // the recorded impact shows.
    world.assets().Get<CallHaptic_Scriptable>("haptics").HapticLight();
    ASSERT_EQ(felt.played.size(), 4u);
    EXPECT_EQ(felt.played[3].preset, HapticTypes::MediumImpact);
}

TEST(SounderMixer, ARunOfPickupSoundsAndImpactsAllocatesNothingOnceWarm) {
    MixerScene s;
    // Plays no longer reach the recorder from here on, so Played() says nothing in this test and
    // only the allocation count is checked.
    engine::Audio::SetBackend(std::make_unique<engine::SilentAudio>());  // a recording grows
    auto& sounder = s.world.CreateObject("stack").AddComponent<Sounder>();
    sounder.MySounds = {{"Pickup", 0}, {"Pickup", 1}, {"GatePass", 2}};
    auto& haptic = s.world.CreateObject("haptics").AddComponent<CallHaptic>();
    s.Start();
    auto frame = [&](int i) {
        // Every seventh frame asks for the single-row name and the others for "Pickup", so both
        // the plain lookup and the random pick between rows are measured.
        sounder.PlaySoundHandler(i % 7 == 0 ? "GatePass" : "Pickup");
        haptic.HeavyHaptic();
        s.world.Step();
    };
    // Lets buffers reach their working size before counting starts; the 600 frames after it must
    // then allocate nothing.
    for (int i = 0; i < 120; ++i) frame(i);
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 600; ++i) frame(i);
    EXPECT_EQ(counter.count(), 0u);
}
