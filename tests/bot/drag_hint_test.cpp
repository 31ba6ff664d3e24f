// The first level teaches steering: a hand slides along a track under "DRAG TO STEER" from the
// start press until the player drags, and later levels show nothing of it.
#include <gtest/gtest.h>

#include <cmath>

#include "bot/LaneBot.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameScene.h"
#include "support/GameLevel.h"

namespace {

struct Phone : testing_support::GameLevel {
    explicit Phone(int level) : GameLevel({.level = level, .width = 390, .height = 844, .until = testing_support::Until::SetUp}) {}
    bool hintShown() const { return world.Find("Drag Hint Panel") != nullptr; }
    // Call this only while hintShown() holds: the result of Find is followed without a null check.
    // The x is in screen pixels, on the 390 wide screen set above.
    float handX() const {
        return world.Find("Drag Hint Panel")->transform().Find("Hand")->gameObject().GetComponent<engine::RectTransform>()->screenRect().x;
    }
};

}  // namespace

TEST(DragHint, TheFirstLevelShowsAMovingHandFromThePressUntilThePlayerDrags) {
    Phone p(0);
    game::PlayHeadless(p.world, 0);
    EXPECT_FALSE(p.hintShown()) << "the start screen says to tap first";
    Phone run(0);
    game::PlayHeadless(run.world, 2);
    ASSERT_TRUE(run.hintShown());
    const float before = run.handX();
    run.world.StepSeconds(0.4);
    // The absolute difference accepts a slide either way.
    EXPECT_GT(std::abs(run.handX() - before), 10.0f) << "the hand moves";
    run.world.StepSeconds(3);
    EXPECT_TRUE(run.hintShown()) << "nobody has dragged yet";

    engine::TouchInput& input = engine::TouchInput::For(run.world);
    engine::InputScript drag;
    // The script's times are on the world's clock, so the drag starts from now. It goes 80 pixels
    // to the right in 0.3 s, and the 0.6 s stepped below cover all of it.
    const double now = run.world.time();
    drag.Drag(now, now + 0.3, {150, 300}, {230, 300});
    drag.AttachTo(input);
    run.world.StepSeconds(0.6);
    // With the driver gone no scripted touch reaches the last two seconds, so the hint has to stay
    // away by itself.
    input.driver = nullptr;
    EXPECT_FALSE(run.hintShown()) << "a drag puts the hint away";
    run.world.StepSeconds(2);
    EXPECT_FALSE(run.hintShown()) << "for good";
}

TEST(DragHint, LaterLevelsShowNoHint) {
    Phone p(3);
    // The same 2 brings the hint up on level 0, so its absence here is due to the level and not to
    // looking too early.
    game::PlayHeadless(p.world, 2);
    EXPECT_FALSE(p.hintShown());
}
