#include "sound/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/CheckedFiles.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kMusic = "Music";
// Peaks of the music and a factor on every effect's own peak, chosen so that the music and two
// effects at their loudest stay under -1 dBFS together.
constexpr float kMusicPeak = 0.2f;
constexpr float kEffectsLevel = 0.6f;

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
    // The bank is made whenever a scene first needs it.
    auto& clip = m.assets.GetOrMake<engine::AudioClip>(assetName);
    clip.name = std::move(soundName);
    clip.frequency = rate;
    const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    if (!m.synthesise) {
        clip.samples = {};
        clip.silentSamples = n;
        return clip;
    }
    clip.silentSamples = 0;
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
        for (float& s : clip.samples) s *= peak * kEffectsLevel / top;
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

// ---- The music: 64 seconds at 120 beats a minute, 32 bars in four sections of eight that each
// bring something the last did not (a bass pulse, drums, a melody, a bridge in other chords), in
// stereo: the pad's two detuned halves apart, the arpeggio's notes walking between the sides, the
// hats to the right. Every note starts and ends inside the loop, so it repeats without a seam.

constexpr int kMusicRate = 22050;
constexpr float kBeat = 0.5f;
constexpr int kBars = 32;

// sin(2 pi x) from a table: the minute of music is millions of samples, and the table's error
// (under -90 dB) is far below what it plays.
float Sine(float cycles) {
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::sin(2 * kPi * static_cast<float>(i) / 4096.0f);
        return t;
    }();
    const float x = (cycles - std::floor(cycles)) * 4096.0f;
    const auto i = static_cast<std::size_t>(x);
    const float f = x - static_cast<float>(i);
    return table[i] + (table[std::min<std::size_t>(i + 1, 4096)] - table[i]) * f;
}

// MIDI note number to frequency.
float Hz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

struct Stereo {
    std::vector<float>& out;  // interleaved
    // Adds `f(t)` from `start` for `seconds`, panned (-1 left, 1 right) with equal power.
    template <class F>
    void Note(float start, float seconds, float pan, F f) {
        const float angle = (pan + 1) * 0.25f * kPi;
        const float gl = std::cos(angle), gr = std::sin(angle);
        const auto first = static_cast<std::size_t>(start * kMusicRate);
        const auto count = static_cast<std::size_t>(seconds * kMusicRate);
        const std::size_t frames = out.size() / 2;
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const float v = f(static_cast<float>(i) / kMusicRate);
            out[2 * (first + i)] += v * gl;
            out[2 * (first + i) + 1] += v * gr;
        }
    }
};

// A plucked tone: quick attack, exponential fall, a soft end before `seconds`.
float Pluck(float t, float f, float seconds, float tau, float bright) {
    const float tail = std::min(1.0f, (seconds - t) / 0.02f);
    return (Sine(f * t) + bright * Sine(2 * f * t)) * Attack(t, 0.004f) * Decay(t, tau) * tail;
}

void ComposeMusic(std::vector<float>& out) {
    Stereo mix{out};
    // Chords as MIDI notes (root, third, fifth), one a bar.
    constexpr int C[3] = {60, 64, 67}, Am[3] = {57, 60, 64}, F[3] = {53, 57, 60}, G[3] = {55, 59, 62},
                  Em[3] = {52, 55, 59}, Dm[3] = {50, 53, 57};
    const int* bars[kBars] = {C,  Am, F, G, C,  Am, F, G,   // A: the tune's ground
                              Am, F,  C, G, Am, F,  C, G,   // B: bass pulse and drums come in
                              F,  G,  Em, Am, Dm, G, C, C,  // C: the bridge, the melody takes over
                              C,  Am, F, G, F,  G,  C, C};  // A': all together, resolving to the top
    // The melody of B and A' (scale steps over the chord, -1 a rest), two notes a beat.
    constexpr int kTune[2][16] = {{12, -1, 16, 19, 17, 16, 14, -1, 12, 14, 16, -1, 19, 17, 16, 14},
                                  {16, 17, 19, -1, 21, 19, 17, 16, 14, -1, 12, 14, 16, 14, 12, -1}};
    Noise hiss;
    for (int b = 0; b < kBars; ++b) {
        const int* chord = bars[b];
        const int section = b / 8;
        const float at = static_cast<float>(b) * 4 * kBeat;
        const float bar = 4 * kBeat;
        // Pad: each chord tone twice, a hair apart in pitch, one on each side.
        const float padLevel = section == 2 ? 0.09f : 0.07f;
        for (int k = 0; k < 3; ++k) {
            for (int side = 0; side < 2; ++side) {
                const float f = Hz(chord[k]) * (side ? 1.004f : 0.996f);
                mix.Note(at, bar, side ? 0.7f : -0.7f, [f, bar, padLevel](float t) {
                    const float env = std::min({1.0f, t / 0.25f, (bar - t) / 0.25f});
                    return padLevel * env * (Sine(f * t) + 0.3f * Sine(2 * f * t));
                });
            }
        }
        // Arpeggio: eighths an octave up, a pattern of its own in each section, walking across.
        static const int kOrders[4][8] = {{0, 1, 2, 1, 0, 1, 2, 1}, {0, 2, 1, 2, 0, 2, 1, 2},
                                          {2, 1, 0, 1, 2, 1, 0, 1}, {0, 1, 2, 3, 2, 1, 0, 1}};
        if (!(section == 2 && b % 2 == 1)) {  // the bridge leaves every other bar to the melody
            for (int e = 0; e < 8; ++e) {
                const int idx = kOrders[section][e];
                const int note = idx == 3 ? chord[0] + 12 : chord[idx];
                const float f = Hz(note + 12);
                const float pan = e % 2 ? 0.45f : -0.45f;
                mix.Note(at + static_cast<float>(e) * kBeat * 0.5f, kBeat * 0.5f, pan,
                         [f](float t) { return 0.16f * Pluck(t, f, kBeat * 0.5f, 0.09f, 0.2f); });
            }
        }
        // Bass: the root two octaves down; on 1 and 3 at first, then a pulse of eighths.
        const float fb = Hz(chord[0] - 24);
        const int bassNotes = section == 0 ? 2 : section == 2 ? 4 : 8;
        const float bassLength = bar / static_cast<float>(bassNotes);
        for (int n = 0; n < bassNotes; ++n)
            mix.Note(at + static_cast<float>(n) * bassLength, bassLength, 0, [fb, bassLength](float t) {
                return 0.22f * Pluck(t, fb, bassLength, 0.25f, 0.35f);
            });
        // Drums from B on: a soft kick on 1 and 3, hats on the off-beats to the right.
        if (section >= 1) {
            for (int k = 0; k < 4; k += 2)
                mix.Note(at + static_cast<float>(k) * kBeat, 0.25f, 0, [](float t) {
                    return 0.3f * Sine(GlidePhase(t, 120.0f, 45.0f, 0.08f)) * Attack(t, 0.002f) * Decay(t, 0.07f);
                });
            for (int e = 1; e < 8; e += 2) {
                float low = 0;
                mix.Note(at + static_cast<float>(e) * kBeat * 0.5f, 0.06f, 0.5f, [&hiss, low](float t) mutable {
                    const float n = hiss.Next();
                    low += 0.5f * (n - low);
                    return 0.05f * (n - low) * Decay(t, 0.015f) * std::min(1.0f, (0.06f - t) / 0.005f);
                });
            }
        }
        // Melody in B and A': a bell over the chords, slightly right of the middle.
        if (section == 1 || section == 3) {
            const int* tune = kTune[(b / 2) % 2];
            for (int n = 0; n < 8; ++n) {
                const int step = tune[(b % 2) * 8 + n];
                if (step < 0) continue;
                // Scale steps of C major above the chord's root octave.
                static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
                const int note = 60 + 12 * (step / 7) + kMajor[step % 7];
                const float f = Hz(note);
                mix.Note(at + static_cast<float>(n) * kBeat * 0.5f, kBeat, 0.2f, [f](float t) {
                    return 0.12f * (Sine(f * t) + 0.25f * Sine(3.01f * f * t)) *
                           Attack(t, 0.006f) * Decay(t, 0.22f) * std::min(1.0f, (kBeat - t) / 0.03f);
                });
            }
        }
    }
}

void MusicLoop(Maker& a) {
    auto& clip = a.assets.GetOrMake<engine::AudioClip>("Sound Music");
    clip.name = kMusic;
    clip.frequency = kMusicRate;
    clip.channels = 2;
    const std::size_t frames = static_cast<std::size_t>(kBars * 4 * kBeat * kMusicRate);
    if (!a.synthesise) {
        clip.samples = {};
        clip.silentSamples = frames * 2;
        return;
    }
    clip.silentSamples = 0;
    clip.samples.assign(frames * 2, 0.0f);
    ComposeMusic(clip.samples);
    float top = 0;
    for (float v : clip.samples) top = std::max(top, std::fabs(v));
    // Under the effects: they carry the game, the music keeps it company.
    if (top > 0)
        for (float& v : clip.samples) v *= kMusicPeak / top;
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
constexpr std::uint32_t kBankVersion = 2;
constexpr char kMagic[8] = {'R', 'N', 'G', 'S', 'S', 'N', 'D', '1'};
constexpr std::size_t kMaxCacheBytes = std::size_t{16} << 20;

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
            samples != c->sampleCount())
            return false;
        if ((body - r.at) / sizeof(float) < samples) return false;
        spans.push_back({c, r.at});
        r.at += samples * sizeof(float);
    }
    if (r.at != body) return false;
    for (const Span& s : spans) {
        s.clip->samples.resize(s.clip->sampleCount());
        s.clip->silentSamples = 0;
        std::memcpy(s.clip->samples.data(), bytes.data() + s.at, s.clip->samples.size() * sizeof(float));
    }
    return true;
}

// A cache that is not a regular file (a FIFO, a device) or too large is made again, not read.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
    engine::ReadProblem problem;
    return engine::ReadWholeFile(file, out, problem, kMaxCacheBytes);
}

// Written beside the cache, never through a link left under either name, and renamed over it,
// so a reader never sees half a file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path partial = file;
    partial += ".partial";
    std::string error;
    std::error_code ec;
    if (engine::WriteFreshFile(partial, bytes, error)) {
        std::filesystem::rename(partial, file, ec);
        if (!ec) return;
        error = ec.message();
    }
    std::filesystem::remove(partial, ec);
    engine::LogWarning("sounds: cannot write the sound cache " + file.string() + " (" + error +
                       "); it is synthesised again next time");
}

}  // namespace

SoundClipsHolder& SoundBank::Load(engine::AssetStore& assets, const std::filesystem::path& cacheFile) {
    auto& holder = assets.GetOrMake<SoundClipsHolder>(kAssetName);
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
    auto& holder = assets.GetOrMake<SoundClipsHolder>(kAssetName);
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
