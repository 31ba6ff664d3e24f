/*
 * Plays clips through the sound backend of a world, with a deviceless backend that only works out
 * when sounds would end and another that also records them. Each source holds a voice number from
 * the backend together with the generation it was made in. Replacing the backend raises the
 * generation, so old numbers are recognised and not used on the new one. Starting a sound gets a
 * voice if needed, refreshes the position and passes the source's parameters on; one-shots first
 * go through a limit shared by the whole world.
 */
#include "engine/Audio.h"

#include <array>
#include <cstdint>

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
// Atomic, so clips made on different threads still get different ids.
std::atomic<std::uint64_t> gNextClipId{1};

// The world's backend, silent until one is installed.
struct AudioOutput {
    std::unique_ptr<AudioBackend> backend;
    std::uint32_t generation = 1;

    // The same clip started again and again in one moment (a ladder's parts all falling at once)
    // is heard as two starts: more copies add only loudness, and with it clipping.
    static constexpr double kMoment = 0.05;
    static constexpr int kStartsInAMoment = 2;
    struct Start {
        std::uint64_t clip = 0;
        double at = -1;
        int count = 0;
    };
    // Remembers eight clips; a further one overwrites the slot filled longest ago, and the clip
    // forgotten there starts counting afresh.
    std::array<Start, 8> recent{};
    std::size_t next = 0;

    // The moment runs from its first admitted start and refused ones do not extend it. Starts of
    // one clip at 1.00, 1.02 and 1.04 give yes, yes, no; one at 1.06 opens a new moment.
    bool AdmitShot(std::uint64_t clip, double now) {
        for (Start& s : recent) {
            if (s.clip != clip || s.at < 0) continue;
            // A time earlier than the stored one also opens a new moment, so a clock that was set
            // back does not block the clip.
            if (now >= s.at && now - s.at < kMoment) return ++s.count <= kStartsInAMoment;
            s = {clip, now, 1};
            return true;
        }
        recent[next] = {clip, now, 1};
        next = (next + 1) % recent.size();
        return true;
    }
};
// Callers use the backend without a null check, which holds because it is filled in here on first
// use.
AudioOutput& Output(World& w) {
    AudioOutput& out = w.Singleton<AudioOutput>();
    if (!out.backend) out.backend = std::make_unique<SilentAudio>();
    return out;
}
}  // namespace

AudioClip::AudioClip() : id_(gNextClipId.fetch_add(1)) {}

// ---- Backends without a device

double SilentAudio::Now() {
    World* w = World::CurrentOrNull();
    return w ? w->time() : 0.0;
}
double SilentAudio::End(const AudioClip& clip, float pitch) {
    // Keeps the division finite and positive: a 2 s clip ends after 1 s at pitch 2, and after 200
    // s at pitch 0 or below.
    float p = pitch > 0.01f ? pitch : 0.01f;
    return Now() + clip.length() / p;
}

// The index is the voice's number, so slots are reused but never removed. A reused slot is reset,
// or the new owner would seem to be playing the old owner's sound.
int SilentAudio::CreateVoice() {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].used) {
            voices_[i] = Voice{};
            voices_[i].used = true;
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{});
    voices_.back().used = true;
    return static_cast<int>(voices_.size()) - 1;
}
void SilentAudio::ReleaseVoice(int voice) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[static_cast<std::size_t>(voice)].used = false;
}
void SilentAudio::Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    // A looping voice counts as playing until stopped, so a clip without samples must not loop.
    v.looping = loop && clip.sampleCount() > 0;
    v.mainEnd = End(clip, params.pitch);
    v.pitch = params.pitch;
}
void SilentAudio::PlayOneShot(int voice, const AudioClip& clip, float, const VoiceParams& params) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    // One-shots overlap, so the latest end counts: after a 3 s shot at time 0, a 1 s shot at time
    // 1 leaves the end at 3.
    v.shotsEnd = std::max(v.shotsEnd, End(clip, params.pitch));
    v.pitch = params.pitch;
}
// Ends the main sound and the one-shots together.
void SilentAudio::Stop(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    v.looping = false;
    v.mainEnd = v.shotsEnd = 0;
}
// End times already worked out stay as they are; a new pitch counts only for sounds started later.
void SilentAudio::SetParams(int voice, const VoiceParams& params) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[static_cast<std::size_t>(voice)].pitch = params.pitch;
}
bool SilentAudio::IsPlaying(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return false;
    const Voice& v = voices_[static_cast<std::size_t>(voice)];
    double now = Now();
    return v.looping || now < v.mainEnd || now < v.shotsEnd;
}

void RecordingAudio::Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& p) {
    // The base call keeps the end times, so IsPlaying answers as it does for the silent backend.
    SilentAudio::Play(voice, clip, loop, p);
    played.push_back({voice, &clip, false, p.volume, p.pitch, p.spatialBlend, p.position, World::Current().time()});
}
void RecordingAudio::PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& p) {
    SilentAudio::PlayOneShot(voice, clip, volumeScale, p);
    // Records the loudness as heard: a volume of 0.5 with a scale of 0.8 is kept as 0.4.
    played.push_back(
        {voice, &clip, true, p.volume * volumeScale, p.pitch, p.spatialBlend, p.position, World::Current().time()});
}

// ---- The world's backend

AudioBackend& Audio::backend() { return *Output(World::Current()).backend; }
// Null installs silence. The previous backend is destroyed here, and with the raised generation
// every source asks for a new voice when it next plays.
AudioBackend& Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AudioOutput& out = World::Current().Singleton<AudioOutput>();
    out.backend = backend ? std::move(backend) : std::make_unique<SilentAudio>();
    ++out.generation;
    return *out.backend;
}
std::uint32_t Audio::generation() { return Output(World::Current()).generation; }

// ---- Sources

void AudioSource::volume(float v) {
    // Kept even when there is no voice yet, since Play hands the stored parameters over with the
    // clip.
    params_.volume = math::Clamp01(v);
    Push();
}
void AudioSource::pitch(float v) {
    params_.pitch = v;
    Push();
}
void AudioSource::spatialBlend(float v) {
    params_.spatialBlend = math::Clamp01(v);
    Push();
}

// False when the backend gives a negative number; the next call then asks again.
bool AudioSource::EnsureVoice() {
    AudioOutput& out = Output(world());
    if (voice_ >= 0 && voiceGeneration_ == out.generation) return true;
    // A voice of a replaced backend died with it.
    voice_ = out.backend->CreateVoice();
    voiceGeneration_ = out.generation;
    return voice_ >= 0;
}

// Does not create a voice: without a current one the change simply waits in `params_` for the next
// start.
void AudioSource::Push() {
    AudioOutput& out = Output(world());
    if (voice_ < 0 || voiceGeneration_ != out.generation) return;
    params_.position = transform().position();
    pushedPosition_ = params_.position;
    out.backend->SetParams(voice_, params_);
}

void AudioSource::Awake() {
    EnsureVoice();
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        DebugLog(DebugName() + ": a disabled audio source cannot play");
        return;
    }
    if (!clip || !EnsureVoice()) return;
    // Set at each start because LateUpdate follows movement only for positional sounds that
    // already have a voice.
    params_.position = pushedPosition_ = transform().position();
    Output(world()).backend->Play(voice_, *clip, loop, params_);
}

void AudioSource::Stop() {
    AudioOutput& out = Output(world());
    // After a change of backend the old number could belong to another source's voice, so it is
    // checked before use.
    if (voice_ >= 0 && voiceGeneration_ == out.generation) out.backend->Stop(voice_);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        DebugLog(DebugName() + ": a disabled audio source cannot play");
        return;
    }
    if (!oneShot || !EnsureVoice()) return;
    // Asked last, so shots that could not play anyway do not use up the limit. It goes by clip, so
    // several sources starting the same clip share it.
    if (!Output(world()).AdmitShot(oneShot->id(), world().time())) return;
    params_.position = pushedPosition_ = transform().position();
    Output(world()).backend->PlayOneShot(voice_, *oneShot, volumeScale, params_);
}

bool AudioSource::isPlaying() const {
    AudioOutput& out = Output(world());
    return voice_ >= 0 && voiceGeneration_ == out.generation && out.backend->IsPlaying(voice_);
}

void AudioSource::LateUpdate() {
    // Only positional sounds care where the source is, and only when it moved.
    if (params_.spatialBlend <= 0 || voice_ < 0) return;
    if (transform().position() != pushedPosition_) Push();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    AudioOutput& out = Output(world());
    // A voice of a replaced backend is gone already, and releasing its number could free another
    // source's voice.
    if (voice_ >= 0 && voiceGeneration_ == out.generation) out.backend->ReleaseVoice(voice_);
    voice_ = -1;
}

// Sent every frame, moved or not, unlike a source's position.
void AudioListener::LateUpdate() { Output(world()).backend->SetListener(transform().position(), transform().rotation()); }

}  // namespace engine
