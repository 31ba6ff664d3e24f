#pragma once
// A shared 32-bit integer (level counter, seed, scores, currency...), savable.
#include <algorithm>
#include <cstdint>

#include "core/SaveDataHolder.h"
#include "core/ValueAsset.h"

namespace DataSystem {

// a + b held to the 32-bit range: a score, a count or a level at the edge stays there instead of
// wrapping around to the other end.
inline int32_t SaturatingAdd(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

class IntValue : public ValueAsset<int32_t>, public ISaveDataHolderJson {
public:
    // A counter at the largest value stays there (a plain + 1 would overflow); it still announces.
    void AutoIncreaseByOne() { MyValue(SaturatingAdd(Value, 1)); }
    // Adds `delta` held to the 32-bit range, announcing the change.
    void Add(int64_t delta) { MyValue(SaturatingAdd(Value, delta)); }

    // The range a loaded value is held to (a warning names a record outside it): what the game
    // adds to the value stays far from the 32-bit edge.
    int32_t loadedMin = INT32_MIN;
    int32_t loadedMax = INT32_MAX;
    void SetName() { Name = assetName(); }

    SaveDataHolder GetMyData() override;
    void WriteMyData(SaveDataHolder& record) override;
    void SetMyData(const SaveDataHolder& loadedData) override;
    void ResetMyData() override { Value = defaultValue; }

protected:
    void OnLoad() override;
};

}  // namespace DataSystem
