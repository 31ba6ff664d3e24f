// `rungs save`: the player's save as a game start sees it, from the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/StoredSettings.h"
#include "support/RunRungs.h"
#include "support/TempDirectory.h"

namespace {

using Result = testing_support::CommandResult;

// The directory parameter is unnamed and takes no part in the call. Each caller puts its path into
// args with --data-dir, so a new call that leaves that option out is not pointed at the scratch
// directory by this helper.
Result Rungs(const testing_support::TempDirectory&, const std::string& args) {
    return testing_support::RunRungs(args);
}

// Each jsondata is a JSON text held inside a JSON string. In these raw literals the backslashes
// are real characters of the document, and the searches for the level further down depend on that
// exact spelling. The soundON entry spells its key "value" in lower case, unlike the numeric ones.
const char* kDefaultDocument =
    R"({"saveDataHolders":[)"
    R"({"name":"playerLevel","jsondata":"{\"Name\":\"playerLevel\",\"Value\":0}"},)"
    R"({"name":"levelSeed","jsondata":"{\"Name\":\"levelSeed\",\"Value\":0}"},)"
    R"({"name":"lastBonusLoaded","jsondata":"{\"Name\":\"lastBonusLoaded\",\"Value\":0}"},)"
    R"({"name":"mainScore","jsondata":"{\"Name\":\"mainScore\",\"Value\":0}"},)"
    R"({"name":"currency","jsondata":"{\"Name\":\"currency\",\"Value\":0}"},)"
    R"({"name":"lastColor","jsondata":"{\"Name\":\"lastColor\",\"Value\":0}"},)"
    R"({"name":"soundON","jsondata":"{\"Name\":\"soundON\",\"value\":true}"},)"
    R"({"name":"startingPartsLevel","jsondata":"{\"Name\":\"startingPartsLevel\",\"Value\":0}"},)"
    R"({"name":"levelIncomeLevel","jsondata":"{\"Name\":\"levelIncomeLevel\",\"Value\":0}"}]})";

}  // namespace

// Showing only looks: where there is no save it says so and creates nothing, not even the directory.
TEST(SaveCommand, ShowAndResetWhereThereIsNoSaveSaySoAndCreateNothing) {
    testing_support::TempDirectory scratch;
    // Neither "new" nor "rungs" exists yet, and the check looks at the parent, so creating even
    // the first half of the path fails the test.
    const auto data = scratch / "new" / "rungs";
    for (const std::string command : {"save show --json", "save show", "save reset"}) {
        Result r = Rungs(scratch, command + " --data-dir " + data.string());
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        // The message is expected on standard output together with status 0: having no save is an
        // answer here, not an error.
        EXPECT_NE(r.out.find("there is no save in " + data.string()), std::string::npos) << command << ": " << r.out;
        EXPECT_FALSE(std::filesystem::exists(scratch / "new")) << command;
    }
}

TEST(SaveCommand, ShowLoadsTheSaveAsAGameStartDoesAndWritesNothing) {
    testing_support::TempDirectory scratch;
    const auto data = scratch / "rungs";
    std::filesystem::create_directories(data);
    {  // the player reaches level 9
        // The block destroys this store before a command looks at the same directory.
        engine::StoredSettings settings;
        settings.Open(data);
        settings.SetInt("FRESHBUILD", 1);
        std::string doc = kDefaultDocument;
        // The first playerLevel in the document is followed by a plain quote, so it does not
        // match. The escaped quote in the pattern takes the search on to the one inside jsondata.
        const std::string level0 = R"(playerLevel\",\"Value\":0)";
        // Only the digit changes, from 0 to 9. If the pattern were missing, find would give npos
        // and replace would throw, so a changed document cannot quietly leave the level at 0.
        doc.replace(doc.find(level0), level0.size(), R"(playerLevel\",\"Value\":9)");
        settings.SetString("JsonData", doc);
    }
    // Taken after the last write of the setup and before the first show, so a difference can only
    // come from the command.
    const auto before = std::filesystem::last_write_time(data / "settings.json");
    Result second = Rungs(scratch, "save show --json --data-dir " + data.string());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(second.out)["values"]["playerLevel"], 9) << "loaded, not reset";
    EXPECT_EQ(std::filesystem::last_write_time(data / "settings.json"), before) << "show wrote the file";

    Result text = Rungs(scratch, "save show --data-dir " + data.string());
    EXPECT_NE(text.out.find("playerLevel"), std::string::npos);
    // The six spaces are part of the check, so a change to the column width of the text output has
    // to be made here too.
    EXPECT_NE(text.out.find("FRESHBUILD      1"), std::string::npos) << text.out;

    Result reset = Rungs(scratch, "save reset --data-dir " + data.string());
    ASSERT_EQ(reset.status, 0) << reset.err;
    Result after = Rungs(scratch, "save show --json --data-dir " + data.string());
    auto again = nlohmann::json::parse(after.out);
    EXPECT_EQ(again["values"]["playerLevel"], 0);
    // FRESHBUILD sits at the top of the JSON output, beside "values" and not inside it.
    EXPECT_EQ(again["FRESHBUILD"], 1) << "the start after a reset is a first run again";
}

TEST(SaveCommand, ADataDirectoryThatCannotBeMadeIsNamed) {
    testing_support::TempDirectory scratch;
    { std::ofstream(scratch / "plain-file") << "x"; }
    // A regular file already holds this name, so making a directory there fails whatever rights
    // the test runs with.
    Result r = Rungs(scratch, "save show --data-dir " + (scratch / "plain-file").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find((scratch / "plain-file").string()), std::string::npos) << r.err;
}

TEST(SaveCommand, AResetThatCannotBeWrittenSaysSoAndTheSavedProgressStays) {
    testing_support::TempDirectory scratch;
    const auto data = scratch / "rungs";
    std::filesystem::create_directories(data);
    {  // the player reaches level 9
        // The progress has to be stored before the obstacle below is put in place, since these
        // writes would otherwise be stopped as well.
        engine::StoredSettings settings;
        settings.Open(data);
        settings.SetInt("FRESHBUILD", 1);
        std::string doc = kDefaultDocument;
        const std::string level0 = R"(playerLevel\",\"Value\":0)";
        doc.replace(doc.find(level0), level0.size(), R"(playerLevel\",\"Value\":9)");
        settings.SetString("JsonData", doc);
    }
    // A directory where the new settings file would be written stops every save.
    std::filesystem::create_directories(data / "settings.json.tmp");
    Result reset = Rungs(scratch, "save reset --data-dir " + data.string());
    EXPECT_EQ(reset.status, 2);
    EXPECT_NE(reset.err.find("settings.json"), std::string::npos) << reset.err;
    EXPECT_EQ(reset.out.find("is reset"), std::string::npos) << "a reset that was not written is not announced: " << reset.out;

    // This works because the directory is empty. With it gone, the next show reads what the failed
    // reset left on disk, and level 9 proves that the old file was neither emptied nor replaced.
    std::filesystem::remove(data / "settings.json.tmp");
    Result after = Rungs(scratch, "save show --json --data-dir " + data.string());
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(nlohmann::json::parse(after.out)["values"]["playerLevel"], 9);
}
