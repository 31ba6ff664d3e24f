// Crystal popups: an icon flies from above the carried stack to the crystal counter with a "+N"
// beside it, and the counter pulses on every arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IntValue.h"
#include "engine/Animator.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "feedback/IPopupOrigin.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "feedback/RealWorldToUIPopupDisplay.h"
#include "content/CharacterAnimation.h"
#include "services/ServiceTicker.h"
#include "services/GameAssets.h"

namespace {

// The carried stack as the popups see it: a point above the character.
struct StackOrigin : engine::Component, IPopupOrigin {
    // The character stands at the world origin, so this returns (0, 0, 0) and the start of a
    // flight comes entirely from the offset in PopupCoordinates.
    engine::Vector3 PopupOriginPosition() const override { return transform().position(); }
    // The first number goes sideways along world z and the second goes up: from the origin, (0.5,
    // 2) gives the point (0, 2, 0.5) that the flight test projects to the screen.
    engine::Vector2 PopupCoordinates() const override { return {0.5f, 2.0f}; }
};

// A quarter second is exact in binary and divides the half-second flight and pulse into two steps,
// so the tests can name the value expected on each frame.
engine::WorldSettings QuarterSecondFrames() {
    engine::WorldSettings s;
    s.frameDeltaTime = 0.25;
    return s;
}

// Screen position of the pivot, which is stored as a fraction of the rectangle: with x 100, width
// 40 and pivot 0.5 the result is 120.
engine::Vector2 Pivot(const engine::RectTransform& r) {
    const engine::Rect s = r.screenRect();
    return {s.x + r.pivot.x * s.width, s.y + r.pivot.y * s.height};
}

// A camera behind the character, the stack, the counter at the top left, and `icons` prepared
// icons and texts.
struct PopupWorld {
    // Must stay the first member: the reference below is bound from this world's assets during
    // construction, and the raw pointers refer to objects that this world creates.
    engine::World world{QuarterSecondFrames()};
    DataSystem::IntValue& reachedMultiplier = world.assets().Get(GameAssets::kReachedMultiplier);
    engine::Camera* camera = nullptr;
    RealWorldToUIPopupDisplay* display = nullptr;
    engine::RectTransform* counter = nullptr;
    std::vector<engine::RectTransform*> icons;
    std::vector<engine::Text*> texts;

    explicit PopupWorld(int count) {
        engine::World::BuildScope scope(world);
        // The flight and the pulse advance as delegates of this ticker, so it has to be in the
        // world before a popup is shown.
        world.CreateObject("Ticker").AddComponent<ServiceTicker>();
        auto& cam = world.CreateObject("camera");
        cam.tag = "MainCamera";
        cam.transform().position({-8, 6, 0});
        cam.transform().rotation(engine::math::Euler(20, 90, 0));
        camera = &cam.AddComponent<engine::Camera>();
        world.CreateObject("Character").AddComponent<StackOrigin>();

        auto& ui = world.CreateObject("UI");
        ui.AddComponent<engine::RectTransform>().StretchToParent();
        auto& counterObject = world.CreateObject("CrystalCounter", &ui.transform());
        counter = &counterObject.AddComponent<engine::RectTransform>();
        // Both anchors on one point pin the counter to the parent's top left corner; y grows
        // upwards, so the -60 below puts it under the top edge.
        counter->anchorMin = counter->anchorMax = {0, 1};
        counter->anchoredPosition = {160, -60};

        auto& holder = world.CreateObject("Icons", &ui.transform());
        holder.AddComponent<engine::RectTransform>().StretchToParent();
        auto& textParent = world.CreateObject("Texts", &ui.transform());
        textParent.AddComponent<engine::RectTransform>().StretchToParent();
        for (int i = 0; i < count; ++i) {
            // Icon i and text i are created in the same pass, so one index finds both halves of a
            // popup. Icons are left active here, unlike the texts, and the first test expects them
            // inactive after one step.
            auto& icon = world.CreateObject("icon " + std::to_string(i), &holder.transform());
            icons.push_back(&icon.AddComponent<engine::RectTransform>());
            auto& text = world.CreateObject("text " + std::to_string(i), &textParent.transform());
            text.AddComponent<engine::RectTransform>();
            texts.push_back(&text.AddComponent<engine::Text>());
            auto& animator = text.AddComponent<engine::Animator>();
            animator.runtimeAnimatorController = &game::CharacterAnimation::PopupController(world.assets());
            auto& handler = text.AddComponent<PopupValueDisplayHandler>();
            handler.popupValueText = texts.back();
            handler.popupAnimator = &animator;
            text.SetActive(false);
        }

        display = &ui.AddComponent<RealWorldToUIPopupDisplay>();
        display->popupHolder = &holder.transform();
        display->textParent = &textParent.transform();
        display->lerpPoint = counter;
        display->lerpDuration = 0.5f;
        display->popDuration = 0.5f;
        display->lerpPointMaxPopScale = {1.5f, 1.5f, 1.5f};
        // Zero at both ends and one in the middle: the counter starts and ends at scale 1 and
        // peaks at lerpPointMaxPopScale, 1.5, halfway through popDuration.
        display->popCurve = engine::AnimationCurve{{0, 0}, {0.5f, 1}, {1, 0}};
        display->reachedMultiplier = &reachedMultiplier;
    }

    // Where a flight ends: 40 left of and 80 below the counter's pivot, not on the pivot itself.
    engine::Vector2 Target() const { return Pivot(*counter) + engine::Vector2(-40, -80); }
};

}  // namespace

TEST(RealWorldToUIPopupDisplay, ShowsPlusOneDuringTheRunAndTheMultiplierInTheEndGame) {
    PopupWorld s(2);
    s.world.Step();
    ASSERT_EQ(RealWorldToUIPopupDisplay::rwPop(), s.display);
    EXPECT_FALSE(s.icons[0]->gameObject().activeSelf()) << "prepared icons wait inactive";

    s.display->PopHere({99, 99, 99});
    EXPECT_EQ(s.texts[0]->text(), "+1");
    s.reachedMultiplier.MyValue(5);
    s.display->PopHere({});
    EXPECT_EQ(s.texts[1]->text(), "+5");
    // Two popups are prepared, so the third call comes back to index 0. No frame has passed since
    // the first call, so reuse does not wait for a flight to finish, and the text changes from
    // "+1" to "+5".
    s.display->PopHere({});
    EXPECT_EQ(s.texts[0]->text(), "+5") << "the prepared popups are reused in rotation";
}

TEST(RealWorldToUIPopupDisplay, AnIconStartsAboveTheStackAndVanishesWhenItReachesTheCounter) {
    PopupWorld s(1);
    s.world.Step();
    s.display->PopHere({});
    const engine::Vector3 above = s.camera->WorldToScreenPoint({0, 2, 0.5f});
    engine::RectTransform& icon = *s.icons[0];
    // Checked before any step: PopHere itself places the icon, so it is never drawn at an old
    // position.
    EXPECT_NEAR(Pivot(icon).x, above.x, 1e-3f);
    EXPECT_NEAR(Pivot(icon).y, above.y, 1e-3f);

    s.world.Step();  // t = 0: still at its start
    EXPECT_NEAR(Pivot(icon).x, above.x, 1e-3f);
    s.world.Step();  // t = 0.5
    // The path is straight in screen space, so at t = 0.5 the icon is at the average of its start
    // and its target.
    const engine::Vector2 halfway = (engine::Vector2(above.x, above.y) + s.Target()) * 0.5f;
    EXPECT_NEAR(Pivot(icon).x, halfway.x, 1e-2f);
    EXPECT_NEAR(Pivot(icon).y, halfway.y, 1e-2f);
    EXPECT_TRUE(icon.gameObject().activeSelf());
    s.world.Step();  // t = 1: on the counter, gone
    EXPECT_FALSE(icon.gameObject().activeSelf());
    EXPECT_TRUE(s.display->lerpers.empty());
}

TEST(RealWorldToUIPopupDisplay, EveryArrivingIconReplaysTheCountersPulse) {
    // With two icons the second crystal flies with the other one, while both share the single
    // counter whose pulse is tested.
    PopupWorld s(2);
    s.world.Step();
    const auto scaleX = [&] { return s.counter->transform().localScale().x; };
    for (int crystal = 0; crystal < 2; ++crystal) {
        SCOPED_TRACE(crystal == 0 ? "first crystal" : "second crystal");
        s.display->PopHere({});
        // The three frames are t = 0, 0.5 and 1 of the flight. The counter is still at scale 1 on
        // the arrival frame, and the next two frames show the peak and the end of the pulse.
        s.world.StepFrames(3);  // the icon arrives
        EXPECT_FLOAT_EQ(scaleX(), 1.0f);
        s.world.Step();  // the top of the pulse
        EXPECT_FLOAT_EQ(scaleX(), 1.5f);
        s.world.Step();
        EXPECT_FLOAT_EQ(scaleX(), 1.0f);
        // Four more frames let the counter rest, so the second pass starts from scale 1 and its
        // peak can only come from a new pulse.
        s.world.StepSeconds(1);
        EXPECT_FLOAT_EQ(scaleX(), 1.0f) << "the pulse has ended";
    }
    EXPECT_TRUE(ServiceTicker::st()->currentDelegates.empty()) << "flight and pulse steps leave the ticker";
}
