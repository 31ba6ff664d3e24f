// The save store keeps the player's progress in one document, loads it by position, and never
// loses it to a damaged document or a damaged settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "game/SaveAssets.h"
#include "progression/DataCenter.h"
#include "support/Allocations.h"
#include "support/TempDirectory.h"
#include "services/GameAssets.h"

namespace fs = std::filesystem;
using namespace DataSystem;
using engine::PlayerPrefs;

namespace {

// Member order matters here: members are initialised in the order they are declared, so `world`
// has to come before the three references taken from its assets, and `warnings` before the log
// sink that appends to it. The references stay valid only as long as `world` does.
struct SaveStore : ::testing::Test {
    engine::World world;
    IntValue& level = Savable<IntValue>("playerLevel", 0);
    FloatValue& ratio = Savable<FloatValue>("ratio", 0.5f);
    BoolValue& sound = Savable<BoolValue>("soundON", true);
    std::vector<std::string> warnings;
    // The sink captures `this`, so the destructor removes it by this id before the members go
    // away. It keeps warnings only; a test that wants errors or debug lines adds a sink of its
    // own.
    int sink = engine::AddLogSink([this](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Warning) warnings.emplace_back(m);
    });

    // By the time this body runs, the member initialisers have marked the three assets savable and
    // given them defaults, so `LoadAll` sees them set up. Quiet logging still reaches the sinks:
    // tests below count warnings while it is on.
    SaveStore() {
        world.assets().LoadAll();
        engine::SetLogQuiet(true);
    }
    ~SaveStore() override {
        engine::RemoveLogSink(sink);
        engine::SetLogQuiet(false);
    }

    // Sets the default but leaves `Value` alone. A default reaches `Value` only through a reset,
    // so tests that care about the starting value assign it themselves.
    template <class V>
    V& Savable(const char* name, typename V::ValueType def) {
        V& v = world.assets().Get<V>(name);
        v.savable = true;
        v.defaultValue = def;
        return v;
    }

    // The store's start runs when it is created, as at a scene load.
    DataCenter& Start(std::vector<ISaveDataHolderJson*> containers) {
        // The store starts when this scope closes, not when the component is added, so
        // `dataContainers` can still be filled in between. The scope ends as the function returns,
        // and the caller gets a store that has already loaded, reset or saved.
        engine::World::BuildScope scope(world);
        auto& store = world.CreateObject("DataCenter").AddComponent<DataCenter>();
        store.dataContainers = std::move(containers);
        return store;
    }
    // The order of this list is the position each record is matched to: level first, ratio second,
    // sound third.
    DataCenter& Start() { return Start({&level, &ratio, &sound}); }

    // Without the FRESHBUILD mark and with no document yet in place, a start counts as a first run
    // and deletes every key. Setting the mark together with the document makes the next `Start`
    // take the loading path.
    void Saved(const std::string& document) {
        PlayerPrefs::SetInt("FRESHBUILD", 1);
        PlayerPrefs::SetString("JsonData", document);
    }
};

// The body is pasted in as it is, inside a JSON string, so its own quotes must arrive already
// escaped as `\"`. A body such as `{broken` therefore still gives a readable outer document, and
// only the inner parse fails.
std::string Record(const std::string& name, const std::string& body) {
    return R"({"name":")" + name + R"(","jsondata":")" + body + R"("})";
}
// Joins the records with bare commas and no spaces, which matches the store's own output byte for
// byte, so the result serves both as input and as the expected text after a save.
std::string Doc(std::initializer_list<std::string> records) {
    std::string out = R"({"saveDataHolders":[)";
    bool first = true;
    for (auto& r : records) {
        out += (first ? "" : ",") + r;
        first = false;
    }
    return out + "]}";
}
// The three records differ from the defaults (0, 0.5, true), so a loaded value can't be mistaken
// for a reset one. 0.25 is exact in binary, which lets the tests compare floats with plain
// equality. The bool record spells its key `value` in lower case, while the numbers use `Value`.
const std::string kLevel7 = Record("playerLevel", R"({\"Name\":\"playerLevel\",\"Value\":7})");
const std::string kRatio2 = Record("ratio", R"({\"Name\":\"ratio\",\"Value\":0.25})");
const std::string kSoundOff = Record("soundON", R"({\"Name\":\"soundON\",\"value\":false})");

}  // namespace

// The first document is written by the start itself, from a list of one. The second comes from the
// same store after its list has been replaced, so a save has to follow the current list and not
// the one the store started with.
TEST_F(SaveStore, TheDocumentIsByteExact) {
    Saved("");
    level.Value = 3;
    DataCenter& store = Start({&level});
    EXPECT_EQ(PlayerPrefs::GetString("JsonData"),
              R"({"saveDataHolders":[{"name":"playerLevel","jsondata":"{\"Name\":\"playerLevel\",\"Value\":3}"}]})");

    store.dataContainers = {&level, &ratio, &sound};
    // 0.1f is not exactly 0.1; widened to double it would print as 0.10000000149011612. The
    // expected text needs the shortest form that reads back as the same float.
    ratio.Value = 0.1f;
    sound.Value = false;
    store.SaveUsingSaveDataHolder();
    EXPECT_EQ(PlayerPrefs::GetString("JsonData"),
              R"({"saveDataHolders":[{"name":"playerLevel","jsondata":"{\"Name\":\"playerLevel\",\"Value\":3}"},)"
              R"({"name":"ratio","jsondata":"{\"Name\":\"ratio\",\"Value\":0.1}"},)"
              R"({"name":"soundON","jsondata":"{\"Name\":\"soundON\",\"value\":false}"}]})");
    EXPECT_EQ(store.rawData.saveDataHolders.size(), 3u);
}

TEST_F(SaveStore, AScoreCountingUpIsSavedWithoutAllocating) {
    Saved(Doc({kLevel7, kRatio2, kSoundOff}));
    DataCenter& store = Start();
    // One save before the counter starts lets the store set up whatever it keeps between saves;
    // only the repeated saves must be free of allocations.
    store.SaveUsingSaveDataHolder();
    testing_support::AllocationCounter counter;
    // Steps through 8, 105, 202 and on to 1948, the last value below 2000, which is the one
    // expected in the document. The number grows from one digit to four, so longer text must not
    // allocate either.
    for (int32_t v = 8; v < 2000; v += 97) {
        level.Value = v;
        store.SaveUsingSaveDataHolder();
    }
    // The count is checked before the expected document is built, because building those strings
    // allocates too.
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(PlayerPrefs::GetString("JsonData"),
              Doc({Record("playerLevel", R"({\"Name\":\"playerLevel\",\"Value\":1948})"), kRatio2, kSoundOff}));
}

TEST_F(SaveStore, TheFirstRunResetsEverythingAndMarksTheBuild) {
    PlayerPrefs::SetString("someoneElses", "key");
    // All three values start away from their defaults, so the checks below can tell a reset from a
    // start that did nothing.
    level.Value = 9;
    ratio.Value = 3;
    sound.Value = false;
    Start();
    EXPECT_EQ(level.Value, 0);
    EXPECT_EQ(ratio.Value, 0.5f);
    EXPECT_TRUE(sound.Value);
    EXPECT_FALSE(PlayerPrefs::HasKey("someoneElses")) << "the reset deletes every key";
    // The mark and the document are both present although the reset deletes every key, so they
    // have to be written after the deletion. Written earlier, the mark would be lost and each
    // start would reset again.
    EXPECT_EQ(PlayerPrefs::GetInt("FRESHBUILD"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("JsonData"),
              Doc({Record("playerLevel", R"({\"Name\":\"playerLevel\",\"Value\":0})"),
                   Record("ratio", R"({\"Name\":\"ratio\",\"Value\":0.5})"),
                   Record("soundON", R"({\"Name\":\"soundON\",\"value\":true})")}));
}

TEST_F(SaveStore, AMarkedBuildWithoutADocumentSavesWhatTheValuesHold) {
    PlayerPrefs::SetInt("FRESHBUILD", 1);
    // 4 is not the default, so a start that wrongly took the first-run path would leave 0 here.
    level.Value = 4;
    Start();
    EXPECT_EQ(level.Value, 4) << "nothing is loaded or reset";
    EXPECT_NE(PlayerPrefs::GetString("JsonData").find(R"(\"Value\":4)"), std::string::npos);
}

// Records are matched to the list by position; a name check guards a list of unchanged length.
TEST_F(SaveStore, RecordsLoadByPosition) {
    struct Case {
        const char* story;
        std::string document;
        int level;
        float ratio;
        bool sound;
    };
    // In the second case the counts are equal, so names are compared and `speed` is refused for
    // `ratio`. In the last case two records meet a list of three and names are not compared:
    // ratio's 0.25 lands in the integer level as 0, playerLevel's 7 lands in ratio as 7.0, and
    // sound has no record and keeps true.
    const Case cases[] = {
        {"every record matches", Doc({kLevel7, kRatio2, kSoundOff}), 7, 0.25f, false},
        {"same count, the second record is named differently: it alone is skipped",
         Doc({kLevel7, Record("speed", R"({\"Name\":\"speed\",\"Value\":0.25})"), kSoundOff}), 7, 1.5f, false},
        {"an asset appended to the list: the new last entry keeps its value", Doc({kLevel7, kRatio2}), 7, 0.25f, true},
        {"an asset dropped from the list's end: the first records load by position",
         Doc({kLevel7, kRatio2, kSoundOff, Record("retired", R"({\"Name\":\"retired\",\"Value\":1})")}), 7, 0.25f,
         false},
        {"a count that differs hides a reordering: records load into whatever sits at their position",
         Doc({kRatio2, kLevel7}), 0, 7.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        // The cases share the same assets, so the values are set back each time. 1 and 1.5 match
        // neither a default nor a record, which tells a kept value from a loaded or a reset one.
        level.Value = 1;
        ratio.Value = 1.5f;
        sound.Value = true;
        Saved(c.document);
        Start();
        EXPECT_EQ(level.Value, c.level);
        EXPECT_EQ(ratio.Value, c.ratio);
        EXPECT_EQ(sound.Value, c.sound);
        EXPECT_EQ(PlayerPrefs::GetString("JsonData"), c.document) << "loading writes nothing";
    }
}

// A name that is not UTF-8 (a hand-made asset name, a damaged build) is saved with U+FFFD and
// still names its record when the document is loaded again.
TEST_F(SaveStore, ARecordNameThatIsNotUtf8IsSavedWithAReplacementAndLoadsBack) {
    std::vector<std::string> errors;
    int errorSink = engine::AddLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    // Two bytes that can't occur in UTF-8, each replaced by one U+FFFD (EF BF BD), hence the two
    // replacements looked for below. The saved name then differs from the asset's raw name, and
    // with equal counts the load compares names, so it has to accept the replaced form as the same
    // asset.
    IntValue& odd = Savable<IntValue>("coins\xff\xfe", 0);
    // The fixture's own load ran before this asset was named, so the load is repeated to take it
    // in.
    world.assets().LoadAll();
    Saved("");
    odd.Value = 12;
    DataCenter* store = nullptr;
    EXPECT_NO_THROW(store = &Start({&level, &odd}));
    const std::string doc = PlayerPrefs::GetString("JsonData");
    EXPECT_NE(doc.find("coins\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << doc;
    // Cleared so that the 12 checked below can only have come from the document.
    odd.Value = 0;
    EXPECT_NO_THROW(store->LoadUsingSaveDataHolder());
    EXPECT_EQ(odd.Value, 12);
    engine::RemoveLogSink(errorSink);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The new record holds false although the asset's default is true: a save writes the value an
// asset holds, and no reset has copied the default into it.
TEST_F(SaveStore, AnAppendedAssetJoinsTheDocumentAtTheNextSave) {
    Saved(Doc({kLevel7, kRatio2}));
    DataCenter& store = Start();
    store.SaveUsingSaveDataHolder();
    EXPECT_EQ(PlayerPrefs::GetString("JsonData"),
              Doc({kLevel7, kRatio2, Record("soundON", R"({\"Name\":\"soundON\",\"value\":false})")}));
}

TEST_F(SaveStore, LoadingAssignsWithoutAnnouncingAndLogsFloats) {
    int announced = 0;
    sound.MyValueChanged.Add([&](bool) { ++announced; });
    level.MyValueChanged.Add([&](int) { ++announced; });
    // The document holds true, so loading really changes this value; a load through `MyValue`
    // would raise `MyValueChanged` and be counted.
    sound.Value = false;
    Saved(Doc({kLevel7, kRatio2, Record("soundON", R"({\"Name\":\"soundON\",\"value\":true})")}));
    // The editor flag is shared by the whole process, so it is put back after the start; otherwise
    // later tests would run with it switched on.
    const bool editor = engine::Application::isEditor();
    engine::Application::isEditor(true);
    std::vector<std::string> debug;
    int id = engine::AddLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Debug) debug.emplace_back(m);
    });
    Start();
    engine::RemoveLogSink(id);
    engine::Application::isEditor(editor);
    EXPECT_TRUE(sound.Value);
    EXPECT_EQ(announced, 0);
    int floatLines = 0;
    for (auto& line : debug)
        if (line.find(R"(Float value: {"Name":"ratio","Value":0.25})") != std::string::npos) ++floatLines;
    EXPECT_EQ(floatLines, 1);
}

// A document that does not load whole keeps every value that did not load, writes nothing at
// load, and is kept aside by the next save instead of being overwritten unseen.
TEST_F(SaveStore, ADamagedDocumentLosesNothing) {
    struct Case {
        const char* story;
        std::string document;
        int level;  // after the start
    };
    // Loading stops at the first record that fails. In the last two cases the level before it
    // becomes 7, while the intact sound record after it is not applied, so sound stays true in
    // every case.
    const Case cases[] = {
        {"a document that does not parse", R"({"saveDataHolders":[{"name":"playerLevel","jsond)", 1},
        {"a document of another shape", R"({"holders":[]})", 1},
        {"a bad second record: the first loads, it and the third keep their values",
         Doc({kLevel7, Record("ratio", R"({broken)"), kSoundOff}), 7},
        {"a second record without a body", Doc({kLevel7, R"({"name":"ratio"})", kSoundOff}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        level.Value = 1;
        ratio.Value = 1.5f;
        sound.Value = true;
        Saved(c.document);
        // A copy kept by the case before would still occupy this key, and the store would then
        // keep the next document under another name.
        PlayerPrefs::DeleteKey("JsonData.unreadable");
        warnings.clear();
        DataCenter& store = Start();
        EXPECT_EQ(level.Value, c.level);
        EXPECT_EQ(ratio.Value, 1.5f);
        EXPECT_TRUE(sound.Value);
        EXPECT_EQ(PlayerPrefs::GetString("JsonData"), c.document) << "nothing is written at load";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("JsonData"), std::string::npos) << warnings[0];

        store.SaveUsingSaveDataHolder();
        EXPECT_EQ(PlayerPrefs::GetString("JsonData.unreadable"), c.document);
        EXPECT_NE(PlayerPrefs::GetString("JsonData"), c.document);
        // The marker replaces the kept copy, so a second save that wrote to this key again would
        // show.
        PlayerPrefs::SetString("JsonData.unreadable", "looked at");
        store.SaveUsingSaveDataHolder();
        EXPECT_EQ(PlayerPrefs::GetString("JsonData.unreadable"), "looked at") << "kept aside once";
    }
}

// On a first run the store sets the mark again after resetting; a reset called from outside leaves
// it deleted. The document is still written, with the defaults in it.
TEST_F(SaveStore, AResetOutsideStartUpAlsoForgetsTheFirstRunMark) {
    Saved(Doc({kLevel7, kRatio2, kSoundOff}));
    DataCenter& store = Start();
    store.ResetData();
    EXPECT_EQ(level.Value, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("FRESHBUILD")) << "the next start resets again";
    EXPECT_NE(PlayerPrefs::GetString("JsonData").find(R"(\"Value\":0)"), std::string::npos);
}

// Without the previous generation an unreadable settings file would look like a first run, and
// the first-run reset would delete the player's progress.
TEST(SaveStoreOnDisk, ADamagedSettingsFileDoesNotResetTheProgress) {
    testing_support::TempDirectory dir;
    // The settings directory is opened first because the store's start reads the mark and the
    // document from it. The containers are collected before `LoadAll`, so the assets are already
    // marked savable when it runs.
    auto start = [&](engine::World& world) {
        engine::StoredSettings::Current().Open(dir.path());
        auto containers = game::SavableDataContainers(world.assets());
        world.assets().LoadAll();
        engine::World::BuildScope scope(world);
        auto& store = world.CreateObject("DataCenter").AddComponent<DataCenter>();
        store.dataContainers = containers;
        return &store;
    };
    {
        engine::World world;
        DataCenter* store = start(world);  // started as its build scope closed
        auto& level = world.assets().Get(GameAssets::kPlayerLevel);
        // Two saves make two generations: the file that gets damaged holds 7 and the one before it
        // holds 6. The second start therefore finds 6, one save behind, instead of a fresh start.
        level.MyValue(6);
        store->SaveUsingSaveDataHolder();
        level.MyValue(7);
        store->SaveUsingSaveDataHolder();
    }
    {
        // The stream is closed by the end of this block, so the cut-off text is on disk before the
        // second world opens the directory.
        std::ofstream damage(dir / engine::StoredSettings::kFileName, std::ios::trunc);
        damage << "{\"format\":\"rungs stored settings\",\"vers";
    }
    engine::SetLogQuiet(true);
    engine::World world;
    start(world);
    engine::SetLogQuiet(false);
    EXPECT_EQ(world.assets().Get(GameAssets::kPlayerLevel).Value, 6) << "the previous generation's progress";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FRESHBUILD"), 1);
}

TEST(SaveAssets, TheSaveOrderOnlyEverGrowsAtItsEnd) {
    // Every player's document matches records by position: these names and their order are fixed.
    const std::vector<std::string> order = {"playerLevel", "levelSeed", "lastBonusLoaded", "mainScore",
                                            "currency",    "lastColor", "soundON"};
    auto listed = game::SavableAssets();
    // Only the leading names are pinned. Appending an asset passes, while inserting, removing or
    // swapping one among them fails, because existing documents would then load into the wrong
    // assets.
    ASSERT_GE(listed.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(listed[i].name, order[i]) << "position " << i;

    engine::World world;
    auto containers = game::SavableDataContainers(world.assets());
    ASSERT_EQ(containers.size(), listed.size());
    EXPECT_TRUE(world.assets().Get(GameAssets::kSoundON).Value) << "sound starts on";
    EXPECT_TRUE(world.assets().Get(GameAssets::kPlayerLevel).savable);
    EXPECT_EQ(containers[0]->GetMyData().name, "playerLevel") << "named before any load step";
}

// A file with the player's save document but a first-run mark that is missing or not the integer
// 1 is not a first run: the file is copied aside, the progress loads, and saving on (three times
// over, past every generation the store keeps) loses nothing of the original.
TEST(SaveStoreOnDisk, ASaveWithoutAValidFirstRunMarkIsKeptAndLoaded) {
    const std::string document =
        R"({"saveDataHolders":[{"name":"playerLevel","jsondata":"{\"Name\":\"playerLevel\",\"Value\":12}"}]})";
    // Each function spoils the mark in a different way. The last one puts "1" among the strings,
    // where it is not the integer the store asks for.
    const std::vector<std::pair<std::string, std::function<void(nlohmann::json&)>>> marks = {
        {"no mark", [](nlohmann::json&) {}},
        {"mark 0", [](nlohmann::json& f) { f["ints"]["FRESHBUILD"] = 0; }},
        {"mark 2", [](nlohmann::json& f) { f["ints"]["FRESHBUILD"] = 2; }},
        {"mark \"1\", a string", [](nlohmann::json& f) { f["strings"]["FRESHBUILD"] = "1"; }},
    };
    for (const auto& [name, mark] : marks) {
        SCOPED_TRACE(name);
        testing_support::TempDirectory dir;
        nlohmann::json file = {{"format", "rungs stored settings"}, {"version", 1}, {"ints", nlohmann::json::object()},
                               {"strings", {{"JsonData", document}}}};
        mark(file);
        const std::string asText = file.dump(2);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the store opens it. `asText` is kept to compare with the copy later.
        std::ofstream(dir / engine::StoredSettings::kFileName) << asText;
        std::vector<std::string> warnings;
        engine::SetLogQuiet(true);
        const int sink = engine::AddLogSink([&](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Warning) warnings.emplace_back(m);
        });
        {
            engine::World world;
            engine::StoredSettings::Current().Open(dir.path());
            auto containers = game::SavableDataContainers(world.assets());
            world.assets().LoadAll();
            DataCenter* store = nullptr;
            {
                // Closing this inner scope starts the store, so the checks after it see the loaded
                // level and the repaired mark.
                engine::World::BuildScope scope(world);
                store = &world.CreateObject("DataCenter").AddComponent<DataCenter>();
                store->dataContainers = containers;
            }
            EXPECT_EQ(world.assets().Get(GameAssets::kPlayerLevel).Value, 12);
            EXPECT_EQ(engine::PlayerPrefs::GetInt("FRESHBUILD"), 1);
            for (int i = 0; i < 3; ++i) {
                // Saves 13, 14 and 15, a new value each time, so each save has a changed document
                // to write.
                world.assets().Get(GameAssets::kPlayerLevel).MyValue(13 + i);
                store->SaveUsingSaveDataHolder();
            }
        }
        engine::RemoveLogSink(sink);
        engine::SetLogQuiet(false);
        std::vector<fs::path> copies;
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(engine::StoredSettings::kUnreadableSuffix) != std::string::npos)
                copies.push_back(e.path());
        ASSERT_EQ(copies.size(), 1u);
        std::ifstream in(copies[0]);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), asText)
            << "the original file, byte for byte";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(copies[0].string()), std::string::npos) << warnings[0];
    }
}

// A document the store cannot match record by record, or a number where the document belongs, is
// not lost to the next save: one warning, and the next save keeps it under a key of its own (a
// second such document under another), beside a copy of the settings file.
TEST_F(SaveStore, ADocumentThatCannotBeMatchedIsKeptAsideUnderANameOfItsOwn) {
    struct Case {
        const char* story;
        std::function<void()> save;
        std::string kept;
    };
    // Three records for a list of three, so names are compared, and none fits: soundON meets
    // playerLevel, playerLevel meets ratio, and ratio meets soundON. With a different count the
    // same mix-up would have loaded by position.
    const std::string reordered = Doc({kSoundOff, kLevel7, kRatio2});
    const Case cases[] = {
        {"records in another order", [&] { Saved(reordered); }, reordered},
        {"the document is a number",
         [] {
             PlayerPrefs::SetInt("FRESHBUILD", 1);
             PlayerPrefs::SetInt("JsonData", 12);
         },
         "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        testing_support::TempDirectory dir;
        engine::StoredSettings::Current().Open(dir.path());
        // The order counts: clear what the last case left, occupy the first name for kept
        // documents, then write the case's own save. With that name taken, the new document has to
        // go to `JsonData.unreadable-2`.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("JsonData.unreadable", "an earlier damaged document");
        c.save();
        warnings.clear();
        level.Value = 1;
        DataCenter& store = Start();
        EXPECT_EQ(level.Value, 1) << "nothing loaded into the wrong place";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("JsonData.unreadable-2"), std::string::npos) << warnings[0];
        store.SaveUsingSaveDataHolder();
        EXPECT_EQ(PlayerPrefs::GetString("JsonData.unreadable-2"), c.kept);
        EXPECT_EQ(PlayerPrefs::GetString("JsonData.unreadable"), "an earlier damaged document") << "not overwritten";
        int copies = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos) ++copies;
        EXPECT_EQ(copies, 1) << "the settings file as it was, beside it";
        // The settings are shared by the process, so they are pointed away from this directory
        // before `dir` goes out of scope at the end of the pass.
        engine::StoredSettings::Current().Open({});
    }
}

// A save edited to the 32-bit edge is read into the range the game can add to, with a warning;
// what the game adds to a value at the edge stays there instead of wrapping around.
TEST_F(SaveStore, AScoreAtTheThirtyTwoBitEdgeIsHeldToTheGamesRangeAndAddsWithoutWrapping) {
    // Uses the game's real save list instead of the fixture's three assets, because the ranges
    // belong to those assets. The document below names its records in that list's order.
    auto containers = game::SavableDataContainers(world.assets());
    auto& score = world.assets().Get(GameAssets::kMainScore);
    auto& income = world.assets().Get(GameAssets::kLevelIncomeLevel);
    Saved(Doc({Record("playerLevel", R"({\"Name\":\"playerLevel\",\"Value\":2147483647})"),
               Record("levelSeed", R"({\"Name\":\"levelSeed\",\"Value\":1})"),
               Record("lastBonusLoaded", R"({\"Name\":\"lastBonusLoaded\",\"Value\":0})"),
               Record("mainScore", R"({\"Name\":\"mainScore\",\"Value\":2147483647})"),
               Record("currency", R"({\"Name\":\"currency\",\"Value\":-2147483648})"),
               Record("lastColor", R"({\"Name\":\"lastColor\",\"Value\":0})"),
               Record("soundON", R"({\"Name\":\"soundON\",\"value\":true})"),
               Record("startingPartsLevel", R"({\"Name\":\"startingPartsLevel\",\"Value\":2147483647})"),
               Record("levelIncomeLevel", R"({\"Name\":\"levelIncomeLevel\",\"Value\":2147483647})")}));
    warnings.clear();
    Start(containers);
    // The ceiling of 1,000,000,000 leaves more than 1,100,000,000 of room below INT32_MAX for what
    // the game adds later.
    EXPECT_EQ(score.Value, 1'000'000'000);
    EXPECT_EQ(income.Value, 1000);
    EXPECT_EQ(world.assets().Get(GameAssets::kCurrency).Value, 0);
    // Five records sit at a 32-bit edge but four warnings are expected, so one of the five loads
    // without one. Giving an asset a new range changes this count.
    EXPECT_EQ(warnings.size(), 4u) << "one for each value held";
    // A direct assignment is not held to the range applied at load, so the score can be put next
    // to the edge. Adding 5 would pass INT32_MAX and stops there; the excess is not remembered, so
    // taking 5 away gives INT32_MAX - 5.
    score.Value = INT32_MAX - 1;
    score.Add(5);
    EXPECT_EQ(score.Value, INT32_MAX);
    score.Add(-5);
    EXPECT_EQ(score.Value, INT32_MAX - 5);
    EXPECT_EQ(SaturatingAdd(INT32_MIN, -1), INT32_MIN);
}
