// The interface model: rects laid out on the screen, and presses reaching the element on top.
#include <gtest/gtest.h>

#include <random>

#include "engine/UI.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct PressRecorder : Component, IPointerDownHandler {
    int presses = 0;
    Vector2 last{};
    void OnPointerDown(const PointerEventData& e) override {
        ++presses;
        last = e.position;
    }
};

RectTransform& MakeRect(World& world, const char* name, Transform* parent = nullptr) {
    return world.CreateObject(name, parent).AddComponent<RectTransform>();
}

// What a press and the renderer meet, by the plainest walk there is: every root in creation
// order, depth first, an object's first rect where it is enabled.
void WalkShown(GameObject& go, std::vector<RectTransform*>& out) {
    if (!go.activeInHierarchy()) return;
    if (auto* rt = go.GetComponent<RectTransform>(); rt && rt->enabled()) out.push_back(rt);
    for (Transform* child : go.transform().children()) WalkShown(child->gameObject(), out);
}
std::vector<RectTransform*> WalkedOrder(World& world) {
    std::vector<RectTransform*> out;
    for (auto& o : world.objects())
        if (o->alive() && !o->transform().parent()) WalkShown(*o, out);
    return out;
}
RectTransform* WalkedHit(World& world, const Vector2& p) {
    RectTransform* best = nullptr;
    for (RectTransform* rt : WalkedOrder(world)) {
        bool takes = false;
        for (auto& c : rt->gameObject().components()) {
            if (!c->enabled()) continue;
            if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) takes = true;
            if (dynamic_cast<const IPointerDownHandler*>(c.get())) takes = true;
        }
        if (takes && rt->screenRect().Contains(p)) best = rt;
    }
    return best;
}

}  // namespace

TEST(UIModel, RectsAreLaidOutAgainstTheirParentOrTheScreen) {
    World world;
    Screen::Current().width = 1280;
    Screen::Current().height = 720;
    RectTransform& canvas = MakeRect(world, "Canvas");
    canvas.StretchToParent();
    EXPECT_EQ(canvas.screenRect(), (Rect{0, 0, 1280, 720}));

    RectTransform& corner = MakeRect(world, "Counter", &canvas.transform());
    corner.anchorMin = corner.anchorMax = {0, 1};  // top left
    corner.pivot = {0, 1};
    corner.anchoredPosition = {20, -10};
    corner.sizeDelta = {200, 60};
    EXPECT_EQ(corner.screenRect(), (Rect{20, 650, 200, 60}));

    RectTransform& bar = MakeRect(world, "Bar", &corner.transform());  // half the parent's width
    bar.anchorMin = {0, 0};
    bar.anchorMax = {0.5f, 1};
    bar.sizeDelta = {0, 0};
    EXPECT_EQ(bar.screenRect(), (Rect{20, 650, 100, 60}));

    RectTransform& popup = MakeRect(world, "Popup", &canvas.transform());
    popup.sizeDelta = {80, 40};
    popup.SetScreenPosition({300, 200});
    EXPECT_EQ(popup.screenRect(), (Rect{260, 180, 80, 40}));
}

TEST(UIModel, APressReachesTheTopmostElementAndBubblesToItsParent) {
    World world;
    RectTransform& canvas = MakeRect(world, "Canvas");
    canvas.StretchToParent();
    RectTransform& tapArea = MakeRect(world, "TapArea", &canvas.transform());
    tapArea.StretchToParent();
    auto& background = tapArea.gameObject().AddComponent<PressRecorder>();

    RectTransform& button = MakeRect(world, "Upgrade", &canvas.transform());
    button.sizeDelta = {200, 100};  // centred on the screen
    auto& pressed = button.gameObject().AddComponent<Button>();
    int clicks = 0;
    pressed.onClick.AddListener([&] { ++clicks; });
    RectTransform& icon = MakeRect(world, "Icon", &button.transform());
    icon.sizeDelta = {50, 50};
    icon.gameObject().AddComponent<Image>();  // a raycast target without a handler of its own

    const Vector2 centre = canvas.screenRect().center();
    EXPECT_TRUE(ui::PointerDown(world, centre));
    EXPECT_EQ(clicks, 1) << "the icon passes the press to its button";
    EXPECT_EQ(background.presses, 0) << "the button is over the tap area";

    EXPECT_TRUE(ui::PointerDown(world, centre + Vector2(90, 0), 2));  // on the button, off the icon
    EXPECT_EQ(clicks, 2);

    EXPECT_TRUE(ui::PointerDown(world, {10, 10}, 1));
    EXPECT_EQ(background.presses, 1);
    EXPECT_EQ(background.last, Vector2(10, 10));

    pressed.interactable = false;
    ui::PointerDown(world, centre);
    EXPECT_EQ(clicks, 2) << "a button that is not interactable still takes the press but does nothing";

    button.gameObject().SetActive(false);
    ui::PointerDown(world, centre);
    EXPECT_EQ(background.presses, 2) << "a hidden button lets the press through";

    tapArea.gameObject().SetActive(false);
    EXPECT_FALSE(ui::PointerDown(world, centre)) << "nothing takes the press: it belongs to the game";

    std::vector<RectTransform*> order;
    ui::DrawOrder(world, order);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], &canvas);
}

TEST(UIModel, FillsAndSlidersStayInRangeAndLabelsCountTheirWrites) {
    World world;
    GameObject& go = world.CreateObject("Progress");
    auto& fill = go.AddComponent<Image>();
    fill.fillAmount(1.4f);
    EXPECT_EQ(fill.fillAmount(), 1);
    fill.fillAmount(-0.2f);
    EXPECT_EQ(fill.fillAmount(), 0);

    auto& slider = go.AddComponent<Slider>();
    slider.maxValue = 10;
    slider.fillImage = &fill;
    std::vector<float> seen;
    slider.onValueChanged.Add([&](float v) { seen.push_back(v); });
    slider.value(2.5f);
    slider.value(2.5f);
    slider.value(12);
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 10}));
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
    slider.value(5);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.5f);

    auto& label = go.AddComponent<Text>();
    label.text("300");
    label.text("300");
    EXPECT_EQ(label.text(), "300");
    EXPECT_EQ(label.revision(), 2u);
}

TEST(UIModel, ARectIsScaledAboutItsPivotWithWhatItHoldsAndItsScreenPositionCanBeRead) {
    World world;
    Screen::Current().width = 1000;
    Screen::Current().height = 500;
    RectTransform& canvas = MakeRect(world, "Canvas");
    canvas.StretchToParent();
    // A counter at the top right, pivot at its right edge: a pulse grows it to the left.
    RectTransform& counter = MakeRect(world, "Counter", &canvas.transform());
    counter.anchorMin = counter.anchorMax = {1, 1};
    counter.pivot = {1, 0.5f};
    counter.anchoredPosition = {-10, -40};
    counter.sizeDelta = {200, 60};
    EXPECT_EQ(counter.screenRect(), (Rect{790, 430, 200, 60}));
    RectTransform& icon = MakeRect(world, "Icon", &counter.transform());
    icon.anchorMin = icon.anchorMax = {0, 0.5f};
    icon.sizeDelta = {40, 40};
    icon.anchoredPosition = {20, 0};
    icon.gameObject().AddComponent<Image>();
    EXPECT_EQ(icon.screenPosition(), (Vector2{810, 460}));

    counter.transform().localScale({1.5f, 1.5f, 1});
    EXPECT_EQ(counter.screenRect(), (Rect{690, 415, 300, 90}));
    EXPECT_EQ(counter.screenPosition(), (Vector2{990, 460})) << "the pivot stays put";
    // The icon rides the pulse: 180 px left of the pivot, and half as large again.
    EXPECT_EQ(icon.screenPosition(), (Vector2{720, 460}));
    EXPECT_EQ(icon.screenRect(), (Rect{690, 430, 60, 60}));
    EXPECT_EQ(ui::Raycast(world, {695, 440}), &icon) << "a press reaches what is drawn";

    // Placing the icon on a screen point under the scaled counter puts its pivot exactly there.
    icon.SetScreenPosition({600, 300});
    EXPECT_NEAR(icon.screenPosition().x, 600, 1e-3f);
    EXPECT_NEAR(icon.screenPosition().y, 300, 1e-3f);
    // A mirrored rect is still given from its lower left corner.
    counter.transform().localScale({-1, 1, 1});
    EXPECT_EQ(counter.screenRect(), (Rect{990, 430, 200, 60}));
}

// The interface's canvases and the labels that slabs of the level carry under world objects,
// built, moved between parents, hidden and destroyed by a fixed script: after every step the
// drawing order and the element a press lands on are those of a walk of every object.
TEST(UIModel, PressesAndDrawingFindTheTopmostRectWhereverItsObjectSits) {
    World world;
    Screen::Current().width = 400;
    Screen::Current().height = 300;
    std::mt19937 rng(26);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Ref<GameObject>> objects;
    auto live = [&]() {
        std::vector<GameObject*> out;
        for (auto& o : objects)
            if (o) out.push_back(o.get());
        return out;
    };
    auto randomRect = [&](RectTransform& rt) {
        rt.anchorMin = {pick(5) * 0.25f, pick(5) * 0.25f};
        rt.anchorMax = rt.anchorMin;
        rt.sizeDelta = {static_cast<float>(40 + pick(160)), static_cast<float>(40 + pick(120))};
        rt.anchoredPosition = {static_cast<float>(pick(81) - 40), static_cast<float>(pick(61) - 30)};
        if (pick(3) == 0) rt.StretchToParent();
    };
    int made = 0;
    for (int step = 0; step < 700; ++step) {
        std::vector<GameObject*> all = live();
        GameObject* some = all.empty() ? nullptr : all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        const int op = all.size() < 6 ? 0 : pick(10);
        if (op <= 2) {
            // A new object: a root, or under anything (a world object or a rect); a plain world
            // object (a chunk, a slab) has no rect of its own.
            Transform* parent = some && pick(4) != 0 ? &some->transform() : nullptr;
            GameObject& go = world.CreateObject("o" + std::to_string(made++), parent);
            if (pick(4) != 0) {
                randomRect(go.AddComponent<RectTransform>());
                if (pick(2) == 0) go.AddComponent<Image>().raycastTarget = pick(4) != 0;
                else if (pick(2) == 0) go.AddComponent<PressRecorder>();
                if (pick(8) == 0) randomRect(go.AddComponent<RectTransform>());  // a second one: never used
            }
            objects.emplace_back(&go);
        } else if (op == 3) {
            some->SetActive(!some->activeSelf());
        } else if (op == 4) {
            if (auto* rt = some->GetComponent<RectTransform>()) rt->enabled(!rt->enabled());
        } else if (op == 5) {
            GameObject* to = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
            some->transform().SetParent(pick(3) == 0 ? nullptr : &to->transform(), false);
        } else if (op == 6) {
            world.Destroy(*some);
            world.Step();
        } else if (op == 7) {
            if (auto* g = some->GetComponent<Image>()) g->raycastTarget = !g->raycastTarget;
            else if (auto* rt = some->GetComponent<RectTransform>()) world.Destroy(*rt), world.Step();
        } else if (op == 8) {
            some->transform().localScale({pick(2) == 0 ? 1.0f : 1.5f, 1, 1});
        } else {
            // Moved to the end of its parent's children: drawn after its siblings.
            if (Transform* p = some->transform().parent()) {
                some->transform().SetParent(nullptr, false);
                some->transform().SetParent(p, false);
            }
        }
        std::vector<RectTransform*> order;
        ui::DrawOrder(world, order);
        ASSERT_EQ(order, WalkedOrder(world)) << "step " << step;
        for (int i = 0; i < 6; ++i) {
            const Vector2 p{static_cast<float>(pick(400)), static_cast<float>(pick(300))};
            ASSERT_EQ(ui::Raycast(world, p), WalkedHit(world, p)) << "step " << step << " at " << p.x << "," << p.y;
        }
    }
}
