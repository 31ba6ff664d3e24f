// Upgrades are priced and valued along progression curves and bought with currency.
#include <gtest/gtest.h>

#include "core/IntValue.h"
#include "engine/World.h"
#include "progression/UpgradableValue.h"
#include "core/UpgradeProgressionCurve.h"
#include "progression/LevelReward.h"
#include "progression/UpgradeScriptable.h"
#include "services/GameAssets.h"

using namespace DataSystem;

namespace {
// Fetches a curve asset by name and fills in its settings, rising in a straight line from start to
// max. It does not build the level table: the caller has to run LoadAll or SetLevelPoints
// afterwards, before reading any level.
template <class Curve>
Curve& MakeCurve(engine::World& world, const char* name, float start, float max, int n) {
    Curve& c = world.assets().Get<Curve>(name);
    // The cast takes its type from the elements of `levels`, so one helper serves both variants:
    // 10.0f becomes an int32_t for the int curve and stays a float for the other.
    c.startLevel = static_cast<typename decltype(c.levels)::value_type>(start);
    c.maxLevel = static_cast<typename decltype(c.levels)::value_type>(max);
    c.numberOfLevels = n;
    c.lvlProgressionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    return c;
}
}  // namespace

TEST(UpgradeCurves, TheTableSamplesTheCurveAndTheIntVariantContinuesItsLastStep) {
    engine::World world;
    auto& price = MakeCurve<UpgradeProgressionCurveInt>(world, "price", 10, 110, 5);
    auto& effect = MakeCurve<UpgradeProgressionCurveFloat>(world, "effect", 10, 110, 5);
    world.assets().LoadAll();  // the tables are built when the assets load
    EXPECT_EQ(price.Name, "price");
    // Entry i samples the curve at i/5: 10 + 100 * 1/5 = 30, and the last one is 10 + 100 * 4/5 =
    // 90. The maximum of 110 is therefore not in the table itself.
    EXPECT_EQ(price.levels, (std::vector<int32_t>{10, 30, 50, 70, 90})) << "the last entry samples 4/5, not 1";
    EXPECT_EQ(price.GetValueAtLevel(0), 10);
    EXPECT_EQ(price.GetValueAtLevel(4), 90);
    // Past the table the int curve keeps adding its last step, 90 - 70 = 20: level 5 gives 90 + 20
    // = 110 and level 7 gives 90 + 3 * 20 = 150.
    EXPECT_EQ(price.GetValueAtLevel(5), 110);
    EXPECT_EQ(price.GetValueAtLevel(7), 150);
    EXPECT_FLOAT_EQ(effect.GetValueAtLevel(2), 50);
    EXPECT_FLOAT_EQ(effect.GetValueAtLevel(5), 90) << "the float variant holds its last entry";
    EXPECT_FLOAT_EQ(effect.GetValueAtLevel(7), 90);
    EXPECT_THROW(price.GetValueAtLevel(-1), std::out_of_range) << "levels count from 0";

    // A blend of 12.9 is stored as 12 in the int table.
    auto& blend = MakeCurve<UpgradeProgressionCurveInt>(world, "blend", 10, 20, 2);
    blend.lvlProgressionCurve = engine::AnimationCurve::Linear(0, 0.29f, 1, 0.29f);  // 10 * 0.71 + 20 * 0.29
    // This curve was created after LoadAll had run and its shape was then replaced, so its table
    // has to be built by hand. The curve is flat, which makes both entries equal.
    blend.SetLevelPoints();
    EXPECT_EQ(blend.levels, (std::vector<int32_t>{12, 12}));
}

TEST(UpgradeCurves, APurchasePaysThePriceAtTheCurrentLevelAndAnnouncesCurrencyFirst) {
    engine::World world;
    auto& price = MakeCurve<UpgradeProgressionCurveInt>(world, "speedPrice", 50, 150, 4);  // 50, 75, 100, 125
    world.assets().LoadAll();
    auto& currency = world.assets().Get(GameAssets::kCurrency);
    auto& level = world.assets().Get<IntValue>("speedLevel");
    auto& upgrade = world.assets().Get<UpgradeScriptable>("speed");
    // With the constant switched off, the upgrade reads and writes the shared values, so the test
    // can watch a purchase through `currency` and `level`.
    upgrade.currencyInt.UseConstant = false;
    upgrade.currencyInt.Variable = &currency;
    upgrade.level.UseConstant = false;
    upgrade.level.Variable = &level;
    upgrade.priceCurveUpgradeInt = &price;
    // All three listeners write to one list, so comparing it checks the order of the announcements
    // as well as their content.
    std::vector<std::string> heard;
    currency.MyValueChanged.Add([&](int v) { heard.push_back("currency " + std::to_string(v)); });
    level.MyValueChanged.Add([&](int v) { heard.push_back("level " + std::to_string(v)); });
    upgrade.OnUpgradeTried.Add([&] { heard.push_back("tried"); });

    // Writing Value directly announces nothing, which is why the list below holds only "tried".
    // One short of the price of 50, the purchase must leave both values alone.
    currency.Value = 49;
    EXPECT_FALSE(upgrade.CanUpgrade());
    upgrade.Upgrade();
    EXPECT_EQ(currency.Value, 49);
    EXPECT_EQ(level.Value, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"tried"})) << "a refused purchase is still reported";

    heard.clear();
    // Exactly the price at level 0: having just enough is enough, and the balance goes to 0.
    currency.Value = 50;
    EXPECT_TRUE(upgrade.CanUpgrade());
    upgrade.Upgrade();
    EXPECT_EQ(currency.Value, 0);
    EXPECT_EQ(level.Value, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"currency 0", "level 1", "tried"}));

    currency.Value = 74;
    EXPECT_FALSE(upgrade.CanUpgrade()) << "level 1 costs 75";
    // The forced upgrade skips both the check and the payment: the level rises from 1 to 2
    // although 74 is less than 75, and the currency stays as it was.
    upgrade.ManualForcedUpgrade();
    EXPECT_EQ(level.Value, 2);
    EXPECT_EQ(currency.Value, 74);
}

TEST(UpgradeCurves, ValueReadersFollowTheUpgradeLevel) {
    engine::World world;
    auto& ints = MakeCurve<UpgradeProgressionCurveInt>(world, "magnetInt", 10, 110, 5);
    auto& floats = MakeCurve<UpgradeProgressionCurveFloat>(world, "magnetFloat", 1, 2, 4);  // 1, 1.25, 1.5, 1.75
    world.assets().LoadAll();
    auto& level = world.assets().Get<IntValue>("magnetLevel");
    auto& value = world.assets().Get<UpgradableValue>("magnet");
    value.level = &level;
    value.upgradeCurveInt = &ints;
    value.upgradeCurveFloat = &floats;
    auto& reader = world.assets().Get<CurveReader>("magnetReader");
    reader.level = &level;
    reader.upgradeCurveInt = &ints;
    reader.upgradeCurveFloat = &floats;

    // Both readers share this level and these curves. At level 2 the int curve gives 10 + 100 *
    // 2/5 = 50 and the float curve 1 + 2/4 = 1.5.
    level.Value = 2;
    EXPECT_EQ(value.GetMyValueInt(), 50);
    EXPECT_FLOAT_EQ(value.GetMyValueFloat(), 1.5f);
    EXPECT_EQ(reader.GetMyLevel(), 2);
    EXPECT_EQ(reader.GetMyValueInt(), 50);
    // The custom readers take the level from their argument and not from `level`. Level 6 lies two
    // steps past the int table, 90 + 2 * 20 = 130, while the float curve holds its last entry,
    // 1.75.
    EXPECT_EQ(reader.GetMyValueCustomInt(6), 130);
    EXPECT_FLOAT_EQ(reader.GetMyValueCustomFloat(9), 1.75f);

    // Neither a level nor a curve is set, and reading must throw instead of returning a number
    // that could pass for a real value.
    UpgradableValue unset;
    EXPECT_THROW(unset.GetMyValueInt(), engine::MissingReferenceError) << "a configuration error, reported";
}

// A won level pays a reward for its number on top of its crystals: the further on, the more, and a
// damaged save's number pays nothing below zero and nothing the score cannot hold.
TEST(LevelReward, GrowsWithTheLevelAndStaysWithinTheScore) {
    EXPECT_EQ(DataSystem::LevelReward(0), 0) << "the first level pays its crystals alone";
    EXPECT_EQ(DataSystem::LevelReward(-7), 0);
    // Strict growth, starting from the 0 at level 0, also means that each of these hundred levels
    // pays something.
    for (int level = 1; level <= 100; ++level) EXPECT_GT(DataSystem::LevelReward(level), DataSystem::LevelReward(level - 1)) << level;
    // The largest possible level number shows up an overflow: a product that wrapped round could
    // come out negative. The limit of a quarter of the int range leaves room to add the reward to
    // a score already earned.
    EXPECT_GT(DataSystem::LevelReward(INT32_MAX), 0);
    EXPECT_LE(DataSystem::LevelReward(INT32_MAX), INT32_MAX / 4);
}
