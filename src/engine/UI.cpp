#include "engine/UI.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/World.h"

namespace engine {

const RectTransform* RectTransform::parentRectTransform() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Rect RectTransform::parentRect() const {
    if (const RectTransform* p = parentRectTransform()) return p->layoutRect();
    const Screen& screen = Screen::Current();
    return {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

Rect RectTransform::layoutRect() const {
    const Rect p = parentRect();
    const Vector2 pmin = p.min();
    const Vector2 psize{p.width, p.height};
    const Vector2 spanMin = pmin + psize * anchorMin;
    const Vector2 spanMax = pmin + psize * anchorMax;
    const Vector2 size = (spanMax - spanMin) + sizeDelta;
    const Vector2 reference = spanMin + (spanMax - spanMin) * pivot;
    const Vector2 pivotPoint = reference + anchoredPosition;
    const Vector2 min = pivotPoint - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

Vector2 RectTransform::layoutPivotPoint() const {
    const Rect r = layoutRect();
    return r.min() + Vector2(r.width, r.height) * pivot;
}

namespace {
Vector2 PlaneScale(const Transform& t) {
    const Vector3 s = t.localScale();
    return {s.x, s.y};
}
}  // namespace

// Each ancestor rect scales what lies inside it about its own pivot, nearest first.
Vector2 RectTransform::ParentToScreen(Vector2 p) const {
    for (const RectTransform* a = parentRectTransform(); a; a = a->parentRectTransform()) {
        const Vector2 pivotPoint = a->layoutPivotPoint();
        p = pivotPoint + (p - pivotPoint) * PlaneScale(a->transform());
    }
    return p;
}

Vector2 RectTransform::ancestorScale() const {
    Vector2 s{1, 1};
    for (const RectTransform* a = parentRectTransform(); a; a = a->parentRectTransform()) s *= PlaneScale(a->transform());
    return s;
}

Vector2 RectTransform::screenScale() const { return ancestorScale() * PlaneScale(transform()); }

Rect RectTransform::screenRect() const {
    const Rect r = layoutRect();
    const Vector2 pivotPoint = r.min() + Vector2(r.width, r.height) * pivot;
    const Vector2 own = PlaneScale(transform());
    const Vector2 a = ParentToScreen(pivotPoint + (r.min() - pivotPoint) * own);
    const Vector2 b = ParentToScreen(pivotPoint + (r.max() - pivotPoint) * own);
    // A negative scale mirrors the rect; it is still given by its lower left corner.
    const Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

Vector2 RectTransform::screenPosition() const { return ParentToScreen(layoutPivotPoint()); }

void RectTransform::SetScreenPosition(const Vector2& screen) {
    // A step of the pivot in the parent's layout moves it by the ancestors' scale on screen.
    const Vector2 scale = ancestorScale();
    const Vector2 delta = screen - screenPosition();
    anchoredPosition.x += scale.x != 0 ? delta.x / scale.x : 0;
    anchoredPosition.y += scale.y != 0 ? delta.y / scale.y : 0;
}

void Slider::value(float v) {
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    if (Image* fill = fillImage.lookup()) fill->fillAmount(normalizedValue());
    onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Button::OnPointerDown(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

namespace ui {

namespace {
// The rect an object is laid out and hit by: its first, as GetComponent finds it.
bool Shown(const RectTransform& rt) {
    const GameObject& go = rt.gameObject();
    return rt.enabled() && go.activeInHierarchy() && go.GetComponent<RectTransform>() == &rt;
}

bool TakesPointer(const GameObject& go) {
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const IPointerDownHandler*>(c.get())) return true;
    }
    return false;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

// Whether `a` comes before `b` depth first from the roots in creation order, a parent before
// its children and siblings in their order: what is drawn later is drawn over it.
bool DrawnBefore(const RectTransform& ra, const RectTransform& rb) {
    const Transform* a = &ra.transform();
    const Transform* b = &rb.transform();
    int da = Depth(a), db = Depth(b);
    // An ancestor comes before what it holds.
    for (; da > db; --da) {
        a = a->parent();
        if (a == b) return false;
    }
    for (; db > da; --db) {
        b = b->parent();
        if (b == a) return true;
    }
    if (a == b) return false;
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    const Transform* parent = a->parent();
    if (!parent) return a->gameObject().creationIndex() < b->gameObject().creationIndex();
    for (const Transform* child : parent->children()) {
        if (child == a) return true;
        if (child == b) return false;
    }
    return false;
}
}  // namespace

// From the world's list of rects rather than a walk of every object: the level's objects hold
// none but the labels of a few slabs.
void DrawOrder(const World& world, std::vector<RectTransform*>& out) {
    out.clear();
    for (Component* c : world.rects()) {
        auto* rt = static_cast<RectTransform*>(c);
        if (Shown(*rt)) out.push_back(rt);
    }
    std::sort(out.begin(), out.end(), [](const RectTransform* a, const RectTransform* b) { return DrawnBefore(*a, *b); });
}

// The last hit in drawing order wins.
RectTransform* Raycast(const World& world, const Vector2& screen) {
    RectTransform* best = nullptr;
    for (Component* c : world.rects()) {
        auto* rt = static_cast<RectTransform*>(c);
        if (!Shown(*rt) || !TakesPointer(rt->gameObject()) || !rt->screenRect().Contains(screen)) continue;
        if (!best || DrawnBefore(*best, *rt)) best = rt;
    }
    return best;
}

bool PointerDown(World& world, const Vector2& screen, int pointerId) {
    RectTransform* hit = Raycast(world, screen);
    if (!hit) return false;
    const PointerEventData data{screen, pointerId};
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        GameObject& go = t->gameObject();
        bool handled = false;
        // Index loop: a handler may add components.
        for (std::size_t i = 0; i < go.components().size(); ++i) {
            Component* c = go.components()[i].get();
            auto* handler = dynamic_cast<IPointerDownHandler*>(c);
            if (!handler || !c->isActiveAndEnabled()) continue;
            handled = true;
            try {
                handler->OnPointerDown(data);
            } catch (const std::exception& e) {
                world.ReportException(c, "OnPointerDown", e.what());
            }
        }
        if (handled) break;
    }
    return true;
}

}  // namespace ui
}  // namespace engine
