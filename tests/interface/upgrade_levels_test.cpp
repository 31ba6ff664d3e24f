// Upgrade levels named on a command line: the words a designer types to play "as if bought".
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
