#include "game/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kMusic = "Music";

// Noise from its own generator: drawing from the world's random numbers would change the game.
struct Noise {
    uint32_t state = 0x9e3779b9u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

// A clip built sample by sample from a function of time, then given short fades at both ends (no
// clicks) and scaled to `peak`.
engine::AudioClip& Make(engine::AssetStore& assets, std::string assetName, std::string soundName, float seconds,
                        float peak, int rate, const std::function<float(float t)>& f) {
    auto& clip = assets.Get<engine::AudioClip>(assetName);
    clip.name = std::move(soundName);
    clip.frequency = rate;
    const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    clip.samples.resize(n);
    float top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float v = f(static_cast<float>(i) / static_cast<float>(rate));
        clip.samples[i] = v;
        top = std::max(top, std::fabs(v));
    }
    const std::size_t fade = std::min(n / 2, static_cast<std::size_t>(0.003f * static_cast<float>(rate)));
    for (std::size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(fade);
        clip.samples[i] *= g;
        clip.samples[n - 1 - i] *= g;
    }
    if (top > 0)
        for (float& s : clip.samples) s *= peak / top;
    return clip;
}

float Decay(float t, float tau) { return std::exp(-t / tau); }
float Attack(float t, float seconds) { return t < seconds ? t / seconds : 1.0f; }
float Triangle(float phase) {
    float x = phase - std::floor(phase);
    return 4.0f * std::fabs(x - 0.5f) - 1.0f;
}

// Phase of a tone gliding exponentially from f0 to f1 over `glide` seconds, then holding f1.
float GlidePhase(float t, float f0, float f1, float glide) {
    if (f0 == f1 || glide <= 0) return f1 * t;
    const float k = std::log(f1 / f0) / glide;
    if (t <= glide) return f0 * (std::exp(k * t) - 1.0f) / k;
    return f0 * (std::exp(k * glide) - 1.0f) / k + f1 * (t - glide);
}

// A bright plink that lifts into its note: a part lands on the stack.
void Pickup(engine::AssetStore& a, const char* asset, float f) {
    Make(a, asset, "Pickup", 0.2f, 0.55f, SoundBank::kSampleRate, [f](float t) {
        float ph = GlidePhase(t, f * 0.85f, f, 0.015f);
        float tone = std::sin(2 * kPi * ph) + 0.3f * std::sin(4 * kPi * ph) + 0.08f * std::sin(6 * kPi * ph);
        return tone * Attack(t, 0.002f) * Decay(t, 0.06f);
    });
}

// A soft falling bloop: a part is lost.
void Drop(engine::AssetStore& a, const char* asset, float f0, float f1) {
    Make(a, asset, "Drop", 0.24f, 0.5f, SoundBank::kSampleRate, [f0, f1](float t) {
        float ph = GlidePhase(t, f0, f1, 0.18f);
        return (0.7f * Triangle(ph) + 0.3f * std::sin(2 * kPi * ph)) * Attack(t, 0.004f) * Decay(t, 0.08f);
    });
}

// A rising major arpeggio with a little shimmer: the colour changes.
void GatePass(engine::AssetStore& a) {
    Make(a, "Sound GatePass", "GatePass", 0.6f, 0.55f, SoundBank::kSampleRate, [](float t) {
        const float notes[] = {523.25f, 659.26f, 783.99f, 1046.5f};
        float v = 0;
        for (int i = 0; i < 4; ++i) {
            float start = 0.045f * static_cast<float>(i);
            if (t < start) break;
            float u = t - start;
            float f = notes[i] * (1.0f + 0.004f * std::sin(2 * kPi * 6.0f * u));
            v += (std::sin(2 * kPi * f * u) + 0.15f * std::sin(6 * kPi * f * u)) * Attack(u, 0.003f) * Decay(u, 0.14f);
        }
        return v;
    });
}

// A low thump under a short rough burst: knocked over.
void EnemyHit(engine::AssetStore& a) {
    Noise noise;
    float low = 0;
    Make(a, "Sound EnemyHit", "EnemyHit", 0.4f, 0.7f, SoundBank::kSampleRate, [noise, low](float t) mutable {
        float thump = std::sin(2 * kPi * GlidePhase(t, 150.0f, 55.0f, 0.16f)) * Attack(t, 0.003f) * Decay(t, 0.12f);
        low += 0.18f * (noise.Next() - low);  // one-pole low-pass keeps the burst dull, not hissy
        float burst = low * 2.5f * Decay(t, 0.04f);
        return thump + burst;
    });
}

// A short woody knock: one rung climbed.
void OnClimb(engine::AssetStore& a, const char* asset, float f) {
    Noise noise;
    Make(a, asset, "OnClimb", 0.1f, 0.5f, SoundBank::kSampleRate, [f, noise](float t) mutable {
        float body = (std::sin(2 * kPi * f * t) + 0.5f * std::sin(2 * kPi * 2.01f * f * t)) * Decay(t, 0.022f);
        float click = noise.Next() * Decay(t, 0.003f) * 0.4f;
        return (body + click) * Attack(t, 0.001f);
    });
}

// A soft footfall: a step of the stairs.
void OnDefault(engine::AssetStore& a) {
    Noise noise;
    float low = 0;
    Make(a, "Sound OnDefault", "OnDefault", 0.08f, 0.4f, SoundBank::kSampleRate, [noise, low](float t) mutable {
        low += 0.1f * (noise.Next() - low);
        return (low * 3.0f * Decay(t, 0.018f) + std::sin(2 * kPi * 210.0f * t) * Decay(t, 0.03f)) * Attack(t, 0.002f);
    });
}

// Pops for objects that sound when they appear or go.
void Pop(engine::AssetStore& a, const char* asset, const char* name, float f0, float f1) {
    Make(a, asset, name, 0.12f, 0.4f, SoundBank::kSampleRate, [f0, f1](float t) {
        return std::sin(2 * kPi * GlidePhase(t, f0, f1, 0.05f)) * Attack(t, 0.003f) * Decay(t, 0.04f);
    });
}

// Eight seconds of soft pads and a plucked arpeggio (C, Am, F, G at 120 beats a minute) that loop
// without a seam: every note starts and ends inside the loop.
void MusicLoop(engine::AssetStore& a) {
    constexpr int rate = 22050;
    constexpr float bar = 2.0f;
    Make(a, "Sound Music", kMusic, 4 * bar, 0.3f, rate, [](float t) {
        static const float chords[4][3] = {
            {261.63f, 329.63f, 392.00f}, {220.00f, 261.63f, 329.63f},
            {174.61f, 220.00f, 261.63f}, {196.00f, 246.94f, 293.66f}};
        const int b = std::min(3, static_cast<int>(t / bar));
        const float u = t - static_cast<float>(b) * bar;
        float padEnv = std::min({1.0f, u / 0.3f, (bar - u) / 0.3f});
        float pad = 0;
        for (float f : chords[b]) pad += std::sin(2 * kPi * f * u) + 0.5f * std::sin(2 * kPi * f * 1.003f * u);
        // Eighth notes walking up and down the chord an octave higher.
        const int step = static_cast<int>(u / 0.25f);
        const float v = u - static_cast<float>(step) * 0.25f;
        static const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        float f = chords[b][order[step & 7]] * 2.0f;
        float pluck = (std::sin(2 * kPi * f * v) + 0.2f * std::sin(4 * kPi * f * v)) * Attack(v, 0.004f) *
                      Decay(v, 0.09f) * std::min(1.0f, (0.25f - v) / 0.01f);
        return 0.12f * pad * padEnv + 0.5f * pluck;
    });
}

}  // namespace

SoundClipsHolder& SoundBank::Load(engine::AssetStore& assets) {
    auto& holder = assets.Get<SoundClipsHolder>(kAssetName);
    if (!holder.allClips.empty()) return holder;
    Pickup(assets, "Sound Pickup 1", 1046.5f);
    Pickup(assets, "Sound Pickup 2", 1174.66f);
    Pickup(assets, "Sound Pickup 3", 1318.51f);
    Drop(assets, "Sound Drop 1", 520.0f, 210.0f);
    Drop(assets, "Sound Drop 2", 460.0f, 185.0f);
    GatePass(assets);
    EnemyHit(assets);
    OnClimb(assets, "Sound OnClimb 1", 660.0f);
    OnClimb(assets, "Sound OnClimb 2", 740.0f);
    OnDefault(assets);
    Pop(assets, "Sound OnEnable", "OnEnable", 420.0f, 840.0f);
    Pop(assets, "Sound OnDisable", "OnDisable", 760.0f, 380.0f);
    MusicLoop(assets);
    for (const char* name : {"Sound Pickup 1", "Sound Pickup 2", "Sound Pickup 3", "Sound Drop 1", "Sound Drop 2",
                             "Sound GatePass", "Sound EnemyHit", "Sound OnClimb 1", "Sound OnClimb 2",
                             "Sound OnDefault", "Sound OnEnable", "Sound OnDisable", "Sound Music"})
        holder.allClips.push_back(assets.Find<engine::AudioClip>(name));
    return holder;
}

std::vector<SoundIndexerHolder> SoundBank::Table(const SoundClipsHolder& clips,
                                                 std::initializer_list<std::string_view> names) {
    std::vector<SoundIndexerHolder> rows;
    for (std::size_t i = 0; i < clips.allClips.size(); ++i) {
        const engine::AudioClip* c = clips.allClips[i];
        if (!c) continue;
        bool wanted = names.size() == 0 ? c->name != kMusic
                                        : std::find(names.begin(), names.end(), c->name) != names.end();
        if (wanted) rows.push_back({c->name, static_cast<int32_t>(i)});
    }
    return rows;
}

engine::AudioClip* SoundBank::Music(const SoundClipsHolder& clips) {
    for (engine::AudioClip* c : clips.allClips)
        if (c && c->name == kMusic) return c;
    return nullptr;
}

}  // namespace game
