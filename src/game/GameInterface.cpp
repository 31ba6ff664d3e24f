#include "game/GameInterface.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Rendering.h"
#include "feedback/PopValue.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "feedback/WriteUI_INT.h"
#include "game/CharacterAnimation.h"
#include "feedback/RealWorldToUIPopupDisplay.h"
#include "progression/BonusLevelCanvasEnabler.h"
#include "progression/ScoreManager.h"
#include "services/TapToStart.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;

namespace {

// Interface sizes are laid out for a 720 pixel tall screen and scaled to the real one.
float UiScale() {
    const auto& s = engine::Screen::Current();
    return s.height > 0 ? static_cast<float>(s.height) / 720.0f : 1.0f;
}

GameObject& UiNode(World& w, const std::string& name, engine::Transform* parent, Vector2 anchor, Vector2 pivot,
                   Vector2 position, Vector2 size) {
    GameObject& go = w.CreateObject(name, parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    const float k = UiScale();
    rt.anchoredPosition = position * k;
    rt.sizeDelta = size * k;
    return go;
}

engine::Image& AddImage(GameObject& go, Color c, const std::string& sprite = "", bool raycastTarget = false) {
    auto& img = go.AddComponent<engine::Image>();
    img.color = c;
    img.sprite = sprite;
    img.raycastTarget = raycastTarget;
    return img;
}

engine::Text& AddText(GameObject& go, const std::string& text, float size, Color c = Color{1, 1, 1, 1},
                      engine::TextAlignment align = engine::TextAlignment::Center) {
    auto& t = go.AddComponent<engine::Text>();
    t.text(text);
    t.fontSize = size * UiScale();
    t.color = c;
    t.alignment = align;
    t.raycastTarget = false;
    return t;
}

void AddValueLabel(GameObject& go, engine::Text& text, DataSystem::IntValue* value, const std::string& prefix = "") {
    auto& writer = go.AddComponent<WriteUI_INT>();
    writer.myTextField = &text;
    writer.intValue = value;
    writer.prefix = prefix;
}

void AddCounter(World& w, engine::Transform* parent, const std::string& name, float x, Color icon,
                const std::string& sprite, DataSystem::IntValue* value) {
    GameObject& pill = UiNode(w, name, parent, {1, 1}, {1, 1}, {x, -24}, {170, 56});
    AddImage(pill, Color{0.08f, 0.12f, 0.25f, 0.45f}, "circle");
    GameObject& ic = UiNode(w, name + " Icon", &pill.transform(), {0, 0.5f}, {0, 0.5f}, {10, 0}, {36, 36});
    AddImage(ic, icon, sprite);
    GameObject& txt = UiNode(w, name + " Text", &pill.transform(), {0, 0.5f}, {0, 0.5f}, {54, 0}, {104, 50});
    auto& label = AddText(txt, "0", 30, Color{1, 1, 1, 1}, engine::TextAlignment::Left);
    AddValueLabel(txt, label, value);
}

// The container of the prepared text popups: each one a rect with its pop animation and a
// "Label" child, inactive until its first use.
PopValue& BuildTextPopups(World& w, engine::Transform* root) {
    GameObject& container = w.CreateObject("TextPopups", root);
    container.AddComponent<engine::RectTransform>().StretchToParent();
    auto& pop = container.AddComponent<PopValue>();
    for (int i = 0; i < kTextPopups; ++i) {
        GameObject& popup = UiNode(w, "Popup " + std::to_string(i), &container.transform(), {0, 0}, {0.5f, 0.5f},
                                   {0, 0}, {160, 60});
        GameObject& label = UiNode(w, "Label", &popup.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 60});
        auto& text = AddText(label, "", 40, Color::FromHex(0xffe15a));
        auto& animator = popup.AddComponent<engine::Animator>();
        animator.runtimeAnimatorController = &CharacterAnimation::PopupController(w.assets());
        animator.enabled(false);
        auto& handler = popup.AddComponent<PopupValueDisplayHandler>();
        handler.popupValueText = &text;
        handler.popupAnimator = &animator;
        popup.SetActive(false);
    }
    return pop;
}

// ---- End game: the crystal popups and the bonus end screen.

// Icons that fly from above the carried stack to the score counter, each with a "+N" text.
void BuildCrystalPopups(World& w, engine::Transform* root, engine::RectTransform* counter) {
    constexpr int kCrystalPopups = 8;
    GameObject& container = w.CreateObject("CrystalPopups", root);
    container.AddComponent<engine::RectTransform>().StretchToParent();
    GameObject& icons = w.CreateObject("Icons", &container.transform());
    icons.AddComponent<engine::RectTransform>().StretchToParent();
    GameObject& texts = w.CreateObject("Texts", &container.transform());
    texts.AddComponent<engine::RectTransform>().StretchToParent();
    for (int i = 0; i < kCrystalPopups; ++i) {
        AddImage(UiNode(w, "Icon " + std::to_string(i), &icons.transform(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {34, 34}),
                 Color::FromHex(0x3fe6f0), "rounded");
        GameObject& popup = UiNode(w, "Popup " + std::to_string(i), &texts.transform(), {0, 0}, {0.5f, 0.5f}, {0, 0},
                                   {120, 50});
        GameObject& label = UiNode(w, "Label", &popup.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {120, 50});
        auto& text = AddText(label, "", 34, Color::FromHex(0x9ff6fb));
        auto& animator = popup.AddComponent<engine::Animator>();
        animator.runtimeAnimatorController = &CharacterAnimation::PopupController(w.assets());
        animator.enabled(false);
        auto& handler = popup.AddComponent<PopupValueDisplayHandler>();
        handler.popupValueText = &text;
        handler.popupAnimator = &animator;
        popup.SetActive(false);
    }
    auto& display = container.AddComponent<RealWorldToUIPopupDisplay>();
    display.popupHolder = &icons.transform();
    display.textParent = &texts.transform();
    display.lerpPoint = counter;
    display.lerpDuration = 0.5f;
    display.lerpPointMaxPopScale = {1.35f, 1.35f, 1};
    display.popDuration = 0.2f;
    display.popCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};
    display.reachedMultiplier = &w.assets().Get<DataSystem::IntValue>("reachedMultiplier");
}

// The end screen's two faces: the regular one (its title) and, on a bonus level, the bonus one.
void BuildBonusScreen(World& w, const SceneAssets& a, GameObject& endScreen, GameObject& regular) {
    GameObject& bonus = UiNode(w, "BonusTitle", &endScreen.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 110});
    AddText(bonus, "BONUS COMPLETE", 72, Color::FromHex(0x9ff6fb));
    bonus.SetActive(false);
    // On the canvas: the end screen is hidden until the run is over, and a hidden object's
    // routine would not run.
    auto& enabler = endScreen.transform().parent()->gameObject().AddComponent<BonusLevelCanvasEnabler>();
    enabler.bonusLevelLoaded = a.bonusLoaded;
    enabler.retularScreen = &regular;
    enabler.bonusScreen = &bonus;
}

}  // namespace

Interface BuildInterface(World& w, const SceneAssets& a) {
    Interface ui;
    ui.canvas = &w.CreateObject("Canvas");
    ui.canvas->AddComponent<engine::RectTransform>().StretchToParent();
    engine::Transform* root = &ui.canvas->transform();

    // The level number, top centre.
    GameObject& level = UiNode(w, "Level", root, {0.5f, 1}, {0.5f, 1}, {0, -22}, {230, 60});
    AddImage(level, Color{0.08f, 0.12f, 0.25f, 0.45f}, "circle");
    GameObject& levelText = UiNode(w, "Level Text", &level.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {230, 60});
    AddValueLabel(levelText, AddText(levelText, "LEVEL", 34), a.startedLevel, "LEVEL ");

    // Score and currency, top right.
    AddCounter(w, root, "Score", -22, Color::FromHex(0xffd23f), "circle", a.mainScore);
    AddCounter(w, root, "Currency", -206, Color::FromHex(0x35e0f0), "rounded", a.currency);

    // Gains shown where they happen, under the screens.
    ui.popups = &BuildTextPopups(w, root);
    // End game: crystals fly to the score counter.
    if (GameObject* scoreIcon = w.Find("Score Icon"))
        BuildCrystalPopups(w, root, scoreIcon->GetComponent<engine::RectTransform>());

    // Tap to start: the whole screen takes the press.
    ui.startScreen = &w.CreateObject("TapToStart", root);
    ui.startScreen->AddComponent<engine::RectTransform>().StretchToParent();
    AddImage(*ui.startScreen, Color{0, 0, 0, 0}, "", true);
    ui.start = &ui.startScreen->AddComponent<TapToStart>();
    GameObject& hint = UiNode(w, "Hint", &ui.startScreen->transform(), {0.5f, 0}, {0.5f, 0}, {0, 90}, {420, 80});
    AddImage(hint, Color{0.08f, 0.12f, 0.25f, 0.5f}, "circle");
    GameObject& hintText = UiNode(w, "Hint Text", &hint.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 80});
    AddText(hintText, "TAP TO START", 38);

    // The end screen, hidden until the run is over.
    ui.endScreen = &w.CreateObject("EndScreen", root);
    ui.endScreen->AddComponent<engine::RectTransform>().StretchToParent();
    AddImage(*ui.endScreen, Color{0.05f, 0.08f, 0.18f, 0.55f}, "", true);
    ui.continueButton = &ui.endScreen->AddComponent<engine::Button>();
    GameObject& title = UiNode(w, "Title", &ui.endScreen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 110});
    ui.endTitle = &AddText(title, "LEVEL COMPLETE", 72, Color::FromHex(0xffe15a));
    GameObject& cont = UiNode(w, "Continue", &ui.endScreen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {600, 70});
    AddText(cont, "TAP TO CONTINUE", 36);
    // End game: the bonus screen; and a level left before its score has flowed keeps it (this
    // runs before the level flow's own response, which saves and loads the next level).
    BuildBonusScreen(w, a, *ui.endScreen, title);
    ui.continueButton->onClick.AddListener([&w] {
        if (auto* score = w.FindObjectOfType<ScoreManager>()) score->CompleteFlows();
    });
    ui.endScreen->SetActive(false);
    return ui;
}

}  // namespace game
