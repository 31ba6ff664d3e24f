#pragma once
// The save store: keeps the savable value assets in the stored settings as one JSON document, one
// record per asset in a fixed list order. It loads the document when it is created, initialises
// everything on the very first run, and writes the document when the scene asks.
#include <optional>
#include <string>
#include <vector>

#include "core/SaveDataHolder.h"
#include "engine/Component.h"

namespace DataSystem {

// The save document: {"saveDataHolders":[{"name":...,"jsondata":...},...]}.
struct DataRaw {
    std::vector<SaveDataHolder> saveDataHolders;

    // Compact JSON, fields in declaration order, each body a JSON text inside a JSON string.
    std::string ToJson() const;
    // The same text, written over `out` (its storage reused).
    void WriteJson(std::string& out) const;
    // nullopt, with `error` saying why, when the text is not such a document.
    static std::optional<DataRaw> FromJson(const std::string& text, std::string& error);
};

class DataCenter : public engine::Component {
public:
    // Stored settings keys.
    static constexpr const char* kFreshBuildKey = "FRESHBUILD";
    static constexpr const char* kJsonDataKey = "JsonData";
    // Where a document that did not load whole is kept when a save would replace it.
    static constexpr const char* kUnreadableKey = "JsonData.unreadable";

    // Settings: the savable value assets, in save order. The order only ever grows at its end:
    // loading matches records by position.
    std::vector<ISaveDataHolderJson*> dataContainers;
    // State.
    DataRaw rawData;
    bool FRESHBUILD = false;  // unused: the first-run mark lives in the stored settings

    void SaveUsingSaveDataHolder();
    void LoadUsingSaveDataHolder();
    void ResetData();

    // The start: load, or initialise on the very first run.
    void Awake() override;

private:
    void ReserveSaveStorage();
    void KeepAside(const std::string& document, const std::string& why);
    // The text of the last document that did not load whole; kept aside by the next save, so
    // the progress it holds is never overwritten unseen.
    std::string unloadedDocument_;
    std::string unloadedKey_ = kUnreadableKey;  // where the next save keeps it
    std::string document_;  // the last save's text: its storage is reused by the next
};

}  // namespace DataSystem
