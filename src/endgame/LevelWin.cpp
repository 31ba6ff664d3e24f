#include "endgame/LevelWin.h"

#include <string>

#include "core/GlobalEventHolder.h"
#include "engine/World.h"
#include "player/AnimationHandler.h"
#include "services/LevelOutcome.h"

namespace {
// The scene load in which a landing won; the world keeps it across loads, so a fresh load (the
// next level) is a fresh chance.
struct WonLevel {
    int sceneLoad = -1;
};
}  // namespace

bool LevelWin::Won() {
    engine::World& w = engine::World::Current();
    return w.Singleton<WonLevel>().sceneLoad == w.sceneLoadCount();
}

bool LevelWin::Land(AnimationHandler* animHandler, std::string_view reason, std::string_view message) {
    engine::World& w = engine::World::Current();
    // A level that has ended already (won by another landing, or lost) is not won again.
    if (Won() || LevelOutcome::Current().decided()) return false;
    w.Singleton<WonLevel>().sceneLoad = w.sceneLoadCount();
    LevelOutcome::Set(LevelOutcomeKind::Success, std::string(reason));
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        if (geh->OnGameSuccess) geh->OnGameSuccess->RaiseEmpty();
    }
    if (animHandler) animHandler->AnimatorTransition("Landing", message);
    return true;
}
