// The sound bank is synthesised only for a sound device, and its cache gives back exactly what
// synthesis makes or is rebuilt: a damaged or foreign cache file is never played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"
#include "sound/SoundBank.h"
#include "support/TempDirectory.h"

namespace {

using game::SoundBank;

struct Clip {
    std::string name;
    int frequency;
    std::vector<float> samples;
    std::size_t count;  // the samples it holds or stands for
    bool operator==(const Clip&) const = default;
};

std::vector<Clip> Copy(const SoundClipsHolder& bank) {
    std::vector<Clip> out;
    for (const engine::AudioClip* c : bank.allClips) out.push_back({c->name, c->frequency, c->samples, c->sampleCount()});
    return out;
}

// What synthesis makes, once per test program.
const std::vector<Clip>& Synthesised() {
    static const std::vector<Clip> clips = [] {
        engine::World world;
        return Copy(SoundBank::Load(world.assets()));
    }();
    return clips;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<Clip> LoadThrough(const std::filesystem::path& cache) {
    engine::World world;
    return Copy(SoundBank::Load(world.assets(), cache));
}

TEST(SoundBank, SilentBankHasTheSameClipsAndLengthsButNoSound) {
    engine::World world;
    const std::vector<Clip> silent = Copy(SoundBank::LoadSilent(world.assets()));
    ASSERT_EQ(silent.size(), Synthesised().size());
    for (std::size_t i = 0; i < silent.size(); ++i) {
        EXPECT_EQ(silent[i].name, Synthesised()[i].name);
        EXPECT_EQ(silent[i].frequency, Synthesised()[i].frequency);
        EXPECT_EQ(silent[i].count, Synthesised()[i].samples.size()) << silent[i].name;
        EXPECT_TRUE(silent[i].samples.empty()) << silent[i].name << ": a silent clip keeps no samples";
    }
}

// A headless run hears nothing, yet a pickup's sound still ends when it would and the music still
// loops: the silent backend times them by the lengths the silent clips stand for.
TEST(SoundBank, SilentSoundsEndWhenTheRealOnesWouldAndTheMusicLoops) {
    engine::World world;
    const SoundClipsHolder& bank = SoundBank::LoadSilent(world.assets());
    engine::AudioClip* pickup = bank.allClips.front();
    ASSERT_EQ(pickup->name, "Pickup");
    engine::AudioSource* effect = nullptr;
    engine::AudioSource* music = nullptr;
    {
        engine::World::BuildScope scope(world);
        effect = &world.CreateObject("effect").AddComponent<engine::AudioSource>();
        music = &world.CreateObject("music").AddComponent<engine::AudioSource>();
    }
    world.Step(0.01);
    effect->clip = pickup;
    effect->Play();
    music->clip = SoundBank::Music(bank);
    music->loop = true;
    music->Play();
    world.Step(0.1);
    EXPECT_TRUE(effect->isPlaying()) << "a tenth of a second into a pickup of a fifth";
    world.Step(0.15);
    EXPECT_FALSE(effect->isPlaying()) << "the pickup has ended";
    for (int i = 0; i < 800; ++i) world.Step(0.1);
    EXPECT_TRUE(music->isPlaying()) << "past the music's minute, it loops";
}

TEST(SoundBank, OnlyASoundDeviceGetsTheSynthesisedSamples) {
    {
        engine::World world;  // the silent backend of a headless run
        for (const Clip& c : Copy(SoundBank::LoadFor(world))) {
            EXPECT_TRUE(c.samples.empty()) << c.name;
            EXPECT_GT(c.count, 0u) << c.name;
        }
    }
    engine::World world;
    auto device = engine::backends::OpenALAudio::OpenLoopback();
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    engine::Audio::SetBackend(std::move(device));
    EXPECT_EQ(Copy(SoundBank::LoadFor(world)), Synthesised());
}

TEST(SoundBank, CacheGivesBackExactlyWhatSynthesisMakes) {
    testing_support::TempDirectory dir;
    const auto cache = dir / SoundBank::kCacheFileName;
    EXPECT_EQ(LoadThrough(cache), Synthesised()) << "first start: synthesised and written";
    const std::string written = Read(cache);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(LoadThrough(cache), Synthesised()) << "second start: read back";
    EXPECT_EQ(Read(cache), written) << "a good cache is left as it is";
}

TEST(SoundBank, DamagedOrForeignCacheIsRebuiltNotPlayed) {
    testing_support::TempDirectory dir;
    const auto cache = dir / SoundBank::kCacheFileName;
    LoadThrough(cache);
    const std::string good = Read(cache);
    ASSERT_GT(good.size(), 1000u);

    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"checksum cut off", [](std::string s) { return s.substr(0, s.size() - 8); }},
        {"one sample changed",
         [](std::string s) {
             s[s.size() / 2] ^= 0x40;
             return s;
         }},
        {"other version",
         [](std::string s) {
             s[8] ^= 0x01;
             return s;
         }},
        {"not a cache", [](std::string s) { return std::string(s.size(), 'x'); }},
        {"extra bytes", [](std::string s) { return s + "tail"; }},
    };
    engine::SetLogQuiet(true);
    for (const auto& [what, damage] : damages) {
        Write(cache, damage(good));
        EXPECT_EQ(LoadThrough(cache), Synthesised()) << what;
        EXPECT_EQ(Read(cache), good) << what << ": the cache is written again";
    }
    // A cache that cannot be written is no failure: the bank is synthesised each start.
    std::filesystem::remove(cache);
    std::filesystem::create_directory(cache);
    EXPECT_EQ(LoadThrough(cache), Synthesised()) << "cache path is a directory";
    engine::SetLogQuiet(false);
}

}  // namespace

// The music plays for the whole session: it lasts over a minute, in stereo, and its sections are
// not one bar repeated; it starts and ends quiet, so its loop has no seam.
TEST(SoundBank, TheMusicIsAMinuteOfStereoThatChangesAsItGoes) {
    engine::World world;
    const engine::AudioClip* music = SoundBank::Music(SoundBank::Load(world.assets()));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->channels, 2);
    EXPECT_GE(music->length(), 60.0f);
    const std::vector<float>& s = music->samples;
    double sides = 0, energy = 0;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        sides += std::abs(s[i] - s[i + 1]);
        energy += std::abs(s[i]) + std::abs(s[i + 1]);
    }
    EXPECT_GT(sides / energy, 0.05) << "the two sides differ";
    // Sixteen seconds each: every section differs from the one before it.
    const std::size_t section = static_cast<std::size_t>(16 * music->frequency) * 2;
    for (std::size_t k = 1; k * section + section <= s.size(); ++k) {
        double diff = 0, level = 0;
        for (std::size_t i = 0; i < section; ++i) {
            diff += std::abs(s[k * section + i] - s[(k - 1) * section + i]);
            level += std::abs(s[k * section + i]);
        }
        EXPECT_GT(diff / level, 0.3) << "section " << k << " repeats the one before";
    }
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.3f) << "under the effects";
    EXPECT_LT(std::fabs(s.front()) + std::fabs(s.back()), 0.01f);
}
