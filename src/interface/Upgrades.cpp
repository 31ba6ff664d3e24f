#include "interface/Upgrades.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/World.h"
#include "services/GameAssets.h"

namespace game {

namespace {

// The save keeps at most this level (a damaged one is clamped there); a run asked for more would
// play something no player can reach.
constexpr int kMostLevels = 1000;

// START PARTS adds three parts a step: laid on the back at the start and given back after each
// knock on the run (the character's StartingParts), so they reach the walls behind a beam. Two
// steps take the human-like bot from about 74 % of levels won to 93 %, so they cost 150, 300,
// ... a step: a few won levels each at the rewards of the early bands, not one. Sixteen entries,
// so each step is a sixteenth of the way and the table holds round prices (eleven gave 1199 for
// 1200). INCOME
// adds 10 crystals a won level a step and costs 100, 110, ... 200 for its first eleven steps, so
// each of them pays for itself within 10 to 20 won levels; later steps go on by 10 a step and take
// longer.
constexpr UpgradeDefinition kUpgrades[] = {
    {"startingPartsUpgrade", "start", "START PARTS", GameAssets::kStartingPartsLevel, GameAssets::kStartingParts, "+", " PARTS",
     {150, 2550, 16}, {0, 33, 11}},
    {"levelIncomeUpgrade", "income", "INCOME", GameAssets::kLevelIncomeLevel, GameAssets::kLevelIncome, "+", " / LEVEL",
     {100, 210, 11}, {0, 110, 11}},
};

UpgradeProgressionCurveInt& Curve(engine::AssetStore& assets, const std::string& name, const CurveSetting& s) {
    const bool existed = assets.Find<UpgradeProgressionCurveInt>(name) != nullptr;
    auto& curve = assets.Get<UpgradeProgressionCurveInt>(name);
    if (!existed) {
        curve.lvlProgressionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        curve.startLevel = s.start;
        curve.maxLevel = s.max;
        curve.numberOfLevels = s.levels;
        curve.Name = name;
        // The asset's load step builds the same table again; the scene may read it before that.
        curve.SetLevelPoints();
    }
    return curve;
}

}  // namespace

std::span<const UpgradeDefinition> UpgradeDefinitions() { return kUpgrades; }

bool ParseUpgradeLevels(std::string_view text, std::vector<UpgradeLevel>& levels, std::string& error) {
    levels.clear();
    std::string keys;
    for (const UpgradeDefinition& d : kUpgrades) keys += (keys.empty() ? "" : ", ") + std::string(d.key);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view part = text.substr(from, comma - from);
        const std::size_t eq = part.find('=');
        const UpgradeDefinition* found = nullptr;
        for (const UpgradeDefinition& d : kUpgrades)
            if (eq != std::string_view::npos && part.substr(0, eq) == d.key) found = &d;
        if (!found) {
            error = "\"" + std::string(part) + "\" is not an upgrade and its level (upgrades: " + keys + ")";
            return false;
        }
        const std::string_view number = part.substr(eq + 1);
        int level = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), level);
        if (ec != std::errc{} || end != number.data() + number.size() || number.empty() || level < 0 || level > kMostLevels) {
            error = "the level of " + std::string(found->key) + " wants a whole number from 0 to " + std::to_string(kMostLevels) +
                    ", got \"" + std::string(number) + "\"";
            return false;
        }
        for (const UpgradeLevel& l : levels)
            if (l.definition == found) {
                error = std::string(found->key) + " is given twice";
                return false;
            }
        levels.push_back({found, level});
        from = comma + 1;
        if (comma + 1 == text.size()) {
            error = "a comma ends \"" + std::string(text) + "\"";
            return false;
        }
    }
    return true;
}

std::string UpgradeLevelsText(std::span<const UpgradeLevel> levels) {
    std::string out;
    for (const UpgradeLevel& l : levels) out += (out.empty() ? "" : ",") + std::string(l.definition->key) + "=" + std::to_string(l.level);
    return out;
}

std::vector<GameUpgrade> PrepareUpgrades(engine::AssetStore& assets) {
    std::vector<GameUpgrade> out;
    for (const UpgradeDefinition& d : kUpgrades) {
        const std::string name(d.name);
        GameUpgrade u{&d, nullptr, nullptr, nullptr, nullptr, nullptr};
        u.priceCurve = &Curve(assets, name + "Price", d.price);
        u.effectCurve = &Curve(assets, name + "Effect", d.effect);
        u.level = &assets.Get(d.levelAsset);  // savable: SaveAssets lists it
        u.effect = &assets.Get(d.effectAsset);
        u.upgrade = &assets.Get<DataSystem::UpgradeScriptable>(d.name);
        auto& currency = assets.Get(GameAssets::kMainScore);
        u.upgrade->currencyInt.UseConstant = false;
        u.upgrade->currencyInt.Variable = &currency;
        u.upgrade->level.UseConstant = false;
        u.upgrade->level.Variable = u.level;
        u.upgrade->priceCurveUpgradeInt = u.priceCurve;
        out.push_back(u);
    }
    return out;
}

void UpgradeEffects::Awake() {
    for (const GameUpgrade& u : upgrades) u.effect->Value = u.Effect();
}

void UpgradeEffects::OnEnable() {
    for (const GameUpgrade& u : upgrades) u.level->MyValueChanged.Add(this, &UpgradeEffects::LevelChanged);
}

void UpgradeEffects::OnDisable() {
    for (const GameUpgrade& u : upgrades) u.level->MyValueChanged.Remove(this, &UpgradeEffects::LevelChanged);
}

void UpgradeEffects::LevelChanged(int32_t) {
    // Which level changed does not matter: an unchanged effect is written to the same value.
    for (const GameUpgrade& u : upgrades)
        if (u.effect->Value != u.Effect()) u.effect->MyValue(u.Effect());
}

}  // namespace game
