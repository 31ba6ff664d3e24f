// `rungs save show|reset`: the player's save as the game sees it. `show` runs the save store's
// start on the data directory exactly as a game start does (so a first run is initialised and a
// damaged file is handled the same way), then prints every savable value, FRESHBUILD and the raw
// document; `reset` then resets the save as the game's reset does.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>

#include "app/Commands.h"
#include "app/DataDirectoryCheck.h"
#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "core/ValueRecords.h"
#include "engine/DataDirectory.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "game/SaveAssets.h"
#include "progression/DataCenter.h"

namespace {

namespace fs = std::filesystem;
using DataSystem::DataCenter;

// The game's start of the save store on `dir`; `show` only looks, so its store writes nothing.
DataCenter& StartSaveStore(engine::World& world, const std::filesystem::path& dir, engine::StoredSettings::Mode mode) {
    engine::StoredSettings::Current().Open(dir, mode);
    auto containers = game::SavableDataContainers(world.assets());
    world.assets().LoadAll();
    engine::World::BuildScope scope(world);
    auto& store = world.CreateObject("DataCenter").AddComponent<DataCenter>();
    store.dataContainers = std::move(containers);
    return store;  // wakes, and so starts, when the scope ends
}

nlohmann::ordered_json ValueOf(engine::World& world, const game::SavableAsset& s) {
    using Kind = game::SavableAsset::Kind;
    switch (s.kind) {
        case Kind::Int: return world.assets().Get<DataSystem::IntValue>(s.name).Value;
        case Kind::Float: return world.assets().Get<DataSystem::FloatValue>(s.name).Value;
        case Kind::Bool: return world.assets().Get<DataSystem::BoolValue>(s.name).Value;
    }
    return nullptr;
}

std::string ValueText(engine::World& world, const game::SavableAsset& s) {
    if (s.kind == game::SavableAsset::Kind::Float)
        return DataSystem::ShortestFloatText(world.assets().Get<DataSystem::FloatValue>(s.name).Value);
    return ValueOf(world, s).dump();
}

const char* KindName(game::SavableAsset::Kind k) {
    switch (k) {
        case game::SavableAsset::Kind::Int: return "int";
        case game::SavableAsset::Kind::Float: return "float";
        case game::SavableAsset::Kind::Bool: return "bool";
    }
    return "?";
}

void Show(engine::World& world, const std::filesystem::path& dir, bool json) {
    const auto& prefs = engine::StoredSettings::Current();
    const int fresh = prefs.GetInt(DataCenter::kFreshBuildKey, 0);
    const std::string document = prefs.GetString(DataCenter::kJsonDataKey, "");
    const bool keptAside = prefs.HasKey(DataCenter::kUnreadableKey);
    if (json) {
        nlohmann::ordered_json out;
        out["dataDirectory"] = dir.string();
        out["settingsFile"] = prefs.file().string();
        out["values"] = nlohmann::ordered_json::object();
        for (const auto& s : game::SavableAssets()) out["values"][std::string(s.name)] = ValueOf(world, s);
        out["FRESHBUILD"] = fresh;
        out["JsonData"] = document;
        if (keptAside) out["JsonDataUnreadable"] = prefs.GetString(DataCenter::kUnreadableKey);
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
        return;
    }
    std::printf("data directory  %s\n", dir.c_str());
    std::printf("settings file   %s\n\n", prefs.file().c_str());
    for (const auto& s : game::SavableAssets())
        std::printf("%-16s %-5s %s\n", std::string(s.name).c_str(), KindName(s.kind), ValueText(world, s).c_str());
    std::printf("\nFRESHBUILD      %d\n", fresh);
    std::printf("JsonData        %s\n", document.c_str());
    if (keptAside)
        std::printf("%s  %s\n", DataCenter::kUnreadableKey, prefs.GetString(DataCenter::kUnreadableKey).c_str());
}

}  // namespace

int app::RunSave(const SaveOptions& o) {
    const bool reset = o.reset;
    std::filesystem::path dir;
    try {
        dir = engine::DataDirectoryPath(app::Common().dataDir);
    } catch (const engine::DataDirectoryError& e) {
        std::fprintf(stderr, "rungs save: %s\n", e.what());
        return 2;
    }
    // Neither command makes a save where there is none: showing one would create the directory
    // and a first-run file, and resetting one would too.
    const std::filesystem::path file = dir / engine::StoredSettings::kFileName;
    std::error_code ec;
    const bool anySave = fs::exists(fs::symlink_status(file, ec)) ||
                         fs::exists(fs::symlink_status(fs::path(file) += engine::StoredSettings::kPreviousSuffix, ec));
    if (!anySave) {
        if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
            std::fprintf(stderr, "rungs save: data directory %s exists but is not a directory\n", dir.c_str());
            return 2;
        }
        std::printf("there is no save in %s (no %s there)%s\n", dir.c_str(), engine::StoredSettings::kFileName,
                    reset ? "; nothing to reset" : "");
        return 0;
    }
    // A reset writes: a directory that takes no file is refused before the store starts.
    if (reset) {
        try {
            app::WritableDataDirectory(app::Common().dataDir);
        } catch (const engine::DataDirectoryError& e) {
            std::fprintf(stderr, "rungs save: %s\n", e.what());
            return 2;
        }
    }
    engine::World world;
    DataCenter& store = StartSaveStore(world, dir, reset ? engine::StoredSettings::Mode::ReadWrite
                                                         : engine::StoredSettings::Mode::ReadOnly);
    if (reset) store.ResetData();
    else Show(world, dir, o.json);
    // A save that could not be written was already explained on stderr.
    if (!engine::StoredSettings::Current().Save()) return 2;
    if (reset) std::printf("the save in %s is reset: the next start begins as a first run\n", dir.c_str());
    return 0;
}
