#pragma once
// The game scene's interface: the HUD (level number, score and currency), the tap-to-start
// screen, the end screen, and the container of the prepared text popups.
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/SceneServices.h"

class TapToStart;
class PopValue;

namespace game {

struct Interface {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* startScreen = nullptr;
    engine::GameObject* endScreen = nullptr;
    engine::Text* endTitle = nullptr;
    TapToStart* start = nullptr;
    engine::Button* continueButton = nullptr;
    PopValue* popups = nullptr;
};

// Prepared text popups, reused in rotation.
inline constexpr int kTextPopups = 6;

Interface BuildInterface(engine::World& w, const SceneAssets& a);

}  // namespace game
