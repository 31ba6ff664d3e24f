// Worlds run side by side on threads: each keeps its own time, random numbers, physics and
// statics, so two levels played at once end exactly as the same two played one after the other.
#include <gtest/gtest.h>

#include <thread>

#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "services/GameAssets.h"
#include "support/GameLevel.h"

namespace {

struct Ending {
    float x = 0, y = 0, z = 0;
    int score = 0;
    long long frames = 0;
    bool operator==(const Ending&) const = default;
};

// Plays `level` with the lanes bot for a stretch of the run and says where it stands.
Ending Play(int level) {
    testing_support::GameLevel g(level);
    g.Start();
    g.Steer();
    g.world.StepSeconds(25);
    const auto p = g.player->transform().position();
    return {p.x, p.y, p.z, g.world.assets().Get(GameAssets::kInGameScore).Value, g.world.frameCount()};
}

TEST(WorldsOnThreads, TwoLevelsPlayedAtOnceEndAsWhenPlayedInTurn) {
    const Ending first = Play(3);
    const Ending second = Play(7);
    ASSERT_FALSE(first == second);  // the two runs are not the same run

    Ending onA, onB;
    std::thread a([&] { onA = Play(3); });
    std::thread b([&] { onB = Play(7); });
    a.join();
    b.join();
    EXPECT_EQ(onA, first);
    EXPECT_EQ(onB, second);
}

}  // namespace
