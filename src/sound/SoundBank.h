#pragma once
// The game's sounds, synthesised in code: short, soft and distinct, so that stacking forty parts in
// a row does not tire the ear and a hit never sounds like a pickup. The clip list holds every
// sound (variants of one name side by side) and the music loop last.
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "feedback/SoundClipsHolder.h"

namespace game {

struct SoundBank {
    static constexpr const char* kAssetName = "GameSounds";
    static constexpr int kSampleRate = 44100;

    // The clip list, made on the first call for a store (whichever of Load and LoadSilent comes
    // first decides; later calls return the same list). Synthesising takes a few tenths of a second:
    // with a `cacheFile` the samples come from it when it holds this bank intact, else they are
    // synthesised and the file is written for the next start.
    static SoundClipsHolder& Load(engine::AssetStore& assets, const std::filesystem::path& cacheFile = {});
    // The same clips, as long as the real ones but holding no samples, for runs that open no
    // sound device: there a source only needs to know how long its clip lasts.
    static SoundClipsHolder& LoadSilent(engine::AssetStore& assets);
    // The clip list as `world` needs it: synthesised for a sound device (through the cache in the
    // data directory when the world's settings are kept in one), silent for a silent backend.
    static SoundClipsHolder& LoadFor(engine::World& world);
    // The cache's file name inside the data directory.
    static constexpr const char* kCacheFileName = "sounds.cache";
    // A sound table for a `Sounder`: one row per clip of the list with one of these names
    // (every clip except the music when no names are given).
    static std::vector<SoundIndexerHolder> Table(const SoundClipsHolder& clips,
                                                 std::initializer_list<std::string_view> names = {});
    // The loop for the mixer's last source.
    static engine::AudioClip* Music(const SoundClipsHolder& clips);
};

}  // namespace game
