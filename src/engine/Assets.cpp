#include "engine/Assets.h"

namespace engine {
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
