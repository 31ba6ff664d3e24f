/*
 * Plays clips through OpenAL by giving each voice one main source and a small pool of one-shot
 * sources. Impl owns the device, the context, the voices and a cache of uploaded clips, and is
 * built by OpenDevice or OpenLoopback. AL functions act on whichever context is current, so the
 * methods that touch sources or the listener call Bind first. A play call finds the voice, gets
 * the clip's buffer, stops the chosen source, attaches the buffer, applies the parameters and
 * starts it. On a loopback device the sound is mixed only when RenderSamples asks for it.
 */
#include "engine/backends/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"

namespace engine::backends {

namespace {

// Each backend keeps its own context. Where the thread-local context extension exists (OpenAL
// Soft has it) every world's thread talks to its own device; otherwise the process-wide current
// context is switched, which is fine with one world.
using SetThreadContextFn = ALCboolean(ALC_APIENTRY*)(ALCcontext*);
using GetThreadContextFn = ALCcontext*(ALC_APIENTRY*)();

// Up to this many one-shots overlap on a voice; a further one takes over a source that is still
// sounding.
constexpr int kMaxShotsPerVoice = 6;
// Sounds placed in the world are full loudness within this distance of the listener.
constexpr float kReferenceDistance = 8.0f;

}  // namespace

struct OpenALAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int sampleRate = 0;
    SetThreadContextFn setThreadContext = nullptr;
    GetThreadContextFn getThreadContext = nullptr;
    // Set only by OpenLoopback, which is why RenderSamples tests the loopback flag before calling
    // through it.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    // The scale is kept with the source so that later parameter changes can recompute its gain:
    // volume 0.8 with scale 0.5 gives 0.4.
    struct Shot {
        ALuint source = 0;
        float scale = 1;
    };
    struct Voice {
        bool used = false;
        ALuint main = 0;
        std::vector<Shot> shots;
        // Counts up with each takeover; the remainder by the pool size picks the source, so six
        // sources go 0, 1, ... 5, 0.
        std::size_t nextSteal = 0;
        VoiceParams params;
    };
    std::vector<Voice> voices;
    // Keyed by clip id and kept until the backend is destroyed. A value of 0 records a failed
    // upload, so it is neither retried nor logged again.
    std::unordered_map<std::uint64_t, ALuint> buffers;
    std::vector<std::int16_t> scratch;
    bool warnedNoSources = false;

    void Bind() const {
        if (setThreadContext) {
            if (getThreadContext() != context) setThreadContext(context);
        } else if (alcGetCurrentContext() != context) {
            alcMakeContextCurrent(context);
        }
    }

    // Takes ownership of the device at once, so when this fails the destructor still closes it.
    // The two thread-context functions are used as a pair or not at all, because Bind calls the
    // getter whenever the setter is present.
    bool Open(ALCdevice* dev, const ALCint* attributes) {
        device = dev;
        if (alcIsExtensionPresent(device, "ALC_EXT_thread_local_context")) {
            setThreadContext = reinterpret_cast<SetThreadContextFn>(alcGetProcAddress(device, "alcSetThreadContext"));
            getThreadContext = reinterpret_cast<GetThreadContextFn>(alcGetProcAddress(device, "alcGetThreadContext"));
            if (!setThreadContext || !getThreadContext) setThreadContext = nullptr, getThreadContext = nullptr;
        }
        context = alcCreateContext(device, attributes);
        if (!context) return false;
        // The distance model below is set on the current context, so the new one has to be bound
        // first.
        Bind();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        if (rate > 0) sampleRate = rate;
        return true;
    }

    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. The context is then made non-current and destroyed before its device is closed.
    // Released voices hold no sources and are passed over.
    ~Impl() {
        if (context) {
            Bind();
            for (auto& v : voices) {
                if (v.main) alDeleteSources(1, &v.main);
                for (auto& s : v.shots) alDeleteSources(1, &s.source);
            }
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b);
            if (setThreadContext) setThreadContext(nullptr);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Null for an index out of range or a released slot. The -1 from a failed CreateVoice lands
    // here too, so calls with it do nothing.
    Voice* Find(int voice) {
        if (voice < 0 || voice >= static_cast<int>(voices.size())) return nullptr;
        Voice& v = voices[static_cast<std::size_t>(voice)];
        return v.used ? &v : nullptr;
    }
    const Voice* Find(int voice) const { return const_cast<Impl*>(this)->Find(voice); }

    ALuint NewSource() {
        // Clears any older error, so the check below speaks only for this alGenSources call.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) {
            if (!warnedNoSources) LogWarning("audio: the device has no more sources; some sounds are dropped");
            warnedNoSources = true;
            return 0;
        }
        // With the clamped inverse model and the default rolloff of 1, gain falls as 8 / distance
        // beyond this point: 16 units away gives 0.5.
        alSourcef(s, AL_REFERENCE_DISTANCE, kReferenceDistance);
        return s;
    }

    // The clip's samples as a device buffer, uploaded on its first play.
    ALuint Buffer(const AudioClip& clip) {
        auto it = buffers.find(clip.id());
        if (it != buffers.end()) return it->second;
        // This result is not cached, so a clip that gets samples later can still be uploaded on a
        // later play.
        if (clip.samples.empty() || clip.frequency <= 0) return 0;
        scratch.resize(clip.samples.size());
        for (std::size_t i = 0; i < clip.samples.size(); ++i) {
            // Clamping keeps the product within 16 bits: 1.0 becomes 32767, 0.5 becomes 16384, and
            // 3.0 also ends at 32767 instead of overflowing.
            float s = std::clamp(clip.samples[i], -1.0f, 1.0f);
            scratch[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        }
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        // OpenAL copies the data, so scratch can be reused for the next clip. The size is in
        // bytes: 1000 samples are 2000 bytes.
        alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch.data(), static_cast<ALsizei>(scratch.size() * sizeof(std::int16_t)),
                     clip.frequency);
        if (alGetError() != AL_NO_ERROR) {
            LogWarning(fmt::format("audio: clip \"{}\" could not be uploaded", clip.name));
            alDeleteBuffers(1, &b);
            b = 0;
        }
        buffers.emplace(clip.id(), b);
        return b;
    }

    // Works on the current context, so the caller must have bound it. Negative gains and pitches
    // of zero or less are errors in OpenAL, hence the limits.
    static void Apply(ALuint source, const VoiceParams& p, float scale) {
        if (!source) return;
        alSourcef(source, AL_GAIN, std::max(0.0f, p.volume * scale));
        alSourcef(source, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        // The blend is a switch here, not a mix: 0.4 plays flat and 0.5 is placed in the world.
        if (p.spatialBlend >= 0.5f) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            // OpenAL is right-handed: mirror z.
            alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        } else {
            // A relative source at the origin sits on the listener, so moving the listener does
            // not change how it sounds.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0, 0, 0);
        }
    }

    static bool Playing(ALuint source) {
        if (!source) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
};

OpenALAudio::OpenALAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
OpenALAudio::~OpenALAudio() = default;

// Does not return null: both failures give a SilentAudio instead. If only the context fails, the
// Impl going out of scope closes the device.
std::unique_ptr<AudioBackend> OpenALAudio::OpenDevice() {
    ALCdevice* device = nullptr;
    auto impl = std::make_unique<Impl>();
    bool opened = false;
    {
        // Without a sound card OpenAL and ALSA print lines of their own; ours below says it once.
        StderrToDebugLog quiet("audio: ");
        device = alcOpenDevice(nullptr);
        opened = device && impl->Open(device, nullptr);
    }
    if (!device) {
        LogInfo("audio: no sound device could be opened; the game goes on without sound");
        return std::make_unique<SilentAudio>(true);
    }
    if (!opened) {
        LogInfo("audio: the sound device gave no context; the game goes on without sound");
        return std::make_unique<SilentAudio>(true);
    }
    return std::unique_ptr<AudioBackend>(new OpenALAudio(std::move(impl)));
}

std::unique_ptr<OpenALAudio> OpenALAudio::OpenLoopback(int sampleRate) {
    // No device exists yet, so the extension and its functions are looked up on the null device.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        LogError("audio: OpenAL has no loopback device (ALC_SOFT_loopback)");
        return nullptr;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !isFormatSupported || !render) {
        LogError("audio: OpenAL's loopback functions are missing");
        return nullptr;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) {
        LogError("audio: the loopback device could not be opened");
        return nullptr;
    }
    if (!isFormatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        LogError(fmt::format("audio: the loopback device cannot render stereo floats at {} Hz", sampleRate));
        // No Impl owns the device yet, so it is closed by hand; once Open has been called, the
        // destructor does it.
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            sampleRate,      0};
    auto impl = std::make_unique<Impl>();
    impl->loopback = true;
    impl->sampleRate = sampleRate;
    impl->renderSamples = render;
    if (!impl->Open(device, attributes)) {
        LogError("audio: the loopback device gave no context");
        return nullptr;
    }
    // Open may have replaced the rate with the one the device reports; the requested rate is put
    // back.
    impl->sampleRate = sampleRate;
    return std::unique_ptr<OpenALAudio>(new OpenALAudio(std::move(impl)));
}

// Playback on a loopback device advances only through these calls, so a sound stays playing until
// enough frames are rendered. At 48000 Hz, 480 frames are 10 ms and fill 960 floats.
bool OpenALAudio::RenderSamples(float* interleaved, int frames) {
    if (!impl_->loopback || frames <= 0) return false;
    impl_->Bind();
    impl_->renderSamples(impl_->device, interleaved, frames);
    return true;
}
int OpenALAudio::sampleRate() const { return impl_->sampleRate; }
bool OpenALAudio::loopback() const { return impl_->loopback; }
std::string_view OpenALAudio::name() const { return impl_->loopback ? "openal-loopback" : "openal"; }

// The source is made first, so a failure returns -1 and leaves the list untouched. The lowest
// released slot is reused: with voices 0, 1 and 2, releasing 1 makes the next call return 1, so an
// old index must not be kept after release.
int OpenALAudio::CreateVoice() {
    impl_->Bind();
    ALuint main = impl_->NewSource();
    if (!main) return -1;
    std::size_t slot = impl_->voices.size();
    for (std::size_t i = 0; i < impl_->voices.size(); ++i)
        if (!impl_->voices[i].used) { slot = i; break; }
    if (slot == impl_->voices.size()) impl_->voices.emplace_back();
    Impl::Voice& v = impl_->voices[slot];
    v = Impl::Voice{};
    v.used = true;
    v.main = main;
    v.shots.reserve(kMaxShotsPerVoice);
    Impl::Apply(main, v.params, 1);
    return static_cast<int>(slot);
}

void OpenALAudio::ReleaseVoice(int voice) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    impl_->Bind();
    alSourceStop(v->main);
    alDeleteSources(1, &v->main);
    for (auto& s : v->shots) {
        alSourceStop(s.source);
        alDeleteSources(1, &s.source);
    }
    *v = Impl::Voice{};
}

void OpenALAudio::Play(int voice, const AudioClip& clip, bool loop, const VoiceParams& params) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    impl_->Bind();
    ALuint buffer = impl_->Buffer(clip);
    // A source must be stopped before its buffer can be changed. This comes before the buffer
    // check, so a clip that cannot play still ends the previous sound.
    alSourceStop(v->main);
    if (!buffer) return;
    v->params = params;
    alSourcei(v->main, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v->main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    Impl::Apply(v->main, params, 1);
    alSourcePlay(v->main);
}

// Leaves the main sound running, and returns before changing anything on the voice if the clip has
// no buffer.
void OpenALAudio::PlayOneShot(int voice, const AudioClip& clip, float volumeScale, const VoiceParams& params) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    impl_->Bind();
    ALuint buffer = impl_->Buffer(clip);
    if (!buffer) return;
    v->params = params;
    // A free one-shot channel of this voice, a new one, or else the one that started longest ago.
    Impl::Shot* shot = nullptr;
    for (auto& s : v->shots)
        if (!Impl::Playing(s.source)) { shot = &s; break; }
    // When the device refuses another source, shot stays null and the takeover below is tried
    // instead.
    if (!shot && v->shots.size() < kMaxShotsPerVoice) {
        if (ALuint s = impl_->NewSource()) {
            v->shots.push_back({s, 1});
            shot = &v->shots.back();
        }
    }
    if (!shot) {
        // With no pool to take from, the sound is dropped; this also keeps the remainder below
        // from dividing by zero.
        if (v->shots.empty()) return;
        shot = &v->shots[v->nextSteal++ % v->shots.size()];
    }
    alSourceStop(shot->source);
    shot->scale = volumeScale;
    alSourcei(shot->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(shot->source, AL_LOOPING, AL_FALSE);
    // Every voice's parameters apply to its one-shots too, as they do to the main sound.
    for (auto& s : v->shots) Impl::Apply(s.source, params, s.scale);
    alSourcePlay(shot->source);
}

// The sources stay allocated, so the voice can play again without a new CreateVoice.
void OpenALAudio::Stop(int voice) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    impl_->Bind();
    alSourceStop(v->main);
    for (auto& s : v->shots) alSourceStop(s.source);
}

void OpenALAudio::SetParams(int voice, const VoiceParams& params) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v) return;
    impl_->Bind();
    v->params = params;
    Impl::Apply(v->main, params, 1);
    for (auto& s : v->shots) Impl::Apply(s.source, params, s.scale);
}

bool OpenALAudio::IsPlaying(int voice) const {
    const Impl::Voice* v = impl_->Find(voice);
    if (!v) return false;
    impl_->Bind();
    if (Impl::Playing(v->main)) return true;
    for (auto& s : v->shots)
        if (Impl::Playing(s.source)) return true;
    return false;
}

void OpenALAudio::SetListener(const Vector3& position, const Quaternion& rotation) {
    impl_->Bind();
    Vector3 f = rotation * math::Forward;
    Vector3 u = rotation * math::Up;
    // Forward comes first, then up. Both mirror z just as Apply does for sources; mirroring only
    // one side would swap directions.
    const ALfloat orientation[] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace engine::backends
