/*
 * Plays clips by index on a rotating set of audio sources. The PlaySound overloads all end in
 * Play, which asks the repeat gate, then the sound setting and the clip range, and only then sets
 * up the next source and fires the clip. One counter, shared by all sounds, drives the pitch climb
 * until the scheduled PitchHandler clears it. Awake silences the sources, and Start brings them
 * back if the setting is on.
 */
#include "feedback/SounderMixer.h"

#include <algorithm>

#include "core/Utility.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void SounderMixer::RegisterInvokables() { RegisterInvokable("PitchHandler", [this] { PitchHandler(); }); }

void SounderMixer::Awake() {
    for (auto& ref : sources) {
        if (engine::AudioSource* s = ref.lookup()) {
            s->Stop();
            s->enabled(false);
        }
    }
}

void SounderMixer::Start() {
    if (!soundON) return;
    soundON->MyValueChanged.Add(this, &SounderMixer::OnSoundSettingChanged);
    // Applied at once as well as on change, because Awake has left the sources disabled and no
    // change may come.
    ApplySoundSetting(soundON->Value);
}

void SounderMixer::OnDisable() {
    if (soundON) soundON->MyValueChanged.Remove(this, &SounderMixer::OnSoundSettingChanged);
}

void SounderMixer::OnSoundSettingChanged(bool on) { ApplySoundSetting(on); }

void SounderMixer::ApplySoundSetting(bool on) {
    for (auto& ref : sources) {
        engine::AudioSource* s = ref.lookup();
        if (!s) continue;
        if (on) {
            s->enabled(true);
            s->Play();
            s->volume(volume);
        } else {
            s->Stop();
            s->enabled(false);
        }
    }
}

bool SounderMixer::IsReadyToPlay(int32_t soundID) {
    const double now = engine::Time::time();
    // With a window of 0.1 s, a sound let through at 1.00 is refused at 1.05 and passes at 1.12. A
    // refusal does not extend the window, and a different sound passes at once and takes over the
    // record.
    if (now <= soundPlayCounter && soundID == oldSoundId) return false;
    oldSoundId = soundID;
    soundPlayCounter = now + soundPlayFrequency;
    return true;
}

void SounderMixer::PlaySound(int32_t soundID) { Play(soundID, 1, PitchRise::To1_2, 1, false, {}); }
void SounderMixer::PlaySound(int32_t soundID, float v) { Play(soundID, v, PitchRise::To1_2, 1, false, {}); }
void SounderMixer::PlaySound(int32_t soundID, float v, float pitch) {
    Play(soundID, v, PitchRise::None, pitch, false, {});
}
void SounderMixer::PlaySound(int32_t soundID, const engine::Vector3& position) {
    Play(soundID, 1, PitchRise::To2, 1, true, position);
}

void SounderMixer::Play(int32_t soundID, float v, PitchRise rise, float pitch, bool positional,
                        const engine::Vector3& position) {
    // The gate is asked first, so it records the sound even when sound is off.
    if (!IsReadyToPlay(soundID)) return;
    if (!soundON || !soundON->Value) return;
    // A clip index outside the list plays nothing (the gate has recorded it all the same).
    if (!audioClips || soundID < 0 || soundID >= static_cast<int32_t>(audioClips->allClips.size())) return;
    if (sources.empty()) return;
    if (sourcesCounter < 0 || sourcesCounter >= static_cast<int32_t>(sources.size())) sourcesCounter = 0;

    engine::AudioSource* source = sources[static_cast<std::size_t>(sourcesCounter)].lookup();
    if (source) {
        if (!source->enabled()) source->enabled(true);
        // Written for flat sounds too, since the source may have served a positional one on its
        // last turn.
        source->spatialBlend(positional ? 1.0f : 0.0f);
        if (positional) source->transform().position(position);
    }
    // Dropping the pending reset makes the 0.6 s count from the latest rising sound, so a steady
    // run keeps climbing.
    if (rise != PitchRise::None) CancelInvoke("PitchHandler");
    if (source) {
        source->volume(v);
        if (rise != PitchRise::None) {
            const float top = rise == PitchRise::To2 ? 2.0f : 1.2f;
            float base = 1;  // with no steps to the top (maxCutsToMaxPitch 0) the pitch does not rise
            if (maxCutsToMaxPitch > 0) {
                // With 4 cuts and a top of 1.2, a counter of 2 gives a base of 1.1, and the random
                // spread then puts the pitch between 0.9 and 1.3.
                const int32_t cuts = std::clamp(counter, 0, maxCutsToMaxPitch);
                base = Utility::RemapValues(0, static_cast<float>(maxCutsToMaxPitch), 1, top, static_cast<float>(cuts));
            }
            pitch = base + engine::Random::Current().Range(-0.2f, 0.2f);
        }
        source->pitch(pitch);
        source->PlayOneShot(audioClips->allClips[static_cast<std::size_t>(soundID)]);
    }

    ++counter;
    ++sourcesCounter;
    // With four sources the turns go 0, 1, 2, 0: reaching 3, the last index, wraps before it is
    // used.
    if (sourcesCounter >= static_cast<int32_t>(sources.size()) - 1) sourcesCounter = 0;
    if (rise != PitchRise::None) Invoke("PitchHandler", 0.6f);
}

void SounderMixer::PitchHandler() { counter = 0; }

void SounderMixer::testAudio() {
    // Goes straight to the source, past the repeat gate, the sound setting and the rotation.
    if (!audioClips || audioClips->allClips.empty() || sources.empty()) return;
    engine::AudioSource* first = sources[0].lookup();
    if (!first) return;
    int i = engine::Random::Current().Range(0, static_cast<int>(audioClips->allClips.size()));
    first->PlayOneShot(audioClips->allClips[static_cast<std::size_t>(i)]);
}
