// The frame of one level: a press starts the run, success advances the counter and seed, analytics
// hears of it, and the scene is loaded again for the next level.
#include <gtest/gtest.h>

#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/Analytics.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "services/Analytics.h"
#include "services/GameManager.h"
#include "services/Restart.h"
#include "services/TapToStart.h"
#include "services/TargetFrameRATE.h"
#include "services/GameAssets.h"

using namespace DataSystem;
using Call = engine::AnalyticsRecorder::Call;

namespace {

// A test can set the saved values before any scene exists, because the constructor only registers
// "Game" and builds nothing. The values are references to assets held by the world, so they carry
// over a reload, while `manager` and `analytics` are replaced whenever the scene is built. Members
// initialise in order of declaration, so `world` has to stay above the references taken from it.
struct LevelFlow : ::testing::Test {
    engine::World world;
    IntValue& playerLevel = world.assets().Get(GameAssets::kPlayerLevel);
    IntValue& startedLevel = world.assets().Get(GameAssets::kStartedLevel);
    IntValue& levelSeed = world.assets().Get(GameAssets::kLevelSeed);
    BoolValue& bonusLoaded = world.assets().Get(GameAssets::kBonusLoaded);
    // Null until "Game" is first built, so a test that begins in another scene must not use them
    // before then.
    GameManager* manager = nullptr;
    Analytics* analytics = nullptr;
    int scenesBuilt = 0;

    LevelFlow() {
        for (auto* v : {&playerLevel, &startedLevel, &levelSeed}) v->savable = true;
        bonusLoaded.savable = true;
        // The game scene: a level manager, analytics, the frame rate and a full-screen start element.
        world.RegisterScene("Game", [this](engine::World& w) {
            // Counting the builds shows a reload even when the rebuilt scene looks the same as the
            // old one.
            ++scenesBuilt;
            engine::GameObject& logic = w.CreateObject("GameLogic");
            manager = &logic.AddComponent<GameManager>();
            manager->playerLevel = &playerLevel;
            manager->startedLevel = &startedLevel;
            manager->levelSeed = &levelSeed;
            manager->bonusLoaded = &bonusLoaded;
            analytics = &logic.AddComponent<Analytics>();
            analytics->currentLevel = &playerLevel;
            logic.AddComponent<TargetFrameRATE>();
            engine::GameObject& start = w.CreateObject("TapToStart");
            start.AddComponent<engine::RectTransform>().StretchToParent();
            auto& tap = start.AddComponent<TapToStart>();
            // Both listeners hang on the same press and are bound to the components of this build,
            // so a rebuilt scene wires up its own.
            tap.OnTapDown.AddListener(engine::Callback<>::Of(manager, &GameManager::OnGameStarted));
            tap.OnTapDown.AddListener(engine::Callback<>::Of(analytics, &Analytics::CallGameStart));
        });
    }

    // The cast is to a reference, so a backend that is not a recorder throws std::bad_cast instead
    // of giving a null pointer.
    std::vector<Call>& calls() { return dynamic_cast<engine::AnalyticsRecorder&>(engine::AnalyticsBackend::Current()).calls; }
};

}  // namespace

TEST_F(LevelFlow, APressOnTheStartElementStartsTheLevelAndTellsAnalytics) {
    playerLevel.Value = 0;
    world.LoadScene(0);
    world.Step();
    EXPECT_EQ(world.targetFrameRate, 60);
    // The press is handled within this call: the checks below run without another Step.
    EXPECT_TRUE(engine::ui::PointerDown(world, {640, 360}));
    EXPECT_EQ(startedLevel.Value, 1);
    EXPECT_EQ(calls(), (std::vector<Call>{{Call::Started, "0"}}));
}

TEST_F(LevelFlow, AWonLevelAdvancesTheCounterThenTheSeedAndReportsTheLevelPlayed) {
    playerLevel.Value = 4;
    levelSeed.Value = 10;
    world.LoadScene(0);
    world.Step();
    std::vector<std::string> order;
    // The level listener also notes the seed at the moment it is called, which is what proves the
    // order: from level 4 and seed 10 it writes "level 5 seed 10", the seed not yet moved, and
    // only then comes "seed 11".
    playerLevel.MyValueChanged.Add([&](int v) { order.push_back("level " + std::to_string(v) + " seed " + std::to_string(levelSeed.Value)); });
    levelSeed.MyValueChanged.Add([&](int v) { order.push_back("seed " + std::to_string(v)); });

    manager->OnGameSuccess();
    // The counter already stands at 5 here, so reading it now would report the wrong level; the
    // expected "4" comes from the cached one.
    analytics->CallGameSuccess();
    EXPECT_EQ(playerLevel.Value, 5);
    EXPECT_EQ(levelSeed.Value, 11);
    EXPECT_EQ(order, (std::vector<std::string>{"level 5 seed 10", "seed 11"}));
    EXPECT_EQ(calls(), (std::vector<Call>{{Call::Finished, "4", true, 0}})) << "the level cached before the first frame";

    // Builds a new Analytics and points `analytics` at it, so the next report says 5. The recorder
    // keeps the earlier call, hence back() below.
    world.LoadScene(0);  // the next level
    world.Step();
    analytics->CallGameOver();
    EXPECT_EQ(calls().back(), (Call{Call::Finished, "5", false, 0}));
}

TEST_F(LevelFlow, AWonBonusLevelLeavesTheCounterForTheRegularLevelOfTheSameNumber) {
    playerLevel.Value = 5;
    levelSeed.Value = 3;
    bonusLoaded.Value = true;
    world.LoadScene(0);
    int announced = 0;
    // Subscribed after the load, so only what the win announces is counted; zero also rules out an
    // event raised with an unchanged value.
    playerLevel.MyValueChanged.Add([&](int) { ++announced; });
    levelSeed.MyValueChanged.Add([&](int) { ++announced; });
    // No Step is needed first: World::LoadScene builds the scene within the call, so `manager` is
    // already set.
    manager->OnGameSuccess();
    EXPECT_EQ(playerLevel.Value, 5);
    EXPECT_EQ(levelSeed.Value, 3);
    EXPECT_EQ(announced, 0);
}

TEST_F(LevelFlow, AFailedLevelIsPlayedAgainAfterTheReload) {
    playerLevel.Value = 2;
    auto& endScreen = world.assets().Get<SceneHandler_Scriptable>("EndScreen");
    world.LoadScene(0);
    world.Step();
    analytics->CallGameOver();
    endScreen.RestartLevel();
    world.Step();  // the load happens at the end of the frame
    // One build from the direct load and one from the restart. Losing leaves the counter alone, so
    // level 2 comes up again.
    EXPECT_EQ(scenesBuilt, 2);
    EXPECT_EQ(playerLevel.Value, 2);
}

TEST_F(LevelFlow, TheSceneLoadingOperationsReplaceOrAddTheScene) {
    int extras = 0;
    // The fixture registered "Game" first, at index 0, so this scene gets index 1.
    world.RegisterScene("Extra", [&](engine::World& w) {
        ++extras;
        w.CreateObject("ExtraThing");
    });
    auto& loader = world.assets().Get<RestartScriptableObject>("Loader");
    world.LoadScene(1);

    // Unlike the direct world.LoadScene above, a request through the loader is followed by a Step,
    // in which it is carried out.
    loader.LoadScene(0);
    world.Step();
    EXPECT_EQ(world.activeSceneIndex(), 0);
    EXPECT_EQ(world.Find("ExtraThing"), nullptr);

    loader.LoadSceneAditive(1);
    world.Step();
    EXPECT_EQ(world.activeSceneIndex(), 0) << "an added scene joins the active one";
    EXPECT_NE(world.Find("GameLogic"), nullptr);
    EXPECT_NE(world.Find("ExtraThing"), nullptr);

    // Both scenes are loaded now, and the restart keeps just the active one. That makes two builds
    // of each: "Game" by LoadScene(0) and this restart, "Extra" by LoadScene(1) and the additive
    // load.
    world.Find("GameLogic")->AddComponent<Restart>().RestartLevel();
    world.Step();
    EXPECT_EQ(world.activeSceneName(), "Game");
    EXPECT_EQ(world.Find("ExtraThing"), nullptr);
    EXPECT_EQ(scenesBuilt, 2);
    EXPECT_EQ(extras, 2);
}

TEST_F(LevelFlow, TheRestartVolumeReloadsTheGameSceneOnlyForThePlayer) {
    world.RegisterScene("Fall", [](engine::World& w) {
        engine::GameObject& volume = w.CreateObject("KillVolume");
        volume.AddComponent<engine::BoxCollider>().isTrigger(true);
        volume.AddComponent<Restart>();
        for (const char* tag : {"Untagged", "Player"}) {
            engine::GameObject& mover = w.CreateObject(std::string(tag) + "Mover");
            mover.tag = tag;
            // The first letter picks the start: "Player" gives x = -20 and "Untagged" gives -3, so
            // neither mover begins at the origin, where the test later places them to touch the
            // volume.
            mover.transform().position({tag[0] == 'P' ? -20.0f : -3.0f, 0, 0});
            mover.AddComponent<engine::BoxCollider>();
            mover.AddComponent<engine::Rigidbody>().isKinematic(true);
        }
    });
    world.LoadScene(1);
    world.StepFrames(3);
    world.Find("UntaggedMover")->transform().position({0, 0, 0});  // a prop falls in
    world.StepFrames(3);
    // The prop has been in the volume for three frames without a load, so contact alone is not
    // enough.
    EXPECT_EQ(world.activeSceneName(), "Fall");

    world.Find("PlayerMover")->transform().position({0, 0, 0});
    world.StepFrames(3);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    // This test began at index 1, so the player's fall causes the first build of "Game".
    EXPECT_EQ(scenesBuilt, 1);
}

TEST_F(LevelFlow, AWinAtTheLargestLevelAndSeedAStaysThereAndTheSeedWrapsAround) {
    playerLevel.Value = INT32_MAX;  // a damaged or hand-edited save
    levelSeed.Value = INT32_MAX;
    world.LoadScene(0);
    world.Step();
    manager->OnGameSuccess();
    // A plain signed + 1 at this value is undefined behaviour in C++, so neither the level's stop
    // nor the seed's wrap may rest on it.
    EXPECT_EQ(playerLevel.Value, INT32_MAX);
    EXPECT_EQ(levelSeed.Value, INT32_MIN);  // any number is a seed; the next one is as good
}
