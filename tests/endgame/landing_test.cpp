// Landing ends the level: the first landing trigger reached wins it, once, however many slabs,
// the chest or the fail-safe trigger the character touches afterwards.
#include <gtest/gtest.h>

#include "endgame/ChestHandler.h"
#include "endgame/EndValidPointSetter.h"
#include "endgame/LevelWin.h"
#include "endgame/MultiplierSlab.h"
#include "endgame_world.h"
#include "services/LevelOutcome.h"

using endgame_test::EndGameWorld;

// Four triggers stand 4 apart and are 2 wide, so the 0.6 wide runner touches one at a time and the
// order of landings is known.
TEST(Landing, TheFirstLandingWinsTheLevelAndLaterLandingsRaiseNoSecondSuccess) {
    EndGameWorld s;
    auto& row = s.world.CreateObject("Row");
    int hits[4] = {};
    // The index is captured by value because the parameter is gone once the helper returns, while
    // the array outlives the listeners' use of it and is captured by reference.
    auto addSlab = [&](LandingTrigger& t, int i) { t.OnSlabHit.AddListener([&hits, i] { ++hits[i]; }); };
    auto& slabA = s.Box("SlabA", {10, 0, 0}, {2, 2, 4}, 0, true).AddComponent<MultiplierSlab>();
    auto& slabB = s.Box("SlabB", {14, 0, 0}, {2, 2, 4}, 0, true).AddComponent<MultiplierSlab>();
    auto& failSafeObject = s.Box("FailSafe", {22, 0, 0}, {2, 2, 4}, 0, true);
    // The trigger is given a parent on purpose, so that finding none after the first step proves
    // it detached itself.
    failSafeObject.transform().SetParent(&row.transform());
    auto& failSafe = failSafeObject.AddComponent<FailSafeTrigger>();
    auto& chest = s.Box("ChestSlab", {18, 0, 0}, {2, 2, 4}, 0, true).AddComponent<ChestSlab>();
    addSlab(slabA, 0);
    addSlab(slabB, 1);
    addSlab(failSafe, 2);
    chest.OnSlabHit.AddListener([&hits] { ++hits[3]; });
    auto& player = s.Runner("Player", {0, 0, 0});
    s.world.Step();
    EXPECT_EQ(failSafeObject.transform().parent(), nullptr) << "the fail-safe trigger stands on its own";
    EXPECT_FALSE(LevelWin::Won());

    // Bouncing over every landing trigger, and back onto the first slab.
    for (float x : {10.0f, 14.0f, 18.0f, 22.0f, 30.0f, 10.0f}) {
        // The stop at x 30 is clear of the last trigger, which ends at 23, so the return to 10 is
        // a new entry into the first slab and not a continued contact.
        player.transform().position({x, 0, 0});
        // The runner is moved by setting its position, so frames must run before the triggers can
        // report the contact.
        s.world.StepFrames(2);
    }
    EXPECT_EQ(s.successes, 1);
    EXPECT_TRUE(LevelWin::Won());
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    // The reason still names the slab although the chest and the fail-safe trigger were touched
    // later, so later landings must not overwrite the outcome.
    EXPECT_EQ(LevelOutcome::Current().reason, "SlabLanding");
    for (int h : hits) EXPECT_EQ(h, 1) << "each trigger answers its own first landing once";
    EXPECT_TRUE(slabA.completed && slabB.completed && failSafe.completed && chest.completed);
}

TEST(Landing, TheChestOrTheFailSafeTriggerWinsWhenReachedFirst) {
    // Each string both picks the component to build and is the reason expected in the outcome, so
    // it must match what that trigger reports.
    for (const char* first : {"ChestLanding", "FailSafeLanding"}) {
        SCOPED_TRACE(first);
        EndGameWorld s;
        engine::GameObject& target = s.Box("Target", {10, 0, 0}, {2, 2, 4}, 0, true);
        if (std::string(first) == "ChestLanding") target.AddComponent<ChestSlab>();
        else target.AddComponent<FailSafeTrigger>();
        auto& player = s.Runner("Player", {0, 0, 0});
        s.world.Step();
        player.transform().position({10, 0, 0});
        s.world.StepFrames(2);
        EXPECT_EQ(s.successes, 1);
        EXPECT_EQ(LevelOutcome::Current().reason, first);
    }
}

TEST(Landing, ALevelAlreadyLostIsNotWonByALandingAfterwards) {
    EndGameWorld s;
    s.Box("Slab", {10, 0, 0}, {2, 2, 4}, 0, true).AddComponent<MultiplierSlab>();
    auto& player = s.Runner("Player", {0, 0, 0});
    s.world.Step();
    // The loss is recorded after the world has started and before the runner moves, so the slab's
    // landing meets an outcome that is already decided.
    LevelOutcome::Set(LevelOutcomeKind::FailWall, "HitWall");
    player.transform().position({10, 0, 0});
    s.world.StepFrames(2);
    EXPECT_EQ(s.successes, 0);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::FailWall);
}

TEST(Landing, TheNextLevelsSceneCanBeWonAgain) {
    EndGameWorld s;
    int built = 0;
    s.world.RegisterScene("Game", [&](engine::World& w) {
        ++built;
        auto& logic = w.CreateObject("GameLogic");
        auto& holder = logic.AddComponent<GlobalEventHolder>();
        // Each scene's holder raises the same event asset the fixture counts, so the success count
        // carries on across scene loads.
        holder.OnGameSuccess = &s.onGameSuccess;
        LevelOutcome::Clear();
    });
    s.world.LoadScene(0);
    s.world.Step();
    // The return value says whether this call won the level: true for the first landing, false for
    // a repeat in the same scene. Passing null as the first argument is accepted.
    EXPECT_TRUE(LevelWin::Land(nullptr, "SlabLanding"));
    EXPECT_FALSE(LevelWin::Land(nullptr, "SlabLanding"));
    s.world.LoadScene(0);
    s.world.Step();
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(LevelWin::Won());
    EXPECT_TRUE(LevelWin::Land(nullptr, "ChestLanding"));
    // One success for each scene that was won; the refused call in between raised nothing.
    EXPECT_EQ(s.successes, 2);
}

TEST(EndTarget, NotesOnlyThePlayersFirstEntry) {
    EndGameWorld s;
    auto& target = s.Box("EndTarget", {10, 0, 0}, {2, 2, 4}, 0, true).AddComponent<EndTarget>();
    auto& part = s.Runner("Part", {0, 0, 0});
    // The helper tags its bodies as the player, so the tag is replaced here to make a body the
    // target must ignore.
    part.tag = "Untagged";
    // Starting at z 8 keeps the player apart from the target, whose depth ends at z 2, while the
    // other body enters.
    auto& player = s.Runner("Player", {0, 0, 8});
    s.world.Step();
    part.transform().position({10, 0, 0});
    s.world.StepFrames(2);
    EXPECT_FALSE(target._called);
    player.transform().position({10, 0, 0.5f});
    s.world.StepFrames(2);
    EXPECT_TRUE(target._called);
}
