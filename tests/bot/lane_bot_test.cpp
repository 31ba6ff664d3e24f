// The lanes bot as a tester meets it: a level of one small chunk, played in the real game scene,
// with the bot dragging a finger through the touch input. It steers into parts of its colour,
// goes around other colours and enemies, climbs a wall that a player who never drags cannot,
// and plays the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/CharacterTemplate.h"
#include "game/GameScene.h"
#include "bot/LaneBot.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderStackWorker.h"
#include "ladders/LadderTypeWorker.h"
#include "services/LevelOutcome.h"
#include "support/Allocations.h"
#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Row(float x, float z, int count, const char* colour = "level") {
    return {{"type", "pickup"}, {"position", {x, 0, z}}, {"colour", colour}, {"repeat", {{"count", count}, {"step", {1.2, 0, 0}}}}};
}
json Gate(float x, float z, const char* colour, float width = 1.8f) {
    return {{"type", "gate"}, {"position", {x, 0, z}}, {"size", {0.3, 3, width}}, {"colour", colour}};
}
json Enemy(float x, float z) { return {{"type", "enemy"}, {"position", {x, 0, z}}}; }
json Wall(float x, float height) { return {{"type", "wall"}, {"position", {x, 0, 0}}, {"height", height}}; }

// The game's content with level 0 made of one chunk of these props on a plain 48 m track.
struct OneChunkContent {
    testing_support::TempDirectory dir;

    explicit OneChunkContent(const json& props, float length = 48) {
        fs::copy(RUNGS_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
        json chunk{{"connection", {length, 0, 0}},
                   {"props", json::array({{{"type", "ground"}, {"position", {length / 2, 0, 0}}, {"size", {length, 1, 5.6}}}})}};
        for (const json& p : props) chunk["props"].push_back(p);
        std::ofstream(dir / "chunks/bot_story.json") << chunk.dump(2);
        json levels = json::parse(std::ifstream(dir / "levels.json"));
        levels["onboarding"][0]["chunks"] = json::array({"bot_story"});
        std::ofstream(dir / "levels.json") << levels.dump(2);
    }
    std::string path() const { return dir.path().string(); }
};

// Level 0 of that content in the game scene, started by a press, with or without the bot.
struct Play {
    engine::World world;
    engine::TouchInput& input = engine::TouchInput::For(world);
    engine::InputScript script;
    std::unique_ptr<game::LaneBot> bot;
    engine::GameObject* player = nullptr;
    LadderStackWorker* stack = nullptr;
    int partsLost = 0;  // parts that left the stack other than by a climb

    Play(const OneChunkContent& content, bool withBot) {
        game::SetUpWorld(world, {content.path(), 0});
        game::OverrideNextLevel(world, 0, 1);
        world.LoadScene(0);
        script.Tap(world.time(), game::TapToStartPoint());
        script.AttachTo(input);
        if (withBot) bot = game::LaneBot::Attach(world, input);
        player = world.FindWithTag(game::kCharacterTag);
        stack = player ? player->GetComponent<LadderStackWorker>() : nullptr;
    }
    ~Play() {
        bot.reset();
        input.driver = nullptr;
    }

    // Plays until the character has run to `x` (in the chunk: the start piece comes first).
    void RunTo(float x) {
        if (!player || !stack) return;
        std::size_t carried = 0;
        const float chunkStart = ChunkStart();
        for (int frame = 0; frame < 60 * 60 && !LevelOutcome::Current().decided(); ++frame) {
            if (player->transform().position().x >= chunkStart + x) return;
            world.Step();
            if (stack->ladderStacked.size() < carried) partsLost += static_cast<int>(carried - stack->ladderStacked.size());
            carried = stack->ladderStacked.size();
        }
    }
    void RunToEnd() {
        for (int frame = 0; frame < 60 * 240 && !LevelOutcome::Current().decided(); ++frame) world.Step();
    }
    // The story's chunk follows the start piece.
    float ChunkStart() const {
        const json start = json::parse(std::ifstream(fs::path(RUNGS_CONTENT_DIR) / "chunks/start.json"));
        return start["connection"][0].get<float>();
    }
    // The free parts of a colour still lying untouched in the level.
    int Untouched(LadderTypes colour) const {
        int n = 0;
        for (LadderPartPickup* p : world.FindObjectsOfType<LadderPartPickup>())
            if (!p->Stacked() && p->GetComponent<LadderTypeWorker>()->GetMyLadderType() == colour) ++n;
        return n;
    }
};

}  // namespace

TEST(LaneBot, steersIntoRowsOfItsColourFromLaneToLane) {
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

TEST(LaneBot, goesAroundAnotherColourAndAnEnemy) {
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

// A yellow gate on the left with yellow parts behind it, and the level's colour on the right.
// A gate in the level's colour across the track leads back; whether the yellow detour pays
// depends on whether that gate still works when the character gets there: a gate passed within
// two seconds of a colour change does nothing (17 m at 8 m/s is just over two seconds).
TEST(LaneBot, takesAGateWhenItsPartsPayAndTheWayBackIsOpen) {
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

TEST(LaneBot, planningAndDraggingAllocateNothingOnceTheLevelIsRead) {
    const OneChunkContent content(json::array({Row(6, 1.5f, 8), Enemy(20, 1.5f), Row(24, -1.5f, 8)}));
    Play play(content, true);
    play.RunTo(10);
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) play.input.driver(play.input);
    EXPECT_EQ(counter.count(), 0u);
}

// Through `rungs sim`, as the sweep plays it.
TEST(LaneBot, winsALevelThatNeedsSteeringWhichIsLostWithoutIt) {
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

TEST(LaneBot, winsTheFirstLevelAndPlaysTheSameRowsTwice) {
    const auto first = testing_support::RunRungs("sim --levels 0-3 --seed 1 --json --bot lanes");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(json::parse(first.out.substr(0, first.out.find('\n')))["outcome"], "success");
    EXPECT_EQ(testing_support::RunRungs("sim --levels 0-3 --seed 1 --json --bot lanes").out, first.out);
}
