#pragma once
// The game's savable value assets: their names, types and defaults, in save order. Loading
// matches records to assets by position, so this list only ever grows at its end; a name here is
// also the record's name in every player's save document.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/SaveDataHolder.h"
#include "engine/Assets.h"

namespace game {

struct SavableAsset {
    enum class Kind { Int, Float, Bool };
    std::string_view name;
    Kind kind;
    double defaultValue;  // an int, a float, or 0 / 1 for a bool
    // An int's range as loaded: a damaged or hand-edited save is read into what the game can
    // add its scores, incomes and purchases to without reaching the 32-bit edge.
    int32_t loadedMin = INT32_MIN;
    int32_t loadedMax = INT32_MAX;
};

// In save order: level counter, level seed, last bonus level won, main score, currency, start
// colour, sound on, the two upgrade levels.
std::span<const SavableAsset> SavableAssets();

// The savable assets in `assets`, created with their settings (savable, default, starting value)
// when missing, in save order: the save store's `dataContainers`.
std::vector<DataSystem::ISaveDataHolderJson*> SavableDataContainers(engine::AssetStore& assets);

}  // namespace game
