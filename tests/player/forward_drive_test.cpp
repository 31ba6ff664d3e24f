// The forward drive: the speed-up of every run phase, slowdowns and their recovery, the
// knock-down that takes the steering away, the running animation it asks for, and the move-up.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CharacterRig.h"

namespace {

using namespace character;

constexpr std::array<const char*, 6> kMoves{"Run", "Climb", "FallFlat", "HitWall", "RunOver", "Fly"};

// Reads, every frame between the physics steps and the animator, which movement triggers are set.
struct TriggerWatcher : Component {
    Animator* animator = nullptr;
    std::vector<std::string> set;  // the set triggers of the last frame, joined
    void Update() override {
        std::string now;
        for (const char* t : kMoves)
            if (animator->GetTrigger(t)) now += now.empty() ? t : std::string("+") + t;
        set.push_back(now);
    }
};

struct ForwardDrive : ::testing::Test {
    Rig rig;
    ForwardDrive() { Block(rig.world, "Ground", -10, 400, 0); }
};

TEST_F(ForwardDrive, ARunPhaseRampsFromItsLowSpeedToFullSpeedOverTheSpeedUpDuration) {
    rig.world.Step();
    rig.Run();
    std::vector<float> speeds, counters;
    for (int frame = 0; frame < 90; ++frame) {
        rig.world.Step();
        speeds.push_back(rig.drive->currentForwardSpeed);
        counters.push_back(rig.drive->speedUpCounter);
    }
    // Each frame uses the counter of the frame before: the first frame still runs at 2, and the
    // frame that ends at 0.5 s runs just under 5.
    EXPECT_FLOAT_EQ(speeds[0], 2);
    EXPECT_NEAR(counters[29], 0.5f, 1e-4f);
    EXPECT_LT(speeds[29], 5);
    EXPECT_GT(speeds[29], 4.85f);

    std::size_t reached = 0;
    while (reached < counters.size() && counters[reached] < rig.drive->speedUpDuration) ++reached;
    ASSERT_LT(reached, counters.size());
    EXPECT_LT(speeds[reached - 1], 8);
    for (std::size_t i = reached; i < speeds.size(); ++i) EXPECT_EQ(speeds[i], 8.0f) << "frame " << i;
    EXPECT_GT(rig.position().x, 6);  // and the character really ran
}

TEST_F(ForwardDrive, TwoSlowdownsAFifthOfASecondApartRunOneRecoveryFromTheSecond) {
    rig.world.Step();
    rig.Run();
    rig.world.StepSeconds(1.5);
    ASSERT_EQ(rig.drive->currentForwardSpeed, 8.0f);

    rig.events->OnPlayerSlowdownReuqested.Invoke();
    rig.world.StepSeconds(0.2);
    const float afterFirst = rig.drive->currentForwardSpeed;
    EXPECT_LT(afterFirst, 8);
    rig.events->OnPlayerSlowdownReuqested.Invoke();
    const double second = rig.world.time();
    int recoveries = 0;
    for (const auto& d : rig.ticker->currentDelegates)
        recoveries += d == ServiceTicker::OnServiceTickDelegate::Of(rig.drive, &MoveForward::SpeedDownWorker);
    EXPECT_EQ(recoveries, 1);

    while (rig.world.time() < second + 0.95) rig.world.Step();
    EXPECT_TRUE(rig.drive->speedDumpInProgress);
    EXPECT_LT(rig.drive->currentForwardSpeed, 8);
    while (rig.world.time() < second + 1.05) rig.world.Step();
    EXPECT_FALSE(rig.drive->speedDumpInProgress);
    EXPECT_EQ(rig.drive->currentForwardSpeed, 8.0f);
    rig.world.StepSeconds(0.2);
    EXPECT_EQ(rig.drive->currentForwardSpeed, 8.0f);
}

TEST_F(ForwardDrive, AKnockDownKeepsSteeringOffUntilAFifthOfASecondAfterTheFallEnds) {
    std::vector<double> requests;
    rig.events->OnEnemyHitSlowDownRequested.Add([&] { requests.push_back(rig.world.time()); });
    rig.world.Step();
    rig.Run();
    rig.world.StepSeconds(1);
    rig.steer->remainingDelta = {0, 0, 1.5f};

    rig.events->OnEnemyHit.Invoke();  // the animation handler plays the fall and asks every frame
    EXPECT_FALSE(rig.steer->enabled());
    double back = -1;
    while (rig.world.time() < 4 && back < 0) {
        rig.world.Step();
        if (rig.steer->enabled()) back = rig.world.time();
    }
    ASSERT_GT(requests.size(), 10u);  // once a frame for the length of the fall
    ASSERT_GT(back, 0);
    EXPECT_GE(back, requests.back() + 0.3 - 1e-6);
    EXPECT_LT(back, requests.back() + 0.3 + 0.02);
    // Back to full speed, and the drag that built up meanwhile is gone.
    EXPECT_EQ(rig.drive->currentForwardSpeed, 8.0f);
    EXPECT_EQ(rig.steer->remainingDelta, Vector3(0));
}

struct AnimationCase {
    const char* story;
    bool endGame;
    int parts;
    const char* expected;
};

TEST_F(ForwardDrive, TheRunningAnimationFollowsTheStackAndTheEndGame) {
    const AnimationCase cases[] = {
        {"an empty stack runs over", false, 0, "RunOver"},
        {"one part carried runs", false, 1, "Run"},
        {"the end game flies, carrying", true, 1, "Fly"},
        {"the end game flies, empty", true, 0, "Fly"},
    };
    auto& watcher = rig.world.CreateObject("Watcher").AddComponent<TriggerWatcher>();
    watcher.animator = rig.animator;
    rig.world.Step();
    rig.Run();
    for (const auto& c : cases) {
        rig.endGameReached.Value = c.endGame;
        rig.stack->ladderStacked.assign(static_cast<std::size_t>(c.parts), nullptr);
        // Frames with a physics step request the animation.
        for (int i = 0; i < 6; ++i) rig.world.Step();
        bool seen = false;
        for (std::size_t i = watcher.set.size() - 6; i < watcher.set.size(); ++i) {
            if (watcher.set[i].empty()) continue;
            EXPECT_EQ(watcher.set[i], c.expected) << c.story;
            seen = true;
        }
        EXPECT_TRUE(seen) << c.story;
    }
    rig.stack->ladderStacked.clear();
}

TEST_F(ForwardDrive, StoppedItNeitherMovesNorAnimatesButStillStraightensUp) {
    auto& watcher = rig.world.CreateObject("Watcher").AddComponent<TriggerWatcher>();
    watcher.animator = rig.animator;
    rig.world.Step();
    rig.Run();
    rig.drive->DisableMovement();
    rig.player->transform().rotation(math::Euler(0, 40, 0));
    const float x = rig.position().x;
    rig.world.StepSeconds(1);
    EXPECT_EQ(rig.position().x, x);
    for (const auto& s : watcher.set) EXPECT_EQ(s, "");
    EXPECT_LT(math::Angle(rig.player->transform().rotation(), rig.drive->defaultRotation), 0.1f);
}

TEST_F(ForwardDrive, TheMoveUpModePullsTheCharacterInsideTheTrackOnItsFirstStep) {
    GameObject& goal = rig.world.CreateObject("Goal");
    goal.transform().position({20, 6, 0});
    rig.drive->target = &goal.transform();
    rig.drive->upSpeed = 4;
    rig.world.Step();
    rig.ground->enabled(false);  // only the drive moves the character here
    rig.steer->enabled(false);
    rig.player->transform().position({0, 0, 3.1f});
    rig.drive->StartMovingUpAlso();
    rig.Run();
    while (rig.world.physicsStepsLastFrame() == 0) rig.world.Step();
    ASSERT_EQ(rig.world.physicsStepsLastFrame(), 1);
    EXPECT_FLOAT_EQ(rig.position().z, 2.5f);
    // Straight toward the goal, upSpeed x step time.
    const Vector3 dir = math::Normalized(Vector3{20, 6, 0} - Vector3{0, 0, 3.1f});
    EXPECT_NEAR(rig.position().x, dir.x * 4 * 0.02f, 1e-4f);
    EXPECT_NEAR(rig.position().y, dir.y * 4 * 0.02f, 1e-4f);
}

}  // namespace
