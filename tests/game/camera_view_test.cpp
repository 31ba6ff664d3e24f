// The play camera as the player sees the run: after a low wall it looks over the wall instead of
// closing in on the character's back.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Transform.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"

namespace {

TEST(CameraView, StaysWellBehindTheCharacterThroughALevelWithALowWallAndItsStepDown) {
    testing_support::GameLevel level(1);
    level.Start();
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 60 && !LevelOutcome::Current().decided(); ++i) {
        level.world.Step();
        const engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const engine::Vector3 centre = level.player->transform().position() + engine::Vector3(0, 0.9f, 0);
        nearest = std::min(nearest, engine::math::Distance(cam->transform().position(), centre));
    }
    EXPECT_GT(nearest, 1.5f);
}

}  // namespace
