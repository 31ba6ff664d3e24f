#pragma once
// The sound player of an object that makes sounds: its table maps sound names to clip indices,
// one of which is picked at random per request and played through the scene's mixer.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ReferenceValues.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "feedback/SoundClipsHolder.h"

class SounderMixer;

class Sounder : public engine::Component {
public:
    // Settings.
    std::vector<SoundIndexerHolder> MySounds;
    engine::Ref<SounderMixer> mixer;  // the first mixer of the scene, taken when created
    bool playOnEnable = false;
    bool playOnDisable = false;
    DataSystem::FloatReferenceValue customVolume{{true, 1.0f, nullptr}};
    engine::ResponseList<> OnSoundPlayed;

    // By name: a random sound of that name through the mixer known since creation.
    void PlaySoundHandler(std::string_view criteria);
    void PlaySoundHandler(std::string_view criteria, float volume);
    void PlaySoundHandler(std::string_view criteria, float volume, float pitch);
    void PlaySoundHandler(std::string_view criteria, const engine::Vector3& position);
    // By clip index; a sounder made before the mixer looks for it again.
    void PlaySoundHandler(int32_t id);
    void PlaySoundHandler(int32_t id, float volume);
    void PlayRandom();
    void PlayDefault();
    void PlayDefaultVolume();

    // -1 when the table has no sound of that name.
    int32_t GetRandomIndexOfThisName(std::string_view namer) const;
    std::vector<int32_t> GetIndexOfThisName(std::string_view namer) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool FindMixerAgain();
    void PlayNamedAgain(std::string_view name, float volume, bool withVolume);
};
