/*
 * Decides whether a stepped frame needs drawing by hashing the drawing state of the active objects
 * and comparing it with the hash of the last frame drawn. ShouldDraw first applies the slower pace
 * of a waiting screen, then asks Fingerprint, which feeds each object and its components into one
 * running Hash. The pace rests on the cost reported through Drawn, so the loop should report it
 * after drawing.
 */
#include "app/StillScreen.h"

#include <cstring>

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/UI.h"

namespace app {

namespace {

// FNV-1a over the bytes of what is fed in.
class Hash {
public:
    // Hashes the raw bytes of a value, and for a pointer the address. The overloads below feed
    // vectors and colours member by member, which keeps any padding out of the hash.
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 0x100000001b3ull;
    }
    void Add(const engine::Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const engine::Vector2& v) { Add(v.x), Add(v.y); }
    void Add(const engine::Quaternion& q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
    void Add(const engine::Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void AddMaterial(Hash& h, const engine::Material* m) {
    // The address goes in before the null check, so gaining, losing or swapping a material changes
    // the hash.
    h.Add(m);
    if (!m) return;
    h.Add(m->color);
    h.Add(m->emission);
    h.Add(m->transparent);
}

void AddComponent(Hash& h, const engine::Component& c, double time) {
    h.Add(&c);
    h.Add(c.enabled());
    // A disabled component counts only by its address and flag; changes to its other state cause
    // no redraw.
    if (!c.enabled()) return;
    if (const auto* r = dynamic_cast<const engine::Renderer*>(&c)) {
        AddMaterial(h, r->drawnMaterial());
        if (const auto* m = dynamic_cast<const engine::MeshRenderer*>(r)) {
            h.Add(m->mesh);
            h.Add(m->offset);
            h.Add(m->size);
        } else if (const auto* l = dynamic_cast<const engine::LineRenderer*>(r)) {
            for (const auto& p : l->positions) h.Add(p);
            h.Add(l->width);
            h.Add(l->color);
        }
    } else if (const auto* p = dynamic_cast<const engine::ParticleSystem*>(&c)) {
        // Live particles move every frame.
        h.Add(p->particleCount());
        // Game time differs from frame to frame while it runs, so a playing system forces a redraw
        // even at a constant particle count.
        if (p->isPlaying()) h.Add(time);
    } else if (const auto* rect = dynamic_cast<const engine::RectTransform*>(&c)) {
        h.Add(rect->anchorMin);
        h.Add(rect->anchorMax);
        h.Add(rect->pivot);
        h.Add(rect->anchoredPosition);
        h.Add(rect->sizeDelta);
    } else if (const auto* g = dynamic_cast<const engine::Graphic*>(&c)) {
        h.Add(g->color);
        if (const auto* t = dynamic_cast<const engine::Text*>(g)) {
            h.Add(t->revision());
            h.Add(t->fontSize);
        } else if (const auto* i = dynamic_cast<const engine::Image*>(g)) {
            h.Add(i->fillAmount());
        }
    } else if (const auto* light = dynamic_cast<const engine::Light*>(&c)) {
        h.Add(light->color);
        h.Add(light->intensity);
    }
}

}  // namespace

std::uint64_t StillScreen::Fingerprint(engine::World& world) {
    Hash h;
    const engine::Screen& screen = world.Singleton<engine::Screen>();
    h.Add(screen.width);
    h.Add(screen.height);
    for (const auto& o : world.objects()) {
        if (!o || !o->alive() || !o->activeInHierarchy()) continue;
        h.Add(o.get());
        const engine::Transform& t = o->transform();
        h.Add(t.parent());
        h.Add(t.localPosition());
        h.Add(t.localRotation());
        h.Add(t.localScale());
        for (const auto& c : o->components()) AddComponent(h, *c, world.time());
    }
    return h.value();
}

bool StillScreen::ShouldDraw(engine::World& world, double now, bool waiting) {
    // A negative value means not waiting; the first waiting call starts the clock and a call
    // without waiting resets it.
    if (!waiting) waitingSince_ = -1;
    else if (waitingSince_ < 0) waitingSince_ = now;
    const bool slow = waiting && now - waitingSince_ >= waitingSettle;
    // A frame that cost 0.05 s at a budget of 0.25 holds the next one back until 0.2 s after it.
    // Tested before the fingerprint, this also saves the walk over the world.
    if (slow && now - drawnAt_ < drawCost_ / waitingBudget) return false;
    const std::uint64_t print = Fingerprint(world);
    if (print == last_ && now - drawnAt_ < refresh) return false;
    // Stored only when a frame is to be drawn, so a change held back above still shows as a
    // difference later.
    last_ = print;
    drawnAt_ = now;
    return true;
}

}  // namespace app
