#pragma once
// The game's sounds, synthesised in code at start-up: short, soft and distinct, so that stacking
// forty parts in a row does not tire the ear and a hit never sounds like a pickup. The clip list
// holds every sound (variants of one name side by side) and the music loop last.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "feedback/SoundClipsHolder.h"

namespace game {

struct SoundBank {
    static constexpr const char* kAssetName = "GameSounds";
    static constexpr int kSampleRate = 44100;

    // The clip list, synthesised on the first call of the run.
    static SoundClipsHolder& Load(engine::AssetStore& assets);
    // A sound table for a `Sounder`: one row per clip of the list with one of these names
    // (every clip except the music when no names are given).
    static std::vector<SoundIndexerHolder> Table(const SoundClipsHolder& clips,
                                                 std::initializer_list<std::string_view> names = {});
    // The loop for the mixer's last source.
    static engine::AudioClip* Music(const SoundClipsHolder& clips);
};

}  // namespace game
