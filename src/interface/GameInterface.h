#pragma once
// The game scene's interface: the HUD (crystals, level label), the start screen (tap to start,
// sound switch, upgrade buttons), the end screens (won, won bonus level, lost) and the container
// of the prepared text popups. One function per screen; the level flow wires their presses.
//
// Layout: every size is given on a reference canvas whose shorter side is 720 units, scaled to
// the real screen, so a phone in portrait (390x844) shows the same layout as 720x1280, and a
// landscape screen gets the extra width. Screens narrower than the landscape layout needs stack
// their buttons instead.
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "interface/Upgrades.h"

class TapToStart;
class PopValue;

namespace game {

class LevelProgress;

struct UpgradeButton {
    engine::Button* button = nullptr;
    GameUpgrade upgrade{};
};

struct Interface {
    engine::GameObject* canvas = nullptr;
    // The start screen: a press anywhere starts the run, except on its own buttons.
    engine::GameObject* startScreen = nullptr;
    TapToStart* start = nullptr;
    engine::Button* soundToggle = nullptr;
    std::vector<UpgradeButton> upgradeButtons;
    // The end screens: `endScreen` is shown when the run is over and takes the press that
    // continues; inside it either `successScreen` or `failScreen`. The success screen holds the
    // regular and the bonus variant: `regularEndScreen` is active, `bonusEndScreen` inactive
    // until a bonus level's canvas enabler swaps them.
    engine::GameObject* endScreen = nullptr;
    engine::GameObject* successScreen = nullptr;
    engine::GameObject* regularEndScreen = nullptr;
    engine::GameObject* bonusEndScreen = nullptr;
    engine::GameObject* failScreen = nullptr;
    engine::Button* continueButton = nullptr;
    PopValue* popups = nullptr;
    // The HUD's progress bar; the scene tells it where the character and the finish are.
    LevelProgress* progress = nullptr;
};

// Prepared text popups, reused in rotation.
inline constexpr int kTextPopups = 6;

// Interface units per screen pixel are 1 / UiScale(): the reference canvas's shorter side is
// kUiReferenceSide units.
inline constexpr float kUiReferenceSide = 720;
float UiScale();

// The values of the scene that the interface shows.
struct InterfaceAssets {
    DataSystem::IntValue* mainScore;
    DataSystem::IntValue* startedLevel;
    DataSystem::BoolValue* bonusLoaded;
};

Interface BuildInterface(engine::World& w, const InterfaceAssets& a);

}  // namespace game
