#pragma once
// A level asked for on the command line keeps the saved progress.
//
// `play --level N` and the sweeps of `sim` play a level that is not the save's. The level counter,
// the seed and the last bonus won then go on in memory from scene to scene, while the save keeps
// the progress it had, until the player wins a level at or past the saved one: from that win on
// the save follows the game again. Playing an earlier level never lowers the saved level, and
// losing a later one never raises it.
#include "engine/World.h"

namespace DataSystem {
class DataCenter;
}

namespace game {

struct SceneAssets;

// Puts the keepers into the store's list before it loads (the scene's components wake after the
// build). A pending command-line level starts a keeping session; the first load of it still reads
// the save, so the save's values are known.
void KeepSavedProgress(engine::World& w, DataSystem::DataCenter& store, const SceneAssets& a);

}  // namespace game
