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
    const int32_t level = Set(playerLevel, "playerLevel").Value;
    Set(startedLevel, "startedLevel").MyValue(level < INT32_MAX ? level + 1 : INT32_MAX);  // a damaged save's counter must not overflow
}

void GameManager::OnGameSuccess() {
    if (Set(bonusLoaded, "bonusLoaded").Value) return;
    DataSystem::IntValue& level = Set(playerLevel, "playerLevel");
    DataSystem::IntValue& seed = Set(levelSeed, "levelSeed");
    level.MyValue(level.Value < INT32_MAX ? level.Value + 1 : INT32_MAX);
    // A seed is only bits: past the largest it wraps to the smallest (a plain + 1 would overflow).
    seed.MyValue(static_cast<int32_t>(static_cast<uint32_t>(seed.Value) + 1u));
}
