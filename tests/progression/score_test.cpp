// Crystals and the score: a crystal counts once, for the main score during the run and for the
// level's score at the reached multiplier in the end game; on success the level's score flows
// into the main score; a bonus level ends on the bonus screen.
#include <gtest/gtest.h>

#include <vector>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "progression/BonusLevelCanvasEnabler.h"
#include "progression/CrystalPickup.h"
#include "progression/ScoreManager.h"
#include "services/ServiceTicker.h"
#include "services/GameAssets.h"

using namespace DataSystem;

namespace {

// Four of these frames make one second, so the tests that use them can stop on an exact frame:
// three frames are 0.75 s, just short of a one second wait, and two frames are half of a one
// second flow.
engine::WorldSettings QuarterSecondFrames() {
    engine::WorldSettings s;
    s.frameDeltaTime = 0.25;  // exact in floats, so the flow's half-way point is exact
    return s;
}

// A level's score keeping: the event holder, the ticker and the score manager on its values.
struct ScoreWorld {
    engine::World world;
    // These references point into the world's own assets, so a write through them reaches the same
    // objects the score manager holds. They are initialised from `world`, which therefore has to
    // stay declared above them.
    IntValue& inGameScore = world.assets().Get(GameAssets::kInGameScore);
    IntValue& mainScore = world.assets().Get(GameAssets::kMainScore);
    IntValue& reachedMultiplier = world.assets().Get(GameAssets::kReachedMultiplier);
    GameEvent& flowFinished = world.assets().Get(GameAssets::kOnValueFlowFinished);
    // Not owned: the component belongs to the world, and the pointer is of no use once a test
    // destroys the GameLogic object.
    ScoreManager* score = nullptr;

    explicit ScoreWorld(engine::WorldSettings settings = {}) : world(settings) {
        // The scope stays open until the constructor returns, so the manager's four fields are
        // assigned while it is still open, although AddComponent has already run.
        engine::World::BuildScope scope(world);
        auto& logic = world.CreateObject("GameLogic");
        logic.AddComponent<GlobalEventHolder>();
        logic.AddComponent<ServiceTicker>();
        score = &logic.AddComponent<ScoreManager>();
        score->inGameScore = &inGameScore;
        score->mainScore = &mainScore;
        score->reachedMultiplier = &reachedMultiplier;
        score->OnValueFlowFinished = &flowFinished;
    }

    // A crystal lying on the track at x, a sphere trigger.
    CrystalPickup& Crystal(float x) {
        auto& go = world.CreateObject("Crystal");
        go.transform().position({x, 0.5f, 0});
        auto& sphere = go.AddComponent<engine::SphereCollider>();
        sphere.isTrigger(true);
        return go.AddComponent<CrystalPickup>();
    }

    // A kinematic runner that the test moves by hand.
    engine::GameObject& Runner(const char* name, float x) {
        auto& go = world.CreateObject(name);
        // The same height as a crystal, so a test brings the two together by changing the
        // horizontal position alone.
        go.transform().position({x, 0.5f, 0});
        go.AddComponent<engine::BoxCollider>();
        go.AddComponent<engine::Rigidbody>().isKinematic(true);
        return go;
    }
};

}  // namespace

TEST(CrystalPickup, ACrystalTouchedDuringTheRunAddsOneToTheMainScoreAndDisappears) {
    ScoreWorld s;
    // A start other than zero shows that the crystal adds to the score instead of setting it: 7 +
    // 1 = 8.
    s.mainScore.Value = 7;
    CrystalPickup& crystal = s.Crystal(3);
    auto& runner = s.Runner("Player", 0);
    s.world.Step();
    EXPECT_EQ(s.reachedMultiplier.Value, 0) << "the score manager starts the level without a multiplier";
    runner.transform().position({3, 0.5f, 0});
    s.world.StepFrames(3);
    EXPECT_EQ(s.mainScore.Value, 8);
    EXPECT_EQ(s.inGameScore.Value, 0);
    EXPECT_TRUE(crystal.used);
    EXPECT_FALSE(crystal.gameObject().activeSelf());
}

TEST(CrystalPickup, ACrystalEnteredByTwoBodiesInOneStepCountsOnce) {
    ScoreWorld s;
    s.Crystal(3);
    auto& a = s.Runner("Player", 0);
    auto& b = s.Runner("Part", -2);
    s.world.Step();
    // Both runners reach the crystal between the same two steps, 0.2 to either side of its centre,
    // so the second entry can arrive before the crystal is gone. A main score of 2 would mean that
    // both were credited.
    a.transform().position({3, 0.5f, 0.2f});
    b.transform().position({3, 0.5f, -0.2f});
    s.world.StepFrames(3);
    EXPECT_EQ(s.mainScore.Value, 1);
}

// The four ways a crystal is credited.
TEST(CrystalPickup, CreditsTheMainScoreOrTheLevelScoreByTheReachedMultiplier) {
    // `inGame` and `main` are the expected totals, not gains. The main score starts at 100, so 101
    // means one point and 102 two.
    struct Case {
        const char* story;
        bool fromChest;
        int multiplier;
        int inGame, main;
    } cases[] = {
        {"touched during the run", false, 0, 0, 101},
        {"touched in the end game at x5", false, 5, 5, 100},
        {"burst from the chest, no multiplier: +1 twice", true, 0, 0, 102},
        {"burst from the chest at x5: +5 in the level, +1 in the main score", true, 5, 5, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ScoreWorld s;
        s.mainScore.Value = 100;
        auto& holder = s.world.CreateObject("Diamond");
        holder.transform().position({0, 0.5f, 40});
        // The crystal hangs under a holder, because the burst from the chest moves the holder and
        // carries the crystal along. That is why the checks on the move read the holder's
        // position.
        auto& crystalObject = s.world.CreateObject("Crystal", &holder.transform());
        crystalObject.AddComponent<engine::SphereCollider>().isTrigger(true);
        CrystalPickup& crystal = crystalObject.AddComponent<CrystalPickup>();
        auto& runner = s.Runner("Player", 0);
        // The score manager sets the multiplier to 0 as it starts, so this step has to come before
        // the case's own multiplier is written, or the x5 cases would run without one.
        s.world.Step();
        s.reachedMultiplier.MyValue(c.multiplier);
        if (c.fromChest) {
            // The runner stays 40 units away along z in this branch, so the credit comes from the
            // burst and not from a touch. The holder goes from x 0 to x 4 and passes x 2 after
            // 0.25 s.
            crystal.SetPosition({0, 0.5f, 40}, {4, 0.5f, 40});
            s.world.StepSeconds(0.25);
            EXPECT_NEAR(holder.transform().position().x, 2, 0.2f) << "half-way through its move";
            s.world.StepSeconds(0.5);
            EXPECT_FLOAT_EQ(holder.transform().position().x, 4);
        } else {
            runner.transform().position({0, 0.5f, 40});
            s.world.StepFrames(3);
        }
        EXPECT_EQ(s.inGameScore.Value, c.inGame);
        EXPECT_EQ(s.mainScore.Value, c.main);
        // Another second gives a late second credit time to show up.
        s.world.StepSeconds(1);
        EXPECT_EQ(s.mainScore.Value, c.main) << "a crystal counts once";
    }
}

TEST(ScoreManager, OnSuccessTheLevelScoreFlowsIntoTheMainScoreOverOneSecondAfterOne) {
    ScoreWorld s(QuarterSecondFrames());
    // The manager gets its start behind it before the scores are written, so nothing it does while
    // starting can disturb the 10 and the 100.
    s.world.Step();
    s.inGameScore.Value = 10;
    s.mainScore.Value = 100;
    int finished = 0;
    s.flowFinished.OnRaiseEmpty.Add([&] { ++finished; });
    std::vector<std::pair<int, int>> writes;
    // Each change of the main score is recorded with the level's score at that moment. The last
    // pair, {0, 110}, thus also proves an order: the level's score is already down to 0 when the
    // final main score is announced.
    s.mainScore.MyValueChanged.Add([&](int v) { writes.push_back({s.inGameScore.Value, v}); });

    s.score->OnGameSuccess();
    s.world.StepSeconds(0.75);
    EXPECT_EQ(finished, 0);
    s.world.Step();  // one second later: the flow starts and the finished event comes with it
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s.inGameScore.Value, 10);
    // Two quarter-second frames are half of the flow: 5 of the 10 points have moved, and the two
    // scores still add up to 110.
    s.world.StepFrames(2);
    EXPECT_EQ(s.inGameScore.Value, 5);
    EXPECT_EQ(s.mainScore.Value, 105);
    s.world.StepFrames(2);
    EXPECT_EQ(s.inGameScore.Value, 0);
    EXPECT_EQ(s.mainScore.Value, 110);
    const auto writesAtEnd = writes.size();
    s.world.StepSeconds(2);
    EXPECT_EQ(writes.size(), writesAtEnd) << "the flow is over and writes no more";
    EXPECT_EQ(writes.back(), (std::pair<int, int>{0, 110}));
    EXPECT_EQ(finished, 1);
}

// Whatever waits for the finished event must not hang after a level without crystals, so the event
// is expected exactly once even with nothing to move.
TEST(ScoreManager, AnEmptyLevelScoreLeavesTheMainScoreButStillFinishesTheFlow) {
    ScoreWorld s(QuarterSecondFrames());
    s.world.Step();
    s.mainScore.Value = 42;
    int finished = 0;
    s.flowFinished.OnRaiseEmpty.Add([&] { ++finished; });
    s.score->OnGameSuccess();
    // Long enough for the one second wait and a whole one second flow after it.
    s.world.StepSeconds(3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s.mainScore.Value, 42);
}

TEST(ScoreManager, LeavingTheSceneResetsTheLevelScoreAndAPendingFlowIsDropped) {
    ScoreWorld s(QuarterSecondFrames());
    // The value the level's score is expected to return to, set here so that the final check does
    // not lean on the asset's own default.
    s.inGameScore.defaultValue = 0;
    s.world.Step();
    s.inGameScore.Value = 10;
    s.mainScore.Value = 100;
    s.score->OnGameSuccess();
    // The manager goes before its one second wait is over. Three seconds would have been enough
    // for the whole flow, so a main score of 110 would mean that the flow outlived its owner.
    s.world.Destroy(s.score->gameObject());
    s.world.StepSeconds(3);
    EXPECT_EQ(s.inGameScore.Value, 0);
    EXPECT_EQ(s.mainScore.Value, 100);
}

TEST(BonusLevelCanvasEnabler, ABonusLevelShowsTheBonusScreenTwoSecondsInARegularOneKeepsItsScreen) {
    for (bool bonus : {true, false}) {
        SCOPED_TRACE(bonus ? "bonus level" : "regular level");
        engine::World world(QuarterSecondFrames());
        BoolValue& loaded = world.assets().Get(GameAssets::kBonusLoaded);
        loaded.Value = bonus;
        auto& regular = world.CreateObject("RegularScreen");
        auto& bonusScreen = world.CreateObject("BonusScreen");
        bonusScreen.SetActive(false);
        auto& enabler = world.CreateObject("EndScreens").AddComponent<BonusLevelCanvasEnabler>();
        // The fields are filled in before the world's first step, and the flag already holds its
        // value by then.
        enabler.bonusLevelLoaded = &loaded;
        enabler.retularScreen = &regular;
        enabler.bonusScreen = &bonusScreen;
        // Seven frames, one short of the two seconds: neither kind of level may have switched yet.
        world.StepSeconds(1.75);
        EXPECT_TRUE(regular.activeSelf());
        EXPECT_FALSE(bonusScreen.activeSelf());
        // Now at 2.25 s, one frame past the switch. Exactly one of the two screens is active in
        // either case, so a regular level must not end up with both or none.
        world.StepSeconds(0.5);
        EXPECT_EQ(regular.activeSelf(), !bonus);
        EXPECT_EQ(bonusScreen.activeSelf(), bonus);
    }
}
