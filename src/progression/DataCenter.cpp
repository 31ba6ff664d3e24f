#include "progression/DataCenter.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"

namespace DataSystem {

using engine::PlayerPrefs;

std::string DataRaw::ToJson() const {
    std::string text;
    WriteJson(text);
    return text;
}

void DataRaw::WriteJson(std::string& out) const {
    // A name that is not UTF-8 must not make the save throw: it is written with U+FFFD instead.
    constexpr bool kReplaceInvalid = true;
    out.assign("{\"saveDataHolders\":[");
    for (std::size_t i = 0; i < saveDataHolders.size(); ++i) {
        const SaveDataHolder& h = saveDataHolders[i];
        out += i == 0 ? "{\"name\":" : ",{\"name\":";
        engine::json::AppendString(out, h.name, kReplaceInvalid);
        out += ",\"jsondata\":";
        engine::json::AppendString(out, h.jsondata, kReplaceInvalid);
        out += '}';
    }
    out += "]}";
}

std::optional<DataRaw> DataRaw::FromJson(const std::string& text, std::string& error) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = engine::json::WhyNotJson(text);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto holders = doc.find("saveDataHolders");
    if (holders == doc.end() || !holders->is_array()) {
        error = "no \"saveDataHolders\" array";
        return std::nullopt;
    }
    DataRaw raw;
    for (std::size_t i = 0; i < holders->size(); ++i) {
        const auto& r = (*holders)[i];
        if (!r.is_object()) {
            error = fmt::format("record {} is not an object", i);
            return std::nullopt;
        }
        SaveDataHolder h;
        // A field that is missing reads as empty; one of another type means the document is not ours.
        for (auto [key, field] : {std::pair{"name", &h.name}, std::pair{"jsondata", &h.jsondata}}) {
            auto it = r.find(key);
            if (it == r.end() || it->is_null()) continue;
            if (!it->is_string()) {
                error = fmt::format("record {}: \"{}\" is not a string", i, key);
                return std::nullopt;
            }
            *field = it->get<std::string>();
        }
        raw.saveDataHolders.push_back(std::move(h));
    }
    return raw;
}

namespace {
std::string WhereSaved() {
    const auto& file = engine::StoredSettings::Current().file();
    return file.empty() ? std::string("the stored settings") : file.string();
}
}  // namespace

void DataCenter::ReserveSaveStorage() {
    // Room for every record and the document with a margin, so that the saves of the scene (a
    // score counting up grows a number by a digit now and then) write into storage made here.
    constexpr std::size_t kRecordRoom = 128;
    rawData.saveDataHolders.resize(dataContainers.size());
    for (SaveDataHolder& h : rawData.saveDataHolders) {
        h.name.reserve(kRecordRoom);
        h.jsondata.reserve(kRecordRoom);
    }
    document_.reserve(64 + 3 * kRecordRoom * dataContainers.size());
}

void DataCenter::Awake() {
    ReserveSaveStorage();
    if (PlayerPrefs::GetInt(kFreshBuildKey, 0) == 1) {
        LoadUsingSaveDataHolder();
        return;
    }
    // No valid first-run mark, yet a save document: a damaged or hand-edited file, not a first
    // run. The first-run reset would wipe the player's progress, and three saves later the last
    // generation that held it; so the file is copied aside and the progress loaded from it.
    if (PlayerPrefs::HasKey(kJsonDataKey) && PlayerPrefs::GetString(kJsonDataKey, "-") != "") {
        const auto copy = engine::StoredSettings::Current().KeepCopyAside();
        engine::LogWarning(fmt::format(
            "{} holds a save document but no valid first-run mark (\"{}\" is {}); {}the progress is loaded from it",
            WhereSaved(), kFreshBuildKey,
            PlayerPrefs::HasKey(kFreshBuildKey) ? "not the integer 1" : "missing",
            copy.empty() ? std::string() : fmt::format("kept a copy as {}; ", copy.string())));
        LoadUsingSaveDataHolder();
        PlayerPrefs::SetInt(kFreshBuildKey, 1);
        return;
    }
    ResetData();
    PlayerPrefs::SetInt(kFreshBuildKey, 1);
}

void DataCenter::SaveUsingSaveDataHolder() {
    // The records and the document are written over the last save's, in their storage.
    rawData.saveDataHolders.resize(dataContainers.size());
    for (std::size_t i = 0; i < dataContainers.size(); ++i) dataContainers[i]->WriteMyData(rawData.saveDataHolders[i]);
    if (!unloadedDocument_.empty()) {
        PlayerPrefs::SetString(unloadedKey_, unloadedDocument_);
        unloadedDocument_.clear();
    }
    rawData.WriteJson(document_);
    PlayerPrefs::SetString(kJsonDataKey, document_);
}

namespace {
// A name that is not UTF-8 was saved with U+FFFD in its place, and still names its record.
bool SameRecordName(const std::string& entry, const std::string& saved) {
    if (entry == saved) return true;
    const auto replace = nlohmann::json::error_handler_t::replace;
    return nlohmann::json(entry).dump(-1, ' ', false, replace) == nlohmann::json(saved).dump(-1, ' ', false, replace);
}
}  // namespace

// A document that did not load whole is kept: a copy of the settings file beside it under a name
// of its own (as a damaged file is), and the document under a key no earlier one uses, written by
// the next save. One warning says where.
void DataCenter::KeepAside(const std::string& document, const std::string& why) {
    unloadedDocument_ = document;
    unloadedKey_ = kUnreadableKey;
    for (int i = 2; PlayerPrefs::HasKey(unloadedKey_) && PlayerPrefs::GetString(unloadedKey_, "") != document; ++i)
        unloadedKey_ = fmt::format("{}-{}", kUnreadableKey, i);
    const auto copy = engine::StoredSettings::Current().KeepCopyAside();
    engine::LogWarning(fmt::format("the save document \"{}\" in {} {}; {}the next save keeps the document under \"{}\"",
                                   kJsonDataKey, WhereSaved(), why,
                                   copy.empty() ? std::string() : fmt::format("the file is copied as {}, ", copy.string()),
                                   unloadedKey_));
}

void DataCenter::LoadUsingSaveDataHolder() {
    // A document of another kind under the key (a number): not ours to read, nor to write over
    // without a copy.
    if (PlayerPrefs::HasKey(kJsonDataKey) && PlayerPrefs::GetString(kJsonDataKey, "-") == "-" &&
        PlayerPrefs::GetString(kJsonDataKey, "") == "") {  // held, yet read as no string either way
        KeepAside(std::to_string(PlayerPrefs::GetInt(kJsonDataKey)), "is a number, not a document; no saved value was loaded");
        return;
    }
    const std::string text = PlayerPrefs::GetString(kJsonDataKey, "");
    if (text.empty()) {
        SaveUsingSaveDataHolder();
        return;
    }
    std::string error;
    std::optional<DataRaw> doc = DataRaw::FromJson(text, error);
    if (!doc) {
        KeepAside(text, fmt::format("cannot be read ({}); no saved value was loaded", error));
        return;
    }
    const auto& records = doc->saveDataHolders;
    const bool sameCount = records.size() == dataContainers.size();
    const std::size_t n = std::min(records.size(), dataContainers.size());
    // Positions, not names, match records to entries; in a list of unchanged length a record
    // whose name is not its entry's (records in another order, a renamed one) is not loaded, and
    // the document is kept aside, since the next save would write over what it held.
    std::size_t unmatched = 0;
    std::string firstUnmatched;
    for (std::size_t i = 0; i < n; ++i) {
        if (sameCount && !SameRecordName(dataContainers[i]->GetMyData().name, records[i].name)) {
            if (unmatched++ == 0)
                firstUnmatched = fmt::format("record {} is \"{}\" where \"{}\" belongs", i, records[i].name,
                                             dataContainers[i]->GetMyData().name);
            continue;
        }
        try {
            dataContainers[i]->SetMyData(records[i]);
        } catch (const std::invalid_argument& e) {
            KeepAside(text, fmt::format("has a bad record {} ({}); the values from there on were not loaded", i, e.what()));
            return;
        }
    }
    if (unmatched > 0)
        KeepAside(text, fmt::format("cannot be matched record by record ({}; {} of {} records not loaded)", firstUnmatched,
                                    unmatched, n));
}

void DataCenter::ResetData() {
    for (ISaveDataHolderJson* c : dataContainers) c->ResetMyData();
    PlayerPrefs::DeleteAll();
    unloadedDocument_.clear();
    SaveUsingSaveDataHolder();
}

}  // namespace DataSystem
