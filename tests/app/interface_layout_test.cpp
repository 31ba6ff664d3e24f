// The interface fits the screen it is shown on, portrait or landscape: at the start screen, mid-run
// and at the end screens every element stays on the screen, the HUD's and the screens' boxes do
// not overlap, "TAP TO CONTINUE" and the end titles leave the character free, and the crystal
// counter's icon has the crystal's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/GameScene.h"
#include "props/PropTemplates.h"
#include "support/GameLevel.h"
#include "support/RenderSupport.h"

using namespace engine;

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{720, 1280}, {1280, 720}, {390, 844}, {1920, 1080}};

std::string Name(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Level 3 on a screen of this size, set up and left for the test to play.
testing_support::GameLevelOptions On(const Size& s) {
    return {.level = 3, .width = s.width, .height = s.height, .until = testing_support::Until::SetUp};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every active rect of the interface lies on the screen (half a pixel of rounding allowed).
void ExpectAllOnScreen(const World& world, const Size& s, const std::string& when) {
    std::vector<RectTransform*> rects;
    ui::DrawOrder(world, rects);
    for (RectTransform* rt : rects) {
        // A label switched off (the slabs' values before the flight) draws nothing.
        const auto* text = rt->gameObject().GetComponent<engine::Text>();
        if (text && !text->enabled() && !rt->gameObject().GetComponent<engine::Image>()) continue;
        const Rect r = rt->screenRect();
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= s.width + 0.5f && r.y + r.height <= s.height + 0.5f)
            << rt->gameObject().name << " runs off the " << Name(s) << " screen " << when << ": " << r.x << ","
            << r.y << " " << r.width << "x" << r.height;
    }
}

// The named boxes are all shown and no two of them overlap.
void ExpectApart(const World& world, const std::vector<const char*>& names, const Size& s, const std::string& when) {
    std::vector<Rect> boxes;
    for (const char* name : names) {
        GameObject* go = world.Find(name);
        ASSERT_NE(go, nullptr) << name << " is not shown " << when;
        boxes.push_back(go->GetComponent<RectTransform>()->screenRect());
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
                << names[i] << " and " << names[j] << " overlap on the " << Name(s) << " screen " << when;
}

// Where the character stands on the screen: the box around its feet and head.
Rect CharacterOnScreen(const World& world) {
    GameObject* player = world.FindWithTag("Player");
    const Camera* cam = Camera::main();
    if (!player || !cam) return {};
    const Vector3 feet = player->transform().position();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float up : {0.0f, 1.9f})
        for (float side : {-0.5f, 0.5f}) {
            const Vector3 p = cam->WorldToScreenPoint(feet + Vector3{0, up, side});
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TEST(InterfaceLayout, TheStartScreenFitsEveryScreenAndLeavesTheMiddleToTheStartPress) {
    for (const Size& s : kSizes) {
        testing_support::GameLevel level(On(s));
        World& world = level.world;
        game::PlayHeadless(world, 0);
        ExpectAllOnScreen(world, s, "at the start");
        ExpectApart(world, {"Crystals", "Level", "Sound Toggle", "Hint", "Upgrade START PARTS", "Upgrade INCOME"}, s,
                    "at the start");
        RectTransform* hit = ui::Raycast(world, game::TapToStartPoint());
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->gameObject().name, "TapToStart") << "the middle of the " << Name(s) << " screen starts the run";
    }
}

TEST(InterfaceLayout, MidRunTheHudStaysOnScreenApartAndClearOfTheCharacter) {
    for (const Size& s : {kSizes[0], kSizes[1]}) {
        testing_support::GameLevel level(On(s));
        World& world = level.world;
        game::PlayHeadless(world, 2);
        ExpectAllOnScreen(world, s, "mid-run");
        ExpectApart(world, {"Crystals", "Level"}, s, "mid-run");
        const Rect character = CharacterOnScreen(world);
        ASSERT_GT(character.width, 0);
        for (const char* name : {"Crystals", "Level"})
            EXPECT_FALSE(Overlap(world.Find(name)->GetComponent<RectTransform>()->screenRect(), character))
                << name << " covers the character on the " << Name(s) << " screen";
    }
}

TEST(InterfaceLayout, TheEndScreensFitAndLeaveTheCharacterFree) {
    struct End {
        const char* event;
        const char* screen;
    };
    for (const Size& s : kSizes) {
        for (const End e : {End{"OnGameSuccess", "RegularEndScreen"}, End{"OnGameFailed", "FailScreen"}}) {
            testing_support::GameLevel level(On(s));
            World& world = level.world;
            game::PlayHeadless(world, 2);
            world.assets().Get<DataSystem::GameEvent>(e.event).RaiseEmpty();
            world.Step();
            const std::string when = std::string("on the ") + e.screen;
            ExpectAllOnScreen(world, s, when);
            GameObject* screen = world.Find(e.screen);
            ASSERT_NE(screen, nullptr) << when;
            std::vector<const char*> boxes = {"Crystals", "Level", "Continue"};
            std::vector<Rect> texts = {world.Find("Continue")->GetComponent<RectTransform>()->screenRect()};
            std::vector<Transform*> shown(screen->transform().children().begin(), screen->transform().children().end());
            if (GameObject* tally = world.Find("Tally"); tally && tally->activeInHierarchy()) shown.push_back(&tally->transform());
            for (Transform* child : shown) {
                if (child->gameObject().name == "Continue") continue;  // boxed above
                boxes.push_back(child->gameObject().name.c_str());
                texts.push_back(child->gameObject().GetComponent<RectTransform>()->screenRect());
            }
            ExpectApart(world, boxes, s, when);
            const Rect character = CharacterOnScreen(world);
            ASSERT_GT(character.width, 0);
            for (const Rect& r : texts)
                EXPECT_FALSE(Overlap(r, character)) << "the end screen's text covers the character " << when
                                                    << " at " << Name(s);
        }
    }
}

// The interface is drawn unlit: the icon's shaded half shows the crystal material's own colour.
TEST(InterfaceLayout, TheCrystalCounterShowsTheCrystalsColour) {
    for (const Size& s : {kSizes[0], kSizes[1]}) {
        testing_support::GameLevel level(On(s));
        World& world = level.world;
        game::PlayHeadless(world, 0);
        Transform* icon = world.Find("Crystals")->transform().Find("Crystal Icon");
        ASSERT_NE(icon, nullptr);
        const Rect r = icon->gameObject().GetComponent<RectTransform>()->screenRect();
        const render_test::Picture pic = render_test::Draw(world);
        const render_test::Rgb seen = pic.AtScreen(static_cast<int>(r.x + r.width * 0.6f), static_cast<int>(r.center().y));
        const Color crystal = game::PropMaterial(world, "Crystal").color;
        EXPECT_LT(render_test::Distance(seen, {crystal.r, crystal.g, crystal.b}), 0.03f) << Name(s);
    }
}

// On a phone (390x844) no label the player reads is set smaller than 14 pixels, on any screen.
TEST(InterfaceLayout, NoLabelIsSmallerThanFourteenPixelsOnAPhone) {
    const Size phone{390, 844};
    for (double at : {0.0, 2.0}) {
        for (const char* end : {"", "OnGameSuccess", "OnGameFailed"}) {
            if (at == 0 && *end) continue;
            testing_support::GameLevel level(On(phone));
            World& world = level.world;
            game::PlayHeadless(world, at);
            if (*end) {
                world.assets().Get<DataSystem::GameEvent>(end).RaiseEmpty();
                world.StepSeconds(2);
            }
            std::vector<RectTransform*> rects;
            ui::DrawOrder(world, rects);
            for (RectTransform* rt : rects) {
                const auto* text = rt->gameObject().GetComponent<engine::Text>();
                if (!text || !text->enabled() || text->text().empty()) continue;
                // At its full size: popups grow into it as they appear.
                EXPECT_GE(text->fontSize, 14.0f)
                    << rt->gameObject().name << " \"" << text->text() << "\" at " << at << " s " << end;
            }
        }
    }
}
