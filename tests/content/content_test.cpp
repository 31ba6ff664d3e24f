// The level content: the game's own files load, a bad file is turned away with its path and the
// pointer of the bad field, and the levels the content makes are playable: every wall can be
// climbed with the parts laid before it, levels last about 40 to 70 seconds, difficulty grows
// with the unlock order, and each onboarding level teaches its one thing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "levels/LevelPlan.h"
#include "support/RunRungs.h"

namespace fs = std::filesystem;
using game::Content;
using game::PropType;
using nlohmann::json;

namespace {

const Content& GameContent() {
    static const Content content = game::LoadContent(RUNGS_CONTENT_DIR);
    return content;
}

int Count(const game::ChunkLayout& chunk, PropType type) {
    return static_cast<int>(std::count_if(chunk.props.begin(), chunk.props.end(),
                                          [type](const game::Prop& p) { return p.type == type; }));
}

// Ladder parts stack 0.3 apart: a conservative count of the parts a climb of `height` uses.
int PartsToClimb(float height) { return static_cast<int>(std::ceil(height / 0.3f - 1e-4f)); }

// What stands in the way of a chunk, in order along the track: walls and gaps, each with the
// parts it takes and the x from which the climb begins.
struct Climb {
    float startX;
    int parts;
    std::string what;
};
std::vector<Climb> ClimbsOf(const game::ChunkLayout& chunk) {
    std::vector<Climb> climbs;
    float groundEnd = -1e9f;
    for (const game::Prop& p : chunk.props) {
        // A wall that drops the stack is steered around, never climbed.
        if (p.type == PropType::Wall && !p.failSurface) {
            climbs.push_back({p.position.x - p.size.x * 0.5f - 1.5f, PartsToClimb(p.height), p.pointer});
        } else if (p.type == PropType::Ground) {
            const float start = p.position.x - p.size.x * 0.5f;
            // A ladder laid across reaches from a step before the edge to the far ledge.
            if (p.climbable) climbs.push_back({groundEnd - 1.0f, PartsToClimb(start - groundEnd + 1.0f), p.pointer});
            groundEnd = std::max(groundEnd, p.position.x + p.size.x * 0.5f);
        }
    }
    std::sort(climbs.begin(), climbs.end(), [](const Climb& a, const Climb& b) { return a.startX < b.startX; });
    return climbs;
}

// The x of every part a careful player can take. In a randomising chunk the ladder colouring keeps
// one lane of every row, so only rows that fill every lane are sure to leave one; elsewhere the
// parts of the level's own colour count (parts of a gate's colour need that gate first).
std::vector<float> PartsOf(const game::ChunkLayout& chunk, const game::TrackSettings& track) {
    std::vector<float> xs;
    std::map<int, std::set<int>> rows;  // x in centimetres -> lanes filled
    for (const game::Prop& p : chunk.props) {
        if (p.type != PropType::Pickup) continue;
        if (!chunk.randomizePickups) {
            if (p.colour == game::kLevelColour) xs.push_back(p.position.x);
            continue;
        }
        rows[static_cast<int>(std::lround(p.position.x * 100))].insert(static_cast<int>(std::lround(p.position.z * 100)));
    }
    for (const auto& [x, lanes] : rows)
        if (lanes.size() >= track.lanes.size()) xs.push_back(static_cast<float>(x) / 100.0f);
    return xs;
}

// The chunks that the builder lays between the start and the end piece.
std::set<std::string> FollowedChunks(const Content& c) {
    std::set<std::string> names(c.regular.begin(), c.regular.end());
    names.insert(c.bonus.begin(), c.bonus.end());
    for (const auto& level : c.onboarding) names.insert(level.chunks.begin(), level.chunks.end());
    return names;
}

int ClimbCount(const Content& c, const std::vector<std::string>& chunks) {
    int climbs = 0;
    for (const std::string& n : chunks) climbs += static_cast<int>(ClimbsOf(c.GetChunk(n)).size());
    return climbs;
}

}  // namespace

TEST(ContentTest, TheGamesOwnContentLoadsWithEveryLevelKind) {
    const Content& c = GameContent();
    EXPECT_GE(c.regular.size(), 12u);
    EXPECT_EQ(c.onboarding.size(), 3u);
    EXPECT_EQ(c.bonus.size(), 4u);
    EXPECT_FLOAT_EQ(c.track.width, 5.6f);
    EXPECT_EQ(c.track.lanes, (std::vector<float>{-1.5f, 0.0f, 1.5f}));
    const auto& end = c.GetChunk(c.end);
    for (PropType t : {PropType::EndSlope, PropType::MultiplierRow, PropType::Chest, PropType::FailSafe})
        EXPECT_EQ(Count(end, t), 1) << game::PropTypeName(t);
}

TEST(ContentTest, EveryWallAndGapCanBeCrossedWithThePartsLaidBeforeIt) {
    const Content& c = GameContent();
    for (const std::string& name : FollowedChunks(c)) {
        const auto& chunk = c.GetChunk(name);
        const auto parts = PartsOf(chunk, c.track);
        float from = -1e9f;
        for (const Climb& climb : ClimbsOf(chunk)) {
            // Each chunk pays its own way: a level may draw it after a chunk that used up the stack.
            const auto available = std::count_if(parts.begin(), parts.end(),
                                                 [&](float x) { return x > from && x < climb.startX; });
            EXPECT_GE(available, climb.parts) << name << " " << climb.what;
            from = climb.startX;
        }
    }
}

TEST(ContentTest, EveryLevelLastsAboutHalfAMinuteToAMinuteAndAHalf) {
    // Running at 8 units a second, about 2 s per climb, and 8 s for the end slope and the flight.
    // The early levels are four short chunks; from level 14 on up to seven of the longer ones.
    const Content& c = GameContent();
    const auto settings = c.PlanSettings();
    for (int level = 0; level <= 100; ++level) {
        for (int seed = level; seed < level + 10; ++seed) {
            for (int lastBonus : {0, level}) {
                const auto plan = Levels::PlanLevel(level, seed, lastBonus, settings);
                const auto chunks = c.ChunkNames(level, plan);
                const float seconds = c.TrackLength(chunks) / 8.0f + 2.0f * static_cast<float>(ClimbCount(c, chunks)) + 8.0f;
                EXPECT_GE(seconds, 30.0f) << "level " << level << " seed " << seed;
                EXPECT_LE(seconds, 85.0f) << "level " << level << " seed " << seed;
            }
        }
    }
}

TEST(ContentTest, DifficultyGrowsWithTheUnlockOrder) {
    const Content& c = GameContent();
    const auto difficulty = [&](const std::string& name) {
        const auto& chunk = c.GetChunk(name);
        int score = 0;
        for (const Climb& climb : ClimbsOf(chunk)) score += climb.parts;
        score += 4 * Count(chunk, PropType::Enemy) + 3 * Count(chunk, PropType::Obstacle) +
                 3 * Count(chunk, PropType::LoseOne);
        for (const game::Prop& p : chunk.props)
            if (p.type == PropType::Gate && p.colour != game::kLevelColour) score += 2;
        return score;
    };
    const std::size_t third = c.regular.size() / 3;
    std::vector<double> means;
    for (std::size_t part = 0; part < 3; ++part) {
        double sum = 0;
        for (std::size_t i = part * third; i < (part + 1) * third; ++i) sum += difficulty(c.regular[i]);
        means.push_back(sum / static_cast<double>(third));
    }
    EXPECT_LT(means[0], means[1]);
    EXPECT_LT(means[1], means[2]);
    const auto tallest = [&](std::size_t from, std::size_t to) {
        float h = 0;
        for (std::size_t i = from; i < to; ++i)
            for (const game::Prop& p : c.GetChunk(c.regular[i]).props)
                if (p.type == PropType::Wall) h = std::max(h, p.height);
        return h;
    };
    EXPECT_LT(tallest(0, third), tallest(2 * third, c.regular.size()));
}

TEST(ContentTest, EachOnboardingLevelTeachesItsOwnThing) {
    const Content& c = GameContent();
    const auto count = [&](std::size_t level, PropType type) {
        int n = 0;
        for (const std::string& name : c.onboarding[level].chunks) n += Count(c.GetChunk(name), type);
        return n;
    };
    // First: parts and one low wall, nothing that takes parts away.
    EXPECT_GE(count(0, PropType::Pickup), 20);
    EXPECT_EQ(count(0, PropType::Wall), 1);
    for (const std::string& name : c.onboarding[0].chunks)
        for (const game::Prop& p : c.GetChunk(name).props)
            if (p.type == PropType::Wall) {
                EXPECT_LE(p.height, 2.0f) << name;
            }
    for (PropType t : {PropType::Gate, PropType::Enemy, PropType::Obstacle, PropType::LoseOne})
        EXPECT_EQ(count(0, t), 0) << game::PropTypeName(t);
    // Second: gates.
    EXPECT_GE(count(1, PropType::Gate), 2);
    EXPECT_EQ(count(1, PropType::Enemy) + count(1, PropType::Obstacle), 0);
    // Third: obstacles and enemies.
    EXPECT_GE(count(2, PropType::Obstacle), 2);
    EXPECT_GE(count(2, PropType::Enemy), 2);
}

TEST(ContentTest, BonusChunksAreRicherInCrystalsThanAnyRegularChunk) {
    const Content& c = GameContent();
    int richestRegular = 0;
    for (const std::string& name : c.regular) richestRegular = std::max(richestRegular, Count(c.GetChunk(name), PropType::Crystal));
    for (const std::string& name : c.bonus) EXPECT_GT(Count(c.GetChunk(name), PropType::Crystal), 2 * richestRegular) << name;
}

// ---------------------------------------------------------------------------------------------
// Bad files

namespace {

struct BadContentFixture : ::testing::Test {
    fs::path dir;

    BadContentFixture() {
        dir = fs::temp_directory_path() /
              ("rungs-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::copy(RUNGS_CONTENT_DIR, dir, fs::copy_options::recursive);
    }
    ~BadContentFixture() override { fs::remove_all(dir); }

    void Edit(const std::string& file, const std::function<void(json&)>& change) {
        json doc = json::parse(std::ifstream(dir / file));
        change(doc);
        std::ofstream(dir / file) << doc.dump(2);
    }
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }

    void ExpectRejected(const std::string& file, const std::string& pointer, const std::string& fragment) {
        try {
            game::LoadContent(dir);
            ADD_FAILURE() << "the content was accepted; expected a fault at " << file << " " << pointer;
        } catch (const game::ContentError& e) {
            EXPECT_EQ(e.file(), (dir / file).string()) << e.what();
            EXPECT_EQ(e.pointer(), pointer) << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find((dir / file).string()), std::string::npos) << e.what();
        }
    }
};

}  // namespace

TEST_F(BadContentFixture, ABadPropIsNamedByItsFileAndPointer) {
    struct Case {
        std::string file;
        std::function<void(json&)> change;
        std::string pointer;
        std::string fragment;
    };
    const std::vector<Case> cases = {
        {"chunks/warmup_rows.json", [](json& d) { d["props"][4]["height"] = "tall"; }, "/props/4/height", "expected a number"},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][1]["type"] = "pickpu"; }, "/props/1/type", "unknown prop type \"pickpu\""},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][4]["hieght"] = 2; }, "/props/4/hieght", "unknown field \"hieght\""},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][1]["position"] = {1, 2}; }, "/props/1/position", "expected [x, y, z]"},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][4].erase("height"); }, "/props/4", "missing field \"height\""},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][1]["lanes"] = {-1.5, 0, 2.5}; }, "/props/1/lanes/2", "beyond the track's edge"},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][0]["size"][2] = -1; }, "/props/0/size/2", "outside"},
        {"chunks/warmup_rows.json", [](json& d) { d["connection"] = {40, 1, 0}; }, "/connection/1", "height it starts at"},
        {"chunks/warmup_rows.json", [](json& d) { d["props"][1]["repeat"]["count"] = 2.5; }, "/props/1/repeat/count", "whole number"},
        {"chunks/warmup_rows.json", [](json& d) { d.erase("connection"); }, "", "missing field \"connection\""},
        {"chunks/warmup_rows.json", [](json& d) { d["props"].push_back({{"type", "chest"}, {"position", {1, 0, 0}}}); },
         "/props/5/type", "belongs in the end piece"},
        {"chunks/first_gate.json", [](json& d) { d["randomizePickups"] = true; }, "/props/2/type", "a gate cannot stand"},
        {"chunks/sway_easy.json", [](json& d) { d["props"][2]["sway"]["seconds"] = 0; }, "/props/2/sway/seconds", "outside"},
        {"chunks/sway_easy.json", [](json& d) { d["props"][2]["sway"]["to"] = {0, 0, 3}; }, "/props/2/position/2", "beyond the track's edge"},
        {"chunks/sway_easy.json", [](json& d) { d["props"][2]["sway"].erase("to"); }, "/props/2/sway", "missing field \"to\""},
        {"chunks/first_gate.json", [](json& d) { d["props"][2]["colour"] = "purple"; }, "/props/2/colour", "unknown colour"},
        {"chunks/end.json", [](json& d) { d["props"].erase(4); }, "/props", "needs a chest"},
        {"chunks/end.json", [](json& d) { d["props"][3]["lengths"].erase(0); }, "/props/3/lengths", "one length per value"},
        {"levels.json", [](json& d) { d["regular"][3] = "no_such_chunk"; }, "/regular/3", "unknown chunk \"no_such_chunk\""},
        {"levels.json", [](json& d) { d["builder"]["maxNumberOfChunks"] = 2; }, "/builder/maxNumberOfChunks", "below minNumberOfChunks"},
        {"levels.json", [](json& d) { d["onboarding"][1].erase("chunks"); }, "/onboarding/1", "missing field \"chunks\""},
        {"levels.json", [](json& d) { d["builder"]["minChunkUnlockIndex"] = -1; }, "/builder/minChunkUnlockIndex", "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.pointer);
        fs::remove_all(dir);
        fs::copy(RUNGS_CONTENT_DIR, dir, fs::copy_options::recursive);
        Edit(c.file, c.change);
        ExpectRejected(c.file, c.pointer, c.fragment);
    }
}

// Text the JSON grammar allows but the game cannot hold, a value of the wrong type, and an
// expansion past what a level can build: refused with exit 2, the file and the pointer named.
TEST_F(BadContentFixture, ContentThatCouldCrashOrExhaustTheGameIsRefusedByTheCommandToo) {
    struct Case {
        std::string file, from, to, pointer, fragment;
    };
    const std::string warmup = "chunks/warmup_rows.json";
    const std::vector<Case> cases = {
        {warmup, "\"count\": 8", "\"count\": 18446744073709551615", "/props/1/repeat/count", "18446744073709551615 is outside 1 to 1000"},
        {warmup, "\"count\": 8", "\"count\": 1e400", "/props/1/repeat/count", "too large to hold"},
        {warmup, "[4, 0, 0]", "[4, 0, -1e400]", "/props/1/position/2", "too large to hold"},
        {warmup, "[4, 0, 0]", "[4, 0, -1e-400]", "", ""},  // underflows to zero: a valid position
        {warmup, "\"height\": 1.5", "\"height\": [1.5]", "/props/4/height", "expected a number, got an array"},
        {warmup, "\"repeat\": { \"count\": 8", "\"repeat\": [{ \"count\": 8", "", "not valid JSON"},
        {warmup, "\"repeat\": { \"count\": 8, \"step\": [1.2, 0, 0] }", "\"repeat\": 8", "/props/1/repeat", "expected an object"},
        {warmup, "\"lanes\": [-1.5, 0, 1.5], \"repeat\": { \"count\": 8", "\"lanes\": [-1.5, 0, 1.5], \"repeat\": { \"count\": 1000",
         "/props/1", "more than the 1000 props a chunk can hold"},
        {"levels.json", "\"width\": 5.6", "\"width\": \"5.6\"", "/track/width", "expected a number, got a string"},
        {"levels.json", "\"minNumberOfChunks\": ", "\"minNumberOfChunks\": 1e999, \"x\": ", "/builder/minNumberOfChunks", "too large to hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.to);
        fs::remove_all(dir);
        fs::copy(RUNGS_CONTENT_DIR, dir, fs::copy_options::recursive);
        std::ifstream in(dir / c.file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        Write(c.file, text.replace(at, c.from.size(), c.to));
        const auto run = testing_support::RunRungs("levels --levels 0-3 --content " + dir.string(), 60);
        if (c.fragment.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find((dir / c.file).string() + (c.pointer.empty() ? "" : ": " + c.pointer)), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.fragment), std::string::npos) << run.err;
    }
}

TEST_F(BadContentFixture, ALevelsFileThatIsAFifoIsRefusedAtOnce) {
    fs::remove(dir / "levels.json");
    ASSERT_EQ(::mkfifo((dir / "levels.json").c_str(), 0644), 0);
    ExpectRejected("levels.json", "", "is a FIFO");
}

// A chunk file that is a FIFO or a directory is named as what it is, not skipped until a level
// that lists it is refused for a chunk that seems not to exist.
TEST_F(BadContentFixture, AChunkFileThatIsAFifoOrADirectoryIsNamedAsSuch) {
    fs::remove(dir / "chunks" / "first_gate.json");
    ASSERT_EQ(::mkfifo((dir / "chunks" / "first_gate.json").c_str(), 0644), 0);
    ExpectRejected("chunks/first_gate.json", "", "is a FIFO (named pipe), not a chunk file");
    fs::remove(dir / "chunks" / "first_gate.json");
    fs::create_directory(dir / "chunks" / "first_gate.json");
    ExpectRejected("chunks/first_gate.json", "", "is a directory, not a chunk file");
}

TEST_F(BadContentFixture, AFileThatIsNotJsonIsNamedWithTheLineOfTheFault) {
    Write("chunks/sentries.json", "{\n  \"props\": [\n    { \"type\": \"ground\" ]\n}\n");
    ExpectRejected("chunks/sentries.json", "", "line 3");
}

TEST_F(BadContentFixture, AMissingLevelsFileIsNamed) {
    fs::remove(dir / "levels.json");
    ExpectRejected("levels.json", "", "cannot be read");
}

TEST_F(BadContentFixture, AChunkFileThatIsASymlinkLoopIsNamed) {
    fs::create_symlink("loop.json", dir / "chunks" / "loop.json");
    ExpectRejected("chunks/loop.json", "", "cannot be read");
}

TEST_F(BadContentFixture, ADirectoryWhereTheLevelsFileShouldBeIsCalledThatNotBadJson) {
    fs::remove(dir / "levels.json");
    fs::create_directory(dir / "levels.json");
    ExpectRejected("levels.json", "", "is a directory");
}

TEST_F(BadContentFixture, AStrayChunkFileIsCheckedTooThoughNoLevelUsesIt) {
    Write("chunks/scratch.json", R"({"props": [{"type": "wall", "position": [0, 0, 0], "height": "high"}]})");
    ExpectRejected("chunks/scratch.json", "/props/0/height", "expected a number");
}
