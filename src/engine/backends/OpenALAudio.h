#pragma once
// Sound through OpenAL Soft: the default output device for play, or a loopback device that renders
// into memory (tests hear what the game plays). Opening the default device falls back to silence,
// with one line saying so, when there is no device.
#include <memory>

#include "engine/Audio.h"

namespace engine::backends {

class OpenALAudio : public AudioBackend {
public:
    // The default output device, or a silent backend (one line on stderr) when none opens.
    static std::unique_ptr<AudioBackend> OpenDevice();
    // A loopback device rendering interleaved stereo floats at `sampleRate`; null (with the
    // reason logged) when OpenAL has no loopback support.
    static std::unique_ptr<OpenALAudio> OpenLoopback(int sampleRate = 48000);

    ~OpenALAudio() override;

    // Loopback only: mixes the next `frames` stereo frames into `interleaved` (2 × frames floats).
    // False on a device backend.
    bool RenderSamples(float* interleaved, int frames);
    int sampleRate() const;
    bool loopback() const;

    std::string_view name() const override;
    int CreateVoice() override;
    void ReleaseVoice(int voice) override;
    void Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) override;
    void PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& params) override;
    void Stop(int voice) override;
    void SetParams(int voice, const VoiceParams& params) override;
    bool IsPlaying(int voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;

    struct Impl;

private:
    explicit OpenALAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::backends
