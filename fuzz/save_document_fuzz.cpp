// The save document as anything at all, loaded into the game's own savable assets: loading never
// crashes, and the next save still writes a document that loads.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "game/SaveAssets.h"
#include "progression/DataCenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SetLogQuiet(true);
    engine::World world;
    world.assets().LoadAll();
    engine::PlayerPrefs::SetInt(DataSystem::DataCenter::kFreshBuildKey, 1);
    engine::PlayerPrefs::SetString(DataSystem::DataCenter::kJsonDataKey, std::string(fuzzing::AsText(data, size)));

    DataSystem::DataCenter* store = nullptr;
    {
        engine::World::BuildScope scope(world);
        store = &world.CreateObject("DataCenter").AddComponent<DataSystem::DataCenter>();
        store->dataContainers = game::SavableDataContainers(world.assets());
    }
    store->SaveUsingSaveDataHolder();

    std::string error;
    const auto saved = DataSystem::DataRaw::FromJson(engine::PlayerPrefs::GetString(DataSystem::DataCenter::kJsonDataKey), error);
    if (!saved || saved->saveDataHolders.size() != store->dataContainers.size()) std::abort();
    return 0;
}
