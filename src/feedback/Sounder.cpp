/*
 * Turns sound names into clip indices through the MySounds table, hands them to the scene's
 * SounderMixer and then raises OnSoundPlayed. Outside requests by name rely on the mixer found in
 * Awake, while clip indices, the enable and disable sounds and the OnDefault family go through
 * FindMixerAgain. The event reports a request and not an audible sound, since the mixer may still
 * drop it.
 */
#include "feedback/Sounder.h"

#include "engine/Random.h"
#include "engine/World.h"
#include "feedback/SounderMixer.h"

void Sounder::Awake() { mixer = world().FindObjectOfType<SounderMixer>(); }

void Sounder::OnEnable() {
    if (playOnEnable) PlayNamedAgain("OnEnable", 1, false);
}
void Sounder::OnDisable() {
    if (playOnDisable) PlayNamedAgain("OnDisable", 1, false);
}

int32_t Sounder::GetRandomIndexOfThisName(std::string_view namer) const {
    // Counted first and picked second, so a request allocates nothing.
    int count = 0;
    for (const auto& s : MySounds)
        if (s.Name == namer) ++count;
    if (count == 0) return -1;
    int pick = engine::Random::Current().Range(0, count);
    // The second pass counts down over the matching rows: with three rows of one name holding 4, 7
    // and 9, a pick of 1 skips the 4 and returns 7.
    for (const auto& s : MySounds) {
        if (s.Name != namer) continue;
        if (pick-- == 0) return s.index;
    }
    return -1;
}

std::vector<int32_t> Sounder::GetIndexOfThisName(std::string_view namer) const {
    std::vector<int32_t> out;
    for (const auto& s : MySounds)
        if (s.Name == namer) out.push_back(s.index);
    return out;
}

// A name without a record plays nothing and tells nobody; a missing mixer plays nothing but the
// request still counts as made.
void Sounder::PlaySoundHandler(std::string_view criteria) {
    if (SounderMixer* m = mixer.lookup()) {
        int32_t i = GetRandomIndexOfThisName(criteria);
        if (i < 0) return;
        m->PlaySound(i);
    }
    OnSoundPlayed.Invoke();
}
void Sounder::PlaySoundHandler(std::string_view criteria, float volume) {
    if (SounderMixer* m = mixer.lookup()) {
        int32_t i = GetRandomIndexOfThisName(criteria);
        if (i < 0) return;
        m->PlaySound(i, volume);
    }
    OnSoundPlayed.Invoke();
}
void Sounder::PlaySoundHandler(std::string_view criteria, float volume, float pitch) {
    if (SounderMixer* m = mixer.lookup()) {
        int32_t i = GetRandomIndexOfThisName(criteria);
        if (i < 0) return;
        m->PlaySound(i, volume, pitch);
    }
    OnSoundPlayed.Invoke();
}
void Sounder::PlaySoundHandler(std::string_view criteria, const engine::Vector3& position) {
    if (SounderMixer* m = mixer.lookup()) {
        int32_t i = GetRandomIndexOfThisName(criteria);
        if (i < 0) return;
        m->PlaySound(i, position);
    }
    OnSoundPlayed.Invoke();
}

bool Sounder::FindMixerAgain() {
    // Searches only while the reference is empty, so a mixer created after this object's Awake is
    // picked up at a later request and then kept.
    if (!mixer) mixer = world().FindObjectOfType<SounderMixer>();
    return static_cast<bool>(mixer);
}

void Sounder::PlaySoundHandler(int32_t id) {
    if (FindMixerAgain()) mixer->PlaySound(id);
    OnSoundPlayed.Invoke();
}
void Sounder::PlaySoundHandler(int32_t id, float volume) {
    if (FindMixerAgain()) mixer->PlaySound(id, volume);
    OnSoundPlayed.Invoke();
}

// The name is resolved before the mixer is sought, so an unknown name raises no event whether or
// not there is a mixer, while a known one raises it in both cases.
void Sounder::PlayNamedAgain(std::string_view name, float volume, bool withVolume) {
    int32_t i = GetRandomIndexOfThisName(name);
    if (i < 0) return;
    if (FindMixerAgain()) {
        if (withVolume) mixer->PlaySound(i, volume);
        else mixer->PlaySound(i);
    }
    OnSoundPlayed.Invoke();
}

void Sounder::PlayRandom() { PlayNamedAgain("OnDefault", 1, false); }
void Sounder::PlayDefault() { PlayNamedAgain("OnDefault", 1, false); }
void Sounder::PlayDefaultVolume() { PlayNamedAgain("OnDefault", customVolume.Value(), true); }
