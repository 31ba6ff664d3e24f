/*
 * Runs a scene's start-up as a chain: the initializable components are sorted by order, and each
 * one's completion callback advances the counter and starts the next. The templates are created
 * once the first InitializerCall returns, so a component that reports back later does so after
 * they exist.
 */
#include "services/GameInitializer.h"

#include <algorithm>

#include "core/Utility.h"
#include "engine/GameObject.h"
#include "engine/World.h"

IInitializable* InitializablesHolder::GetInitializable() const {
    if (!myInitializable) return nullptr;
    for (auto& c : myInitializable->components())
        if (auto* i = dynamic_cast<IInitializable*>(c.get())) return i;
    return nullptr;
}

namespace GameLogic {

void GameInitializer::InitializeGame() {
    sorted = world().FindObjectsOfType<IInitializable>();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](IInitializable* a, IInitializable* b) { return a->InitOrder() < b->InitOrder(); });
    InitializerCall();
    for (const engine::Template* t : gameLogic)
        if (t) world().Instantiate(*t, engine::Vector3(0, -500, 0), engine::math::Identity());
}

void GameInitializer::InitializerCall() {
    ++counter;
    // The counter starts at -1, so the first call picks index 0; with three components the fourth
    // call reaches 3 and raises the event, and with none the first call does.
    if (counter >= static_cast<int>(sorted.size())) {
        if (OnGameInitialized) OnGameInitialized->RaiseEmpty();
        return;
    }
    Utility::DebugText("Initialized " + std::to_string(counter));
    sorted[static_cast<std::size_t>(counter)]->OnInitialized([this] { InitializerCall(); });
}

}  // namespace GameLogic
