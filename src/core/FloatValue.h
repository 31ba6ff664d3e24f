#pragma once
// A shared 32-bit float (height reached, multipliers, tuning values), savable.
#include <string>
#include <utility>

#include "core/SaveDataHolder.h"
#include "core/ValueAsset.h"

namespace DataSystem {

class FloatValue : public ValueAsset<float>, public ISaveDataHolderJson {
public:
    std::pair<std::string, float> GetSavableData() const { return {Name, Value}; }
    // Writes the pair's value when its name matches exactly; `reset` has no effect.
    void SetSavable(const std::pair<std::string, float>& tple, bool reset);

    SaveDataHolder GetMyData() override;
    void WriteMyData(SaveDataHolder& record) override;
    void SetMyData(const SaveDataHolder& loadedData) override;
    void ResetMyData() override { Value = defaultValue; }

protected:
    void OnLoad() override;
};

}  // namespace DataSystem
