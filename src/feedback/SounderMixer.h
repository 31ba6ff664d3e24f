#pragma once
// The scene's one mixer through which every game sound plays: it takes its sources in rotation,
// drops a sound that repeats too quickly, raises the pitch of sounds that follow each other
// closely, and switches all sound on and off with the player's setting.
#include <cstdint>
#include <vector>

#include "core/BoolValue.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "feedback/SoundClipsHolder.h"

class SounderMixer : public engine::Component {
public:
    // Settings.
    DataSystem::BoolValue* soundON = nullptr;
    // The last source is left to what the scene assigns it (music): the rotation never reaches it.
    std::vector<engine::Ref<engine::AudioSource>> sources;
    SoundClipsHolder* audioClips = nullptr;
    float volume = 1;
    int32_t maxCutsToMaxPitch = 4;
    float soundPlayFrequency = 0.1f;

    // State.
    int32_t counter = 0;
    int32_t sourcesCounter = 0;
    // No sound has been let through yet; -1 rather than a clip index, so the first request of
    // clip 0 at game time 0 is not taken for a repeat.
    int32_t oldSoundId = -1;
    double soundPlayCounter = 0;

    void PlaySound(int32_t soundID);
    void PlaySound(int32_t soundID, float volume);
    void PlaySound(int32_t soundID, float volume, float pitch);
    void PlaySound(int32_t soundID, const engine::Vector3& position);
    // The repeat gate: refuses the sound that was let through last while its window lasts.
    bool IsReadyToPlay(int32_t soundID);
    // Plays a random clip of the list on the first source.
    void testAudio();
    // Scheduled by name 0.6 s after each rising-pitch sound: the climb starts again.
    void PitchHandler();

    void Awake() override;
    void Start() override;
    void OnDisable() override;

protected:
    void RegisterInvokables() override;

private:
    enum class PitchRise { To1_2, To2, None };
    void Play(int32_t soundID, float volume, PitchRise rise, float pitch, bool positional,
              const engine::Vector3& position);
    void OnSoundSettingChanged(bool on);
    void ApplySoundSetting(bool on);
};
