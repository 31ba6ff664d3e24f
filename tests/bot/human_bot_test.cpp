// The human-like bot: the lanes bot's plan with a person's hand, a quarter of a second late and
// aiming a little off. A tester meets it on small levels in the real game scene: it wins a level
// that forgives, loses most of a tight slalom that the lanes bot wins, drags the same way again
// for the same seed, and changes the run only through its finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/bot_story.h"
#include "support/RunRungs.h"

using namespace bot_story;
using nlohmann::json;

namespace {

// Parts only in the side lanes, then a wall three units high: a bot must cross the track once.
json ForgivingLevel() { return json::array({Row(4, 1.5f, 8), Row(16, -1.5f, 8), Wall(40, 3)}); }

// Eighteen parts, then enemies every 4.5 m that leave the middle lane free, then the sides, and so
// on: one touch scatters the stack and the wall after them cannot be climbed.
json Slalom() {
    json props = json::array({Row(2, -1.5f, 6), Row(2, 0, 6), Row(2, 1.5f, 6)});
    float x = 12;
    for (int i = 0; i < 8; ++i, x += 4.5f) {
        if (i % 2 == 0) {
            props.push_back(Enemy(x, -1.5f));
            props.push_back(Enemy(x, 1.5f));
        } else {
            props.push_back(Enemy(x, 0));
        }
    }
    props.push_back(Wall(55, 2));
    return props;
}

std::string Outcome(const OneChunkContent& content, const std::string& bot) {
    auto r = testing_support::RunRungs("sim --level 0 --seed 1 --json --bot " + bot + " --content " + content.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out.empty() ? "{}" : r.out).value("outcome", "");
}

// Every finger event of a run as the input took it, by frame, and where the character was.
struct Recording {
    struct Touch {
        long long frame;
        int phase;  // 0 down, 1 move, 2 up
        int finger;
        engine::Vector2 at;
        bool operator==(const Touch&) const = default;
    };
    std::vector<Touch> touches;
    std::vector<engine::Vector3> path;
};

void Listen(Play& play, Recording& out) {
    auto add = [&play, &out](int phase) {
        return [&play, &out, phase](const engine::Finger& f) {
            out.touches.push_back({play.world.frameCount(), phase, f.index, f.screenPosition});
        };
    };
    play.input.onFingerDown += add(0);
    play.input.onFingerMove += add(1);
    play.input.onFingerUp += add(2);
}

Recording RunRecorded(Play& play, int frames) {
    Recording r;
    Listen(play, r);
    for (int i = 0; i < frames && !LevelOutcome::Current().decided(); ++i) {
        play.world.Step();
        r.path.push_back(play.player->transform().position());
    }
    return r;
}

}  // namespace

TEST(HumanBot, WinsAForgivingLevelOnEverySeedButLosesMostOfASlalomTheLanesBotWins) {
    const OneChunkContent forgiving(ForgivingLevel());
    const OneChunkContent slalom(Slalom(), 60);
    ASSERT_EQ(Outcome(slalom, "lanes"), "success") << "the lanes bot threads every gap";
    int slalomWins = 0;
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("bot seed " + std::to_string(seed));
        const std::string s = " --bot-seed " + std::to_string(seed);
        EXPECT_EQ(Outcome(forgiving, "human" + s), "success");
        slalomWins += Outcome(slalom, "human" + s) == "success";
    }
    EXPECT_LE(slalomWins, 2) << "a late, imprecise hand touches an enemy in most runs of the slalom";
}

TEST(HumanBot, DragsTheSameForTheSameSeedAndOtherwiseForAnother) {
    const OneChunkContent content(Slalom(), 60);
    auto drags = [&](uint32_t seed) {
        game::LaneBot::Settings hand = game::LaneBot::HumanSettings();
        hand.noiseSeed = seed;
        Play play(content, hand);
        return RunRecorded(play, 60 * 8).touches;
    };
    const auto first = drags(1);
    ASSERT_GT(first.size(), 20u) << "the bot drags";
    EXPECT_EQ(drags(1), first);
    EXPECT_NE(drags(2), first) << "another seed aims off differently";
}

// What the bot's finger did, replayed into a run without the bot, gives the same run to the
// frame: the bot reads the world but changes it only by touch.
TEST(HumanBot, ChangesTheRunOnlyThroughItsFinger) {
    const OneChunkContent content(Slalom(), 60);
    Recording botRun;
    {
        Play play(content, game::LaneBot::HumanSettings());
        botRun = RunRecorded(play, 60 * 12);
    }
    ASSERT_GT(botRun.touches.size(), 20u);

    Play replay(content, false);
    std::size_t next = 0;
    replay.input.driver = [&](engine::TouchInput& input) {
        for (; next < botRun.touches.size() && botRun.touches[next].frame == replay.world.frameCount(); ++next) {
            const auto& t = botRun.touches[next];
            if (t.phase == 0) input.FingerDown(t.finger, t.at);
            if (t.phase == 1) input.FingerMove(t.finger, t.at);
            if (t.phase == 2) input.FingerUp(t.finger, t.at);
        }
    };
    const Recording again = RunRecorded(replay, static_cast<int>(botRun.path.size()));
    EXPECT_EQ(again.touches, botRun.touches);
    ASSERT_EQ(again.path.size(), botRun.path.size());
    for (std::size_t i = 0; i < botRun.path.size(); ++i) {
        ASSERT_EQ(again.path[i].x, botRun.path[i].x) << "frame " << i;
        ASSERT_EQ(again.path[i].z, botRun.path[i].z) << "frame " << i;
    }
}
