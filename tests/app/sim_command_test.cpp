// `rungs sim`: levels played headless one after another as the game plays them, with the scene
// loaded again for each.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

using Result = testing_support::CommandResult;
using testing_support::RunRungs;

std::vector<nlohmann::json> Rows(const std::string& out) {
    std::vector<nlohmann::json> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
    return rows;
}

std::vector<nlohmann::json> Sim(const std::string& args) {
    Result r = RunRungs("sim --json " + args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    return Rows(r.out);
}

nlohmann::json Saved(const std::filesystem::path& dir) {
    Result shown = RunRungs("save show --json --data-dir " + dir.string());
    EXPECT_EQ(shown.status, 0) << shown.err;
    return nlohmann::json::parse(shown.out)["values"];
}

// (level, kind, seed, outcome) of each row, for comparing whole runs at a glance.
std::string Road(const std::vector<nlohmann::json>& rows) {
    std::string road;
    for (const auto& r : rows)
        road += std::to_string(r["level"].get<int>()) + " " + r["kind"].get<std::string>() + " " +
                std::to_string(r["seed"].get<int>()) + " " + r["outcome"].get<std::string>() + "\n";
    return road;
}

}  // namespace

TEST(SimCommand, ARangePlaysEachNumberWithTheSeedsLevelsListsAndAWonBonusIsFollowedByItsRegularLevel) {
    const auto rows = Sim("--levels 4-6 --seed 9");
    EXPECT_EQ(Road(rows),
              "4 regular 9 success\n"
              "5 bonus 10 success\n"
              "5 regular 10 success\n"
              "6 regular 11 success\n");
    // The same numbers and seeds as `rungs levels` lists them.
    Result listed = RunRungs("levels --levels 4-6 --seed 9 --json");
    ASSERT_EQ(listed.status, 0) << listed.err;
    for (const auto& l : Rows(listed.out))
        for (const auto& r : rows)
            if (r["level"] == l["level"]) {
                EXPECT_EQ(r["seed"], l["seed"]) << l.dump();
            }
    for (const auto& row : rows) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : row.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"frames", "kind", "level", "levelScore", "multiplier", "outcome",
                                                  "reason", "score", "seconds", "seed"}));  // as the parser sorts them
        EXPECT_GT(row["frames"].get<int>(), 0);
        EXPECT_GT(row["seconds"].get<double>(), 10.0);
    }
}

// What a level plays is its own: the levels a range played before it change neither its outcome
// nor its score nor its length.
TEST(SimCommand, ALevelPlaysTheSameAloneAsAfterTheLevelsBeforeItInARange) {
    const auto range = Sim("--levels 3-6");
    ASSERT_EQ(range.size(), 5u) << "3, 4, bonus 5, 5, 6";
    for (int level : {4, 5, 6}) {
        const auto alone = Sim("--level " + std::to_string(level) + " --seed " + std::to_string(level));
        ASSERT_FALSE(alone.empty());
        const auto& inRange = *std::find_if(range.begin(), range.end(), [&](const nlohmann::json& r) { return r["level"] == level; });
        for (const char* field : {"kind", "outcome", "reason", "multiplier", "levelScore", "frames"})
            EXPECT_EQ(alone[0][field], inRange[field]) << "level " << level << ": " << field;
    }
}

TEST(SimCommand, TheSameSeedAndBotGiveTheSameRowsTwice) {
    for (const char* args : {"--levels 3-6 --seed 4 --bot lanes", "--levels 3-6 --seed 4 --bot none"}) {
        Result a = RunRungs(std::string("sim --json ") + args), b = RunRungs(std::string("sim --json ") + args);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(a.out, b.out) << args;
    }
}

TEST(SimCommand, AFreshPlayerWinsLevelZeroWithTheBot) {
    testing_support::TempDirectory scratch;
    const auto rows = Sim("--data-dir " + (scratch / "save").string());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["level"], 0);
    EXPECT_EQ(rows[0]["seed"], 0);
    EXPECT_EQ(rows[0]["outcome"], "success") << rows[0].dump();
    // The flight collects diamonds, each worth the multiplier reached, and the level's score
    // flows into the main score on top of the crystals of the run.
    const int multiplier = rows[0]["multiplier"], levelScore = rows[0]["levelScore"];
    ASSERT_GT(multiplier, 0) << rows[0].dump();
    EXPECT_GT(levelScore, 0) << rows[0].dump();
    EXPECT_EQ(levelScore % multiplier, 0) << rows[0].dump();
    EXPECT_GT(rows[0]["score"].get<int>(), levelScore) << rows[0].dump();
}

TEST(SimCommand, RegularLevelsThatNeedSteeringAreLostWithoutIt) {
    const auto rows = Sim("--levels 6-9 --bot none");
    int lost = 0;
    for (const auto& r : rows) {
        if (r["outcome"] == "fail-wall" || r["outcome"] == "fail-empty") {
            ++lost;
            EXPECT_NE(r["reason"], "") << r.dump();
        }
    }
    EXPECT_EQ(lost, 4) << Road(rows);
}

TEST(SimCommand, WithoutALevelItGoesOnFromTheSaveAndTheCounterAndSeedAdvanceOnlyOnSuccess) {
    testing_support::TempDirectory scratch;
    const std::string dir = " --data-dir " + (scratch / "save").string();
    EXPECT_EQ(Road(Sim("--count 3" + dir)), "0 onboarding 0 success\n1 onboarding 1 success\n2 onboarding 2 success\n");
    // A level given up on is played again, with the same seed, and the save stays.
    EXPECT_EQ(Road(Sim("--count 2 --bot none --timeout 2" + dir)), "3 regular 3 timeout\n3 regular 3 timeout\n");
    EXPECT_EQ(Saved(scratch / "save")["playerLevel"], 3);
    EXPECT_EQ(Saved(scratch / "save")["levelSeed"], 3);
    EXPECT_EQ(Road(Sim("--count 1" + dir)), "3 regular 3 success\n");
    EXPECT_EQ(Saved(scratch / "save")["playerLevel"], 4);
    EXPECT_EQ(Saved(scratch / "save")["levelSeed"], 4);
}

TEST(SimCommand, BonusLevelFiveIsPlayedUntilWonThenLevelFiveAgainAsARegularLevel) {
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save";
    const std::string dir = " --data-dir " + save.string();
    ASSERT_EQ(Road(Sim("--level 4" + dir)), "4 regular 4 success\n");  // the save is now at level 5
    EXPECT_EQ(Road(Sim("--count 2 --bot none --timeout 2" + dir)), "5 bonus 5 timeout\n5 bonus 5 timeout\n");
    EXPECT_EQ(Road(Sim("--count 3" + dir)), "5 bonus 5 success\n5 regular 5 success\n6 regular 6 success\n");
    const auto values = Saved(save);
    EXPECT_EQ(values["playerLevel"], 7);
    EXPECT_EQ(values["levelSeed"], 7);
    EXPECT_EQ(values["lastBonusLoaded"], 5);
}

TEST(SimCommand, ALevelAskedForNeverLowersTheSavedLevelAndALaterOneRaisesItOnlyWhenWon) {
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save";
    const std::string dir = " --data-dir " + save.string();
    ASSERT_EQ(Road(Sim("--level 13" + dir)), "13 regular 13 success\n");
    ASSERT_EQ(Saved(save)["playerLevel"], 14);
    struct Case {
        const char* args;
        int savedAfter;
    } cases[] = {
        {"--level 2", 14},                              // an earlier level won
        {"--levels 0-3 --bot none --timeout 2", 14},    // earlier levels given up on
        {"--level 18 --bot none --timeout 2", 14},      // a later level given up on
        {"--level 14 --seed 41", 15},                   // the saved level won, with another seed
        {"--level 16", 17},                             // a later level won
    };
    for (const Case& c : cases) {
        Sim(c.args + dir);
        EXPECT_EQ(Saved(save)["playerLevel"], c.savedAfter) << c.args;
    }
    EXPECT_EQ(Saved(save)["levelSeed"], 17) << "the seed goes with the level won";
}

TEST(SimCommand, AnalyticsHasALineForEveryStartAndFinish) {
    testing_support::TempDirectory scratch;
    const auto save = scratch / "save";
    std::vector<nlohmann::json> rows = Sim("--levels 3-5 --data-dir " + save.string());
    for (auto& r : Sim("--count 2 --bot none --timeout 2 --data-dir " + save.string())) rows.push_back(r);
    std::vector<nlohmann::json> lines;
    std::ifstream in(save / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));

    // Each row: its start, then its finish unless the run gave up before the level ended.
    std::size_t at = 0;
    for (const auto& r : rows) {
        const std::string level = std::to_string(r["level"].get<int>());
        ASSERT_LT(at, lines.size()) << Road(rows);
        EXPECT_EQ(lines[at]["event"], "game_started") << lines[at].dump();
        EXPECT_EQ(lines[at]["level"], level);
        ++at;
        if (r["outcome"] == "timeout") continue;
        ASSERT_LT(at, lines.size()) << Road(rows);
        EXPECT_EQ(lines[at]["event"], "game_finished") << lines[at].dump();
        EXPECT_EQ(lines[at]["level"], level);
        EXPECT_EQ(lines[at]["completed"], r["outcome"] == "success");
        ++at;
    }
    EXPECT_EQ(at, lines.size());
}

TEST(SimCommand, WithoutADataDirectoryItTouchesNoSave) {
    testing_support::TempDirectory scratch;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> kept = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
    Result r = RunRungs("sim --levels 0-1");
    if (kept) setenv("XDG_DATA_HOME", kept->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(scratch / "xdg")) << "a run without --data-dir wrote into the data directory";
}

TEST(SimCommand, ATraceFollowsTheCharacterAndTheCameraAtTheIntervalAskedForThroughEveryLevel) {
    testing_support::TempDirectory scratch;
    const auto trace = scratch / "trace.jsonl";
    const auto rows = Sim("--levels 0-1 --trace " + trace.string() + " --trace-every 0.25");
    ASSERT_EQ(rows.size(), 2u);
    std::vector<nlohmann::json> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_GT(lines.size(), 100u);
    bool sawLevel1 = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double gap = lines[i]["t"].get<double>() - lines[i - 1]["t"].get<double>();
        EXPECT_NEAR(gap, 0.25, 0.02) << "line " << i;
        ASSERT_EQ(lines[i]["camera"].size(), 3u) << lines[i].dump();
        sawLevel1 = sawLevel1 || lines[i]["level"] == 1;
    }
    EXPECT_TRUE(sawLevel1) << "the trace goes on into the next level";
    // Running, the camera follows from just behind.
    const auto& late = lines[20];
    EXPECT_LT(late["camera"][0].get<double>(), late["x"].get<double>());
    EXPECT_GT(late["camera"][0].get<double>(), late["x"].get<double>() - 20);
}

TEST(SimCommand, BadArgumentsAreRefusedWithTheReason) {
    for (const char* args : {"sim --levels 5-2", "sim --bot wander", "sim --trace-every 0", "sim --trace /no/such/dir/t", "sim --level -1", "sim --timeout 0",
                             "sim --timeout nan", "sim --timeout inf", "sim --count 0", "sim --count 2 --level 1",
                             "sim --count 2 --levels 1-2", "sim --level 3 --jobs 2", "sim --levels 1-2 --jobs 0",
                             "sim --level 3 --detail", "sim --bot human --aim-noise -1", "sim --bot human --reaction-delay 9",
                             "sim --level 3 --upgrades start=x", "sim --level 3 --upgrades start=1 --data-dir /tmp/rungs-save"}) {
        Result r = RunRungs(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST(SimCommand, ARangeEndingAtTheLargestLevelNumberPlaysItOnceAndStops) {
    const auto rows = Sim("--levels 2147483646-2147483647 --bot none --timeout 1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["level"], 2147483646);
    EXPECT_EQ(rows[1]["level"], 2147483647);
}

TEST(SimCommand, ProgressThatCannotBeWrittenToItsDirectoryFailsTheRun) {
    testing_support::TempDirectory scratch;
    const auto dir = scratch / "save";
    std::filesystem::create_directories(dir / "settings.json.tmp");  // every save of the store fails
    Result r = RunRungs("sim --level 3 --bot none --timeout 2 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("settings.json"), std::string::npos) << r.err;
}

// Levels played apart: each alone in its own process, several at once. The rows are those of
// each level played by itself, in level order, and the same bytes however many run at once.
TEST(SimCommand, LevelsPlayedApartGiveEachLevelsOwnRowsInOrderWhateverTheJobs) {
    Result many = RunRungs("sim --levels 4-6 --bot lanes --jobs 3");
    Result one = RunRungs("sim --levels 4-6 --bot lanes --jobs 1");
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, one.out);

    std::vector<nlohmann::json> alone;
    for (int level = 4; level <= 6; ++level)
        for (const auto& row : Sim("--level " + std::to_string(level) + " --seed " + std::to_string(level) + " --bot lanes"))
            alone.push_back(row);
    EXPECT_EQ(Sim("--levels 4-6 --bot lanes --jobs 2"), alone) << "level 5's bonus comes first, then level 5 itself";
}

// With the detail a row says what the run met: the chunks the level builder laid (as `rungs levels`
// lists them) and each wall climbed, in a chunk of the level.
TEST(SimCommand, ABonusNumberWhoseBonusIsWonPlaysRegularAndTheDetailNamesTheChunksAndClimbs) {
    const auto rows = Sim("--level 5 --seed 5 --last-bonus 5 --bot lanes --detail");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["kind"], "regular");
    Result listed = RunRungs("levels --level 5 --seed 5 --last-bonus 5 --json");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(rows[0]["chunks"], nlohmann::json::parse(listed.out)["chunks"]);
    ASSERT_FALSE(rows[0]["climbs"].empty());
    for (const auto& climb : rows[0]["climbs"]) {
        EXPECT_NE(std::find(rows[0]["chunks"].begin(), rows[0]["chunks"].end(), climb["chunk"]), rows[0]["chunks"].end());
        if (rows[0]["outcome"] == "success") {
            EXPECT_TRUE(climb["passed"].get<bool>()) << climb.dump();
            EXPECT_LE(climb["used"].get<int>(), climb["carried"].get<int>()) << climb.dump();
        }
    }
    EXPECT_EQ(rows[0]["earned"], rows[0]["score"]) << "a fresh save starts with nothing";
}

// START PARTS bought on the start screen are on the character's back when the run reaches its
// first wall: each level of the upgrade brings three parts more to it.
TEST(SimCommand, BoughtStartPartsReachTheFirstWallOnTheBack) {
    auto firstClimb = [](const std::string& upgrades) {
        const auto rows = Sim("--level 3 --seed 1 --bot lanes --detail" + upgrades);
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_FALSE(rows[0]["climbs"].empty());
        return rows[0]["climbs"][0]["carried"].get<int>();
    };
    const int bare = firstClimb("");
    EXPECT_EQ(firstClimb(" --upgrades start=1"), bare + 3);
    EXPECT_EQ(firstClimb(" --upgrades start=4,income=2"), bare + 12);
}
