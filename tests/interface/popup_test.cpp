// Text popups: "+N" where a gain happened, on prepared popups taken in rotation.
#include <gtest/gtest.h>

#include <string>

#include "engine/Animator.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "feedback/PopValue.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "feedback/TextFollower.h"
#include "content/CharacterAnimation.h"
#include "support/Allocations.h"

namespace {

// Plain pointers into objects the world owns, so a Popup must not be used after its PopupScene is
// gone.
struct Popup {
    engine::GameObject* object;
    engine::RectTransform* rect;
    engine::Text* text;
    engine::Animator* animator;
};

// A main camera looking down the track and a container with `count` prepared popups, inactive
// until first used.
struct PopupScene {
    engine::World world;
    engine::Camera* camera = nullptr;
    PopValue* pop = nullptr;
    std::vector<Popup> popups;

    explicit PopupScene(int count) {
        // The scope stays open to the end of the constructor, so the fields assigned after each
        // AddComponent call are in place before it closes.
        engine::World::BuildScope scope(world);
        auto& cam = world.CreateObject("camera");
        cam.tag = "MainCamera";
        cam.transform().position({0, 5, -10});
        camera = &cam.AddComponent<engine::Camera>();

        auto& canvas = world.CreateObject("popups");
        canvas.AddComponent<engine::RectTransform>().StretchToParent();
        pop = &canvas.AddComponent<PopValue>();
        for (int i = 0; i < count; ++i) {
            auto& go = world.CreateObject("popup " + std::to_string(i), &canvas.transform());
            auto& label = world.CreateObject("Label", &go.transform());
            label.AddComponent<engine::RectTransform>();
            // The braces fill Popup in the order its fields are declared and are evaluated left to
            // right. The label already has its RectTransform by then, and the animator exists
            // before the handler that is given it.
            Popup p{&go, &go.AddComponent<engine::RectTransform>(), &label.AddComponent<engine::Text>(),
                    &go.AddComponent<engine::Animator>()};
            p.animator->runtimeAnimatorController = &game::CharacterAnimation::PopupController(world.assets());
            // Starts switched off, so the later check for an enabled animator shows that SetPopup
            // turned it on.
            p.animator->enabled(false);
            auto& handler = go.AddComponent<PopupValueDisplayHandler>();
            handler.popupValueText = p.text;
            handler.popupAnimator = p.animator;
            go.SetActive(false);
            popups.push_back(p);
        }
    }
};

}  // namespace

TEST(PopupValueDisplayHandler, WritesAPlusBeforeTheNumberAndClearsItWhenThePopHasPlayed) {
    PopupScene s(1);
    s.world.Step();
    Popup& p = s.popups[0];
    // No PopValue call is made in this test, so the popup, built inactive, has to be woken by hand
    // before its handler is used.
    p.object->SetActive(true);
    auto& handler = *p.object->GetComponent<PopupValueDisplayHandler>();

    // The plus goes in front of whatever the number prints as, so -2 reads "+-2". The smallest int
    // is written as a subtraction because 2147483648 does not fit an int literal.
    const std::pair<int, const char*> cases[] = {{3, "+3"}, {-2, "+-2"}, {0, "+0"}, {-2147483647 - 1, "+-2147483648"}};
    for (auto [value, text] : cases) {
        // The four calls follow each other without a step between them, so each has to replace the
        // text of a pop that has not finished.
        handler.SetPopup(value);
        EXPECT_EQ(p.text->text(), text);
    }
    EXPECT_TRUE(p.animator->enabled());
    EXPECT_TRUE(p.animator->GetCurrentAnimatorStateInfo(0).IsName("Pop"));

    s.world.Step();
    // The rise is measured on the label's own rect. The popup's outer rect is the one that gets
    // placed on the screen point, as the rotation test checks.
    auto& labelRect = *p.text->gameObject().GetComponent<engine::RectTransform>();
    const float startHeight = labelRect.anchoredPosition.y;
    EXPECT_FLOAT_EQ(p.text->color.a, 1.0f);
    // The two waits straddle the end of the pop: the first stops 0.1 s short of it, the second
    // goes 0.05 s past it. The step taken above adds one frame more.
    s.world.StepSeconds(game::CharacterAnimation::kPopupLength - 0.1);
    EXPECT_TRUE(p.animator->enabled()) << "still popping";
    EXPECT_GT(labelRect.anchoredPosition.y, startHeight + 50) << "the number rises";
    EXPECT_LT(p.text->color.a, 0.5f) << "and fades";
    s.world.StepSeconds(0.15);
    EXPECT_FALSE(p.animator->enabled());
    EXPECT_EQ(p.text->text(), "");
    EXPECT_TRUE(p.object->activeSelf()) << "a used popup stays active";
}

TEST(PopValue, PopupsAreTakenInTurnAndTheFourthOfThreeReusesTheFirst) {
    PopupScene s(3);
    s.world.Step();
    ASSERT_EQ(PopValue::pop(), s.pop);
    for (const Popup& p : s.popups) EXPECT_FALSE(p.object->activeSelf());

    const engine::Vector3 where[] = {{2, 1, 0}, {4, 1, 1}, {6, 1, -1}, {8, 0.5f, 0}};
    // The popup expected for each call. The fourth call returns to popup 0, which still shows "+1"
    // and has to change to "+4".
    const int used[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        PopValue::pop()->PopHere(where[i], i + 1);
        const Popup& p = s.popups[static_cast<std::size_t>(used[i])];
        EXPECT_TRUE(p.object->activeSelf()) << "popup " << i;
        EXPECT_EQ(p.text->text(), "+" + std::to_string(i + 1));
        // The expected place comes from the same camera at the same moment, so the check holds for
        // whatever screen size the world uses.
        const engine::Vector3 screen = s.camera->WorldToScreenPoint(where[i]);
        const engine::Vector2 at = p.rect->screenRect().center();
        EXPECT_NEAR(at.x, screen.x, 1e-2f) << "popup " << i << " sits on the gain's screen point";
        EXPECT_NEAR(at.y, screen.y, 1e-2f);
    }
    // Four pops over three popups: 4 mod 3 leaves the counter at 1.
    EXPECT_EQ(s.pop->childCounter, 1);
}

TEST(PopValue, APopupPerStackedPartAllocatesNothingOnceWarm) {
    PopupScene s(3);
    s.world.Step();
    auto frame = [&](int i) {
        PopValue::pop()->PopHere({static_cast<float>(i % 10), 1, 0}, 1 + i % 3);
        s.world.Step();
    };
    // Warm-up: 120 frames take each of the three popups 40 times. The counter is created after it,
    // so allocations made on first use do not count.
    for (int i = 0; i < 120; ++i) frame(i);
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 600; ++i) frame(i);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(PopValue, AFeedbackCopyCarriesItsTextUnderTheRect) {
    PopupScene s(1);
    s.world.RegisterTemplate("feedback", [](engine::GameObject& root) {
        root.AddComponent<engine::RectTransform>();
        auto& label = root.world().CreateObject("label", &root.transform());
        label.AddComponent<engine::RectTransform>();
        label.AddComponent<engine::Text>();
    });
    auto& holder = s.world.CreateObject("holder");
    auto& rect = holder.AddComponent<engine::RectTransform>();
    // Starts away from zero, so the last check can tell a rect that was put back from one that
    // never moved.
    rect.anchoredPosition = {40, 30};
    s.pop->popupValue = s.world.FindTemplate("feedback");
    s.pop->myRect = &rect;
    s.world.Step();

    s.pop->PopFeedback("x2");
    ASSERT_EQ(holder.transform().childCount(), 1);
    auto* label = holder.transform().GetChild(0).gameObject().GetComponentInChildren<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "x2");
    EXPECT_EQ(rect.anchoredPosition, engine::Vector2(0, 0));
}

TEST(TextFollower, KeepsItsObjectOnTheTargetEveryPhysicsStep) {
    engine::World world;
    auto& target = world.CreateObject("crystal");
    auto& follower = world.CreateObject("label").AddComponent<TextFollower>();
    follower.target = &target.transform();
    // Moved after the follower was given its target, so the follower has to read the position
    // while the world runs, not when it is set up.
    target.transform().position({3, 2, 1});
    world.StepSeconds(0.1);
    EXPECT_EQ(follower.transform().position(), engine::Vector3(3, 2, 1));
    world.Destroy(target);
    world.StepSeconds(0.1);  // a lost target is no error
    EXPECT_EQ(follower.transform().position(), engine::Vector3(3, 2, 1));
}
