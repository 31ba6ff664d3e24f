// The level builder in a running world: it picks the kind of level from the shared values, lays
// the pieces end to end along their connection markers, announces the level, and keeps a bonus
// level coming back until it is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/GlobalEventHolder.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "levels/Chunk.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelManager.h"
#include "levels/LevelPlan.h"
#include "services/GameAssets.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A piece whose next piece goes at `connection`; an end piece has none.
void RegisterPiece(engine::World& world, const std::string& name, std::optional<Vector3> connection) {
    // The connection is captured by value because the template runs later, when a piece is placed,
    // long after this call has returned.
    world.RegisterTemplate(name, [connection](GameObject& root) {
        if (!connection) return;
        // The marker is a child with a local position, so it moves with the piece wherever the
        // builder puts it. Being a child also keeps it out of Pieces().
        GameObject& marker = root.world().CreateObject("Connection", &root.transform());
        marker.transform().localPosition(*connection);
        root.AddComponent<ChunkConnection>().connection = &marker.transform();
    });
}

// Runs the builder inside a scene that Play reloads. The values and events belong to the world's
// assets and not to the scene, so they carry over from one Play to the next, as saved progress
// does. World must be declared first, because the references below it are taken from its assets.
struct LevelBuilderFixture : ::testing::Test {
    engine::World world;
    DataSystem::IntValue& playerLevel = world.assets().Get(GameAssets::kPlayerLevel);
    DataSystem::IntValue& levelSeed = world.assets().Get(GameAssets::kLevelSeed);
    DataSystem::IntValue& lastBonus = world.assets().Get(GameAssets::kLastBonusLoaded);
    DataSystem::BoolValue& bonusLoaded = world.assets().Get(GameAssets::kBonusLoaded);
    DataSystem::GameEvent& success = world.assets().Get(GameAssets::kOnGameSuccess);
    DataSystem::GameEvent& spawned = world.assets().Get(GameAssets::kOnLevelSpawned);
    int spawnedCount = 0;
    Vector3 builderAt{0, 0, 40};
    // Read when the scene is built, so a test has to change it before calling Play.
    bool withBonusFlag = true;

    LevelBuilderFixture() {
        // Saved values keep what they hold when the assets load with the first scene.
        playerLevel.savable = levelSeed.savable = lastBonus.savable = true;
        RegisterPiece(world, "start", Vector3{20, 0, 0});
        // Regular chunks of different lengths, one of them climbing a step, so the chain can
        // only line up by following the markers.
        for (int i = 0; i < 12; ++i)
            RegisterPiece(world, fmt::format("chunk{}", i), Vector3{10.0f + static_cast<float>(i), i == 3 ? 2.0f : 0.0f, 0});
        for (int i = 0; i < 3; ++i) RegisterPiece(world, fmt::format("onboard{}", i), Vector3{15, 0, 0});
        for (int i = 0; i < 4; ++i) RegisterPiece(world, fmt::format("bonus{}", i), Vector3{30, 0, 0});
        // The end piece has no marker, since nothing is placed after it.
        RegisterPiece(world, "end", std::nullopt);
        // Added once for the whole test and not with each scene, so the count adds up over several
        // Play calls.
        spawned.OnRaiseEmpty.Add(engine::Callback<>([this] { ++spawnedCount; }));
        world.RegisterScene("game", [this](engine::World& w) { BuildScene(w); });
    }

    void BuildScene(engine::World& w) {
        GameObject& events = w.CreateObject("Events");
        auto& holder = events.AddComponent<GlobalEventHolder>();
        holder.OnGameSuccess = &success;
        holder.OnLevelSpawned = &spawned;
        GameObject& go = w.CreateObject("LevelBuilder");
        go.transform().position(builderAt);
        // A turned builder still lays an unturned chain: only its position counts.
        go.transform().rotation(engine::math::Euler(0, 90, 0));
        auto& b = go.AddComponent<LevelBuilder>();
        b.playerLevel = &playerLevel;
        b.levelSeed = &levelSeed;
        b.lastBonusLoaded = &lastBonus;
        b.bonusLoaded = withBonusFlag ? &bonusLoaded : nullptr;
        // These limits and the lengths of the lists below must agree with the settings {4, 3, 8,
        // 12, 3, 4} given to PlanLevel in the regular level test, or the two would draw different
        // levels.
        b.minChunkUnlockIndex = 4;
        b.minNumberOfChunks = 3;
        b.maxNumberOfChunks = 8;
        b.StartGO = &w.GetTemplate("start");
        b.End = &w.GetTemplate("end");
        for (int i = 0; i < 12; ++i) b.levelChunks.push_back(&w.GetTemplate(fmt::format("chunk{}", i)));
        for (int i = 0; i < 3; ++i) b.onboardingLevels.push_back({{&w.GetTemplate(fmt::format("onboard{}", i))}});
        for (int i = 0; i < 4; ++i) b.Bonuschunks.push_back(&w.GetTemplate(fmt::format("bonus{}", i)));
    }

    // Loads the game scene and runs its first frame, in which the builder builds.
    LevelBuilder& Play(int level, int seed) {
        // The values are set before the load because the builder reads them while it builds. The
        // returned reference belongs to the loaded scene, so it must not be used after the next
        // Play.
        playerLevel.Value = level;
        levelSeed.Value = seed;
        world.LoadScene(0);
        world.Step();
        return *world.FindObjectOfType<LevelBuilder>();
    }

    // The placed pieces in creation order: the scene's root objects other than its services.
    std::vector<GameObject*> Pieces() const {
        std::vector<GameObject*> out;
        // Objects with a parent are skipped, which drops the connection markers, and so are
        // destroyed objects that are still listed.
        for (auto& o : world.objects())
            if (o->alive() && !o->transform().parent() && o->name != "Events" && o->name != "LevelBuilder")
                out.push_back(o.get());
        return out;
    }
    std::vector<std::string> PieceNames() const {
        std::vector<std::string> names;
        for (GameObject* p : Pieces()) names.push_back(p->name);
        return names;
    }

    // Every piece stands at its predecessor's connection marker, unrotated.
    void ExpectChained() const {
        const auto pieces = Pieces();
        // An assertion that fails here leaves this helper but not the test that called it.
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.front()->transform().position(), builderAt);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->transform().rotation(), engine::math::Identity()) << pieces[i]->name;
            if (i == 0) continue;
            auto* connection = pieces[i - 1]->GetComponent<ChunkConnection>();
            ASSERT_NE(connection, nullptr);
            // Compared exactly, without a tolerance. With the builder at (0, 0, 40) and the start
            // marker at (20, 0, 0), the second piece must stand at (20, 0, 40), although the
            // builder itself is turned by 90 degrees.
            EXPECT_EQ(pieces[i]->transform().position(), connection->Connection()->position()) << pieces[i]->name;
        }
    }
};

}  // namespace

TEST_F(LevelBuilderFixture, TheFirstLevelIsOnboardingLevelZeroAndIsAnnouncedOnce) {
    // Level 0 lies below the three onboarding levels, so it plays the list with its own index,
    // here onboard0.
    Play(0, 0);
    EXPECT_EQ(PieceNames(), (std::vector<std::string>{"start", "onboard0", "end"}));
    EXPECT_FALSE(bonusLoaded.Value);
    EXPECT_EQ(spawnedCount, 1);
    ExpectChained();
}

TEST_F(LevelBuilderFixture, ARegularLevelLaysOutTheDrawnChunksAlongTheMarkers) {
    // Level 3 with seed 7: chunk 7 (3 + the unlock offset 4) is new and comes first.
    LevelBuilder& builder = Play(3, 7);
    ASSERT_GE(builder.numberOfChunks, 3);
    EXPECT_EQ(builder.chunkIndexes.front(), 7);
    std::vector<std::string> expected{"start"};
    // The plan is worked out apart from the scene with the same level, seed and last bonus, which
    // gives the expected order of names without writing the draw down here.
    const auto plan = Levels::PlanLevel(3, 7, 0, {4, 3, 8, 12, 3, 4});
    for (int i : plan.chunkIndexes) expected.push_back(fmt::format("chunk{}", i));
    expected.push_back("end");
    EXPECT_EQ(PieceNames(), expected) << "the builder and `rungs levels` make the same choice";
    EXPECT_EQ(builder.chunkIndexes, plan.chunkIndexes);
    // The scene sets the maximum to 8, but building replaces the builder's field with the maximum
    // derived for the level.
    EXPECT_EQ(builder.maxNumberOfChunks, plan.derivedMaxNumberOfChunks);
    ExpectChained();
}

TEST_F(LevelBuilderFixture, ABonusLevelComesBackUntilWonThenTheNumberIsPlayedAsARegularLevel) {
    // Level 5 is a multiple of five and differs from the last bonus won, 0, which makes it a bonus
    // level.
    lastBonus.Value = 0;
    Play(5, 11);
    EXPECT_TRUE(bonusLoaded.Value);
    auto names = PieceNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), "start");
    EXPECT_EQ(names.back(), "end");
    std::vector<std::string> middle(names.begin() + 1, names.end() - 1);
    // The seed shuffles the bonus pieces, so they are sorted before the check that each of the
    // four appears once.
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<std::string>{"bonus0", "bonus1", "bonus2", "bonus3"}));
    ExpectChained();

    // Lost: the next load is the bonus level again.
    Play(5, 11);
    EXPECT_TRUE(bonusLoaded.Value);
    EXPECT_EQ(lastBonus.Value, 0);

    int changes = 0;
    lastBonus.MyValueChanged.Add(engine::Callback<int>([&](int) { ++changes; }));
    success.RaiseEmpty();
    // Winning stores the level number. From then on level 5 equals the last bonus won and counts
    // as a regular level.
    EXPECT_EQ(lastBonus.Value, 5);
    EXPECT_EQ(changes, 1) << "written through its setter, so its change event fires";

    // Won: the same number and seed now build a regular level, and the old listener is gone.
    Play(5, 11);
    EXPECT_FALSE(bonusLoaded.Value);
    EXPECT_EQ(PieceNames().size(), 2u + static_cast<std::size_t>(world.FindObjectOfType<LevelBuilder>()->numberOfChunks));
    // The newly unlocked chunk comes first: level 5 plus the unlock offset 4 gives chunk 9.
    EXPECT_EQ(PieceNames()[1], "chunk9");
    // Puts back a value that a listener left over from the bonus level would overwrite, so the
    // success raised next would reveal it.
    lastBonus.Value = 0;
    playerLevel.Value = 6;
    success.RaiseEmpty();
    EXPECT_EQ(lastBonus.Value, 0) << "the regular level's builder does not listen for success";
    // One announcement for each of the three Play calls: bonus, bonus again, regular.
    EXPECT_EQ(spawnedCount, 3);
}

TEST_F(LevelBuilderFixture, ABonusBuilderWithoutItsFlagStopsListeningWhenItIsGone) {
    withBonusFlag = false;
    // Counted before the scene loads, so the single extra listener found after Play is the one
    // added for the bonus level.
    const std::size_t listenersBefore = success.OnRaiseEmpty.size();
    Play(5, 11);
    ASSERT_EQ(success.OnRaiseEmpty.size(), listenersBefore + 1) << "it listens for the bonus win";
    world.Destroy(*world.Find("LevelBuilder"));
    // Destroying takes effect with the step, and the listener has to be gone after it. The event
    // stays in the assets, and a listener left on it would refer to a builder that no longer
    // exists.
    world.Step();
    EXPECT_EQ(success.OnRaiseEmpty.size(), listenersBefore) << "the success event outlives the builder";
    success.RaiseEmpty();
    // A listener that was still attached would have stored 5 here.
    EXPECT_EQ(lastBonus.Value, 0);
}

TEST_F(LevelBuilderFixture, TheTestLayoutIsBuiltOnRequest) {
    Play(0, 0);
    LevelBuilder& b = *world.FindObjectOfType<LevelBuilder>();
    b.testChunks = {&world.GetTemplate("chunk3"), &world.GetTemplate("chunk0")};
    b.Build_TEST();
    const auto names = PieceNames();
    // Build_TEST adds its pieces after those that Play has already placed, so the last four names
    // are the ones to compare.
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"start", "chunk3", "chunk0", "end"}));
}

TEST_F(LevelBuilderFixture, APieceWithoutItsMarkerIsReportedAndTheChainGoesOn) {
    // Registers the name again without a marker, in place of the fixture's piece. It has to happen
    // before GetTemplate is asked for chunk1.
    world.RegisterTemplate("chunk1", [](GameObject&) {});
    engine::SetLogQuiet(true);
    std::vector<std::string> errors;
    // The sink writes into the local list through a reference, so it is removed again before the
    // test ends. Silencing the log does not stop messages from reaching it.
    const int sink = engine::AddLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    // Level 0 places onboard0 and no regular chunk, so the one error counted below comes from the
    // test layout.
    LevelBuilder& b = Play(0, 0);
    b.testChunks = {&world.GetTemplate("chunk1"), &world.GetTemplate("chunk0")};
    b.Build_TEST();
    engine::RemoveLogSink(sink);
    engine::SetLogQuiet(false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"chunk1\" has no connection marker"), std::string::npos) << errors[0];
    // The last four pieces are start, chunk1, chunk0 and end, so size - 2 is chunk0 and size - 3
    // is chunk1.
    const auto pieces = Pieces();
    // chunk0 takes chunk1's place, as nothing says where chunk1 ends.
    EXPECT_EQ(pieces[pieces.size() - 2]->transform().position(), pieces[pieces.size() - 3]->transform().position());
}

TEST(ChunkTest, TheEndPointIsAnOffsetThatTheChunksTurnDoesNotTurn) {
    engine::World world;
    GameObject& go = world.CreateObject("chunk");
    auto& chunk = go.AddComponent<Levels::Chunk>();
    chunk.endPoint = {0, 0, 25};
    go.transform().position({0, 0, 40});
    EXPECT_EQ(chunk.GetEndPoint(), Vector3(0, 0, 65));
    go.transform().rotation(engine::math::Euler(0, 90, 0));
    // If scale and turn counted, the offset of 25 would become 50 and swing off the z axis. The
    // end point stays at 40 + 25 = 65 because the offset is simply added to the position.
    go.transform().localScale({2, 2, 2});
    EXPECT_EQ(chunk.GetEndPoint(), Vector3(0, 0, 65));
}

TEST(LevelManagerTest, RegularChunksFollowEachOthersEndPointsAndTheEndPieceCloses) {
    engine::World world;
    for (int i = 0; i < 3; ++i)
        world.RegisterTemplate(fmt::format("m{}", i), [i](GameObject& root) {
            root.AddComponent<Levels::Chunk>().endPoint = {20.0f + static_cast<float>(i), 0, 0};
        });
    world.RegisterTemplate("finish", [](GameObject&) {});
    GameObject& go = world.CreateObject("LevelManager");
    // Kept off while the fields are filled in, because the manager builds as soon as it is
    // switched on. Adding it to an active object would build from empty settings.
    go.SetActive(false);
    auto& m = go.AddComponent<Levels::LevelManager>();
    m.currentLevel = 8;
    m.baseMinChunks = 3;
    m.baseMaxChunks = 5;
    m.baseChunkAmountToUse = 1;
    m.startLvlForChunksUnlock = 5;
    for (int i = 0; i < 3; ++i) m.chunksToUse.push_back(&world.GetTemplate(fmt::format("m{}", i)));
    m.endChunkPrefabs = {&world.GetTemplate("finish")};
    go.SetActive(true);

    EXPECT_EQ(m._amountOfChunksToUse, 3) << "1 + (8 - 5), capped at the three chunks there are";
    std::vector<GameObject*> placed;
    for (auto& o : world.objects())
        if (o.get() != &go) placed.push_back(o.get());
    // Three to five chunks and the end piece make four to six objects; the templates here create
    // no children, so every object but the manager is a placed piece.
    ASSERT_GE(placed.size(), 4u);
    ASSERT_LE(placed.size(), 6u);
    EXPECT_EQ(placed.back()->name, "finish");
    Vector3 point{0};
    for (GameObject* p : placed) {
        EXPECT_EQ(p->transform().position(), point) << p->name;
        // Each chunk moves the expected point on by its own length: after m0 it is at x = 20, and
        // an m2 behind it would take it to 42. The end piece has no Chunk, so the point stays
        // where the last chunk ended, which the manager must also hold.
        if (auto* c = p->GetComponent<Levels::Chunk>()) point = c->GetEndPoint();
    }
    EXPECT_EQ(m.chunkStartPointInWorld, point);
}
