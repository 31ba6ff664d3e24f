// Upgrade levels named on a command line: the words a designer types to play "as if bought".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "interface/Upgrades.h"

TEST(UpgradeLevels, AreReadByTheirKeysAndBadWordsAreRefusedWithTheReason) {
    std::vector<game::UpgradeLevel> levels;
    std::string error;
    ASSERT_TRUE(game::ParseUpgradeLevels("income=2,start=5", levels, error)) << error;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].definition->title, "INCOME");
    EXPECT_EQ(levels[0].level, 2);
    EXPECT_EQ(levels[1].definition->title, "START PARTS");
    EXPECT_EQ(game::UpgradeLevelsText(levels), "income=2,start=5") << "what a child run is given back";
    ASSERT_TRUE(game::ParseUpgradeLevels("", levels, error));
    EXPECT_TRUE(levels.empty()) << "nothing bought";

    struct Case {
        const char* text;
        const char* says;
    };
    const Case bad[] = {
        {"speed=1", "not an upgrade"},   {"start", "not an upgrade"},        {"start=", "whole number"},
        {"start=-1", "whole number"},    {"start=1001", "whole number"},     {"start=2x", "whole number"},
        {"start=1,start=2", "twice"},    {"start=1,", "comma"},
    };
    for (const Case& c : bad) {
        error.clear();
        EXPECT_FALSE(game::ParseUpgradeLevels(c.text, levels, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

// A price on the start screen is a round figure at every level, past the table too: a table whose
// steps do not fall on exact fractions truncates 1200 to 1199.
TEST(UpgradeLevels, EveryPriceIsARoundFigure) {
    engine::World world;
    for (const game::GameUpgrade& u : game::PrepareUpgrades(world.assets()))
        for (int level = 0; level <= 40; ++level) EXPECT_EQ(u.priceCurve->GetValueAtLevel(level) % 10, 0) << u.definition->title << " level " << level;
}
