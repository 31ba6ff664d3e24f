#include "sound/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "engine/Log.h"
#include "engine/StoredSettings.h"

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

// Where the clips go, and whether their samples are synthesised or left silent (the clips keep
// their lengths either way).
struct Maker {
    engine::AssetStore& assets;
    bool synthesise = true;
};

// A clip built sample by sample from a function of time, then given short fades at both ends (no
// clicks) and scaled to `peak`.
engine::AudioClip& Make(Maker& m, std::string assetName, std::string soundName, float seconds, float peak,
                        int rate, const std::function<float(float t)>& f) {
    auto& clip = m.assets.Get<engine::AudioClip>(assetName);
    clip.name = std::move(soundName);
    clip.frequency = rate;
    const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    if (!m.synthesise) {
        clip.samples.assign(n, 0.0f);
        return clip;
    }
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
void Pickup(Maker& a, const char* asset, float f) {
    Make(a, asset, "Pickup", 0.2f, 0.55f, SoundBank::kSampleRate, [f](float t) {
        float ph = GlidePhase(t, f * 0.85f, f, 0.015f);
        float tone = std::sin(2 * kPi * ph) + 0.3f * std::sin(4 * kPi * ph) + 0.08f * std::sin(6 * kPi * ph);
        return tone * Attack(t, 0.002f) * Decay(t, 0.06f);
    });
}

// A soft falling bloop: a part is lost.
void Drop(Maker& a, const char* asset, float f0, float f1) {
    Make(a, asset, "Drop", 0.24f, 0.5f, SoundBank::kSampleRate, [f0, f1](float t) {
        float ph = GlidePhase(t, f0, f1, 0.18f);
        return (0.7f * Triangle(ph) + 0.3f * std::sin(2 * kPi * ph)) * Attack(t, 0.004f) * Decay(t, 0.08f);
    });
}

// A rising major arpeggio with a little shimmer: the colour changes.
void GatePass(Maker& a) {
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
void EnemyHit(Maker& a) {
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
void OnClimb(Maker& a, const char* asset, float f) {
    Noise noise;
    Make(a, asset, "OnClimb", 0.1f, 0.5f, SoundBank::kSampleRate, [f, noise](float t) mutable {
        float body = (std::sin(2 * kPi * f * t) + 0.5f * std::sin(2 * kPi * 2.01f * f * t)) * Decay(t, 0.022f);
        float click = noise.Next() * Decay(t, 0.003f) * 0.4f;
        return (body + click) * Attack(t, 0.001f);
    });
}

// A soft footfall: a step of the stairs.
void OnDefault(Maker& a) {
    Noise noise;
    float low = 0;
    Make(a, "Sound OnDefault", "OnDefault", 0.08f, 0.4f, SoundBank::kSampleRate, [noise, low](float t) mutable {
        low += 0.1f * (noise.Next() - low);
        return (low * 3.0f * Decay(t, 0.018f) + std::sin(2 * kPi * 210.0f * t) * Decay(t, 0.03f)) * Attack(t, 0.002f);
    });
}

// Pops for objects that sound when they appear or go.
void Pop(Maker& a, const char* asset, const char* name, float f0, float f1) {
    Make(a, asset, name, 0.12f, 0.4f, SoundBank::kSampleRate, [f0, f1](float t) {
        return std::sin(2 * kPi * GlidePhase(t, f0, f1, 0.05f)) * Attack(t, 0.003f) * Decay(t, 0.04f);
    });
}

// Eight seconds of soft pads and a plucked arpeggio (C, Am, F, G at 120 beats a minute) that loop
// without a seam: every note starts and ends inside the loop.
void MusicLoop(Maker& a) {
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

constexpr const char* kClipAssets[] = {
    "Sound Pickup 1", "Sound Pickup 2",  "Sound Pickup 3",  "Sound Drop 1",   "Sound Drop 2",
    "Sound GatePass", "Sound EnemyHit",  "Sound OnClimb 1", "Sound OnClimb 2", "Sound OnDefault",
    "Sound OnEnable", "Sound OnDisable", "Sound Music"};

void MakeAll(Maker& m) {
    Pickup(m, "Sound Pickup 1", 1046.5f);
    Pickup(m, "Sound Pickup 2", 1174.66f);
    Pickup(m, "Sound Pickup 3", 1318.51f);
    Drop(m, "Sound Drop 1", 520.0f, 210.0f);
    Drop(m, "Sound Drop 2", 460.0f, 185.0f);
    GatePass(m);
    EnemyHit(m);
    OnClimb(m, "Sound OnClimb 1", 660.0f);
    OnClimb(m, "Sound OnClimb 2", 740.0f);
    OnDefault(m);
    Pop(m, "Sound OnEnable", "OnEnable", 420.0f, 840.0f);
    Pop(m, "Sound OnDisable", "OnDisable", 760.0f, 380.0f);
    MusicLoop(m);
}

SoundClipsHolder& Fill(engine::AssetStore& assets, SoundClipsHolder& holder) {
    for (const char* name : kClipAssets) holder.allClips.push_back(assets.Find<engine::AudioClip>(name));
    return holder;
}

// ---- The cache: every clip's name, rate and samples as this build synthesises them, behind a
// header naming the bank's version and followed by a checksum of everything before it. A file
// that fails any check (another version, other lengths, a torn or damaged write) is synthesised
// again and replaced.

// Raise whenever a sound above changes: a cache of another version is never read.
constexpr std::uint32_t kBankVersion = 1;
constexpr char kMagic[8] = {'R', 'N', 'G', 'S', 'S', 'N', 'D', '1'};
constexpr std::uintmax_t kMaxCacheBytes = 16u << 20;

std::uint64_t Fnv1a(const char* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

template <class T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

struct Reader {
    const std::string& in;
    std::size_t at = 0;
    template <class T>
    bool Take(T& v) {
        if (in.size() - at < sizeof v) return false;
        std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
};

std::string Encode(const SoundClipsHolder& holder) {
    std::string out(kMagic, sizeof kMagic);
    Put(out, kBankVersion);
    Put(out, static_cast<std::uint32_t>(holder.allClips.size()));
    for (const engine::AudioClip* c : holder.allClips) {
        Put(out, static_cast<std::uint32_t>(c->name.size()));
        out += c->name;
        Put(out, static_cast<std::int32_t>(c->frequency));
        Put(out, static_cast<std::uint64_t>(c->samples.size()));
        out.append(reinterpret_cast<const char*>(c->samples.data()), c->samples.size() * sizeof(float));
    }
    Put(out, Fnv1a(out.data(), out.size()));
    return out;
}

// Fills the clips (made silent, so with their names, rates and lengths) from `bytes` when the
// file is this bank, whole; false, leaving the clips untouched, otherwise.
bool Decode(const std::string& bytes, SoundClipsHolder& holder) {
    if (bytes.size() < sizeof kMagic + sizeof(std::uint64_t)) return false;
    const std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body, sizeof sum);
    if (sum != Fnv1a(bytes.data(), body) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader r{bytes, sizeof kMagic};
    std::uint32_t version = 0, count = 0;
    if (!r.Take(version) || version != kBankVersion || !r.Take(count) || count != holder.allClips.size())
        return false;
    struct Span {
        engine::AudioClip* clip;
        std::size_t at;
    };
    std::vector<Span> spans;
    for (engine::AudioClip* c : holder.allClips) {
        std::uint32_t nameSize = 0;
        if (!r.Take(nameSize) || nameSize != c->name.size() || body - r.at < nameSize) return false;
        if (bytes.compare(r.at, nameSize, c->name) != 0) return false;
        r.at += nameSize;
        std::int32_t frequency = 0;
        std::uint64_t samples = 0;
        if (!r.Take(frequency) || frequency != c->frequency || !r.Take(samples) ||
            samples != c->samples.size())
            return false;
        if ((body - r.at) / sizeof(float) < samples) return false;
        spans.push_back({c, r.at});
        r.at += samples * sizeof(float);
    }
    if (r.at != body) return false;
    for (const Span& s : spans)
        std::memcpy(s.clip->samples.data(), bytes.data() + s.at, s.clip->samples.size() * sizeof(float));
    return true;
}

bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxCacheBytes) return false;
    std::ifstream in(file, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    return in.read(out.data(), static_cast<std::streamsize>(out.size())) &&
           in.gcount() == static_cast<std::streamsize>(size);
}

// Written beside the cache and renamed over it, so a reader never sees half a file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path partial = file;
    partial += ".partial";
    std::error_code ec;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush()) {
            out.close();
            std::filesystem::rename(partial, file, ec);
            if (!ec) return;
        }
    }
    std::filesystem::remove(partial, ec);
    engine::LogWarning("sounds: cannot write the sound cache " + file.string() +
                       "; it is synthesised again next time");
}

}  // namespace

SoundClipsHolder& SoundBank::Load(engine::AssetStore& assets, const std::filesystem::path& cacheFile) {
    auto& holder = assets.Get<SoundClipsHolder>(kAssetName);
    if (!holder.allClips.empty()) return holder;
    if (cacheFile.empty()) {
        Maker m{assets, true};
        MakeAll(m);
        return Fill(assets, holder);
    }
    Maker silent{assets, false};
    MakeAll(silent);
    Fill(assets, holder);
    std::string bytes;
    if (ReadFile(cacheFile, bytes) && Decode(bytes, holder)) return holder;
    Maker m{assets, true};
    MakeAll(m);
    WriteFile(cacheFile, Encode(holder));
    return holder;
}

SoundClipsHolder& SoundBank::LoadSilent(engine::AssetStore& assets) {
    auto& holder = assets.Get<SoundClipsHolder>(kAssetName);
    if (!holder.allClips.empty()) return holder;
    Maker m{assets, false};
    MakeAll(m);
    return Fill(assets, holder);
}

SoundClipsHolder& SoundBank::LoadFor(engine::World& world) {
    world.MakeCurrent();
    // Silent backends (headless runs, tests that record what plays) hear no sample.
    if (dynamic_cast<engine::SilentAudio*>(&engine::Audio::backend())) return LoadSilent(world.assets());
    const std::filesystem::path& settings = engine::StoredSettings::Current().file();
    return Load(world.assets(),
                settings.empty() ? std::filesystem::path() : settings.parent_path() / kCacheFileName);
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
