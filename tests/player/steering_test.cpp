// Touch steering: the damped translator and its track edges, a real drag through the finger
// events and the drag reporter, and the two-slot finger tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CharacterRig.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "player/InputControlManager.h"
#include "player/PlayerTransformController.h"

namespace {

using namespace character;

// One start position and one drag, with what a single frame makes of them. The field moved is
// compared by exact position, so even a tiny sideways shift counts as movement.
struct EdgeCase {
    const char* story;
    float z;
    float drag;
    float expectedDeltaAfter;  // remainingDelta.z after the frame
    bool moved;
};

// Positions 0.01 to either side of 2.8 tell the two rules apart: at 2.79 an outward drag is merely
// dropped, and at 2.81 a push of 0.1 inward is left pending as well. That push is not yet applied
// in the same frame, so moved stays false there. The inward drag of 0.5 keeps 0.5 * exp(-1/6),
// about 0.423, and the rest has moved the character.
TEST(Steering, DragsPastTheEdgeAreDroppedAndBeyondItTheCharacterIsPushedBack) {
    const EdgeCase cases[] = {
        {"at -2.79 a drag outward is dropped, and no push follows", -2.79f, -0.5f, 0.0f, false},
        {"at -2.81 the drag is dropped and a push inward follows", -2.81f, -0.5f, 0.1f, false},
        {"at -2.79 a drag inward is applied", -2.79f, 0.5f, 0.5f * std::exp(-10.0f / 60.0f), true},
        {"at 2.79 a drag outward is dropped", 2.79f, 0.5f, 0.0f, false},
        {"at 2.81 the push is inward", 2.81f, 0.5f, -0.1f, false},
    };
    for (const auto& c : cases) {
        Rig rig({0, 0, c.z});
        rig.world.Step();
        // The first step can already leave a push pending for the cases beyond the edge. Clearing
        // it makes the drag the sole input of the measured frame.
        rig.steer->remainingDelta = Vector3{0};
        rig.steer->TranslateWorld({0, 0, c.drag});
        rig.world.Step();
        EXPECT_NEAR(rig.steer->remainingDelta.z, c.expectedDeltaAfter, 1e-5f) << c.story;
        EXPECT_EQ(rig.position().z != c.z, c.moved) << c.story;
    }
    // The push brings the character back inside over the following frames.
    Rig rig({0, 0, -2.81f});
    // One frame applies about 0.015 of a 0.1 push, more than the 0.01 by which the character
    // starts outside, so a second is ample.
    rig.world.StepSeconds(1);
    EXPECT_GT(rig.position().z, -2.8f);
}

// A frame keeps exp(-10 / 60), about 0.8465, of the pending movement and applies the other 0.1535.
// After two frames 0.8465 squared, about 0.717, is still pending and the character has moved about
// 0.283.
TEST(Steering, DampingTenAppliesAboutAFifthOfTheRemainderEveryFrameAtSixtyFps) {
    Rig rig;
    rig.world.Step();
    rig.steer->TranslateWorld({0, 0, 1});
    rig.world.Step();
    EXPECT_NEAR(rig.position().z, 0.1535f, 5e-4f);
    EXPECT_NEAR(rig.steer->remainingDelta.z, 0.8465f, 5e-4f);
    rig.world.Step();
    EXPECT_NEAR(rig.position().z, 1 - 0.8465f * 0.8465f, 5e-4f);
}

// Only the sign of the value counts, so -5 pushes no harder than -1. A push overwrites the whole
// vector, which is why the pending x of 0.3 disappears too. The effect is immediate and needs no
// world step.
TEST(Steering, TheSidePushReplacesWhatIsPendingAndZeroLeavesIt) {
    Rig rig;
    struct { int value; Vector3 expected; } cases[] = {
        {0, {0.3f, 0, 0.7f}}, {-5, {0, 0, -0.1f}}, {1, {0, 0, 0.1f}}, {-1, {0, 0, -0.1f}}};
    for (const auto& c : cases) {
        rig.steer->remainingDelta = {0.3f, 0, 0.7f};
        rig.steer->InputControl(c.value);
        EXPECT_EQ(rig.steer->remainingDelta, c.expected) << c.value;
    }
}

TEST(Steering, AScriptedDragMovesTheRunningCharacterSidewaysByTheDragTimesTheMultiplier) {
    Rig rig;
    Block(rig.world, "Ground", -10, 400, 0);
    // The scene's wiring: a drag to the right of the screen steers to the character's right (-z);
    // a third of the screen width crosses one lane.
    const float lane = 1.5f;
    // The width is read rather than assumed, and the multiplier is derived from it. The drag times
    // the multiplier therefore comes to one lane, 1.5, on any screen size.
    const float third = Screen::Current().width / 3.0f;
    rig.steer->directionA = {0, 0, -1};
    rig.steer->directionB = {0, 0, 0};
    rig.steer->multiplier = lane / third;
    auto& reporter = rig.world.CreateObject("Steering").AddComponent<FingerDragReporter>();
    reporter.onDelta.AddListener(Callback<Vector2>::Of(rig.steer, &VellManualTranslate::TranslateAB));

    InputScript script;
    script.Drag(0.5, 0.8, {500, 300}, {500 + third, 300});
    script.AttachTo(TouchInput::For(rig.world));
    rig.world.Step();
    rig.Run();
    // The drag reaches the character damped, so the run must outlast the script: at damping 10 it
    // takes about half a second for a remainder of 1.5 to fall below the tolerance of 0.01.
    rig.world.StepSeconds(2);
    ASSERT_TRUE(script.finished());
    EXPECT_NEAR(rig.position().z, -lane, 0.01f);
    EXPECT_GT(rig.position().x, 8);
    EXPECT_NEAR(rig.position().y, 0, 1e-3f);
}

struct Slots : ::testing::Test {
    World world;
    // This is initialised from world, so it has to stay declared after it.
    TouchInput& input = TouchInput::For(world);
    InputControlManager* icm = nullptr;
    PlayerTransformController* controller = nullptr;
    std::vector<Vector2> reports;
    std::vector<bool> downs;

    Slots() {
        World::BuildScope scope(world);
        controller = &world.CreateObject("Holder").AddComponent<PlayerTransformController>();
        icm = &world.CreateObject("Input").AddComponent<InputControlManager>();
    }
    // Kept apart from the constructor so that a test subscribes only when it needs the reports. A
    // true in downs is a press and a false is a lift; the position is ignored.
    void Listen() {
        icm->OnFingerDataMoveDelta.Add([this](Vector2 d) { reports.push_back(d); });
        icm->OnFingerDown.Add([this](bool down, Vector2) { downs.push_back(down); });
    }
};

// The events run press 0, press 1, lift 0, lift 1, press 0, which gives the sequence of downs
// compared at the end. Finger 1 appears there although it never gets a slot.
TEST_F(Slots, TheFirstFingerTakesBothSlotsAndASecondIsNotTrackedUntilBothLift) {
    Listen();
    EXPECT_EQ(controller->icm.lookup(), icm);  // the manager handed itself over
    input.FingerDown(0, {100, 100});
    world.Step();
    for (const FingerData& slot : icm->fingersData) {
        EXPECT_TRUE(slot.touching);
        EXPECT_EQ(slot.index, 0);
    }
    input.FingerDown(1, {400, 100});
    world.Step();
    for (const FingerData& slot : icm->fingersData) EXPECT_EQ(slot.index, 0);

    input.FingerMove(0, {130, 100});
    world.Step();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), Vector2(30, 0));
    world.Step();  // resting, it keeps reporting its last movement
    EXPECT_EQ(reports.back(), Vector2(30, 0));

    // The second finger's moves update no slot.
    input.FingerMove(1, {480, 100});
    world.Step();
    EXPECT_EQ(reports.back(), Vector2(30, 0));

    // Lifting one finger stops the reports, though the other is still down.
    input.FingerUp(0, {130, 100});
    world.Step();
    // Counted after the frame that handles the lift, so a last report within that frame is allowed
    // and the next frame must add none.
    const std::size_t n = reports.size();
    world.Step();
    EXPECT_EQ(reports.size(), n);
    EXPECT_FALSE(icm->Touching());

    // A new finger takes both slots again.
    input.FingerUp(1, {480, 100});
    world.Step();
    input.FingerDown(0, {200, 200});
    world.Step();
    for (const FingerData& slot : icm->fingersData) {
        EXPECT_TRUE(slot.touching);
        EXPECT_EQ(slot.position, Vector2(200, 200));
    }
    // Every press off the interface is announced, tracked or not, and so is every lift.
    EXPECT_EQ(downs, (std::vector<bool>{true, true, false, false, true}));
}

TEST_F(Slots, AFingerDownOnAButtonIsNotTracked) {
    Listen();
    GameObject& go = world.CreateObject("Button");
    auto& rt = go.AddComponent<RectTransform>();
    // The anchors span the full width at the bottom edge and the rectangle rises 100 from there,
    // so the press at height 50 lands on the button.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.sizeDelta = {0, 100};
    go.AddComponent<Image>();
    go.AddComponent<Button>();

    input.FingerDown(0, {640, 50});
    world.Step();
    // The finger slides 60 sideways at the same height, so a slot that had wrongly taken it would
    // show a delta below.
    input.FingerMove(0, {700, 50});
    world.Step();
    for (const FingerData& slot : icm->fingersData) EXPECT_FALSE(slot.touching);
    EXPECT_TRUE(downs.empty());
    EXPECT_FALSE(icm->fingersData[0].deltaMovement != Vector2(0));
}

// The drag goes right and down by 200 and 100 a frame, so both offsets run into their limits with
// opposite signs. The bound is checked in each frame and the exact corner (15, -15) at the end.
TEST_F(Slots, TheModelHolderOffsetStaysInsideItsSquare) {
    GameObject& holder = world.CreateObject("Model", &controller->transform());
    controller->modelHolder = &holder.transform();
    input.FingerDown(0, {0, 0});
    world.Step();
    for (int i = 1; i <= 60; ++i) {
        input.FingerMove(0, {200.0f * i, -100.0f * i});
        world.Step();
        EXPECT_LE(std::abs(controller->deltaTouchX), 15.0f);
        EXPECT_LE(std::abs(controller->deltaTouchY), 15.0f);
    }
    EXPECT_EQ(controller->deltaTouchX, 15.0f);
    EXPECT_EQ(controller->deltaTouchY, -15.0f);
    // Shows that the offset reaches the model itself; the loose bound leaves room for a model that
    // trails the offset.
    EXPECT_GT(holder.transform().localPosition().x, 10);
}

}  // namespace
