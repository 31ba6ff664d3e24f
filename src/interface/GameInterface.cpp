#include "interface/GameInterface.h"

#include <algorithm>
#include <string>

#include "core/BoolValue.h"
#include "engine/Animator.h"
#include "engine/Rendering.h"
#include "feedback/PopValue.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "feedback/WriteUIScriptable.h"
#include "feedback/WriteUI_INT.h"
#include "content/CharacterAnimation.h"
#include "feedback/RealWorldToUIPopupDisplay.h"
#include "interface/DragHint.h"
#include "interface/InterfaceWidgets.h"
#include "interface/ResultScreens.h"
#include "progression/BonusLevelCanvasEnabler.h"
#include "progression/ScoreManager.h"
#include "services/TapToStart.h"
#include "services/GameAssets.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::World;

float UiScale() {
    const auto& s = engine::Screen::Current();
    const int side = std::min(s.width, s.height);
    return side > 0 ? static_cast<float>(side) / kUiReferenceSide : 1.0f;
}

namespace {

// The reference canvas's size in interface units.
Vector2 CanvasSize() {
    const auto& s = engine::Screen::Current();
    const float k = UiScale();
    return {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
}

// The landscape layout puts the upgrade buttons in the bottom corners with the hint between
// them; it needs this much width.
constexpr float kWideLayoutWidth = 1100;

// Solid, so the track's lines do not run through what the panels say.
const Color kPanel = Color::FromHex(0x1d2a52);
const Color kPanelDeep = Color::FromHex(0x121b38);
const Color kDim{0.78f, 0.84f, 1, 1};
const Color kWhite{1, 1, 1, 1};
const Color kGold = Color::FromHex(0xffe15a);
// The crystal prop's material (PropTemplates' "Crystal"), lit and in shade.
const Color kCrystalLit = Color::FromHex(0x8ff3f8);
const Color kCrystal = Color::FromHex(0x3fe6f0);

GameObject& UiNode(World& w, const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot,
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

GameObject& FullScreen(World& w, const std::string& name, Transform* parent) {
    GameObject& go = w.CreateObject(name, parent);
    go.AddComponent<engine::RectTransform>().StretchToParent();
    return go;
}

engine::Image& AddImage(GameObject& go, Color c, const std::string& sprite = "", bool raycastTarget = false) {
    auto& img = go.AddComponent<engine::Image>();
    img.color = c;
    img.sprite = sprite;
    img.raycastTarget = raycastTarget;
    return img;
}

engine::Text& AddText(GameObject& go, const std::string& text, float size, Color c = kWhite,
                      engine::TextAlignment align = engine::TextAlignment::Center) {
    auto& t = go.AddComponent<engine::Text>();
    t.text(text);
    t.fontSize = size * UiScale();
    t.color = c;
    t.alignment = align;
    t.raycastTarget = false;
    return t;
}

// A text label filling a new child rect.
engine::Text& Label(World& w, const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot,
                    Vector2 position, Vector2 size, const std::string& text, float fontSize, Color c = kWhite,
                    engine::TextAlignment align = engine::TextAlignment::Center) {
    return AddText(UiNode(w, name, parent, anchor, pivot, position, size), text, fontSize, c, align);
}

// The crystal as the track shows it: a cube stood on its corner, seen as a rhombus with a lit
// and a shaded half, drawn with smooth edges.
engine::RectTransform& CrystalIcon(World& w, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 position,
                                  float side) {
    GameObject& icon = UiNode(w, "Crystal Icon", parent, anchor, pivot, position, {side, side});
    AddImage(icon, kCrystal, "diamond");
    GameObject& lit = w.CreateObject("Facet", &icon.transform());
    lit.AddComponent<engine::RectTransform>().StretchToParent();
    auto& half = AddImage(lit, kCrystalLit, "diamond");
    half.type = engine::Image::Type::Filled;
    half.fillMethod = engine::Image::FillMethod::Horizontal;
    half.fillAmount(0.5f);
    return *icon.GetComponent<engine::RectTransform>();
}

void AddValueLabel(GameObject& go, engine::Text& text, DataSystem::IntValue* value, const std::string& prefix = "") {
    auto& writer = go.AddComponent<WriteUI_INT>();
    writer.myTextField = &text;
    writer.intValue = value;
    writer.prefix = prefix;
}

// Shows a curve's value at an upgrade's level.
void AddCurveLabel(GameObject& go, engine::Text& text, DataSystem::IntValue* level, UpgradeProgressionCurveInt* curve,
                   const std::string& prefix, const std::string& suffix) {
    auto& writer = go.AddComponent<WriteUIScriptable>();
    writer.myTextField = &text;
    writer.useInt = true;
    writer.intValue.UseConstant = false;
    writer.intValue.Variable = level;
    writer.useCurve = true;
    writer.intCurve = true;
    writer.progressionCurveInt = curve;
    writer.prefix = prefix;
    writer.suFix = suffix;
}

// ---- The HUD: crystals top left, the level label top centre with the level's progress under it.

// Returns the crystal counter's icon, where the crystal popups fly to.
engine::RectTransform& BuildHud(World& w, const InterfaceAssets& a, Transform* root, Interface& ui) {
    GameObject& crystals = UiNode(w, "Crystals", root, {0, 1}, {0, 1}, {20, -20}, {190, 64});
    AddImage(crystals, kPanel, "circle");
    engine::RectTransform& icon = CrystalIcon(w, &crystals.transform(), {0, 0.5f}, {0, 0.5f}, {14, 0}, 40);
    GameObject& count = UiNode(w, "Crystals Text", &crystals.transform(), {0, 0.5f}, {0, 0.5f}, {64, 0}, {116, 56});
    AddValueLabel(count, AddText(count, "0", 32, kWhite, engine::TextAlignment::Left), a.mainScore);

    GameObject& level = UiNode(w, "Level", root, {0.5f, 1}, {0.5f, 1}, {0, -20}, {230, 64});
    AddImage(level, kPanel, "circle");
    auto& label = level.AddComponent<LevelLabel>();
    label.label = &Label(w, "Level Text", &level.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {220, 60}, "LEVEL", 32);
    label.startedLevel = a.startedLevel;
    label.bonusLoaded = a.bonusLoaded;

    // The level's progress: a track under the label, filled from the left as the run goes on.
    GameObject& bar = UiNode(w, "Progress", root, {0.5f, 1}, {0.5f, 1}, {0, -96}, {300, 22});
    AddImage(bar, kPanelDeep, "circle");
    GameObject& fill = UiNode(w, "Progress Fill", &bar.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {292, 14});
    auto& fillImage = AddImage(fill, kGold, "circle");
    fillImage.type = engine::Image::Type::Filled;
    fillImage.fillMethod = engine::Image::FillMethod::Horizontal;
    fillImage.fillAmount(0);
    ui.progress = &bar.AddComponent<LevelProgress>();
    ui.progress->fill = &fillImage;
    return icon;
}

// ---- The text popups: gains shown where they happen, under the screens.

// A popup's pop animation and the handler that shows a value with it; it stays inactive until
// its first use.
void PreparePopup(World& w, GameObject& popup, engine::Text& text) {
    auto& animator = popup.AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &CharacterAnimation::PopupController(w.assets());
    animator.enabled(false);
    auto& handler = popup.AddComponent<PopupValueDisplayHandler>();
    handler.popupValueText = &text;
    handler.popupAnimator = &animator;
    popup.SetActive(false);
}

// The container of the prepared text popups: each one a rect with its pop animation and a
// "Label" child, inactive until its first use.
PopValue& BuildTextPopups(World& w, Transform* root) {
    GameObject& container = FullScreen(w, "TextPopups", root);
    auto& pop = container.AddComponent<PopValue>();
    for (int i = 0; i < kTextPopups; ++i) {
        GameObject& popup = UiNode(w, "Popup " + std::to_string(i), &container.transform(), {0, 0}, {0.5f, 0.5f},
                                   {0, 0}, {160, 60});
        auto& text = Label(w, "Label", &popup.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 60}, "", 40, kGold);
        PreparePopup(w, popup, text);
    }
    return pop;
}

// ---- The start screen.

// One upgrade: its title, what the next level buys (the effect now and after it), the level and
// the price of the next level.
UpgradeButton BuildUpgradeButton(World& w, Transform* parent, const GameUpgrade& u, Vector2 anchor, Vector2 pivot,
                                 Vector2 position) {
    const UpgradeDefinition& d = *u.definition;
    GameObject& go = UiNode(w, std::string("Upgrade ") + std::string(d.title), parent, anchor, pivot, position, {300, 210});
    auto& background = AddImage(go, kPanel, "rounded", true);
    auto& button = go.AddComponent<engine::Button>();
    Transform* t = &go.transform();
    Label(w, "Title", t, {0.5f, 1}, {0.5f, 1}, {0, -10}, {280, 40}, std::string(d.title), 30);
    auto& view = go.AddComponent<UpgradeButtonView>();
    view.upgrade = u;
    view.effectText = &Label(w, "Effect", t, {0.5f, 1}, {0.5f, 1}, {0, -54}, {290, 48}, "", 34, kGold);
    view.levelText = &Label(w, "Level", t, {0.5f, 1}, {0.5f, 1}, {0, -104}, {280, 36}, "LV 1", 28, kDim);
    view.background = &background;
    view.button = &button;
    // The price of the next level, in crystals.
    CrystalIcon(w, t, {0.5f, 0}, {1, 0}, {-30, 18}, 34);
    GameObject& price = UiNode(w, "Price", t, {0.5f, 0}, {0, 0}, {-22, 14}, {130, 44});
    AddCurveLabel(price, AddText(price, "", 32, kWhite, engine::TextAlignment::Left), u.level, u.priceCurve, "", "");
    return {&button, u};
}

void BuildStartScreen(World& w, Transform* root, Interface& ui) {
    // The whole screen takes the press that starts the run; its buttons take their own.
    ui.startScreen = &FullScreen(w, "TapToStart", root);
    AddImage(*ui.startScreen, Color{0, 0, 0, 0}, "", true);
    ui.start = &ui.startScreen->AddComponent<TapToStart>();
    Transform* t = &ui.startScreen->transform();

    GameObject& sound = UiNode(w, "Sound Toggle", t, {1, 1}, {1, 1}, {-20, -20}, {200, 64});
    auto& soundLabel = sound.AddComponent<SoundToggleLabel>();
    soundLabel.background = &AddImage(sound, kPanel, "circle", true);
    soundLabel.label = &Label(w, "Label", &sound.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {190, 56}, "SOUND ON", 28);
    soundLabel.soundON = &w.assets().Get(GameAssets::kSoundON);
    ui.soundToggle = &sound.AddComponent<engine::Button>();

    // The character stands in the lower middle: in portrait the buttons sit below it, side by
    // side, with the hint above them; on a wide screen they take the bottom corners.
    const std::vector<GameUpgrade> upgrades = PrepareUpgrades(w.assets());
    const bool wide = CanvasSize().x >= kWideLayoutWidth;
    const float hintY = wide ? 40 : 270;
    GameObject& hint = UiNode(w, "Hint", t, {0.5f, 0}, {0.5f, 0}, {0, hintY}, {440, 84});
    AddImage(hint, kPanel, "circle");
    Label(w, "Hint Text", &hint.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 80}, "TAP TO START", 38);
    for (std::size_t i = 0; i < upgrades.size() && i < 2; ++i) {
        const bool left = i == 0;
        if (wide)
            ui.upgradeButtons.push_back(BuildUpgradeButton(w, t, upgrades[i], {left ? 0.0f : 1.0f, 0},
                                                           {left ? 0.0f : 1.0f, 0}, {left ? 20.0f : -20.0f, 20}));
        else
            ui.upgradeButtons.push_back(
                BuildUpgradeButton(w, t, upgrades[i], {0.5f, 0}, {0.5f, 0}, {left ? -160.0f : 160.0f, 40}));
    }
}

// ---- The end screens: titles in the upper part, the press at the bottom, the character free
// between them. In portrait the win's tally sits under the title; a wide screen has room for it
// beside the character.

GameObject& EndVariant(World& w, const std::string& name, Transform* parent, const std::string& title, Color colour) {
    GameObject& go = FullScreen(w, name, parent);
    Label(w, "Title", &go.transform(), {0.5f, 1}, {0.5f, 1}, {0, -130}, {680, 100}, title, 64, colour);
    return go;
}

// One line of the tally: a caption on the left, the figure on the right.
engine::Text& TallyRow(World& w, Transform* panel, const char* name, int row, const std::string& caption,
                       GameObject*& rowObject, bool crystal = false, float figureSize = 40, Color figure = kWhite) {
    constexpr float kRow = 66;
    GameObject& line = UiNode(w, name, panel, {0.5f, 1}, {0.5f, 1}, {0, -16 - kRow * static_cast<float>(row)}, {500, kRow});
    rowObject = &line;
    Transform* t = &line.transform();
    Label(w, "Caption", t, {0, 0.5f}, {0, 0.5f}, {20, 0}, {220, kRow}, caption, 30, kDim, engine::TextAlignment::Left);
    if (crystal) CrystalIcon(w, t, {1, 0.5f}, {1, 0.5f}, {-250, 0}, 34);
    return Label(w, "Figure", t, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {230, kRow}, "", figureSize, figure,
                 engine::TextAlignment::Right);
}

void BuildWinTally(World& w, Transform* parent, bool wide) {
    GameObject& panel = wide ? UiNode(w, "Tally", parent, {0, 1}, {0, 1}, {40, -250}, {500, 296})
                             : UiNode(w, "Tally", parent, {0.5f, 1}, {0.5f, 1}, {0, -250}, {500, 296});
    AddImage(panel, kPanel, "rounded");
    auto& tally = panel.AddComponent<WinTally>();
    auto& assets = w.assets();
    tally.reachedMultiplier = &assets.Get(GameAssets::kReachedMultiplier);
    tally.inGameScore = &assets.Get(GameAssets::kInGameScore);
    tally.mainScore = &assets.Get(GameAssets::kMainScore);
    tally.levelPay = &assets.Get(GameAssets::kLevelPay);
    Transform* t = &panel.transform();
    GameObject* rows[4] = {};
    tally.multiplierText = &TallyRow(w, t, "Slab", 0, "SLAB", rows[0], false, 44, kGold);
    tally.crystalsText = &TallyRow(w, t, "Flight Crystals", 1, "CRYSTALS", rows[1]);
    tally.rewardText = &TallyRow(w, t, "Reward", 2, "REWARD", rows[2]);
    tally.totalText = &TallyRow(w, t, "Total", 3, "TOTAL", rows[3], true, 44, kGold);
    for (int i = 0; i < 4; ++i) tally.rows[i] = rows[i];
}

// The press at the bottom: what it does, on a button of its own colour.
void PressLabel(World& w, Transform* parent, const std::string& text, Color colour) {
    GameObject& press = UiNode(w, "Continue", parent, {0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 80});
    AddImage(press, colour, "circle");
    Label(w, "Text", &press.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 72}, text, 38);
}

void BuildEndScreens(World& w, Transform* root, Interface& ui) {
    ui.endScreen = &FullScreen(w, "EndScreen", root);
    AddImage(*ui.endScreen, Color{0.05f, 0.08f, 0.18f, 0.45f}, "", true);
    ui.continueButton = &ui.endScreen->AddComponent<engine::Button>();
    Transform* t = &ui.endScreen->transform();
    const bool wide = CanvasSize().x >= kWideLayoutWidth;

    ui.successScreen = &FullScreen(w, "SuccessScreen", t);
    ui.regularEndScreen = &EndVariant(w, "RegularEndScreen", &ui.successScreen->transform(), "LEVEL COMPLETE", kGold);
    ui.bonusEndScreen = &EndVariant(w, "BonusEndScreen", &ui.successScreen->transform(), "BONUS COMPLETE", kCrystalLit);
    ui.bonusEndScreen->SetActive(false);
    BuildWinTally(w, &ui.successScreen->transform(), wide);
    PressLabel(w, &ui.successScreen->transform(), "TAP TO CONTINUE", Color::FromHex(0x2f9e5b));

    // A lost level is played again: the press retries it.
    ui.failScreen = &EndVariant(w, "FailScreen", t, "LEVEL FAILED", Color::FromHex(0xff8a6a));
    GameObject& reason = UiNode(w, "Reason", &ui.failScreen->transform(), {0.5f, 1}, {0.5f, 1}, {0, -236},
                                {wide ? 900.0f : 680.0f, wide ? 64.0f : 110.0f});
    AddImage(reason, kPanel, "rounded");
    auto& why = reason.AddComponent<FailReason>();
    why.reasonText = &Label(w, "Text", &reason.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                            {wide ? 880.0f : 660.0f, wide ? 60.0f : 104.0f}, "", 32);
    why.twoLines = !wide;
    PressLabel(w, &ui.failScreen->transform(), "RETRY", Color::FromHex(0xe0663f));
    ui.failScreen->SetActive(false);
    ui.endScreen->SetActive(false);
}

// ---- The first level's drag hint: over the track in the lower middle, a hand sliding along a
// track between two arrows under "DRAG TO STEER", shown from the start press until the first drag.

DragHint& BuildDragHint(World& w, Transform* root, const InterfaceAssets& a) {
    GameObject& holder = FullScreen(w, "Drag Hint", root);
    GameObject& hint = UiNode(w, "Drag Hint Panel", &holder.transform(), {0.5f, 0}, {0.5f, 0}, {0, 200}, {460, 190});
    Transform* t = &hint.transform();
    GameObject& caption = UiNode(w, "Caption", t, {0.5f, 1}, {0.5f, 1}, {0, 0}, {440, 64});
    AddImage(caption, kPanel, "circle");
    Label(w, "Text", &caption.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 60}, "DRAG TO STEER", 34);
    GameObject& track = UiNode(w, "Track", t, {0.5f, 0}, {0.5f, 0.5f}, {0, 70}, {330, 12});
    AddImage(track, Color{1, 1, 1, 0.55f}, "circle");
    Label(w, "Left", t, {0.5f, 0}, {0.5f, 0.5f}, {-200, 70}, {50, 50}, "\u2190", 40);
    Label(w, "Right", t, {0.5f, 0}, {0.5f, 0.5f}, {200, 70}, {50, 50}, "\u2192", 40);
    // The hand: a palm with the pointing finger up, its tip on the track.
    GameObject& hand = UiNode(w, "Hand", t, {0.5f, 0}, {0.5f, 1}, {0, 84}, {56, 96});
    Transform* h = &hand.transform();
    GameObject& finger = UiNode(w, "Finger", h, {0.5f, 1}, {0.5f, 1}, {-6, 0}, {20, 52});
    AddImage(finger, Color::FromHex(0x121b38), "circle");
    GameObject& fingerFill = UiNode(w, "Fill", &finger.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {14, 46});
    AddImage(fingerFill, Color::FromHex(0xffe0c4), "circle");
    GameObject& palm = UiNode(w, "Palm", h, {0.5f, 0}, {0.5f, 0}, {0, 0}, {56, 56});
    AddImage(palm, Color::FromHex(0x121b38), "rounded");
    GameObject& palmFill = UiNode(w, "Fill", &palm.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    AddImage(palmFill, Color::FromHex(0xffe0c4), "rounded");
    auto& drag = holder.AddComponent<DragHint>();
    drag.hand = hand.GetComponent<engine::RectTransform>();
    drag.shown = &hint;
    drag.sweep = 150 * UiScale();
    drag.startedLevel = a.startedLevel;
    drag.bonusLoaded = a.bonusLoaded;
    hint.SetActive(false);
    return drag;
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
        CrystalIcon(w, &icons.transform(), {0, 0}, {0.5f, 0.5f}, {0, 0}, 34).gameObject().name = "Icon " + std::to_string(i);
        GameObject& popup = UiNode(w, "Popup " + std::to_string(i), &texts.transform(), {0, 0}, {0.5f, 0.5f}, {0, 0},
                                   {120, 50});
        GameObject& label = UiNode(w, "Label", &popup.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {120, 50});
        auto& text = AddText(label, "", 34, Color::FromHex(0x9ff6fb));
        PreparePopup(w, popup, text);
    }
    auto& display = container.AddComponent<RealWorldToUIPopupDisplay>();
    display.popupHolder = &icons.transform();
    display.textParent = &texts.transform();
    display.lerpPoint = counter;
    display.lerpDuration = 0.5f;
    display.lerpPointMaxPopScale = {1.35f, 1.35f, 1};
    display.popDuration = 0.2f;
    display.popCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};
    display.reachedMultiplier = &w.assets().Get(GameAssets::kReachedMultiplier);
}

// The end screen's two faces: the regular one (its title) and, on a bonus level, the bonus one.
// On a bonus level the success screen shows its bonus face 2 s in. The switch sits on the
// canvas: the end screen is hidden until the run is over, and a hidden object's routine would
// not run.
void BuildBonusSwitch(const InterfaceAssets& a, GameObject& canvas, const Interface& ui) {
    auto& enabler = canvas.AddComponent<BonusLevelCanvasEnabler>();
    enabler.bonusLevelLoaded = a.bonusLoaded;
    enabler.retularScreen = ui.regularEndScreen;
    enabler.bonusScreen = ui.bonusEndScreen;
}

}  // namespace

Interface BuildInterface(World& w, const InterfaceAssets& a) {
    Interface ui;
    ui.canvas = &FullScreen(w, "Canvas", nullptr);
    Transform* root = &ui.canvas->transform();
    engine::RectTransform& crystalCounter = BuildHud(w, a, root, ui);
    ui.popups = &BuildTextPopups(w, root);
    BuildCrystalPopups(w, root, &crystalCounter);
    BuildStartScreen(w, root, ui);
    engine::Ref<DragHint> hint = &BuildDragHint(w, root, a);
    ui.start->OnTapDown.AddListener([hint] {
        if (hint) hint->Show();
    });
    BuildEndScreens(w, root, ui);
    BuildBonusSwitch(a, *ui.canvas, ui);
    // A level left before its score has flowed keeps it: this runs before the level flow's own
    // response, which saves and loads the next level.
    ui.continueButton->onClick.AddListener([&w] {
        if (auto* score = w.FindObjectOfType<ScoreManager>()) score->CompleteFlows();
    });

    // The upgrades' effects follow their levels for as long as the scene lives.
    w.CreateObject("Upgrades").AddComponent<UpgradeEffects>().upgrades = PrepareUpgrades(w.assets());
    return ui;
}

}  // namespace game
