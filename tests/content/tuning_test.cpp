// The tuning file: the shipped one loads, a field left out keeps its default, and a bad field is
// rejected with the file and the JSON pointer, through the content loader like the rest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/Tuning.h"
#include "support/TempDirectory.h"

namespace fs = std::filesystem;
using testing_support::TempDirectory;
using nlohmann::json;

namespace {

// Checks how tuning.json is loaded by parsing the shipped file, editing the parsed document and
// writing it into a temporary directory. The accepted edits are read back by LoadTuning from that
// one file, while the rejected ones go through LoadContent on a full copy of the content
// directory, so the error is seen as the whole loader reports it. A rejection must be a
// ContentError carrying the path, the JSON pointer and a readable message. Shipped parses afresh
// on each call, so an edit made for one case cannot leak into the next.
json Shipped() { return json::parse(std::ifstream(fs::path(RUNGS_CONTENT_DIR) / "tuning.json")); }

}  // namespace

TEST(Tuning, TheShippedFileSetsTheGamesScaleAndALeftOutFieldKeepsItsDefault) {
    // These numbers repeat the shipped tuning.json, so a deliberate retuning of that file has to
    // be followed here.
    const game::Content content = game::LoadContent(RUNGS_CONTENT_DIR);
    EXPECT_FLOAT_EQ(content.tuning.run.forwardSpeed, 8);
    EXPECT_FLOAT_EQ(content.tuning.ladder.partSpacing, 0.3f);
    EXPECT_FLOAT_EQ(content.tuning.flight.maxGoalHeight, 20);

    TempDirectory dir;
    json doc = Shipped();
    // One field is removed from a section that stays, and further down a whole section is removed,
    // because both kinds of gap must fall back to defaults. The changed followSpeed shows that its
    // neighbours are still read.
    doc["camera"].erase("distance");
    doc["camera"]["followSpeed"] = 7.5;
    doc.erase("flight");
    std::ofstream(dir.path() / "tuning.json") << doc.dump();
    const game::Tuning t = game::LoadTuning(dir.path() / "tuning.json");
    EXPECT_FLOAT_EQ(t.camera.followSpeed, 7.5f);
    // The expected value comes from a default-constructed struct, so changing a default in the
    // code does not break this check.
    EXPECT_FLOAT_EQ(t.camera.distance, game::CameraTuning{}.distance);
    EXPECT_FLOAT_EQ(t.flight.speedUpDuration, game::FlightTuning{}.speedUpDuration);
}

TEST(Tuning, ABadFieldIsRejectedWithTheFileAndItsPointer) {
    struct Case {
        std::function<void(json&)> edit;
        std::string pointer;
        std::string problem;
    };
    // The cases are a wrong type, a number out of range, a misspelled field, an unknown section
    // and a section that is no object. For an unknown name the pointer leads to the name itself,
    // not to its parent.
    const Case cases[] = {
        {[](json& d) { d["run"]["forwardSpeed"] = "fast"; }, "/run/forwardSpeed", "expected a number"},
        {[](json& d) { d["camera"]["screenY"] = 1.5; }, "/camera/screenY", "outside"},
        {[](json& d) { d["ladder"]["partSpaceing"] = 0.3; }, "/ladder/partSpaceing", "unknown field \"partSpaceing\""},
        {[](json& d) { d["wind"] = json::object(); }, "/wind", "unknown section \"wind\""},
        {[](json& d) { d["sensing"] = 3; }, "/sensing", "expected an object"},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        fs::copy(RUNGS_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
        json doc = Shipped();
        c.edit(doc);
        // The temporary stream closes at the end of the statement, so the edited text is on disk
        // before LoadContent opens it.
        std::ofstream(dir.path() / "tuning.json") << doc.dump();
        try {
            game::LoadContent(dir.path());
            // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.pointer << " was accepted";
        } catch (const game::ContentError& e) {
            EXPECT_EQ(e.file(), (dir.path() / "tuning.json").string());
            EXPECT_EQ(e.pointer(), c.pointer);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(Tuning, AMissingOrBrokenFileIsRejected) {
    TempDirectory dir;
    fs::copy(RUNGS_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
    std::ofstream(dir.path() / "tuning.json") << "{ \"run\": ";
    EXPECT_THROW(game::LoadContent(dir.path()), game::ContentError);
    // The same directory now serves the second case: everything but the tuning file is still in
    // place.
    fs::remove(dir.path() / "tuning.json");
    try {
        game::LoadContent(dir.path());
        ADD_FAILURE() << "a missing tuning file was accepted";
    } catch (const game::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
}

// What someone may leave under the tuning file's name is refused at once with the file named: a
// FIFO would hold the game for ever, the zero device would read until memory runs out, and a
// number no double holds is named as such, for this file and at its place.
TEST(Tuning, ASpecialFileOrAnOverlargeNumberIsRefusedNamingTheTuningFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string pointer;
        std::string problem;
    };
    // The first three fail before there is any JSON to point into, so their pointer is empty.
    // 1e400 is beyond the largest double, about 1.8e308, but it has a place in the document and is
    // reported there.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "", "is a FIFO (named pipe), not a file"},
        {"a link to the zero device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "",
         "is a character device, not a file"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "", "is a directory, not a file"},
        {"1e400", [](const fs::path& p) { std::ofstream(p) << R"({"ladder": {"crawlSpeed": 1e400}})"; }, "/ladder/crawlSpeed",
         "a number too large to hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        fs::copy(RUNGS_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
        const fs::path tuning = dir.path() / "tuning.json";
        // The copied file has to go first, since a FIFO, link or directory cannot be created under
        // a name already taken.
        fs::remove(tuning);
        c.make(tuning);
        try {
            (void)game::LoadContent(dir.path());
            ADD_FAILURE() << "accepted";
        } catch (const game::ContentError& e) {
            // For the link this is the path of the link itself, not of the device it leads to.
            EXPECT_EQ(e.file(), tuning.string());
            EXPECT_EQ(e.pointer(), c.pointer);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}
