// `rungs levels` as a player or a script runs it: one row or JSON object per level, the same
// output every time, and exit status 2 with the reason when the arguments or the content are bad.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Runs the built executable's levels command through a shell and checks its exit status, its
// listing and its error text. Levels does the running and fills a CommandRun, whose status stays
// -1 when the command could not be started or did not exit normally. The fixture skips the tests
// when the executable is missing; otherwise they parse the listing a line at a time as JSON, or
// look for a fragment of the expected message.
struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The pipe from popen carries standard output alone, so standard error goes to a file, named by
// process id to keep test processes running side by side apart. The arguments are pasted into the
// shell command unquoted, so they must hold nothing the shell would interpret.
CommandRun Levels(const std::string& args) {
    const fs::path errFile = fs::temp_directory_path() / ("rungs-levels-err-" + std::to_string(::getpid()));
    // Bounded, so a listing that never ends fails the test instead of hanging it.
    const std::string command =
        "timeout 60 " + std::string(RUNGS_BINARY) + " levels " + args + " 2>" + errFile.string();
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
    // pclose waits for the command to end, so the error file is complete when it is read below. It
    // returns a wait status that has to be unpacked; a listing cut off by timeout comes out as
    // 124, which matches neither the 0 nor the 2 the tests expect.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    fs::remove(errFile);
    return run;
}

struct LevelsCommandTest : ::testing::Test {
    void SetUp() override {
        if (!fs::exists(RUNGS_BINARY)) GTEST_SKIP() << "the rungs executable is not built: " << RUNGS_BINARY;
    }
};

}  // namespace

TEST_F(LevelsCommandTest, TheJsonListingHasOneObjectPerLevelAndRepeatsItself) {
    const CommandRun first = Levels("--levels 0-30 --seed 1 --json");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(Levels("--levels 0-30 --seed 1 --json").out, first.out);
    std::istringstream lines(first.out);
    std::string line;
    // Counts the rows as well as naming the level each must have, so a gap, a repeat or a wrong
    // order fails; levels 0 to 30 inclusive leave it at 31.
    int expectedLevel = 0;
    while (std::getline(lines, line)) {
        const auto row = nlohmann::json::parse(line);
        EXPECT_EQ(row.at("level").get<int>(), expectedLevel);
        const std::string kind = row.at("kind");
        EXPECT_TRUE(kind == "onboarding" || kind == "regular" || kind == "bonus") << kind;
        EXPECT_EQ(row.at("numberOfChunks").get<std::size_t>(), row.at("chunks").size());
        EXPECT_FALSE(row.at("chunks").empty());
        if (expectedLevel < 3) {
            EXPECT_EQ(kind, "onboarding");
        }
        if (expectedLevel == 5 || expectedLevel == 30) {
            EXPECT_EQ(kind, "bonus");
        }
        ++expectedLevel;
    }
    EXPECT_EQ(expectedLevel, 31);
}

TEST_F(LevelsCommandTest, AWonBonusLevelIsListedAsRegularAndOneLevelCanBeAsked) {
    // Level 5 is a bonus level in the listing above; giving 5 as the last bonus is what turns it
    // into a regular one.
    const CommandRun run = Levels("--level 5 --seed 9 --last-bonus 5 --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto row = nlohmann::json::parse(run.out);
    EXPECT_EQ(row.at("kind"), "regular");
    EXPECT_EQ(row.at("seed"), 9);
    const CommandRun table = Levels("--level 5 --seed 9 --last-bonus 5");
    ASSERT_EQ(table.status, 0);
    // The table must show the same level as the JSON, so the first chunk named there is looked for
    // here.
    EXPECT_NE(table.out.find(row.at("chunks")[0].get<std::string>()), std::string::npos) << table.out;
}

TEST_F(LevelsCommandTest, BadArgumentsAndBadContentExitWithTwoAndSayWhy) {
    struct Case { std::string args; std::string fragment; };
    const fs::path bad = fs::temp_directory_path() / ("rungs-levels-content-" + std::to_string(::getpid()));
    fs::remove_all(bad);
    fs::copy(RUNGS_CONTENT_DIR, bad, fs::copy_options::recursive);
    {
        // Only one value of a full copy of the content is spoiled, so the message must point at
        // exactly that file and field. Both streams are temporaries: the file is closed after
        // reading before it is rewritten, and flushed before the command runs.
        auto doc = nlohmann::json::parse(std::ifstream(bad / "levels.json"));
        doc["builder"]["minNumberOfChunks"] = "six";
        std::ofstream(bad / "levels.json") << doc.dump();
    }
    const Case cases[] = {
        {"--levels 7-3", "--levels"},
        {"--levels seven", "--levels"},
        {"--level -2", "--level"},
        {"--level 1 --levels 1-2", "cannot be given together"},
        {"--content " + (bad / "missing").string(), "levels.json: cannot be read"},
        {"--content " + bad.string(), (bad / "levels.json").string() + ": /builder/minNumberOfChunks: expected a whole number"},
    };
    for (const Case& c : cases) {
        const CommandRun run = Levels(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.fragment), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args << ": nothing is listed";
    }
    fs::remove_all(bad);
}

TEST_F(LevelsCommandTest, TheLargestLevelNumberIsListedOnceAndTheListingEnds) {
    // The range ends at the largest 32-bit int, where a loop that stepped its int counter past the
    // last level would overflow instead of stopping.
    const CommandRun run = Levels("--levels 2147483646-2147483647 --json");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<long long> levels;
    while (std::getline(lines, line)) levels.push_back(nlohmann::json::parse(line).at("level").get<long long>());
    EXPECT_EQ(levels, (std::vector<long long>{2147483646, 2147483647}));
}
