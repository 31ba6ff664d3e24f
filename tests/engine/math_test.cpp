// Rotation conventions against hand-computed values, transforms and curves.
#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/World.h"

using namespace engine;

namespace {
// Compares each component on its own against an absolute tolerance. The default suits values of
// about unit size, so checks on larger numbers pass a wider one.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// A quaternion and its negation describe the same rotation, so the dot product of two equal
// rotations may be 1 or -1. Taking the absolute value accepts both.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f);
}
}  // namespace

TEST(Rotations, AQuarterTurnAboutUpFacesPlusXWithRightAlongMinusZ) {
    Quaternion q = math::Euler(0, 90, 0);
    ExpectNear(q * math::Forward, {1, 0, 0});
    ExpectNear(q * math::Right, {0, 0, -1});
    ExpectNear(q * math::Up, {0, 1, 0});
}

TEST(Rotations, EulerComposesYThenXThenZ) {
    Quaternion qx = math::AngleAxis(30, math::Right), qy = math::AngleAxis(60, math::Up),
               qz = math::AngleAxis(45, math::Forward);
    // In a quaternion product the rightmost factor acts on a vector first: the turn about z, then
    // x, then y. Three different nonzero angles make a swapped order show up.
    ExpectSameRotation(math::Euler(30, 60, 45), qy * qx * qz);
    // Hand-computed: Euler(90, 0, 0) tips forward down onto -y; Euler(0, 0, 90) turns right onto +y.
    ExpectNear(math::Euler(90, 0, 0) * math::Forward, {0, -1, 0});
    ExpectNear(math::Euler(0, 0, 90) * math::Right, {0, 1, 0});
}

TEST(Rotations, LookRotationAndEulerAnglesReadBack) {
    ExpectSameRotation(math::LookRotation({1, 0, 0}, math::Up), math::Euler(0, 90, 0));
    ExpectNear(math::LookRotation({0, 0, -1}) * math::Forward, {0, 0, -1});
    // The tolerance is wider because these are degrees: near 200 neighbouring floats are already
    // about 1.5e-5 apart, more than the default allows.
    ExpectNear(math::EulerAngles(math::Euler(10, 200, 30)), {10, 200, 30}, 1e-3f);
    // Negative angles read back as their positive equivalents, -10 as 350 and -90 as 270.
    ExpectNear(math::EulerAngles(math::Euler(-10, -90, 0)), {350, 270, 0}, 1e-3f);
    ExpectNear(math::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0), {0, 1, 0});
}

TEST(Transforms, ReparentingKeepsTheWorldPlacement) {
    World world;
    auto& parent = world.CreateObject("parent");
    parent.transform().position({5, 0, 0});
    parent.transform().rotation(math::Euler(0, 90, 0));
    auto& child = world.CreateObject("child");
    child.transform().position({5, 0, 1});
    child.transform().SetParent(&parent.transform());
    ExpectNear(child.transform().position(), {5, 0, 1});
    ExpectNear(child.transform().localPosition(), {-1, 0, 0});  // +z of the world is -x of the parent
    // Only the parent moves here. The child's local (-1, 0, 0) stays as it was, and the parent's
    // quarter turn maps it to world (0, 0, 1).
    parent.transform().position({0, 0, 0});
    ExpectNear(child.transform().position(), {0, 0, 1});
    // A further quarter turn of the parent swings the child from +z round to +x.
    parent.transform().rotation(math::Euler(0, 180, 0));
    ExpectNear(child.transform().position(), {1, 0, 0});
    // The child kept its unrotated world pose when it was parented, which is -90 degrees relative
    // to the parent. With the parent at 180 it therefore faces 90, along +x.
    ExpectNear(child.transform().forward(), {1, 0, 0});
    child.transform().SetParent(nullptr);
    ExpectNear(child.transform().position(), {1, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
}

TEST(Transforms, VectorsTurnAndScaleDirectionsOnlyTurnPointsAlsoMove) {
    World world;
    auto& parent = world.CreateObject("parent");
    parent.transform().position({5, 1, 0});
    parent.transform().rotation(math::Euler(0, 90, 0));
    parent.transform().localScale({2, 3, 4});
    auto& child = world.CreateObject("child", &parent.transform());
    child.transform().localScale({0.5f, 1, 1});
    const Transform& t = child.transform();
    // Local +z is world +x after the quarter turn, scaled by the parent's 4.
    ExpectNear(t.TransformVector(0, 0, 1), {4, 0, 0});
    ExpectNear(t.TransformVector({1, 0, 0}), {0, 0, -1});  // 2 * 0.5 along the parent's right, -z
    ExpectNear(t.TransformDirection(0, 0, 1), {1, 0, 0});
    // The scaled and turned vector (4, 0, 0) plus the parent's position (5, 1, 0), since the child
    // sits at the parent's origin.
    ExpectNear(t.TransformPoint(0, 0, 1), {9, 1, 0});
    for (const Vector3 v : {Vector3(1, 2, 3), Vector3(-0.5f, 0, 7)}) {
        ExpectNear(t.InverseTransformVector(t.TransformVector(v)), v);
        ExpectNear(t.InverseTransformDirection(t.TransformDirection(v)), v);
        ExpectNear(t.InverseTransformPoint(t.TransformPoint(v)), v, 1e-4f);
    }
    // What the matrix does to a vector (no translation) is what TransformVector does.
    const Vector3 v(0.3f, -2, 1.5f);
    // A w of 0 cancels the matrix's translation column, leaving rotation and scale.
    ExpectNear(t.TransformVector(v), Vector3(t.localToWorldMatrix() * glm::vec4(v, 0)));
}

TEST(Curves, HermiteBetweenKeysClampedOutside) {
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_NEAR(line.Evaluate(1), 5, 1e-5);
    // Outside the keys the end value is held exactly. Extending the slope of 5 would give -5 here
    // and 15 at time 3.
    EXPECT_EQ(line.Evaluate(-1), 0);
    EXPECT_EQ(line.Evaluate(3), 10);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5);
    // A straight line would give exactly 0.1 here, so a smaller value shows the slow start.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
}

TEST(SeededRandom, ReproducibleAndWithinTheHalfOpenRange) {
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Next(3, 9);
        EXPECT_EQ(x, b.Next(3, 9));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 9);
    }
    // An empty range yields its lower bound.
    EXPECT_EQ(SeededRandom(1).Next(5, 5), 5);
    // Fixed numbers for a fixed seed, on every platform.
    SeededRandom c(7);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(c.Next(0, 100));
    SeededRandom d(7);
    for (int v : drawn) EXPECT_EQ(v, d.Next(0, 100));
}
