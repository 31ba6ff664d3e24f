// START PARTS bought on the start screen ride on the character's back from the start, and a knock
// on the run gives them back: the parts an obstacle takes off return once the hits are over, up to
// the bought number, so the purchase still counts at the walls after a beam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalEventHolder.h"
#include "engine/GameObject.h"
#include "game/GameScene.h"
#include "interface/Upgrades.h"
#include "ladders/LadderStackWorker.h"
#include "support/GameLevel.h"

namespace {

using testing_support::GameLevel;

std::size_t Carried(GameLevel& level) { return level.player->GetComponent<LadderStackWorker>()->ladderStacked.size(); }

void Knock(GameLevel& level, std::size_t fromPart) {
    auto* stack = level.player->GetComponent<LadderStackWorker>();
    GlobalEventHolder::geh()->OnLadderHitObstacle.Invoke(stack->ladderStacked[fromPart].get());
}

}  // namespace

TEST(StartParts, AKnockOnTheRunIsGivenBackUpToTheBoughtParts) {
    struct Case {
        int bought;             // START PARTS level
        std::size_t carried;    // parts on the back once the run is under way
        std::size_t knockedAt;  // the lowest part the obstacle touches
        std::size_t after;      // parts on the back once the knock is over
    };
    const Case cases[] = {
        {2, 6, 1, 6},  // five knocked off, five back
        {2, 6, 0, 6},  // the whole stack, all six back
        {0, 0, 0, 0},  // nothing bought: nothing on the back, nothing to give back
    };
    for (const Case& c : cases) {
        GameLevel level({.level = 3, .until = testing_support::Until::SetUp});
        std::vector<game::UpgradeLevel> levels;
        std::string error;
        ASSERT_TRUE(game::ParseUpgradeLevels("start=" + std::to_string(c.bought), levels, error)) << error;
        game::OverrideUpgradeLevels(level.world, levels);
        level.Load(1);
        level.Start();
        level.world.StepSeconds(1.0);  // the bought parts fly onto the stack
        ASSERT_EQ(Carried(level), c.carried) << "START PARTS " << c.bought;
        if (c.carried == 0) continue;
        Knock(level, c.knockedAt);
        level.world.Step();
        EXPECT_EQ(Carried(level), c.knockedAt) << "the obstacle takes the part it touches and all above";
        level.world.StepSeconds(1.0);
        EXPECT_EQ(Carried(level), c.after) << "START PARTS " << c.bought << ", knocked at part " << c.knockedAt;
    }
}
