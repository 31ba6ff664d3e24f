#pragma once
// Starts the scene: runs the initializable components one after another by ascending order,
// raises the game-initialized event when the last has reported back, then creates one copy of
// each game-logic template.
#include <vector>

#include "core/GameEvent.h"
#include "engine/Component.h"
#include "services/IInitializable.h"

namespace engine {
struct Template;  // engine/World.h
}

namespace GameLogic {

class GameInitializer : public engine::Component {
public:
    std::vector<const engine::Template*> gameLogic;
    DataSystem::GameEvent* OnGameInitialized = nullptr;
    std::vector<IInitializable*> sorted;
    int counter = -1;

    void Start() override { InitializeGame(); }
    void InitializeGame();

private:
    void InitializerCall();
};

}  // namespace GameLogic
