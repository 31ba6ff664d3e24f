#pragma once
// The level counter's bookkeeping: the started level when a run starts, and the next level and
// seed after a won regular level. Wired in the scene to the start and success moments.
#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/Component.h"

class GameManager : public engine::Component {
public:
    DataSystem::IntValue* playerLevel = nullptr;  // from 0
    DataSystem::IntValue* startedLevel = nullptr;  // playerLevel + 1
    DataSystem::IntValue* levelSeed = nullptr;
    DataSystem::BoolValue* bonusLoaded = nullptr;  // a won bonus level is played again as a regular one

    void OnGameStarted();
    void OnGameSuccess();
};
