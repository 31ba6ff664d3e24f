// `rungs balance`: a designer's sweep of levels, bots and seeds across processes, written as a page
// of charts, its figures as JSON and every row played.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

using testing_support::RunRungs;

// Runs the real balance command through RunRungs and checks its exit status and the files it
// leaves in a temporary directory. Read takes a whole file as raw bytes, so two outputs can be
// compared exactly; a file that cannot be opened reads as an empty string, which the JSON parse
// then rejects. The tests work from the page, the figures and the played rows of one sweep, and
// check them against each other and against a plain sim run.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(BalanceCommand, WritesChartsAndTheirFiguresTheSameForAnyNumberOfJobs) {
    testing_support::TempDirectory dir;
    const std::string sweep = "balance --levels 3-4 --seeds 1-2 --bots lanes,none --out ";
    auto r = RunRungs(sweep + (dir / "many").string() + " --jobs 4");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(RunRungs(sweep + (dir / "one").string() + " --jobs 1").status, 0);
    // Compared byte for byte, so neither the order of the rows nor any figure may depend on which
    // of the four jobs finishes first.
    for (const char* file : {"index.html", "report.json", "runs.jsonl"})
        EXPECT_EQ(Read(dir / "many" / file), Read(dir / "one" / file)) << file;

    const auto figures = nlohmann::json::parse(Read(dir / "many" / "report.json"));
    // Two levels, two seeds and two bots: 2 * 2 * 2 = 8 runs.
    EXPECT_EQ(figures["runs"], 8);
    EXPECT_EQ(figures["crashes"], 0);
    // Rates are percentages: the lanes bot has four runs here (levels 3 and 4, seeds 1 and 2), and
    // winning all four gives 100.
    EXPECT_EQ(figures["winRate"]["lanes"][0], 100.0) << "the lanes bot wins levels 3 and 4";
    EXPECT_EQ(figures["winRate"]["none"][0], 0.0) << "regular levels need steering";
    EXPECT_FALSE(figures["chunks"].empty());
    EXPECT_FALSE(figures["upgrades"].empty());

    const std::string page = Read(dir / "many" / "index.html");
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("Levels won, by band of ten"), std::string::npos);
    EXPECT_NE(page.find("At a glance"), std::string::npos) << "the aims come first, each with what was measured";

    // Each row is the level as `sim --level L --seed S` plays it, with its bot.
    std::istringstream rows(Read(dir / "many" / "runs.jsonl"));
    std::string first;
    std::getline(rows, first);
    auto row = nlohmann::json::parse(first);
    EXPECT_EQ(row["bot"], "lanes");
    // The bot's name is the one field a sweep's row has beyond sim's own output, so it goes before
    // the two objects are compared whole.
    row.erase("bot");
    auto alone = RunRungs("sim --level 3 --seed 1 --bot lanes --json --detail --last-bonus 3");
    EXPECT_EQ(row, nlohmann::json::parse(alone.out));
}

TEST(BalanceCommand, BadArgumentsAreRefusedWithTheReason) {
    testing_support::TempDirectory dir;
    const std::string out = " --out " + (dir / "r").string();
    // The case without --out is wrong for that very reason. It is spelled as a std::string because
    // a braced list in a range-for needs one type for all its elements, and the others are strings
    // already through + out.
    for (const std::string& args : {"balance --levels 9-3" + out, "balance --seeds x" + out, "balance --bots lanes,robot" + out,
                                   "balance --jobs 0" + out, std::string("balance --levels 1-2"), "balance --start-parts 3-1" + out,
                                   "balance --upgrades speed=1" + out}) {
        auto r = RunRungs(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    // Checked once after the loop, as the cases that name a directory all name this one.
    EXPECT_FALSE(std::filesystem::exists(dir / "r")) << "nothing is written for bad arguments";
}

// The START PARTS chart: the human-like bot plays the range again at each level of the upgrade;
// the main runs stand for the level they were played at.
TEST(BalanceCommand, StartPartsPlaysTheHumanLikeBotAgainAtEachLevelOfTheUpgrade) {
    testing_support::TempDirectory dir;
    auto r = RunRungs("balance --levels 3-3 --seeds 1 --bots human --start-parts 0-2 --jobs 2 --out " + dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto figures = nlohmann::json::parse(Read(dir / "report.json"));
    const auto& sweep = figures["startParts"];
    ASSERT_EQ(sweep.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sweep[i]["level"], i);
        // Each level of the upgrade is worth three parts, so levels 0, 1 and 2 give 0, 3 and 6.
        EXPECT_EQ(sweep[i]["parts"], 3 * i);
        EXPECT_EQ(sweep[i]["runs"], 1);
    }
    EXPECT_EQ(sweep[1]["upgrades"], "start=1");

    std::istringstream rows(Read(dir / "runs.jsonl"));
    std::vector<nlohmann::json> played;
    for (std::string line; std::getline(rows, line);) played.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(played.size(), 3u) << "level 0 of the upgrade is the main run, not played twice";
    EXPECT_FALSE(played[0].contains("upgrades"));
    EXPECT_EQ(played[2]["upgrades"], "start=2");
    // The upgrade has to reach the play itself, not just the row's label: with start=2 the bot
    // brings more to the first climb than in the main run.
    EXPECT_GT(played[2]["climbs"][0]["carried"].get<int>(), played[0]["climbs"][0]["carried"].get<int>());
    EXPECT_NE(Read(dir / "index.html").find("walls lost against START PARTS"), std::string::npos);
}
