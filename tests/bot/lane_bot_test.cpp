// The lanes bot as a tester meets it: a level of one small chunk, played in the real game scene,
// with the bot dragging a finger through the touch input. It steers into parts of its colour,
// goes around other colours and enemies, climbs a wall that a player who never drags cannot,
// and plays the same way every time.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bot/bot_story.h"
#include "support/Allocations.h"
#include "support/RunRungs.h"
#include "ladders/LadderTypeWorker.h"

using namespace bot_story;
using nlohmann::json;

TEST(LaneBot, SteersIntoRowsOfItsColourFromLaneToLane) {
    // Nothing in the middle lane: eight parts on the left, then eight on the right.
    const OneChunkContent content(json::array({Row(6, 1.5f, 8), Row(24, -1.5f, 8)}));
    Play bot(content, true);
    ASSERT_NE(bot.stack, nullptr);
    bot.RunTo(36);
    EXPECT_GE(bot.stack->ladderStacked.size(), 15u) << "the bot follows the parts from one side to the other";

    Play still(content, false);
    still.RunTo(36);
    EXPECT_EQ(still.stack->ladderStacked.size(), 0u) << "without a drag the character runs down the empty middle";
}

TEST(LaneBot, GoesAroundAnotherColourAndAnEnemy) {
    const OneChunkContent content(json::array({
        Row(4, 0, 5),
        // Orange across two lanes, the level's colour in the third.
        Row(14, 0, 5, "orange"), Row(14, -1.5f, 5, "orange"), Row(14, 1.5f, 5),
        // Enemies in two lanes, parts in the third.
        Enemy(27, 1.5f), Enemy(27, 0), Row(24, -1.5f, 5),
    }));
    Play play(content, true);
    ASSERT_NE(play.stack, nullptr);
    ASSERT_NE(play.stack->currentType, LadderTypes::Orange) << "the story needs a level colour other than orange";
    play.RunTo(36);
    EXPECT_EQ(play.partsLost, 0) << "no wrong colour and no enemy took a part";
    EXPECT_EQ(play.Untouched(LadderTypes::Orange), 10) << "every orange part still lies where it was";
    EXPECT_GE(play.stack->ladderStacked.size(), 14u);
}

TEST(LaneBot, KeepsOutOfTheLineOfAWallThatDropsTheStackAndTimesAnEnemyThatWalksAcross) {
    // Parts down the middle run into a dark block that drops the stack when climbed; after it, an
    // enemy walks from the middle to the left lane and back, with more parts in the middle.
    const OneChunkContent content(json::array({
        Row(4, 0, 8),
        {{"type", "wall"}, {"position", {16, 0, 0}}, {"size", {2, 3, 1.2}}, {"failSurface", true}, {"climbStart", false}},
        Row(19, 0, 6),
        {{"type", "enemy"}, {"position", {28, 0, 0}}, {"sway", {{"to", {0, 0, 1.5}}, {"seconds", 1.2}}}},
        Row(31, 0, 6),
    }));
    for (const bool human : {false, true}) {
        SCOPED_TRACE(human ? "human-like" : "lanes");
        Play play(content, human ? game::LaneBot::HumanSettings() : game::LaneBot::Settings{});
        ASSERT_NE(play.stack, nullptr);
        play.RunTo(40);
        EXPECT_FALSE(LevelOutcome::Current().decided()) << "the run goes on";
        EXPECT_EQ(play.partsLost, 0) << "neither the block nor the enemy took a part";
        EXPECT_GE(play.stack->ladderStacked.size(), 16u);
    }
    Play still(content, false);
    still.RunTo(40);
    EXPECT_TRUE(LevelOutcome::Current().decided()) << "running straight on climbs the block with nothing left to climb with";
}

TEST(LaneBot, GoesUnderTheBeamThatWillBeRaisedWhenItGetsThere) {
    // Three beams over the three lanes: the right one stays low, the middle one and the left one
    // rise and fall out of step, so the one that is up now is down when the character arrives.
    const auto beam = [](float z, float y, float height, float rise) {
        return json{{"type", "obstacle"}, {"position", {22, y, z}}, {"size", {0.4, 0.4, 1.4}}, {"height", height},
                    {"sway", {{"to", {0, rise, 0}}, {"seconds", 2.0}}}};
    };
    const OneChunkContent content(json::array({
        Row(4, 0, 8),
        beam(0, 0, 0.6f, 6.0f),
        beam(1.5f, 6.0f, 0.6f, -6.0f),
        {{"type", "obstacle"}, {"position", {22, 0, -1.5}}, {"size", {0.4, 0.4, 1.4}}, {"height", 0.6}},
        Row(26, 0, 4),
    }));
    Play play(content, true);
    ASSERT_NE(play.stack, nullptr);
    play.RunTo(34);
    // The start piece's parts and these make twenty; a beam half way down would take most.
    EXPECT_LE(play.partsLost, 2) << "it passed under a raised beam";
    EXPECT_GE(play.stack->ladderStacked.size(), 16u);
}

// A yellow gate on the left with yellow parts behind it, and the level's colour on the right.
// A gate in the level's colour across the track leads back; whether the yellow detour pays
// depends on whether that gate still works when the character gets there: a gate passed within
// two seconds of a colour change does nothing (17 m at 8 m/s is just over two seconds).
TEST(LaneBot, TakesAGateWhenItsPartsPayAndTheWayBackIsOpen) {
    struct Case {
        const char* story;
        float wayBack;  // x of the gate back to the level's colour
        bool detour;    // the bot should take the yellow gate
    } cases[] = {
        {"the way back comes after the blocker: yellow pays", 27, true},
        {"the way back comes within the blocker: yellow would stay", 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const OneChunkContent content(json::array({
            Row(2, 0, 3), Gate(10, 1.5f, "yellow"), Row(13, 1.5f, 7, "yellow"), Row(13, -1.5f, 3),
            Gate(c.wayBack, 0, "level", 5.6f), Row(c.wayBack + 3, 0, 4),
        }));
        Play play(content, true);
        ASSERT_NE(play.stack, nullptr);
        play.RunTo(6);
        const LadderTypes level = play.stack->currentType;
        ASSERT_NE(level, LadderTypes::Yellow);
        play.RunTo(c.wayBack + 9);
        EXPECT_EQ(play.stack->currentType, level) << "the run ends in the level's colour";
        EXPECT_EQ(play.Untouched(LadderTypes::Yellow), c.detour ? 0 : 7);
        EXPECT_EQ(play.partsLost, 0);
        EXPECT_GE(play.stack->ladderStacked.size(), c.detour ? 13u : 9u);
    }
}

// The bot keeps its last plan while nothing it plans from has changed: a part that changes
// colour or is taken away ahead of a character standing still changes where it steers.
TEST(LaneBot, SteersAnewWhenThePartsAheadChangeThoughTheCharacterStandsStill) {
    // Six parts on the left, and beside the last of them two on the right.
    const OneChunkContent content(json::array({Row(10, 1.5f, 6), Row(15, -1.5f, 2)}));
    struct Case {
        const char* story;
        void (*change)(LadderPartPickup&);
    } cases[] = {
        {"the parts turn orange", [](LadderPartPickup& p) { p.GetComponent<LadderTypeWorker>()->InitToRandom(static_cast<int>(LadderTypes::Orange)); }},
        {"the parts are taken away", [](LadderPartPickup& p) { p.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Play play(content, true);
        ASSERT_NE(play.stack, nullptr);
        play.RunTo(4);
        ASSERT_NE(play.stack->currentType, LadderTypes::Orange) << "the story needs a level colour other than orange";
        // Frames of the bot alone: the world does not step, so the character stays where it is.
        for (int i = 0; i < 3; ++i) play.input.driver(play.input);
        const float before = play.bot->targetZ();
        ASSERT_GT(before, 0.5f) << "it heads for the parts on the left";
        for (LadderPartPickup* p : play.world.FindObjectsOfType<LadderPartPickup>())
            if (!p->Stacked() && p->transform().position().z > 1) c.change(*p);
        play.input.driver(play.input);
        EXPECT_LT(play.bot->targetZ(), before - 0.5f) << "it turns for the two on the right, what is left worth having";
    }
}

TEST(LaneBot, PlanningAndDraggingAllocateNothingOnceTheLevelIsRead) {
    const OneChunkContent content(json::array({Row(6, 1.5f, 8), Enemy(20, 1.5f), Row(24, -1.5f, 8)}));
    // The human-like hand too: its delay keeps the plans in a ring of fixed size.
    for (const game::LaneBot::Settings& settings : {game::LaneBot::Settings{}, game::LaneBot::HumanSettings()}) {
        Play play(content, settings);
        play.RunTo(10);
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 30; ++i) play.input.driver(play.input);
        EXPECT_EQ(counter.count(), 0u) << "reaction delay " << settings.reactionDelay;
    }
}

// Through `rungs sim`, as the sweep plays it.
TEST(LaneBot, WinsALevelThatNeedsSteeringWhichIsLostWithoutIt) {
    // Parts only in the side lanes, then a wall three units high: about ten parts are needed.
    const OneChunkContent content(json::array({Row(4, 1.5f, 8), Row(16, -1.5f, 8), Wall(40, 3)}));
    auto sim = [&](const char* bot) {
        auto r = testing_support::RunRungs("sim --level 0 --seed 1 --json --bot " + std::string(bot) + " --content " +
                                           content.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out.empty() ? "{}" : r.out);
    };
    EXPECT_EQ(sim("lanes")["outcome"], "success");
    const json none = sim("none");
    EXPECT_EQ(none["outcome"], "fail-wall") << none.dump();
}

TEST(LaneBot, WinsTheFirstLevelAndPlaysTheSameRowsTwice) {
    const auto first = testing_support::RunRungs("sim --levels 0-3 --seed 1 --json --bot lanes");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(json::parse(first.out.substr(0, first.out.find('\n')))["outcome"], "success");
    EXPECT_EQ(testing_support::RunRungs("sim --levels 0-3 --seed 1 --json --bot lanes").out, first.out);
}
