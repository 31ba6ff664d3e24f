#pragma once
// Sound: clips of samples, sources on objects that play them (volume, pitch, spatial blend, play,
// stop, play-once over what is playing), the listener, and the backend that makes them heard.
// Each world holds one backend; until one is installed it is silent, so headless runs and tests
// need no device.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Mono samples in [-1, 1] at `frequency` samples per second. A data asset (the game's bank) or a
// shared object; backends upload the samples on first play, so they do not change after that.
class AudioClip : public Asset {
public:
    AudioClip();
    std::string name;
    std::vector<float> samples;  // interleaved left, right when stereo
    int frequency = 44100;
    int channels = 1;  // 1 or 2; a stereo clip is heard as it is, not placed in the world
    // How many samples a clip without any stands for: a run that opens no device needs only to
    // know how long each sound lasts, and a minute of music as zeros is megabytes to write.
    std::size_t silentSamples = 0;

    // The samples the clip holds, or the silent ones it stands for when it holds none.
    std::size_t sampleCount() const { return samples.empty() ? silentSamples : samples.size(); }
    float length() const {
        return frequency > 0 && channels > 0
                   ? static_cast<float>(sampleCount()) / static_cast<float>(frequency * channels)
                   : 0;
    }
    // Unique within the process run; backends key their uploaded copies by it.
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_;
};

// What a source asks of its voice: gain, pitch and where it sounds from. Spatial blend 0 is
// heard in the head (no position), 1 at `position`.
struct VoiceParams {
    float volume = 1;
    float pitch = 1;
    float spatialBlend = 0;
    Vector3 position{0};
};

// The device side. A voice is one source's channel: a main sound (replaced by each play) and any
// number of one-shots over it, all following the voice's parameters.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // -1 when the device cannot give another voice (the source then stays silent).
    virtual int CreateVoice() = 0;
    virtual void ReleaseVoice(int voice) = 0;
    virtual void Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) = 0;
    virtual void PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& params) = 0;
    // Stops the main sound and the one-shots.
    virtual void Stop(int voice) = 0;
    virtual void SetParams(int voice, const VoiceParams& params) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // Where the listener stands and looks (world space, left-handed).
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) {}
};

// No device: nothing is heard, but a sound still lasts its clip's length (over the pitch) in game
// time, so sources report `isPlaying` as they would with a device.
class SilentAudio : public AudioBackend {
public:
    SilentAudio() = default;
    // A device was wanted but none could be opened: the game says so where sound is switched.
    explicit SilentAudio(bool deviceMissing) : deviceMissing_(deviceMissing) {}
    bool deviceMissing() const { return deviceMissing_; }
    std::string_view name() const override { return "silent"; }
    int CreateVoice() override;
    void ReleaseVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) override;
    void PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& params) override;
    void Stop(int voice) override;
    void SetParams(int voice, const VoiceParams& params) override;
    bool IsPlaying(int voice) const override;

private:
    bool deviceMissing_ = false;
    struct Voice {
        bool used = false;
        bool looping = false;
        double mainEnd = 0;
        double shotsEnd = 0;
        float pitch = 1;
    };
    static double Now();
    static double End(const AudioClip& clip, float pitch);
    std::vector<Voice> voices_;
};

// Silent, and keeps every play so a test can see which source played what, how loud and how high.
class RecordingAudio : public SilentAudio {
public:
    struct Played {
        int voice;
        const AudioClip* clip;
        bool oneShot;
        float volume;  // the voice's volume times the one-shot's scale
        float pitch;
        float spatialBlend;
        Vector3 position;
        double time;
    };
    std::vector<Played> played;

    RecordingAudio() { played.reserve(256); }
    std::string_view name() const override { return "recording"; }
    void Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) override;
    void PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& params) override;
};

// The current world's backend.
struct Audio {
    static AudioBackend& backend();
    // Replaces the current world's backend; sources move to the new one at their next play.
    static AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
    template <class T, class... Args>
    static T& Install(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        SetBackend(std::move(owned));
        return ref;
    }
    // Changes whenever the backend is replaced.
    static std::uint32_t generation();
};

// Plays clips from its object. A disabled source (or one on an inactive object) plays nothing,
// and disabling it stops what it plays.
class AudioSource : public Component {
public:
    AudioClip* clip = nullptr;  // what Play plays
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return params_.volume; }
    void volume(float v);  // clamped to [0, 1]
    float pitch() const { return params_.pitch; }
    void pitch(float v);
    float spatialBlend() const { return params_.spatialBlend; }
    void spatialBlend(float v);  // clamped to [0, 1]

    // Starts `clip` from its beginning, replacing what Play started before.
    void Play();
    void Stop();
    // Plays `oneShot` once over whatever is playing, at volume() × volumeScale.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // The backend's voice (for tests that read a recording); -1 before the first one exists.
    int voice() const { return voice_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool EnsureVoice();
    void Push();
    VoiceParams params_;
    int voice_ = -1;
    std::uint32_t voiceGeneration_ = 0;
    Vector3 pushedPosition_{0};
};

// The ears of the scene, usually on the main camera.
class AudioListener : public Component {
public:
    void LateUpdate() override;
};

}  // namespace engine
