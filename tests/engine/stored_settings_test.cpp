// The stored settings keep the player's progress through crashes and damaged files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "support/Allocations.h"
#include "support/TempDirectory.h"

namespace fs = std::filesystem;
using engine::StoredSettings;
using testing_support::TempDirectory;

namespace {

// Reads in binary so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file, so a caller that must tell the two apart has to check
// existence itself.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content. The stream's destructor flushes and closes, so the bytes are in the
// file when this returns; a failed write is not reported.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Matches on the file name alone, so a directory further up the path cannot produce a hit.
// Subdirectories are not searched and the order of the result is unspecified.
std::vector<fs::path> FilesContaining(const fs::path& dir, std::string_view part) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
}

// Collects the warnings and errors logged while it lives, and keeps stderr quiet.
struct LogCapture {
    // The sink holds this object's address, so a capture has to stay where it was built and must
    // not be copied. Whatever was logged before this point is not in the vectors, which is why
    // tests build it right before the call they examine.
    LogCapture() {
        engine::SetLogQuiet(true);
        id = engine::AddLogSink([this](engine::LogLevel level, std::string_view m) {
            if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
            if (level == engine::LogLevel::Error) errors.emplace_back(m);
        });
    }
    // The sink goes first, while the vectors it appends to still exist. Quiet is then switched off
    // outright instead of being put back to an earlier value, so captures are not meant to be
    // nested.
    ~LogCapture() {
        engine::RemoveLogSink(id);
        engine::SetLogQuiet(false);
    }
    int id;
    std::vector<std::string> warnings, errors;
};

}  // namespace

TEST(StoredSettings, ProgressWrittenInOneRunIsThereInTheNext) {
    TempDirectory dir;
    {
        // The inner scope ends this store before the next one opens the same directory. Save is
        // not called: setting a value is enough for it to reach the file.
        StoredSettings s;
        s.Open(dir.path());
        s.SetInt("FRESHBUILD", 1);
        s.SetString("JsonData", "{\"saveDataHolders\":[]}");
        s.SetInt("negative", -7);
    }
    StoredSettings s;
    s.Open(dir.path());
    EXPECT_EQ(s.GetInt("FRESHBUILD"), 1);
    EXPECT_EQ(s.GetString("JsonData"), "{\"saveDataHolders\":[]}");
    EXPECT_EQ(s.GetInt("negative"), -7);
    // A key holds one kind: asking for the other kind gives the default.
    EXPECT_EQ(s.GetInt("JsonData", 42), 42);
    EXPECT_EQ(s.GetString("FRESHBUILD", "none"), "none");
    EXPECT_FALSE(s.HasKey("missing"));

    s.DeleteKey("negative");
    EXPECT_FALSE(s.HasKey("negative"));
    // The store s is still alive when the next one opens, so an empty result there shows that
    // DeleteAll reached the file itself and did not wait for the destructor.
    s.DeleteAll();
    StoredSettings after;
    after.Open(dir.path());
    EXPECT_EQ(after.size(), 0u);
}

// Each SetInt is a save of its own, so after the two calls the settings file holds 4 and the
// previous file holds 3.
TEST(StoredSettings, EachSaveKeepsTheGenerationBefore) {
    TempDirectory dir;
    StoredSettings s;
    s.Open(dir.path());
    s.SetInt("playerLevel", 3);
    s.SetInt("playerLevel", 4);
    StoredSettings previous;
    // Open takes a directory and looks for a fixed file name in it, so the previous generation can
    // only be read as a store of its own once it is copied under that name into a separate
    // directory.
    fs::create_directories(dir / "prev");
    fs::copy_file(s.previousFile(), dir / "prev" / StoredSettings::kFileName);
    previous.Open(dir / "prev");
    EXPECT_EQ(previous.GetInt("playerLevel"), 3);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST(StoredSettings, WorldsReachTheirOwnStoreThroughPlayerPrefs) {
    TempDirectory dir;
    engine::World world;
    // Binds only the store of the world that is current now; a world created later does not
    // inherit the directory.
    StoredSettings::Current().Open(dir.path());
    engine::PlayerPrefs::SetInt("FRESHBUILD", 1);
    {
        engine::World other;  // a fresh world has a store of its own, in memory
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("FRESHBUILD"));
        engine::PlayerPrefs::SetInt("FRESHBUILD", 5);
    }
    // Getting 1 and not 5 shows two things: the inner write went to the other world's store, and
    // the first world became current again when that one was destroyed.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FRESHBUILD"), 1);
    StoredSettings reread;
    reread.Open(dir.path());
    EXPECT_EQ(reread.GetInt("FRESHBUILD"), 1);
}

// An unreadable file looks like a first run unless it is caught, and a first run deletes every
// key: the player's progress would be gone.
TEST(StoredSettings, AnUnreadableFileIsKeptAsideAndThePreviousGenerationLoads) {
    // The damage function gets the text of a good file and returns what to put in its place; cases
    // that need no good text ignore the argument.
    struct Case { const char* story; std::function<std::string(const std::string& good)> damage; };
    // The cases fail at different stages: some are not JSON, some are JSON of the wrong shape, and
    // the last two hold a number outside the range of int. The garbage case passes its length
    // explicitly because it contains a zero byte, which would otherwise end the string.
    const Case cases[] = {
        {"truncated mid-write by another tool", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"garbage bytes", [](const std::string&) { return std::string("\x7f" "ELF\x01\x02\x00\xff garbage", 16); }},
        {"an empty file", [](const std::string&) { return std::string(); }},
        {"JSON that is not a settings file", [](const std::string&) { return std::string("[1,2,3]"); }},
        {"a settings file whose format field is not a string", [](const std::string&) {
             return std::string(R"({"format": {"FRESHBUILD": 1}, "strings": {"JsonData": "{}"}})");
         }},
        {"an int that does not fit", [](const std::string& good) {
             std::string s = good;
             // The 16 is the length of the searched text: 13 for the quoted key, then a colon, a
             // space and the digit. If the file's layout changes, find returns npos and replace
             // throws, so the case cannot pass with an undamaged file.
             s.replace(s.find("\"playerLevel\": 5"), 16, "\"playerLevel\": 99999999999");
             return s;
         }},
        {"an int too large for any signed type, which would wrap to -1", [](const std::string& good) {
             std::string s = good;
             // This is 2^64 - 1. Converted to a signed 64-bit type it becomes -1, which fits an
             // int, so a range check made only after the conversion would accept it.
             s.replace(s.find("\"playerLevel\": 5"), 16, "\"playerLevel\": 18446744073709551615");
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        TempDirectory dir;
        {
            StoredSettings s;
            s.Open(dir.path());
            // Two saves leave 5 in the settings file and 4 in the previous one. Reading 4 later
            // therefore means the fallback was used: 5 would come from the damaged file and 0 from
            // an empty store.
            s.SetInt("playerLevel", 4);
            s.SetInt("playerLevel", 5);
        }
        const fs::path file = dir / StoredSettings::kFileName;
        const std::string damaged = c.damage(ReadFile(file));
        WriteFile(file, damaged);

        LogCapture log;
        StoredSettings s;
        s.Open(dir.path());
        EXPECT_EQ(s.GetInt("playerLevel"), 4) << "the previous generation holds level 4";

        auto aside = FilesContaining(dir.path(), StoredSettings::kUnreadableSuffix);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), damaged) << "the damaged file is kept as it was";
        // One warning has to carry the whole story: which file was unreadable, where it was put
        // and which file was loaded instead.
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_NE(log.warnings[0].find(file.string()), std::string::npos) << log.warnings[0];
        EXPECT_NE(log.warnings[0].find(aside[0].filename().string()), std::string::npos) << log.warnings[0];
        EXPECT_NE(log.warnings[0].find(s.previousFile().string()), std::string::npos) << log.warnings[0];

        // Playing on saves a good file again and leaves the kept-aside one alone.
        s.SetInt("playerLevel", 6);
        StoredSettings reread;
        reread.Open(dir.path());
        EXPECT_EQ(reread.GetInt("playerLevel"), 6);
        EXPECT_EQ(ReadFile(aside[0]), damaged);
    }
}

TEST(StoredSettings, UnreadableWithNoPreviousGenerationStartsEmptyAndLosesNothing) {
    TempDirectory dir;
    // The text stops inside a key, so parsing fails, and no earlier save exists to fall back on.
    WriteFile(dir / StoredSettings::kFileName, "{\"format\":\"rungs stored settings\",\"version\":1,\"in");
    LogCapture log;
    StoredSettings s;
    s.Open(dir.path());
    EXPECT_EQ(s.size(), 0u);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("could not be read either"), std::string::npos) << log.warnings[0];
    EXPECT_EQ(FilesContaining(dir.path(), StoredSettings::kUnreadableSuffix).size(), 1u);
}

TEST(StoredSettings, AFailedSaveReportsTheFileAndLeavesTheOldOneWhole) {
    TempDirectory dir;
    StoredSettings s;
    s.Open(dir.path());
    s.SetInt("playerLevel", 2);
    fs::create_directory(dir / "settings.json.tmp");  // the temporary file cannot be made

    LogCapture log;
    // SetInt tries to save too and meets the same obstacle, so the explicit Save below is a second
    // failing attempt. That is why the test asks for at least one error and not exactly one.
    s.SetInt("playerLevel", 3);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(s.GetInt("playerLevel"), 3) << "the value stays in memory";
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors[0].find("settings.json.tmp"), std::string::npos) << log.errors[0];

    StoredSettings reread;
    reread.Open(dir.path());
    EXPECT_EQ(reread.GetInt("playerLevel"), 2);
}

// A child process saves generation after generation and is killed at a random moment; the file it
// leaves always reads, holding the last generation it finished or the one it was writing.
TEST(StoredSettings, AKillAtAnyMomentLeavesTheOldOrTheNewSettings) {
    TempDirectory dir;
    const std::string filler(16 * 1024, 'x');  // big enough to take several writes
    // The generation stands at both ends, as in "12|xxx...|12". Reading the leading number with
    // atoi stops at the bar, and comparing with the full text then exposes a document whose parts
    // come from different saves.
    auto doc = [&](int gen) { return std::to_string(gen) + "|" + filler + "|" + std::to_string(gen); };

    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> delayUs(0, 8000);
    // All rounds share one directory, so this carries over: each child continues from the
    // generation the last one left.
    int known = 0;  // the generation the settings hold
    int advanced = 0;
    for (int round = 0; round < 300; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child stays in this block until it is killed or leaves through _exit. Neither runs
        // destructors, so its copies of the parent's objects, the temporary directory among them,
        // are not torn down.
        if (pid == 0) {
            ::close(fds[0]);
            engine::SetLogQuiet(true);
            StoredSettings s;
            s.Open(dir.path());
            std::string held = s.GetString("doc");
            int gen = held.empty() ? 0 : std::atoi(held.c_str());
            for (;;) {
                ++gen;
                s.SetString("doc", doc(gen));
                // Reported only after SetString has returned, so a number in the pipe stands for a
                // finished save. A kill between the save and this write leaves the file one
                // generation ahead of the reports.
                if (::write(fds[1], &gen, sizeof gen) != sizeof gen) ::_exit(3);
            }
        }
        ::close(fds[1]);
        // Starts from known because a child killed early may report nothing. The parent has just
        // closed its own write end; otherwise the draining loop below would wait forever instead
        // of seeing the end of the pipe once the child is dead.
        int finished = known, g = 0;
        // Every other round lets the child finish one save first, so kills also land deep in a
        // run of saves however slow this build is; the others may kill it while it opens.
        if (round % 2 == 0 && ::read(fds[0], &g, sizeof g) == sizeof g) finished = g;
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        // The child has to be reaped before the pipe is drained and the store opened, so that
        // nothing is still writing to either.
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (::read(fds[0], &g, sizeof g) == sizeof g) finished = g;
        ::close(fds[0]);

        LogCapture log;
        StoredSettings s;
        s.Open(dir.path());
        // The message is evaluated only when the check fails, so indexing the first warning is
        // fine when there are none.
        EXPECT_TRUE(log.warnings.empty()) << "round " << round << ": " << log.warnings[0];
        const std::string held = s.GetString("doc");
        const int gen = held.empty() ? 0 : std::atoi(held.c_str());
        // If the child reported 8 and 9 and died while saving 10, finished is 9 and the file may
        // hold 9 or 10. Less would be a lost save, more would be a save that was never made.
        ASSERT_TRUE(gen == finished || gen == finished + 1)
            << "round " << round << ": holds " << gen << ", the child had finished " << finished;
        if (gen > 0) {
            ASSERT_EQ(held, doc(gen)) << "round " << round << ": a torn document";
        }
        // Guards against a test that passes because children die before saving anything. Of 300
        // rounds the 150 even ones wait for a first report, so each of those should move the
        // generation on.
        if (gen > known) ++advanced;
        known = gen;
    }
    EXPECT_TRUE(FilesContaining(dir.path(), StoredSettings::kUnreadableSuffix).empty());
    EXPECT_GE(advanced, 150) << "half the children were let finish a save before the kill";
}

TEST(DataDirectory, TheOptionWinsThenXdgDataHomeThenHome) {
    TempDirectory dir;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate what getenv returned. The old pointers
    // serve afterwards only to tell an unset variable from an empty one.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";

    EXPECT_EQ(engine::ResolveDataDirectory((dir / "given/deep").string()), dir / "given/deep");
    EXPECT_TRUE(fs::is_directory(dir / "given/deep")) << "created when missing";

    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // An empty argument stands for no option given. Only the directories taken from the
    // environment get the "rungs" part appended; the one given above was used as it stands.
    EXPECT_EQ(engine::ResolveDataDirectory(""), dir / "xdg" / "rungs");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(engine::ResolveDataDirectory(""), dir / "home" / ".local" / "share" / "rungs");
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "rungs"));

    WriteFile(dir / "a-file", "x");
    try {
        engine::ResolveDataDirectory((dir / "a-file").string());
        ADD_FAILURE() << "a file is not a data directory";
    } catch (const engine::DataDirectoryError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "a-file").string()), std::string::npos) << e.what();
    }
    try {
        // The parent here is a regular file, so creating the directory fails. The message must
        // name the full path that was asked for, not just the part that is in the way.
        engine::ResolveDataDirectory((dir / "a-file" / "below").string());
        ADD_FAILURE() << "nothing can be made below a file";
    } catch (const engine::DataDirectoryError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "a-file" / "below").string()), std::string::npos) << e.what();
    }

    // The environment belongs to the whole process, so later tests would see the changed values. A
    // variable that was unset is unset again, not left as an empty string.
    if (oldXdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// The XDG rules ignore a relative XDG_DATA_HOME; with no usable HOME either, the message says both.
TEST(DataDirectory, ARelativeXdgDataHomeWithoutHomeIsNamedInTheRefusal) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::unsetenv("HOME");
    try {
        // With the relative path ignored and HOME unset, no candidate is left. The error has to
        // explain both and name the option that gets round them.
        engine::ResolveDataDirectory("");
        ADD_FAILURE() << "a relative XDG_DATA_HOME was used";
    } catch (const engine::DataDirectoryError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("XDG_DATA_HOME is the relative path \"relative/data\""), std::string::npos) << what;
        EXPECT_NE(what.find("HOME is not set"), std::string::npos) << what;
        EXPECT_NE(what.find("--data-dir"), std::string::npos) << what;
    }
    if (oldXdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// A link left in the data directory under the name of the temporary save is never written
// through: the save replaces the link, and the file it pointed at, outside, is untouched.
TEST(StoredSettingsOddPaths, ALinkUnderTheTemporarysNameIsNotWrittenThrough) {
    TempDirectory dir;
    TempDirectory outside;
    const fs::path target = outside / "victim";
    WriteFile(target, "keep me");
    // The link sits exactly where the next save puts its temporary file. Opening that name for
    // writing in the ordinary way would follow it and overwrite the target.
    fs::create_symlink(target, dir / (std::string(StoredSettings::kFileName) + StoredSettings::kTemporarySuffix));
    StoredSettings store;
    store.Open(dir.path());
    store.SetInt("playerLevel", 3);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(target), "keep me");
    // symlink_status looks at the entry itself. Had the link been renamed into place, the settings
    // file would now be a link, and a status that follows links would not show it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / StoredSettings::kFileName)));
    StoredSettings again;
    again.Open(dir.path());
    EXPECT_EQ(again.GetInt("playerLevel"), 3);
}

// A settings path that is no regular file is refused at once (a FIFO would block the read
// forever), named for what it is, and left where it is; the store keeps its values in memory.
TEST(StoredSettingsOddPaths, APathThatIsNoRegularFileIsRefusedWithoutBlocking) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* fragment;
    };
    // The device case is a link to /dev/zero, so the refusal must judge what a link leads to.
    // Reading that device would never reach an end.
    const std::vector<Case> cases = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO (named pipe)"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, "a directory"},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        const fs::path file = dir / StoredSettings::kFileName;
        c.make(file);
        LogCapture log;
        StoredSettings store;
        store.Open(dir.path());  // returns: a FIFO without a writer would hang it
        store.SetInt("playerLevel", 4);
        EXPECT_EQ(store.GetInt("playerLevel"), 4);
        EXPECT_FALSE(store.Save());
        ASSERT_FALSE(log.errors.empty());
        EXPECT_NE(log.errors[0].find(c.fragment), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(file.string()), std::string::npos) << log.errors[0];
        // The link itself is examined, not its target, so this holds for all three kinds of entry
        // only if the store neither removed nor replaced it.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "left where it is";
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file)));
    }
}

namespace {
// The file's text as it was made with a nlohmann document: saves of earlier builds look so.
std::string TreeSerialized(const std::vector<std::pair<std::string, std::string>>& strings,
                           const std::vector<std::pair<std::string, int>>& ints) {
    // The ordered type keeps insertion order, so the four top-level fields come out as they are
    // added here. Both objects are created up front so that an empty one is still written as an
    // object.
    nlohmann::ordered_json doc;
    doc["format"] = "rungs stored settings";
    doc["version"] = 1;
    doc["ints"] = nlohmann::ordered_json::object();
    doc["strings"] = nlohmann::ordered_json::object();
    // Keys are sorted by byte value, so "FRESHBUILD" and "Z" come before "a". Building a map from
    // a range keeps the first of equal keys, so a case must not repeat one.
    std::map<std::string, int> sortedInts(ints.begin(), ints.end());
    std::map<std::string, std::string> sortedStrings(strings.begin(), strings.end());
    for (auto& [k, v] : sortedInts) doc["ints"][k] = v;
    for (auto& [k, v] : sortedStrings) doc["strings"][k] = v;
    return doc.dump(2) + "\n";
}
}  // namespace

TEST(StoredSettings, TheFileTextIsTheSameAsADumpedDocument) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> strings;
        std::vector<std::pair<std::string, int>> ints;
    };
    // The cases cover no values at all, both limits of int with keys out of order, JSON inside a
    // string, and text with escapes, a control character, UTF-8 and an empty key. The lower limit
    // is written as a subtraction because 2147483648 is not an int literal.
    const std::vector<Case> cases = {
        {{}, {}},
        {{}, {{"FRESHBUILD", 1}, {"a", -2147483647 - 1}, {"Z", 2147483647}}},
        {{{"JsonData", R"({"saveDataHolders":[{"name":"playerLevel","jsondata":"{\"Value\":3}"}]})"}}, {}},
        {{{"tabs\tand\nlines", "back\\slash \x01 caf\xc3\xa9"}, {"", ""}}, {{"FRESHBUILD", 1}}},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        StoredSettings s;
        s.Open(dir.path());
        for (auto& [k, v] : c.strings) s.SetString(k, v);
        for (auto& [k, v] : c.ints) s.SetInt(k, v);
        const std::string expected = TreeSerialized(c.strings, c.ints);
        EXPECT_EQ(s.Serialize(), expected);
        // With nothing set, no save has been asked for, so the empty case compares only the
        // serialized text.
        if (!c.strings.empty() || !c.ints.empty()) {
            EXPECT_EQ(ReadFile(s.file()), expected);
        }
    }
}

TEST(StoredSettings, ASaveOverTheSameKeyAllocatesNothingOnceWarm) {
    TempDirectory dir;
    StoredSettings s;
    s.Open(dir.path());
    s.SetInt("FRESHBUILD", 1);
    s.SetString("JsonData", "score 1000");
    // The second save of the same key belongs to the warm-up: by then there is a value to
    // overwrite and a previous generation to replace.
    s.SetString("JsonData", "score 1001");
    testing_support::AllocationCounter counter;
    for (int i = 1002; i < 1010; ++i) {
        // A stack buffer keeps the test's own formatting off the heap. Every text from "score
        // 1002" to "score 1009" has the 10 characters of the warm-up values, so no stored string
        // has to grow.
        char text[16];
        std::snprintf(text, sizeof text, "score %d", i);
        s.SetString("JsonData", text);
    }
    // Read before the next store is opened, whose allocations would otherwise be counted too.
    EXPECT_EQ(counter.count(), 0u);
    StoredSettings reread;
    reread.Open(dir.path());
    EXPECT_EQ(reread.GetString("JsonData"), "score 1009") << "each save still reached the file";
    // The last save wrote 1009, so the previous file must hold 1008: the saves that allocate
    // nothing still keep the generation before.
    EXPECT_EQ(ReadFile(s.previousFile()).find("score 1008") != std::string::npos, true);
}
