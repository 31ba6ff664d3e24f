// The character's figure as a player sees it through a level: legs that stride while it runs,
// hands that reach over its head on the ladder, a body that lies flat when it falls, and after
// the landing a figure that turns to the camera and cheers instead of flying on.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "core/BoolValue.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/CharacterFigure.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"
#include "services/GameAssets.h"

namespace {

using engine::Transform;
using engine::Vector3;

struct Figure : testing_support::GameLevel {
    Figure() : GameLevel(0) {
        Start();
        Steer();  // the first level's parts lie in the side lanes
    }
    Transform& Bone(const char* name) {
        Transform* found = Search(player->transform(), name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : player->transform();
    }
    static Transform* Search(Transform& t, std::string_view name) {
        if (t.gameObject().name == name) return &t;
        for (int i = 0; i < t.childCount(); ++i)
            if (Transform* found = Search(t.GetChild(i), name)) return found;
        return nullptr;
    }
    // A hand's height above the top of the head.
    float HandAboveHead() {
        const float hand = std::max(Hand("ForeArm.L"), Hand("ForeArm.R"));
        return hand - Bone("Head").position().y;
    }
    float Hand(const char* forearm) {
        Transform& f = Bone(forearm);
        return (f.localToWorldMatrix() * engine::Vector4(0, -0.3f, 0, 1)).y;
    }
    // The thigh's swing: how far the knee is ahead of the hip along the track.
    float Stride() { return Bone("LowerLeg.L").position().x - Bone("UpperLeg.L").position().x; }
};

TEST(CharacterFigure, StridesWhileRunningReachesUpOnTheLadderAndCheersAtTheCameraAfterTheLanding) {
    Figure f;
    // The run: the left knee passes from ahead of the hip to behind it and back, more than once a second.
    for (int i = 0; i < 60; ++i) f.world.Step();
    int changes = 0;
    bool ahead = f.Stride() > 0;
    for (int i = 0; i < 60; ++i) {
        f.world.Step();
        if ((f.Stride() > 0) != ahead) ++changes, ahead = !ahead;
    }
    EXPECT_GE(changes, 2) << "the legs stride";

    // The first climb: a hand goes over the head.
    const auto& climbing = f.world.assets().Get(GameAssets::kCrawling);
    float highest = -10;
    for (int i = 0; i < 60 * 90 && !LevelOutcome::Current().decided(); ++i) {
        f.world.Step();
        if (climbing.Value) highest = std::max(highest, f.HandAboveHead());
    }
    EXPECT_GT(highest, 0.0f) << "hand over hand on the ladder";

    // The landing: after the level is won the figure stands, faces the camera behind it (-x)
    // and holds both hands up.
    ASSERT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    for (int i = 0; i < 60 * 3; ++i) f.world.Step();
    const Vector3 facing = f.Bone("Hips").rotation() * Vector3(1, 0, 0);
    EXPECT_LT(facing.x, -0.8f) << "turned to the camera";
    EXPECT_GT(f.HandAboveHead(), 0.0f) << "arms up";
    EXPECT_GT(f.Bone("Head").position().y - f.player->transform().position().y, 1.4f) << "standing, not flying";
}

TEST(CharacterFigure, LiesFlatWhileTheFallPlaysAndStandsUpAtItsEnd) {
    Figure f;
    for (int i = 0; i < 30; ++i) f.world.Step();
    auto* animator = f.player->transform().Find("Model")->gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->Play("Fall Flat", 0.5f);
    for (int i = 0; i < 15; ++i) f.world.Step();
    const float feet = f.player->transform().position().y;
    EXPECT_LT(f.Bone("Head").position().y - feet, 0.7f) << "the head is down by the ground";
    EXPECT_GT(f.Bone("Hips").position().y - feet, 0.05f) << "but the body lies on it, not in it";
    for (int i = 0; i < 60; ++i) f.world.Step();
    EXPECT_GT(f.Bone("Head").position().y - f.player->transform().position().y, 1.4f) << "up and running again";
}

}  // namespace
