// The sound really plays: sources, the game's mixer and its sound bank rendered through OpenAL's
// loopback device into memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"
#include "core/BoolValue.h"
#include "feedback/Sounder.h"
#include "feedback/SounderMixer.h"
#include "sound/SoundBank.h"

namespace {

using engine::backends::OpenALAudio;

// The sample count is `seconds` times `rate`, cut to a whole number: half a second at 48000 gives
// 24000 samples. The sine swings between -0.5 and 0.5, well above the levels the tests ask to
// hear.
std::unique_ptr<engine::AudioClip> Tone(float hz, float seconds, int rate = 48000) {
    auto clip = std::make_unique<engine::AudioClip>();
    clip->name = "tone";
    clip->frequency = rate;
    clip->samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(rate));
    return clip;
}

// Rendering is what moves the loopback device on, so a call whose result is dropped still lets
// sound time pass: 4800 frames are a tenth of a second at 48000. The buffer has two floats for
// each frame, one for each side, and the peak is taken over both.
float Peak(OpenALAudio& audio, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    audio.RenderSamples(out.data(), frames);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace

TEST(LoopbackAudio, AHeardSourceFillsTheRenderedSamplesAndAStoppedOneFallsSilent) {
    engine::World world;
    auto owned = OpenALAudio::OpenLoopback(48000);
    ASSERT_NE(owned, nullptr) << "OpenAL Soft's loopback device is needed for this test";
    // Ownership moves into `SetBackend`, leaving `owned` null, so the device is reached through
    // the returned reference from here on.
    OpenALAudio& audio = static_cast<OpenALAudio&>(engine::Audio::SetBackend(std::move(owned)));
    auto clip = Tone(440, 0.5f);

    auto& go = world.CreateObject("speaker");
    auto& source = go.AddComponent<engine::AudioSource>();
    EXPECT_LT(Peak(audio, 4800), 1e-4f) << "nothing plays yet";

    source.PlayOneShot(clip.get(), 1.0f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(Peak(audio, 4800), 0.05f);

    source.Stop();
    Peak(audio, 480);  // the mixer may fade the last few samples
    // Only 10080 of the tone's 24000 frames have gone by when this render ends, so the silence
    // comes from `Stop` and not from the clip running out.
    EXPECT_LT(Peak(audio, 4800), 1e-4f);
    EXPECT_FALSE(source.isPlaying());
}

// ---- The game's sounds through the game's mixer


namespace {

// The mixer of the game scene over the synthesised bank, heard through the loopback device.
struct HeardScene {
    // `world` has to stay the first member: `soundON` and `bank` are initialised from its assets,
    // and members are initialised in the order they are declared.
    engine::World world;
    OpenALAudio* audio = nullptr;
    DataSystem::BoolValue& soundON = world.assets().Get<DataSystem::BoolValue>("soundON");
    SoundClipsHolder& bank = game::SoundBank::Load(world.assets());
    Sounder* sounder = nullptr;

    explicit HeardScene(bool on) {
        auto owned = OpenALAudio::OpenLoopback(48000);
        // Without a loopback device the scene stays unbuilt, with `audio` and `sounder` both null,
        // so a test must check `audio` before it uses either.
        if (!owned) return;
        audio = &static_cast<OpenALAudio&>(engine::Audio::SetBackend(std::move(owned)));
        soundON.Value = on;
        // The scope stays open to the end of the constructor, so the mixer's sources, switch and
        // clips and the sounder's table are all filled in before it closes.
        engine::World::BuildScope scope(world);
        auto& mixerObject = world.CreateObject("mixer");
        auto& mixer = mixerObject.AddComponent<SounderMixer>();
        for (int i = 0; i < 4; ++i)
            mixer.sources.push_back(
                &world.CreateObject("source", &mixerObject.transform()).AddComponent<engine::AudioSource>());
        mixer.soundON = &soundON;
        mixer.audioClips = &bank;
        auto& player = world.CreateObject("character");
        sounder = &player.AddComponent<Sounder>();
        sounder->MySounds = game::SoundBank::Table(bank, {"Pickup", "EnemyHit"});
    }
};

}  // namespace

TEST(LoopbackAudio, APickupThroughTheMixerIsHeardAndNothingWithSoundOff) {
    // Each setting gets a new scene, so nothing played with the sound on carries over. Comparing
    // with `on` makes one line check both cases: a peak above 0.05 is required with the sound on
    // and ruled out with it off.
    for (bool on : {true, false}) {
        HeardScene s(on);
        ASSERT_NE(s.audio, nullptr);
        s.world.Step();
        s.sounder->PlaySoundHandler("Pickup");
        EXPECT_EQ(Peak(*s.audio, 4800) > 0.05f, on) << (on ? "sound on" : "sound off");
        s.world.Step(0.2);
        s.sounder->PlaySoundHandler("EnemyHit");
        EXPECT_EQ(Peak(*s.audio, 4800) > 0.05f, on) << (on ? "sound on" : "sound off");
    }
}

TEST(SoundBank, EverySoundTheGamePlaysIsThereShortAudibleAndUnlikeTheOthers) {
    engine::World world;
    auto owned = OpenALAudio::OpenLoopback(48000);
    ASSERT_NE(owned, nullptr);
    OpenALAudio& audio = static_cast<OpenALAudio&>(engine::Audio::SetBackend(std::move(owned)));
    const SoundClipsHolder& bank = game::SoundBank::Load(world.assets());
    // The addresses are compared, not the contents: a second load from the same assets must hand
    // back the very same bank.
    EXPECT_EQ(&game::SoundBank::Load(world.assets()), &bank) << "made once";

    const std::vector<SoundIndexerHolder> table = game::SoundBank::Table(bank);
    for (const char* name : {"Pickup", "Drop", "GatePass", "EnemyHit", "OnClimb", "OnDefault", "OnEnable", "OnDisable"}) {
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const SoundIndexerHolder& r) { return r.Name == name; }))
            << name;
    }
    auto& source = world.CreateObject("ear").AddComponent<engine::AudioSource>();
    for (const SoundIndexerHolder& row : table) {
        // A row's `index` is a position in `allClips`, so the table and the order of the clips
        // have to stay in step.
        const engine::AudioClip& clip = *bank.allClips[static_cast<std::size_t>(row.index)];
        EXPECT_GT(clip.length(), 0.05f) << clip.name;
        EXPECT_LT(clip.length(), 0.7f) << clip.name << " is a short sound";
        float peak = 0;
        for (float v : clip.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.8f) << clip.name << " leaves headroom for sounds on top of each other";
        source.PlayOneShot(bank.allClips[static_cast<std::size_t>(row.index)]);
        // 2400 frames are 0.05 seconds, the length each clip was just checked to exceed, so the
        // render does not outlast the clip.
        EXPECT_GT(Peak(audio, 2400), 0.02f) << clip.name << " is heard";
        source.Stop();
        // A full second is rendered and dropped, so that no remainder of this sound counts towards
        // the next row's peak.
        Peak(audio, 48000);
    }
    // Starting `b` after `a` compares each pair once and no clip with itself: clips 0, 1 and 2
    // give 0-1, 0-2 and 1-2.
    for (std::size_t a = 0; a < bank.allClips.size(); ++a)
        for (std::size_t b = a + 1; b < bank.allClips.size(); ++b)
            EXPECT_NE(bank.allClips[a]->samples, bank.allClips[b]->samples)
                << bank.allClips[a]->name << " and " << bank.allClips[b]->name;

    engine::AudioClip* music = game::SoundBank::Music(bank);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music, bank.allClips.back()) << "the music is last, for the mixer's last source";
    EXPECT_FALSE(std::any_of(table.begin(), table.end(), [](const SoundIndexerHolder& r) { return r.Name == "Music"; }));
}
