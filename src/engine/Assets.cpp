#include "engine/Assets.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace engine {
void AssetStore::ReportLateName(std::string_view name) {
    LogError(fmt::format("asset \"{}\" is first named after the world was set up: a misspelt name makes a "
                         "second asset that nothing else reads",
                         name));
}

void AssetStore::LoadAll() {
    // Index loop: a load step may create further assets, which load in the same pass.
    for (std::size_t i = loadedUpTo_; i < assets_.size(); ++i) {
        loadedUpTo_ = i + 1;
        Asset& a = *assets_[i];
        if (a.loaded_) continue;
        a.loaded_ = true;
        a.OnLoad();
    }
}
}  // namespace engine
