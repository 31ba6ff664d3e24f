// The small props of chunks: the curve that props travel along, the random target and the row
// of spawned targets.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "levels/MakeBezierCurve.h"
#include "levels/TargetRandomizer.h"
#include "levels/TargetSpawner.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Checks three chunk props: a curve sampled into a fixed array of 100 points, a target that is
// randomised when switched on, and a spawner that lays out a row of targets. The fixture's curve
// runs from (0, 0, 0) to (10, 0, 0) with its control point at (5, 10, 0), which reduces to x = 10t
// and y = 20t(1 - t), the formula the curve tests compare against. The target tests build worlds
// of their own.
struct CurveFixture : ::testing::Test {
    engine::World world;
    // Members are initialised in the order they are declared, so world has to stay above these
    // three references.
    GameObject& a = world.CreateObject("start");
    GameObject& b = world.CreateObject("height");
    GameObject& c = world.CreateObject("finish");

    // Each call makes a new curve object on the same three points, so a second call gives a second
    // curve and not the first one again.
    MakeBezierCurve& Curve() {
        a.transform().position({0, 0, 0});
        b.transform().position({5, 10, 0});
        c.transform().position({10, 0, 0});
        auto& curve = world.CreateObject("curve").AddComponent<MakeBezierCurve>();
        curve.startObject = &a;
        curve.heightObject = &b;
        curve.finishObject = &c;
        return curve;
    }
};

void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

}  // namespace

TEST_F(CurveFixture, FourPointsSampleTheCurveFromAQuarterToItsEndAndLeaveTheRest) {
    MakeBezierCurve& curve = Curve();
    // A marker value in the first slot after the four samples, to show that the drawing leaves
    // unused slots untouched.
    curve.positions[4] = {7, 7, 7};
    curve.numberOfPoints = 4;
    curve.DrawBezierCurve();
    for (int i = 0; i < 4; ++i) {
        // t runs over 0.25, 0.5, 0.75 and 1, so the start point is not stored: slot 0 holds (2.5,
        // 3.75, 0) and slot 3 the finish.
        const float t = static_cast<float>(i + 1) / 4.0f;
        ExpectNear(curve.positions[static_cast<std::size_t>(i)], {10 * t, 20 * t * (1 - t), 0});
    }
    ExpectNear(curve.positions[3], c.transform().position());
    EXPECT_EQ(curve.positions[4], Vector3(7, 7, 7));
    EXPECT_EQ(curve.positions.size(), 100u);
}

TEST_F(CurveFixture, TheLineShowsAllHundredPointsWhenAsked) {
    MakeBezierCurve& curve = Curve();
    auto& line = world.CreateObject("line").AddComponent<engine::LineRenderer>();
    curve.lineRend = &line;
    curve.lineRenderer = true;
    curve.numberOfPoints = 10;
    curve.DrawBezierCurve();
    // The line gets the whole array, not just the ten samples; slot 9 is the last sample, at t =
    // 1.
    EXPECT_EQ(line.positionCount(), 100);
    ExpectNear(line.positions[9], c.transform().position());
}

TEST_F(CurveFixture, TooManyPointsNeverWritePastTheArray) {
    MakeBezierCurve& curve = Curve();
    curve.numberOfPoints = 150;
    curve.DrawBezierCurve();
    ASSERT_EQ(curve.positions.size(), 100u);
    // Steps stay 1/150 long and stop at slot 99, so the curve is cut off at t = 2/3, about (6.67,
    // 4.44), and not squeezed to fit.
    const float t = 100.0f / 150.0f;
    ExpectNear(curve.positions[99], {10 * t, 20 * t * (1 - t), 0});
}

TEST_F(CurveFixture, PropsFollowTheCurveCreatedLast) {
    MakeBezierCurve& first = Curve();
    EXPECT_EQ(MakeBezierCurve::Instance(), &first);
    MakeBezierCurve& second = Curve();
    EXPECT_EQ(MakeBezierCurve::Instance(), &second);
    world.Destroy(second.gameObject());
    world.Step();
    // The first curve still exists, but Instance does not fall back to it.
    EXPECT_EQ(MakeBezierCurve::Instance(), nullptr) << "a destroyed curve is not followed";
}

TEST(TargetTest, ATargetTakesANewTurnAboutZAndANewDepthEveryTimeItIsSwitchedOn) {
    engine::World world;
    GameObject& target = world.CreateObject("target");
    GameObject& element = world.CreateObject("element", &target.transform());
    // Switched off before the component is added, so that each pass of the loop is a real change
    // from off to on.
    target.SetActive(false);
    target.AddComponent<TargetRandomizer>().targetElement = &element.transform();
    std::vector<float> depths;
    for (int i = 0; i < 5; ++i) {
        target.SetActive(true);
        const Vector3 forward = target.transform().forward();
        EXPECT_NEAR(forward.z, 1.0f, 1e-5) << "turned about the z axis only";
        const Vector3 local = element.transform().localPosition();
        EXPECT_EQ(local.x, 0);
        EXPECT_EQ(local.z, 0);
        EXPECT_GE(local.y, -5.0f);
        EXPECT_LE(local.y, 0.0f);
        depths.push_back(local.y);
        target.SetActive(false);
    }
    EXPECT_NE(depths.front(), depths.back());
}

TEST(TargetTest, TheSpawnerLaysOutAHundredTargetsEachAtItsOwnSpacing) {
    engine::World world;
    const engine::Template& t = world.RegisterTemplate("target", [](GameObject&) {});
    auto& spawner = world.CreateObject("spawner").AddComponent<TargetSpawner>();
    spawner.Target = &t;
    spawner.targetDistance = 4;
    world.Step();
    std::vector<GameObject*> targets;
    for (auto& o : world.objects())
        if (o->name == "target") targets.push_back(o.get());
    ASSERT_EQ(targets.size(), 100u);
    EXPECT_EQ(targets[0]->transform().position(), Vector3(0, 0, 0));
    for (std::size_t i = 1; i < targets.size(); ++i) {
        const Vector3 p = targets[i]->transform().position();
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        // Target i stands at i times its own spacing, so target 10 lies between z = 40 and 150 and
        // target 11 between 44 and 165: a later target can stand nearer. Target 0 is at the origin
        // whatever its spacing, and is left out to avoid dividing by zero.
        const float spacing = p.z / static_cast<float>(i);
        EXPECT_GE(spacing, 4.0f - 1e-4f);
        EXPECT_LE(spacing, 15.0f + 1e-4f);
    }
}
