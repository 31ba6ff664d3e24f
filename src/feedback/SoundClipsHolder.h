#pragma once
// The scene's list of sound clips. A sound index is a position in `allClips`; objects' sound
// tables map names to such indices.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"

class SoundClipsHolder : public engine::Asset {
public:
    std::vector<engine::AudioClip*> allClips;
};

// One row of an object's sound table; several rows may share a name (variants of one sound).
struct SoundIndexerHolder {
    std::string Name;
    int32_t index = 0;
};
