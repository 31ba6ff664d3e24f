#pragma once
// One saved record (a value asset's save name and its body as JSON text) and the save interface
// that every savable value asset implements.
#include <string>

namespace DataSystem {

struct SaveDataHolder {
    std::string name;
    std::string jsondata;
    SaveDataHolder() = default;
    SaveDataHolder(std::string name_, std::string data) : name(std::move(name_)), jsondata(std::move(data)) {}
};

class ISaveDataHolderJson {
public:
    virtual ~ISaveDataHolderJson() = default;
    // A new record of the current value.
    virtual SaveDataHolder GetMyData() = 0;
    // The same record, written over `record` so that its strings' storage is reused: the game
    // saves every few frames while a score counts up, and a save should not allocate.
    virtual void WriteMyData(SaveDataHolder& record) { record = GetMyData(); }
    // Takes the value from a record, without calling the change subscribers. Throws
    // std::invalid_argument when the body is missing or is not JSON.
    virtual void SetMyData(const SaveDataHolder& loadedData) = 0;
    // Restores the default, without calling the change subscribers.
    virtual void ResetMyData() = 0;
};

}  // namespace DataSystem
