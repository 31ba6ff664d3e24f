// Touch input: fingers from the mouse, touches and scripts, presses that belong to the interface,
// and the per-frame drag report that steering listens to.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "support/Allocations.h"

using namespace engine;

namespace {

// Records what a component sees of the fingers during its Update.
class FingerWatcher : public Component {
public:
    std::vector<int> touchingPerFrame;
    void Update() override { touchingPerFrame.push_back(TouchInput::Current().touchCount()); }
};

struct Recorded {
    char kind;
    int index;
    Vector2 position;
};

struct Fingers : ::testing::Test {
    World world;
    TouchInput& input = TouchInput::For(world);
    std::vector<Recorded> seen;

    Fingers() {
        input.onFingerDown.Add([this](const Finger& f) { seen.push_back({'d', f.index, f.screenPosition}); });
        input.onFingerMove.Add([this](const Finger& f) { seen.push_back({'m', f.index, f.screenPosition}); });
        input.onFingerUp.Add([this](const Finger& f) { seen.push_back({'u', f.index, f.screenPosition}); });
    }

    // A full-screen-wide button along the bottom 100 pixels.
    Button& BottomButton() {
        GameObject& go = world.CreateObject("Button");
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
        rt.pivot = {0.5f, 0};
        rt.sizeDelta = {0, 100};
        go.AddComponent<Image>();
        return go.AddComponent<Button>();
    }
};

TEST_F(Fingers, EventsWaitForTheInputPhaseAndArriveInOrderBeforeUpdate) {
    auto& watcher = world.CreateObject("Watcher").AddComponent<FingerWatcher>();
    input.FingerDown(0, {100, 200});
    input.FingerMove(0, {110, 200});
    EXPECT_TRUE(seen.empty());  // nothing happens until the frame takes them
    world.Step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 'd');
    EXPECT_EQ(seen[1].kind, 'm');
    EXPECT_EQ(seen[1].position, Vector2(110, 200));
    ASSERT_EQ(watcher.touchingPerFrame.size(), 1u);
    EXPECT_EQ(watcher.touchingPerFrame[0], 1);  // Update already sees the finger of this frame

    input.FingerUp(0, {130, 210});
    world.Step();
    // Lifting somewhere else moves the finger there first.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].kind, 'm');
    EXPECT_EQ(seen[3].kind, 'u');
    EXPECT_EQ(watcher.touchingPerFrame[1], 0);
    ASSERT_EQ(input.fingers().size(), 1u);  // listed, lifted, for the frame it was lifted in
    EXPECT_TRUE(input.fingers()[0].up);
    world.Step();
    EXPECT_TRUE(input.fingers().empty());
}

TEST_F(Fingers, TheMouseIsAFingerWhileItsButtonIsHeldAndTakesTheLowestFreeNumber) {
    input.FingerDown(input.FreeIndex(), {10, 10});  // a touch first: finger 0
    input.MouseMove({50, 50});                        // hovering is no finger
    input.MouseDown({60, 60});
    input.MouseMove({70, 60});
    input.MouseUp({70, 60});
    world.Step();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].index, 0);
    EXPECT_EQ(seen[1].kind, 'd');
    EXPECT_EQ(seen[1].index, 1);
    EXPECT_EQ(seen[2].kind, 'm');
    EXPECT_EQ(seen[3].kind, 'u');
    EXPECT_EQ(seen[3].index, 1);

    // With mouse-as-finger off and nobody asking for touch simulation, the mouse is no finger.
    input.mouseIsFinger = false;
    input.MouseDown({60, 60});
    world.Step();
    EXPECT_EQ(seen.size(), 4u);
    input.EnableTouchSimulation();
    input.MouseDown({60, 60});
    world.Step();
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Fingers, APressOnTheInterfaceGoesToItFirstAndMarksTheFinger) {
    Button& button = BottomButton();
    int clicks = 0;
    bool fingerKnewAtDown = false;
    button.onClick.AddListener([&] { ++clicks; });
    input.onFingerDown.Add([&](const Finger& f) { fingerKnewAtDown = f.startedOverGui && clicks == 1; });
    input.FingerDown(0, {640, 50});
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(fingerKnewAtDown);
    EXPECT_TRUE(input.IsPointerOverGui({640, 50}));
    EXPECT_FALSE(input.IsPointerOverGui({640, 500}));

    input.FingerDown(1, {640, 500});
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input.FindFinger(1)->startedOverGui);
}

TEST_F(Fingers, TheDragReporterGivesTheScaledMovementOfTouchingFingersEveryFrame) {
    auto& reporter = world.CreateObject("Steer").AddComponent<FingerDragReporter>();
    std::vector<Vector2> reports;
    reporter.onDelta.AddListener([&](Vector2 d) { reports.push_back(d); });
    BottomButton();

    // A drag that started on the interface steers nothing.
    input.FingerDown(0, {640, 50});
    world.Step();
    input.FingerMove(0, {700, 50});
    world.Step();
    EXPECT_TRUE(reports.empty());
    input.FingerUp(0, {700, 50});
    world.Step();

    // On a screen of twice the density, 40 pixels are 20 scaled units.
    world.Singleton<Screen>().dpi = 192;
    input.FingerDown(0, {100, 400});
    world.Step();
    input.FingerMove(0, {140, 400});
    world.Step();
    world.Step();  // resting: reported as no movement
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], Vector2(0, 0));
    EXPECT_EQ(reports[1], Vector2(20, 0));
    EXPECT_EQ(reports[2], Vector2(0, 0));

    // Two fingers: their average.
    input.FingerDown(1, {500, 400});
    world.Step();
    input.FingerMove(0, {180, 400});
    input.FingerMove(1, {500, 480});
    world.Step();
    EXPECT_EQ(reports.back(), Vector2(10, 20));

    // A reporter that wants exactly one finger is silent under two.
    reporter.requiredFingerCount = 1;
    const std::size_t before = reports.size();
    world.Step();
    EXPECT_EQ(reports.size(), before);
}

TEST_F(Fingers, AScriptedTapIsAPressOneFrameAndAReleaseTheNext) {
    InputScript script;
    script.Tap(0.05, {10, 10}).Drag(0.2, 0.3, {0, 0}, {60, 0}, 1);
    script.AttachTo(input);
    world.StepSeconds(0.5);
    EXPECT_TRUE(script.finished());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, 'd');
    EXPECT_EQ(seen[1].kind, 'u');
    EXPECT_EQ(seen[1].index, 0);
    // The drag moves in a straight line, frame by frame, and ends where it should.
    float lastX = 0;
    for (std::size_t i = 3; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].position.x, lastX);
        lastX = seen[i].position.x;
    }
    EXPECT_EQ(seen.back().kind, 'u');
    EXPECT_EQ(seen.back().position, Vector2(60, 0));
}

TEST_F(Fingers, ADragAllocatesNothingOnceGoing) {
    auto& reporter = world.CreateObject("Steer").AddComponent<FingerDragReporter>();
    float total = 0;
    reporter.onDelta.AddListener([&](Vector2 d) { total += d.x; });
    seen.reserve(1024);
    input.FingerDown(0, {0, 300});
    input.FingerDown(1, {0, 400});
    world.StepFrames(3);
    testing_support::AllocationCounter counter;
    for (int i = 1; i <= 120; ++i) {
        input.FingerMove(0, {static_cast<float>(i), 300});
        input.FingerMove(1, {static_cast<float>(i), 400});
        world.Step();
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_FLOAT_EQ(total, 120);
}

}  // namespace
