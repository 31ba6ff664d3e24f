#include "services/GameManager.h"

#include "engine/Object.h"

namespace {
template <class T>
T& Set(T* p, const char* what) {
    if (!p) throw engine::MissingReferenceError(std::string("GameManager: ") + what + " is not set");
    return *p;
}
}  // namespace

void GameManager::OnGameStarted() {
    Set(startedLevel, "startedLevel").MyValue(Set(playerLevel, "playerLevel").Value + 1);
}

void GameManager::OnGameSuccess() {
    if (Set(bonusLoaded, "bonusLoaded").Value) return;
    DataSystem::IntValue& level = Set(playerLevel, "playerLevel");
    DataSystem::IntValue& seed = Set(levelSeed, "levelSeed");
    level.MyValue(level.Value + 1);
    seed.MyValue(seed.Value + 1);
}
