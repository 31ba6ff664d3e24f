#include "game/SaveAssets.h"

#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "services/GameAssets.h"

#include <type_traits>

namespace game {

namespace {
using Kind = SavableAsset::Kind;
// A billion crystals leave a thousand times the 32-bit edge's distance for what a run can add;
// a thousand upgrade levels price far beyond any score and lay a thousand parts at most.
constexpr int32_t kMaxScore = 1'000'000'000;
constexpr int32_t kMaxUpgradeLevel = 1000;
// Append only.
constexpr SavableAsset kSavable[] = {
    {GameAssets::kPlayerLevel.name, Kind::Int, 0},
    {GameAssets::kLevelSeed.name, Kind::Int, 0},
    {GameAssets::kLastBonusLoaded.name, Kind::Int, 0},
    {GameAssets::kMainScore.name, Kind::Int, 0, 0, kMaxScore},
    {GameAssets::kCurrency.name, Kind::Int, 0, 0, kMaxScore},
    {GameAssets::kLastColor.name, Kind::Int, 0, 0, 1000},
    {GameAssets::kSoundON.name, Kind::Bool, 1},
    {GameAssets::kStartingPartsLevel.name, Kind::Int, 0, 0, kMaxUpgradeLevel},  // the upgrades bought on the start screen
    {GameAssets::kLevelIncomeLevel.name, Kind::Int, 0, 0, kMaxUpgradeLevel},
};

template <class V>
V& Prepare(engine::AssetStore& assets, const SavableAsset& s) {
    const bool existed = assets.Find<V>(s.name) != nullptr;
    V& v = assets.Get<V>(s.name);
    if (!existed) {
        v.savable = true;
        v.defaultValue = static_cast<typename V::ValueType>(s.defaultValue);
        v.Value = v.defaultValue;
        v.Name = v.assetName();  // the load step does the same; the store may run before it
        if constexpr (std::is_same_v<V, DataSystem::IntValue>) {
            v.loadedMin = s.loadedMin;
            v.loadedMax = s.loadedMax;
        }
    }
    return v;
}
}  // namespace

std::span<const SavableAsset> SavableAssets() { return kSavable; }

std::vector<DataSystem::ISaveDataHolderJson*> SavableDataContainers(engine::AssetStore& assets) {
    std::vector<DataSystem::ISaveDataHolderJson*> out;
    for (const SavableAsset& s : kSavable) {
        switch (s.kind) {
            case Kind::Int: out.push_back(&Prepare<DataSystem::IntValue>(assets, s)); break;
            case Kind::Float: out.push_back(&Prepare<DataSystem::FloatValue>(assets, s)); break;
            case Kind::Bool: out.push_back(&Prepare<DataSystem::BoolValue>(assets, s)); break;
        }
    }
    return out;
}

}  // namespace game
