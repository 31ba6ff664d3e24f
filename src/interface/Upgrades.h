#pragma once
// The game's upgrades, bought on the start screen with crystals (`mainScore`): their names,
// price and effect curves, and the shared values their effects are read from. The effect values
// follow the upgrade levels: the ladder stack reads `kStartingParts` (parts on the back at the
// start), the level flow pays `kLevelIncome` (crystals for every won level).
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/IntValue.h"
#include "core/UpgradeProgressionCurve.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "progression/UpgradeScriptable.h"

namespace game {

// A straight table from `start` to `max` over `levels` entries, continued by its last step.
struct CurveSetting {
    int start;
    int max;
    int levels;
};

struct UpgradeDefinition {
    std::string_view name;        // the UpgradeScriptable asset
    std::string_view key;         // its word in `--upgrades start=2,income=1`
    std::string_view title;       // the button's title
    engine::AssetName<DataSystem::IntValue> levelAsset;   // the savable value holding the bought level
    engine::AssetName<DataSystem::IntValue> effectAsset;  // the value the effect is read from
    std::string_view effectPrefix, effectSuffix;  // around the effect's number on the button
    CurveSetting price;
    CurveSetting effect;
};

// In the order of the buttons.
std::span<const UpgradeDefinition> UpgradeDefinitions();

// Upgrade levels as if bought: headless runs play with them to show what an upgrade does.
struct UpgradeLevel {
    const UpgradeDefinition* definition;
    int level;
};
// "start=2,income=1" (keys as in UpgradeDefinition::key, levels 0 to 1000; empty text: none).
// False, with the reason in `error`, for anything else.
bool ParseUpgradeLevels(std::string_view text, std::vector<UpgradeLevel>& levels, std::string& error);
// The same text back, in the order given.
std::string UpgradeLevelsText(std::span<const UpgradeLevel> levels);

// One upgrade's assets, created with their settings on first request.
struct GameUpgrade {
    const UpgradeDefinition* definition;
    DataSystem::UpgradeScriptable* upgrade;
    DataSystem::IntValue* level;
    UpgradeProgressionCurveInt* priceCurve;
    UpgradeProgressionCurveInt* effectCurve;
    DataSystem::IntValue* effect;

    // A level below 0 can only come from a damaged save: it reads as the first level.
    int32_t Price() const { return priceCurve->GetValueAtLevel(std::max(0, level->Value)); }
    int32_t Effect() const { return effectCurve->GetValueAtLevel(std::max(0, level->Value)); }
};
std::vector<GameUpgrade> PrepareUpgrades(engine::AssetStore& assets);

// Keeps every effect value at its curve's value for the bought level: set quietly when the scene
// wakes (the save store has just loaded the levels), through MyValue after each purchase.
class UpgradeEffects : public engine::Component {
public:
    std::vector<GameUpgrade> upgrades;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LevelChanged(int32_t level);
};

}  // namespace game
