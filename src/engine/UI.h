#pragma once
// The user interface model: screen rects laid out against their parent rect (or the screen), text
// labels, images with a fill amount, sliders and buttons, and the pointer-down dispatch that the
// input layer calls with a screen point. Plain data: src/render/ draws it in DrawOrder.
//
// Screen coordinates are pixels from the bottom left, as Camera::WorldToScreenPoint gives them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

namespace engine {

class World;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// A rect anchored in its parent's rect: the anchors are fractions of the parent rect, the pivot a
// fraction of this rect; anchoredPosition places the pivot relative to the anchors, sizeDelta is
// what the rect has beyond the anchors' span. The parent rect is the nearest ancestor's
// RectTransform, or the screen. The transform's local scale (x, y) scales the rect about its
// pivot, and with it everything laid out inside it, so a pulse of localScale shows on screen;
// the transform's position and rotation play no part.
class RectTransform : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::kRect;
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The parent's rect before scaling: what the anchors refer to.
    Rect parentRect() const;
    // The rect as drawn: laid out, then scaled by this rect's and its ancestors' scales.
    Rect screenRect() const;
    // Covers the whole parent rect.
    void StretchToParent();
    // Where the pivot is on screen (the crystal popups fly to a counter's icon), and moving it
    // there (popups that follow world points).
    Vector2 screenPosition() const;
    void screenPosition(const Vector2& screen) { SetScreenPosition(screen); }
    void SetScreenPosition(const Vector2& screen);
    // The scale the rect is drawn at: its own times its ancestor rects'.
    Vector2 screenScale() const;

private:
    // The rect laid out in its parent's rect before any scale applies.
    Rect layoutRect() const;
    Vector2 layoutPivotPoint() const;
    // Maps a point of this rect's parent's layout onto the screen, through the ancestors' scales.
    Vector2 ParentToScreen(Vector2 p) const;
    Vector2 ancestorScale() const;
    const RectTransform* parentRectTransform() const;
};

// What is drawn in a rect. A raycast target receives pointer-down.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

enum class TextAlignment { Left, Center, Right };

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    // Every write counts, also of the text already shown, so a renderer knows to lay out again
    // and a test can see each write.
    void text(std::string_view value) {
        text_.assign(value.data(), value.size());
        ++revision_;
    }
    std::uint32_t revision() const { return revision_; }

    float fontSize = 36;  // pixels
    TextAlignment alignment = TextAlignment::Center;

private:
    std::string text_;
    std::uint32_t revision_ = 0;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    std::string sprite;  // a named shape the renderer knows ("rounded", "circle"...); empty: a plain rect

    float fillAmount() const { return fillAmount_; }
    void fillAmount(float value) { fillAmount_ = math::Clamp01(value); }

private:
    float fillAmount_ = 1;
};

// A bar showing a value between minValue and maxValue; its fill image (when set) is drawn to the
// normalised value.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<Image> fillImage;
    Event<float> onValueChanged;  // called when a write changes the value

    float value() const { return value_; }
    void value(float v);
    float normalizedValue() const;

private:
    float value_ = 0;
};

struct PointerEventData {
    Vector2 position{};
    int pointerId = 0;
};

// Implemented by components that react to a press on their element.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class Button : public Component, public IPointerDownHandler {
public:
    bool interactable = true;
    ResponseList<> onClick;  // on pointer-down: a touch game reacts to the press
    void OnPointerDown(const PointerEventData& eventData) override;
};

namespace ui {
// Every active rect in drawing order: depth first from the roots in creation order, a parent
// before its children, so later entries are drawn over earlier ones. `out` is cleared first.
void DrawOrder(const World& world, std::vector<RectTransform*>& out);
// The topmost element at `screen` that takes pointer-down: an active rect with an enabled
// raycast-target graphic or an enabled pointer-down handler. Null when none.
RectTransform* Raycast(const World& world, const Vector2& screen);
// Sends pointer-down to the handlers of the topmost element at `screen`, or of its nearest
// ancestor that has any. True when an element was hit (the press is the interface's).
bool PointerDown(World& world, const Vector2& screen, int pointerId = 0);
}  // namespace ui

}  // namespace engine
