// `rungs sim`: levels played headless one after another, with the scene loaded again for each.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

using Result = testing_support::CommandResult;

Result Rungs(const testing_support::TempDirectory&, const std::string& args) {
    return testing_support::RunRungs(args);
}

std::vector<nlohmann::json> Rows(const std::string& out) {
    std::vector<nlohmann::json> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
    return rows;
}

}  // namespace

TEST(SimCommand, playsEachLevelOfTheRangeWithItsKindSeedAndOutcome) {
    testing_support::TempDirectory scratch;
    Result r = Rungs(scratch, "sim --levels 4-5 --seed 9 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0]["level"], 4);
    EXPECT_EQ(rows[0]["kind"], "regular");
    EXPECT_EQ(rows[0]["seed"], 9);
    EXPECT_EQ(rows[1]["level"], 5);
    EXPECT_EQ(rows[1]["kind"], "bonus");
    EXPECT_EQ(rows[1]["seed"], 10);
    // The weaving bot plays the real character: a level ends in what the run gives, never unsaid.
    for (auto& row : rows) {
        EXPECT_TRUE(row["outcome"] == "success" || row["outcome"] == "fail-wall" || row["outcome"] == "fail-empty" ||
                    row["outcome"] == "timeout")
            << row["outcome"];
        EXPECT_GT(row["frames"].get<int>(), 0);
        EXPECT_GT(row["seconds"].get<double>(), 1.0);
    }
    // The same run again gives the same rows.
    EXPECT_EQ(Rungs(scratch, "sim --levels 4-5 --seed 9 --json").out, r.out);
}

TEST(SimCommand, keepsProgressOnlyInTheDirectoryItIsGiven) {
    testing_support::TempDirectory scratch;
    const auto dir = scratch / "save";
    // The first onboarding level is won running straight: its parts lie in the middle lane.
    ASSERT_EQ(Rungs(scratch, "sim --level 0 --bot none --data-dir " + dir.string()).status, 0);
    Result shown = Rungs(scratch, "save show --json --data-dir " + dir.string());
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out)["values"]["playerLevel"], 1);  // the won level advanced it
}

TEST(SimCommand, badArgumentsAreRefusedWithTheReason) {
    testing_support::TempDirectory scratch;
    for (const char* args : {"sim --levels 5-2", "sim --bot wander", "sim --level -1", "sim --timeout 0",
                             "sim --timeout nan", "sim --timeout inf"}) {
        Result r = Rungs(scratch, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST(SimCommand, aRangeEndingAtTheLargestLevelNumberPlaysItOnceAndStops) {
    testing_support::TempDirectory scratch;
    Result r = Rungs(scratch, "sim --levels 2147483646-2147483647 --bot none --timeout 1 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0]["level"], 2147483646);
    EXPECT_EQ(rows[1]["level"], 2147483647);
}

TEST(SimCommand, aWonBonusLevelIsSavedAsWonSoTheNextStartPlaysItAsARegularLevel) {
    testing_support::TempDirectory scratch;
    const auto dir = scratch / "save";
    Result r = Rungs(scratch, "sim --level 5 --bot none --json --data-dir " + dir.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    ASSERT_EQ(rows[0]["kind"], "bonus");
    ASSERT_EQ(rows[0]["outcome"], "success");
    Result shown = Rungs(scratch, "save show --json --data-dir " + dir.string());
    ASSERT_EQ(shown.status, 0) << shown.err;
    const auto values = nlohmann::json::parse(shown.out)["values"];
    EXPECT_EQ(values["playerLevel"], 5) << "a bonus level does not advance the counter";
    EXPECT_EQ(values["lastBonusLoaded"], 5) << "the win is in the save";
}

TEST(SimCommand, progressThatCannotBeWrittenToItsDirectoryFailsTheRun) {
    testing_support::TempDirectory scratch;
    const auto dir = scratch / "save";
    std::filesystem::create_directories(dir / "settings.json.tmp");  // every save of the store fails
    Result r = Rungs(scratch, "sim --level 3 --bot none --timeout 2 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("settings.json"), std::string::npos) << r.err;
}
