#include "player/PhysicsWindow.h"

#include <algorithm>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace engine;

namespace {

// The props that woke in a world since its window last looked. It outlives scene loads; what a
// scene left behind reads as missing and is dropped.
struct Announced {
    std::vector<Ref<WindowedProp>> props;
    struct Loose {
        Ref<Rigidbody> body;
        Ref<Component> look;
    };
    std::vector<Loose> loose;
};

// A loose body looked at per step: they move on their own, so each is looked at again in turn.
constexpr std::size_t kLooseLooksPerStep = 4;

void SwitchOffColliders(GameObject& go) {
    for (const auto& c : go.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->enabled()) collider->enabled(false);
    for (Transform* child : go.transform().children()) SwitchOffColliders(child->gameObject());
}

// Where along the track the prop's colliders reach; false when it has none.
bool Span(const GameObject& go, float& minX, float& maxX, bool any = false) {
    for (const auto& c : go.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) {
            const Bounds b = collider->bounds();
            minX = any ? std::min(minX, b.min().x) : b.min().x;
            maxX = any ? std::max(maxX, b.max().x) : b.max().x;
            any = true;
        }
    for (const Transform* child : go.transform().children()) any = Span(child->gameObject(), minX, maxX, any);
    return any;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A prop

void WindowedProp::OnEnable() {
    if (known_) return;
    known_ = true;
    layer_ = gameObject().layer;
    PhysicsWindow::Announce(*this);
}

bool WindowedProp::InPlace() const { return gameObject().layer == layer_; }

void WindowedProp::SwitchOff(GameObject& go, bool bodies) {
    for (const auto& c : go.components()) {
        Component* component = c.get();
        const bool body = dynamic_cast<Rigidbody*>(component) != nullptr;
        if (body != bodies || (!body && !dynamic_cast<Collider*>(component)) || !component->enabled()) continue;
        if (offCount_ == kMostSwitched) return;
        component->enabled(false);
        off_[offCount_++] = component;
    }
    for (Transform* child : go.transform().children()) SwitchOff(child->gameObject(), bodies);
}

void WindowedProp::Leave() {
    if (out_) return;
    out_ = true;
    offCount_ = 0;
    // Bodies before colliders, and back in the same order: a collider switched on finds its body
    // there already and joins it at once.
    SwitchOff(gameObject(), true);
    SwitchOff(gameObject(), false);
}

void WindowedProp::Enter(std::vector<Rigidbody*>& bodies) {
    if (!out_) return;
    out_ = false;
    for (std::size_t i = 0; i < offCount_; ++i)
        if (Component* component = off_[i].lookup()) {
            component->enabled(true);
            if (auto* body = dynamic_cast<Rigidbody*>(component)) bodies.push_back(body);
        }
    offCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// The window

void PhysicsWindow::Announce(WindowedProp& prop) { prop.world().Singleton<Announced>().props.emplace_back(&prop); }
void PhysicsWindow::Loose(Rigidbody& body, Component* look) {
    body.world().Singleton<Announced>().loose.push_back({&body, look});
}

void PhysicsWindow::Awake() {
    props_.reserve(1024);
    passing_.reserve(1024);
    woken_.reserve(64);
    loose_.reserve(1024);
}

void PhysicsWindow::LeaveLooseBehind(float x) {
    auto& fresh = world().Singleton<Announced>().loose;
    for (const auto& l : fresh) loose_.push_back({l.body, l.look});
    fresh.clear();
    for (std::size_t looks = 0; looks < kLooseLooksPerStep && !loose_.empty(); ++looks) {
        if (nextLoose_ >= loose_.size()) nextLoose_ = 0;
        Rigidbody* body = loose_[nextLoose_].body.lookup();
        if (body && body->enabled() && body->transform().position().x >= x - looseBehind) {
            ++nextLoose_;
            continue;
        }
        // Gone, or left behind: it stays where it lies, as it lies, out of the physics world.
        if (body && body->enabled()) {
            body->enabled(false);
            SwitchOffColliders(body->gameObject());
            if (Component* look = loose_[nextLoose_].look.lookup()) look->enabled(false);
        }
        loose_[nextLoose_] = loose_.back();
        loose_.pop_back();
    }
}

int PhysicsWindow::outCount() const {
    int n = 0;
    for (const Entry& e : props_)
        if (e.prop && e.prop->Out()) ++n;
    for (const Entry& e : passing_)
        if (e.prop && e.prop->Out()) ++n;
    return n;
}

void PhysicsWindow::Enter(Entry& e) {
    WindowedProp* prop = e.prop.lookup();
    if (prop && prop->InPlace()) prop->Enter(woken_);
}

void PhysicsWindow::Leave(Entry& e) {
    WindowedProp* prop = e.prop.lookup();
    if (prop && prop->InPlace()) prop->Leave();
}

// Props announced since the last step: out of the physics world unless the window is on them.
void PhysicsWindow::TakeIn(float x) {
    auto& announced = world().Singleton<Announced>().props;
    if (announced.empty()) return;
    bool anyAhead = false, anyPassing = false;
    for (const Ref<WindowedProp>& ref : announced) {
        WindowedProp* prop = ref.lookup();
        Entry e{ref, 0, 0};
        if (!prop || !Span(prop->gameObject(), e.minX, e.maxX)) continue;
        if (e.maxX < x - behind) {
            Leave(e);
        } else if (e.minX > x + ahead) {
            Leave(e);
            props_.push_back(e);
            anyAhead = true;
        } else {
            passing_.push_back(e);
            anyPassing = true;
        }
    }
    announced.clear();
    // The nearest last in each: by where they begin ahead, by where they end passing. A whole
    // level comes at once, so the lists are sorted once rather than inserted into.
    if (anyAhead) std::sort(props_.begin(), props_.end(), [](const Entry& a, const Entry& b) { return a.minX > b.minX; });
    if (anyPassing) std::sort(passing_.begin(), passing_.end(), [](const Entry& a, const Entry& b) { return a.maxX > b.maxX; });
}

void PhysicsWindow::FixedUpdate() {
    const float x = transform().position().x;
    TakeIn(x);
    LeaveLooseBehind(x);
    while (!props_.empty() && props_.back().minX <= x + ahead) {
        Entry e = props_.back();
        props_.pop_back();
        Enter(e);
        auto at = std::upper_bound(passing_.begin(), passing_.end(), e.maxX,
                                   [](float v, const Entry& o) { return v > o.maxX; });
        passing_.insert(at, e);
    }
    while (!passing_.empty() && passing_.back().maxX < x - behind) {
        Leave(passing_.back());
        passing_.pop_back();
    }
    if (woken_.empty()) return;
    // A body that comes back lies where it was laid: it rests there, as it would have long
    // since, rather than settling again for seconds, awake, wherever the character comes.
    Physics::SyncTransforms();
    for (Rigidbody* body : woken_) body->Sleep();
    woken_.clear();
}
