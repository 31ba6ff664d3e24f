// The flight: the height reached on the end slope decides how far the character flies, which
// multiplier it earns and how large the slope is drawn; the speed then ramps up to flying speed.
#include <gtest/gtest.h>

#include <vector>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "endgame/DiamondFollower.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameFlowManager.h"
#include "endgame/EndGameHeightTracker.h"
#include "endgame_world.h"
#include "services/StateDriver.h"
#include "player/MoveForward.h"
#include "services/GameAssets.h"

using namespace DataSystem;
using endgame_test::EndGameWorld;

namespace {

// The character at the foot of the slope's top, the slope with its tracker and visual, and a
// ground for the diamond path.
struct FlightWorld : EndGameWorld {
    // The fixture binds to the shared value assets by key, so a test writes an input such as the
    // height here and the flow reads it through its own pointer to the same object.
    FloatValue& achievedHeight = world.assets().Get(GameAssets::kAchievedHeight);
    FloatValue& requestedDistance = world.assets().Get(GameAssets::kRequestedDistance);
    IntValue& reachedMultiplier = world.assets().Get(GameAssets::kReachedMultiplier);
    State_Scriptable& endGame = world.assets().Get(GameAssets::kEndGameState);
    engine::GameObject* player = nullptr;
    EndGameFlowManager* flow = nullptr;
    EndGameHeightTracker* tracker = nullptr;
    engine::Transform* slopeVisual = nullptr;
    StateDriver* driver = nullptr;
    std::vector<int> multipliersSeen;

    // The quarter-second frame is longer than the 0.2 s take-off delay, so a single step is enough
    // to pass it. The build scope is opened before the objects are created, so the components'
    // fields can be filled in before they wake.
    explicit FlightWorld(bool withTracker = true) : EndGameWorld(endgame_test::QuarterSecondFrames()) {
        engine::World::BuildScope scope(world);
        world.RegisterTemplate("Diamond", [](engine::GameObject&) {});
        // The box is 1 high and centred at y -0.5, so its top lies at y 0. It spans x -100 to 500,
        // which covers the farthest aim point, 100 + 300 = 400. Layer 8 has to match the spawner's
        // mask below.
        Box("Ground", {200, -0.5f, 0}, {600, 1, 10}, 8);
        if (withTracker) {
            auto& slope = world.CreateObject("EndSlope");
            slope.transform().position({100, 0, 0});
            tracker = &slope.AddComponent<EndGameHeightTracker>();
            tracker->achievedHeight = &achievedHeight;
            slopeVisual = &world.CreateObject("SlopeVisual", &slope.transform()).transform();
            tracker->slope = slopeVisual;
        }
        player = &world.CreateObject("Player");
        player->transform().position({100, 12, 1});
        driver = &player->AddComponent<StateDriver>();
        flow = &player->AddComponent<EndGameFlowManager>();
        flow->endGame = &endGame;
        flow->achievedHeight = &achievedHeight;
        flow->requestedDistance = &requestedDistance;
        flow->reachedMultiplier = &reachedMultiplier;
        flow->maxGoalHeight = 20;
        // With five entries the last index is 4, so a height of 12 out of 20 gives 0.6 x 4 = 2.4
        // and selects index 2, whose multiplier is 3. Changing the count moves each band edge the
        // cases rely on.
        flow->multipliers = {1, 2, 3, 4, 5};
        flow->minimumScale = {1, 1, 1};
        flow->maximumScale = {1, 4, 1};
        auto& spawner = player->AddComponent<EndGameDiamondSpawner>();
        spawner.cristalPickup = &world.GetTemplate("Diamond");
        spawner.reachedMultiplier = &reachedMultiplier;
        // The spawner takes a bit mask while the box takes a layer index, hence the shift.
        spawner.groundLayer = 1 << 8;
        player->AddComponent<DiamondFollower>();
        requestedDistance.Value = 300;
        // Listening to the change event rather than reading the value lets a test tell one write
        // from several, and no write from a write of the same number.
        reachedMultiplier.MyValueChanged.Add([this](int v) { multipliersSeen.push_back(v); });
    }

    // The flow reacts inside this call, so tests can read the start point, the aim point and the
    // multiplier straight afterwards without stepping the world.
    void StartEndGame() { driver->SetActiveState({&endGame}); }
};

}  // namespace

// The height as a share of 20, held between 0 and 1, drives everything: the aim distance is 60 +
// share x 240 and the band is share x 4, truncated. The expected scales fit (band - 1) / 3 held
// between 0 and 1, so band 2 gives 1/3 and band 0 gives 0.
TEST(EndGameFlowManager, TheReachedHeightGivesTheAimPointTheBandAndTheSlopeScale) {
    struct Case {
        float height;
        float aimAhead;
        int band;
        float scale;  // the slope's scale parameter
    } cases[] = {
        {12, 204, 2, 1.0f / 3},      // 0.2 x 300 + 0.6 x 240; 2.4 truncated
        {14.99f, 239.88f, 2, 1.0f / 3},  // 2.998 stays in band 2
        {15, 240, 3, 2.0f / 3},
        {-3, 60, 0, 0},              // below the slope's foot: one fifth of D, the minimum scale
        {25, 300, 4, 1},             // above the maximum: all of D, the last band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // A new world for each case keeps the recorded multipliers and the slope's scale of one
        // height from leaking into the next.
        FlightWorld s;
        int flyingStarted = 0, flyRaised = 0;
        s.geh->OnFlyingStarted.Add([&] { ++flyingStarted; });
        s.onFly.OnRaiseEmpty.Add([&] { ++flyRaised; });
        s.world.Step();
        s.achievedHeight.Value = c.height;
        s.StartEndGame();

        EXPECT_EQ(flyingStarted, 1);
        EXPECT_EQ(flyRaised, 1);
        EXPECT_EQ(s.flow->startPoint, engine::Vector3(100, 12, 1));
        // The player's x of 100 is taken off, leaving the distance ahead. The aim point's y is -4
        // whatever the height, and its z is the player's own.
        EXPECT_NEAR(s.flow->endPoint.x - 100, c.aimAhead, 1e-3f);
        EXPECT_FLOAT_EQ(s.flow->endPoint.y, -4);
        EXPECT_FLOAT_EQ(s.flow->endPoint.z, 1);
        EXPECT_EQ(s.flow->bandIndex, c.band);
        EXPECT_NEAR(s.flow->slopeScale, c.scale, 1e-5f);
        // The y scale runs from the minimum 1 to the maximum 4, so a parameter of 1/3 draws the
        // slope at 1 + 3 x 1/3 = 2.
        EXPECT_NEAR(s.slopeVisual->localScale().y, 1 + 3 * c.scale, 1e-5f);
        // The braces build a vector holding one element, the multiplier itself, so a second write
        // would fail the comparison even if it repeated the same number.
        EXPECT_EQ(s.multipliersSeen, std::vector<int>{s.flow->multipliers[static_cast<std::size_t>(c.band)]})
            << "the multiplier is written once, through its change event";
    }
}

TEST(EndGameFlowManager, TheDiamondPathIsLaidAFifthOfASecondAfterTakeOff) {
    FlightWorld s;
    s.world.Step();
    s.achievedHeight.Value = 12;
    s.StartEndGame();
    auto* spawner = s.player->GetComponent<EndGameDiamondSpawner>();
    EXPECT_TRUE(spawner->diamondPositions.empty());
    // The pending call is looked up by its method name, so renaming the method means changing this
    // string too.
    EXPECT_TRUE(s.flow->IsInvoking("FlyWorker"));
    s.world.StepSeconds(0.25);
    EXPECT_FALSE(s.flow->IsInvoking("FlyWorker"));
    EXPECT_EQ(spawner->diamondcount, 9) << "multiplier 3 of 10: 5 + 2/9 x 20, truncated";
    EXPECT_EQ(spawner->diamondPositions.size(), 9u);
    // Addresses are compared, not contents: the follower reads the spawner's own list, so that
    // list must stay in place while the follower uses it.
    EXPECT_EQ(s.player->GetComponent<DiamondFollower>()->followPositions, &spawner->diamondPositions);
}

// The aim point is worked out even with no tracker in the scene, 100 + 204 = 304 for a height of
// 12, but the multiplier and the delayed call both depend on finding one.
TEST(EndGameFlowManager, WithoutAHeightTrackerTheFlightIsNotScheduledAndNoMultiplierIsRecorded) {
    FlightWorld s(false);
    s.world.Step();
    s.achievedHeight.Value = 12;
    s.StartEndGame();
    EXPECT_NEAR(s.flow->endPoint.x, 304, 1e-3f) << "the aim point is still recorded";
    EXPECT_TRUE(s.multipliersSeen.empty());
    EXPECT_FALSE(s.flow->IsInvoking("FlyWorker"));
}

TEST(EndGameFlowManager, LeavesTheEndGameStateWhenDeactivated) {
    FlightWorld s;
    s.world.Step();
    s.flow->enabled(false);
    s.StartEndGame();
    EXPECT_TRUE(s.multipliersSeen.empty());
    s.flow->enabled(true);
    // The state was already activated while the flow was disabled. Clearing it makes the next
    // start a fresh activation that the enabled flow can answer.
    s.driver->ClearStates();
    s.StartEndGame();
    EXPECT_EQ(s.multipliersSeen.size(), 1u);
}

TEST(EndGameFlowManager, TheSpeedRampsToFlyingSpeedInQuartersAndThenStaysThere) {
    FlightWorld s;
    auto& drive = s.player->AddComponent<MoveForward>();
    // Going from 8 to 16 in one second adds 2 per quarter-second frame. These numbers are exact in
    // binary floating point, which is why the speeds can be compared with plain equality.
    s.flow->startSpeed = 8;
    s.flow->endSpeed = 16;
    s.flow->speedUpDuration = 1;
    s.world.Step();
    s.achievedHeight.Value = 12;
    s.StartEndGame();
    s.world.Step();  // the flight begins 0.2 s after take-off
    std::vector<float> speeds;
    // Four frames complete the ramp, and the last two show that the speed neither overshoots 16
    // nor falls back.
    for (int i = 0; i < 6; ++i) {
        s.world.Step();
        speeds.push_back(drive.currentForwardSpeed);
    }
    EXPECT_EQ(speeds, (std::vector<float>{10, 12, 14, 16, 16, 16}));
}
