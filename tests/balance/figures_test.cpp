// The balance report's figures from runs a designer can check by hand: a wall's need is what the
// climbs over it took, a bot that arrives with less counts as short, and a chunk's failures are
// counted against the walls of it that a bot met.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "balance/Figures.h"
#include "balance/ReportPage.h"

namespace {

balance::Run Played(const char* bot, int level, bool won, std::vector<balance::Climb> climbs, int multiplier = 0) {
    balance::Run r;
    r.bot = bot;
    r.level = level;
    r.seed = 1;
    r.kind = "regular";
    r.outcome = won ? "success" : "fail-wall";
    r.multiplier = multiplier;
    r.earned = won ? 40 : 0;
    r.detail.chunks = {"sentries", "summit"};
    r.detail.climbs = climbs;
    r.detail.partsAtEnd = won ? 12 : -1;
    if (!won) r.detail.failChunk = climbs.back().chunk;
    return r;
}

}  // namespace

TEST(BalanceFigures, AWallNeedsWhatItsClimbsTookAndAChunkLosesRunsAgainstTheWallsMet) {
    balance::SweepPlan plan;
    plan.firstLevel = 3;
    plan.lastLevel = 22;
    plan.seeds = {1};
    plan.bots = {"lanes", "human"};
    plan.chunkOrder = {"sentries", "summit"};
    // sentries' wall takes 9 parts (climbs of 9, 9 and 10: the median); summit's 13.
    const std::vector<balance::Run> runs = {
        Played("lanes", 3, true, {{"sentries", 20, 9, true, false}, {"summit", 25, 13, true, false}}, 6),
        Played("lanes", 15, true, {{"sentries", 15, 10, true, false}, {"summit", 20, 13, true, false}}, 4),
        Played("human", 4, true, {{"sentries", 12, 9, true, false}, {"summit", 13, 13, true, false}}, 2),
        Played("human", 16, false, {{"sentries", 5, 5, false, false}}),
        Played("human", 22, false, {{"sentries", 11, 9, true, false}, {"summit", 8, 8, false, false}}),
    };
    const auto f = balance::Figures(plan, runs, {{"INCOME", true, {30, 90}, {0, 5}}});

    ASSERT_EQ(f["bands"].size(), 2u) << "3-9, then 10-22: a last band of 20-22 joins the one before";
    EXPECT_EQ(f["bands"][1]["to"], 22);
    EXPECT_EQ(f["winRate"]["lanes"], nlohmann::json({100.0, 100.0}));
    EXPECT_EQ(f["winRate"]["human"], nlohmann::json({100.0, 0.0}));
    // Human, levels 10-22: sentries with 5 (-4) and 11 (+2), summit with 8 (-5).
    EXPECT_EQ(f["spareAtWalls"]["human"][1], -2.3);
    EXPECT_EQ(f["wallsMetShort"]["human"][1], 66.7);
    EXPECT_EQ(f["winsAtTimesTwoOrLess"]["human"], 100.0);

    const auto& sentries = f["chunks"][0];
    EXPECT_EQ(sentries["name"], "sentries");
    EXPECT_EQ(sentries["wallNeeds"], nlohmann::json({9.0}));
    EXPECT_EQ(sentries["wallsMet"]["human"], 3);
    EXPECT_EQ(sentries["lost"]["human"], 1);
    EXPECT_EQ(sentries["lostPerWall"]["human"], 33.3);
    EXPECT_EQ(f["chunks"][1]["lostPerWall"]["human"], 50.0);
    EXPECT_EQ(f["chunks"][1]["lostPerWall"]["lanes"], 0.0);

    const auto& income = f["upgrades"][0]["steps"][0];
    EXPECT_EQ(income["wonLevelsToAfford"]["lanes"], 0.8) << "30 crystals at 40 a won level";
    EXPECT_EQ(income["wonLevelsToPayBack"], 6.0) << "30 crystals repaid at 5 more a won level";

    const std::string page = balance::ReportPage(f);
    EXPECT_NE(page.find("sentries"), std::string::npos);
    EXPECT_EQ(page.find("against START PARTS"), std::string::npos) << "no chart without the runs for it";
    EXPECT_EQ(page.find("nan"), std::string::npos) << "empty figures leave gaps, not numbers";
}

// The START PARTS sweep: at each level of the upgrade, the runs lost at a wall per wall met, and
// the walls reached short of what the main runs' climbs took.
TEST(BalanceFigures, StartPartsCountLostWallsAgainstTheWallsMetAtEachLevel) {
    balance::SweepPlan plan;
    plan.firstLevel = 11;
    plan.lastLevel = 12;
    plan.seeds = {1};
    plan.bots = {"human"};
    const std::vector<balance::Run> bare = {
        Played("human", 11, true, {{"sentries", 12, 9, true, false}, {"summit", 14, 13, true, false}}, 3),
        Played("human", 12, false, {{"sentries", 7, 7, false, false}}),
    };
    const std::vector<balance::Run> bought = {
        Played("human", 11, true, {{"sentries", 18, 9, true, false}, {"summit", 20, 13, true, false}}, 5),
        Played("human", 12, true, {{"sentries", 13, 9, true, false}, {"summit", 12, 12, false, false}}, 4),
    };
    std::vector<balance::StartPartsRuns> sweep(2);
    sweep[0].runs = bare;
    sweep[0].main = true;
    sweep[1].level = 2;
    sweep[1].parts = 6;
    sweep[1].runs = bought;
    sweep[1].runs[1].outcome = "fail-wall";
    sweep[1].runs[1].detail.failChunk = "summit";
    const auto f = balance::Figures(plan, bare, {}, sweep);

    const auto& s = f["startParts"];
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]["lostPerWall"], 33.3) << "one run lost over three walls met";
    EXPECT_EQ(s[0]["wallsMetShort"], 33.3) << "sentries with 7 where it takes 9";
    EXPECT_EQ(s[1]["parts"], 6);
    EXPECT_EQ(s[1]["winRate"], 50.0);
    EXPECT_EQ(s[1]["lostPerWall"], 25.0);
    EXPECT_EQ(s[1]["wallsMetShort"], 25.0) << "summit with 12 where it takes 13";
    EXPECT_NE(balance::ReportPage(f).find("walls lost against START PARTS"), std::string::npos);
}

// The unlock order names a hard chunk again and again to draw it more often; the report still has
// one row for it, with every wall of it that a bot met, wherever the chunk was drawn from.
TEST(BalanceFigures, AChunkNamedAgainInTheUnlockOrderHasOneRow) {
    balance::SweepPlan plan;
    plan.firstLevel = 3;
    plan.lastLevel = 4;
    plan.seeds = {1};
    plan.bots = {"human"};
    plan.chunkOrder = {"sentries", "summit", "sentries", "sentries"};
    const std::vector<balance::Run> runs = {
        Played("human", 3, true, {{"sentries", 12, 9, true, false}, {"summit", 14, 13, true, false}}, 3),
        Played("human", 4, false, {{"sentries", 7, 7, false, false}}),
    };
    const auto f = balance::Figures(plan, runs, {});

    ASSERT_EQ(f["chunks"].size(), 2u);
    EXPECT_EQ(f["chunks"][0]["name"], "sentries");
    EXPECT_EQ(f["chunks"][0]["wallsMet"]["human"], 2);
    EXPECT_EQ(f["chunks"][0]["lostPerWall"]["human"], 50.0);
    EXPECT_EQ(f["chunks"][1]["name"], "summit");
}
