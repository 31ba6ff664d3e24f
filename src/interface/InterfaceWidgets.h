#pragma once
// Small components of the game's interface that show more than one shared value: the level
// label ("LEVEL 7", or "BONUS" on a bonus level), the sound switch's label and an upgrade
// button's level and affordability.
#include <cstdint>
#include <string>

#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/UI.h"
#include "interface/Upgrades.h"

namespace game {

// The level builder says whether the level is a bonus level before the first frame; the label
// follows it and the level number.
class LevelLabel : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    DataSystem::IntValue* startedLevel = nullptr;
    DataSystem::BoolValue* bonusLoaded = nullptr;

    void Write();
    void OnEnable() override;
    void OnDisable() override;

private:
    void LevelChanged(int32_t) { Write(); }
    void BonusChanged(bool) { Write(); }
};

// "SOUND ON" or "SOUND OFF", dimmed when off; "NO SOUND DEVICE" when the game could open none.
class SoundToggleLabel : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> background;
    DataSystem::BoolValue* soundON = nullptr;

    void Write();
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed(bool) { Write(); }
    float fontSize_ = 0;
};

// An upgrade button's level ("LV 3", counted from 1 for players), what the next level buys (the
// effect now and after it: "+0 → +1 PARTS") and its look: bright when the player can pay the
// price, dimmed when not. A purchase makes the button pop. The price is a curve writer beside it.
class UpgradeButtonView : public engine::Component {
public:
    GameUpgrade upgrade{};
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> effectText;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Button> button;

    void Write();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // "+0 → +1 PARTS": the effect at `level` and at the next level.
    static std::string EffectLine(const GameUpgrade& upgrade, int level);

private:
    void Changed(int32_t) { Write(); }
    void LevelBought(int32_t);
    float popTime_ = -1;  // seconds into the purchase's pop, -1 when still
    float effectSize_ = 0;
};

}  // namespace game
