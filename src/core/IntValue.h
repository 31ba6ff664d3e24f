#pragma once
// A shared 32-bit integer (level counter, seed, scores, currency...), savable.
#include <cstdint>

#include "core/SaveDataHolder.h"
#include "core/ValueAsset.h"

namespace DataSystem {

class IntValue : public ValueAsset<int32_t>, public ISaveDataHolderJson {
public:
    // A counter at the largest value stays there (a plain + 1 would overflow); it still announces.
    void AutoIncreaseByOne() { MyValue(Value < INT32_MAX ? Value + 1 : INT32_MAX); }
    void SetName() { Name = assetName(); }

    SaveDataHolder GetMyData() override;
    void WriteMyData(SaveDataHolder& record) override;
    void SetMyData(const SaveDataHolder& loadedData) override;
    void ResetMyData() override { Value = defaultValue; }

protected:
    void OnLoad() override;
};

}  // namespace DataSystem
