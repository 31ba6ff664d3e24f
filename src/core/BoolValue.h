#pragma once
// A shared flag (sound on, end game reached, bonus level loaded), savable. Its saved body uses
// the lower-case field "value".
#include "core/SaveDataHolder.h"
#include "core/ValueAsset.h"

namespace DataSystem {

class BoolValue : public ValueAsset<bool>, public ISaveDataHolderJson {
public:
    // The saved body's record type.
    struct Booler {
        std::string Name;
        bool value = false;
        Booler() = default;
        Booler(std::string name, bool v) : Name(std::move(name)), value(v) {}
    };

    void SetName() { Name = assetName(); }

    SaveDataHolder GetMyData() override;
    void WriteMyData(SaveDataHolder& record) override;
    void SetMyData(const SaveDataHolder& loadedData) override;
    void ResetMyData() override { Value = defaultValue; }

protected:
    void OnLoad() override;
};

}  // namespace DataSystem
