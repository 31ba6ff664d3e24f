// A newcomer's mistakes on the command line get messages a person can read, and exit 2.
#include <gtest/gtest.h>

#include "support/RunRungs.h"

// Runs commands with mistakes in them and checks that each exits with 2 and says what was wrong,
// quoting the offending word or the allowed range where there is one. A last run that succeeds
// checks the developer log instead.
TEST(Messages, BadNumbersAndUnknownCommandsAreExplainedInPlainWords) {
    struct Case {
        std::string args, fragment;
    };
    const std::vector<Case> cases = {
        {"play --level -1", "-1 is outside 0 to 2147483647"},
        {"play --level abc", "\"abc\" is not a whole number"},
        {"sim --level 99999999999", "99999999999 is outside 0 to 2147483647"},
        {"sim --timeout abc", "\"abc\" is not a number"},
        {"sim --timeout 1e999", "is outside 0.001 to 3600 seconds"},
        {"shot --at nan --out x.png", "\"nan\" is not a number"},
        {"bench --steps 0", "0 is outside 1 to 1000000"},
        {"bogus", "unknown command \"bogus\""},
        {"--dev plya", "unknown command \"plya\""},
        {"sim --seed abc", "\"abc\" is not a whole number"},
        {"levels --seed 99999999999", "99999999999 is outside -2147483648 to 2147483647"},
        {"save frob", "unknown command \"frob\" (say show or reset"},
        {"save", "say which: show or reset"},
        {"sim --bot", "--bot wants a value after it"},
        {"sim --nope", "there is no option --nope"},
        {"sim --level 1 --levels 1-2", "--level and --levels cannot be given together"},
    };
    for (const Case& c : cases) {
        const auto run = testing_support::RunRungs(c.args, 60);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.fragment), std::string::npos) << c.args << ": " << run.err;
        // These are the digits of the largest double, 1.7976931348623157e308, which would appear
        // if a limit with no real upper bound were printed as a range.
        EXPECT_EQ(run.err.find("17976931348623157"), std::string::npos) << c.args << ": " << run.err;
        // The parser's own words never reach the player.
        for (const char* parser : {"Could not convert", "A subcommand is required", "not expected", "Run with --help"})
            EXPECT_EQ(run.err.find(parser), std::string::npos) << c.args << ": " << run.err;
    }
}

TEST(Messages, TheDeveloperLogIsPlainText) {
    // This run succeeds, and its log is read from standard error, the stream that carries the
    // messages above.
    const auto run = testing_support::RunRungs("--dev sim --level 0", 120);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Game started"), std::string::npos) << run.err;
    // Opening and closing tags are looked for separately, so markup that is only half removed
    // still fails.
    EXPECT_EQ(run.err.find("<color"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("</"), std::string::npos) << run.err;
}
