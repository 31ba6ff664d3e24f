// The sound really plays: sources rendered through OpenAL's loopback device into memory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"

namespace {

using engine::backends::OpenALAudio;

// A sine at half of full scale. The length is seconds times rate, so 0.5 s at 48000 Hz gives 24000
// samples.
std::unique_ptr<engine::AudioClip> Tone(float hz, float seconds, int rate = 48000) {
    auto clip = std::make_unique<engine::AudioClip>();
    clip->name = "tone";
    clip->frequency = rate;
    clip->samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(rate));
    return clip;
}

// Rendering moves the mixer on, so each call hears the stretch after the last one: 4800 frames at
// 48000 Hz are the next 0.1 s. The buffer holds two floats a frame.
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
    // The backend is moved into the engine, which leaves `owned` empty; from here on it is reached
    // through this reference.
    OpenALAudio& audio = static_cast<OpenALAudio&>(engine::Audio::SetBackend(std::move(owned)));
    auto clip = Tone(440, 0.5f);

    auto& go = world.CreateObject("speaker");
    auto& source = go.AddComponent<engine::AudioSource>();
    EXPECT_LT(Peak(audio, 4800), 1e-4f) << "nothing plays yet";

    source.PlayOneShot(clip.get(), 1.0f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(Peak(audio, 4800), 0.05f);

    // Only 0.1 s of the 0.5 s tone has been rendered, so the silence below comes from Stop and not
    // from the clip running out.
    source.Stop();
    Peak(audio, 480);  // the mixer may fade the last few samples
    EXPECT_LT(Peak(audio, 4800), 1e-4f);
    EXPECT_FALSE(source.isPlaying());
}
