// Trigger pairs: collected from Bullet's manifolds after each step, then delivered as enter, stay and exit.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/FixedJoint.h"
#include "engine/GameObject.h"
#include "engine/PhysicsBridge.h"

namespace engine {

using namespace bullet;
using namespace physics;

// ---------------------------------------------------------------------------------------------
// Triggers

// Bullet keeps contact points from step to step and only drops them once they drift apart
// sideways, so an object that leaves a volume fast along the contact normal would still read as
// inside. Trigger pairs that are computed again this step start from no points; pairs that are
// not (both sides asleep) keep theirs and stay as they were.
void PhysicsWorld::ForgetTriggerContacts() {
    btCollisionDispatcher& d = bt_->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0)
            continue;
        if (bt_->dispatcher.Awake(o0) || bt_->dispatcher.Awake(o1)) m->clearManifold();
    }
}

void PhysicsWorld::CollectTriggerPairs() {
    current_.clear();
    btDispatcher& d = bt_->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0)
            continue;
        const int points = m->getNumContacts();
        int touching = -1;
        for (int p = 0; p < points; ++p)
            if (m->getContactPoint(p).getDistance() <= 0) {
                touching = p;
                break;
            }
        if (touching < 0) continue;
        const btManifoldPoint& pt = m->getContactPoint(touching);
        Collider* a = ColliderOf(o0, pt.m_index0);
        Collider* b = ColliderOf(o1, pt.m_index1);
        if (!a || !b || a == b) continue;
        if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a->GetInstanceID())) << 32) |
                       static_cast<uint32_t>(b->GetInstanceID());
        current_.push_back({key, a, b});
    }
    auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
    std::sort(current_.begin(), current_.end(), byKey);
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                   current_.end());

    // Exits first, so an object that moves from one volume into another leaves before it enters.
    events_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size()) {
        if (j < current_.size() && current_[j].key < pairs_[i].key) ++j;
        else if (j < current_.size() && current_[j].key == pairs_[i].key) ++i, ++j;
        else events_.push_back({pairs_[i].a, pairs_[i].b, TriggerPhase::Exit}), ++i;
    }
    i = j = 0;
    while (j < current_.size()) {
        if (i < pairs_.size() && pairs_[i].key < current_[j].key) ++i;
        else if (i < pairs_.size() && pairs_[i].key == current_[j].key)
            events_.push_back({current_[j].a, current_[j].b, TriggerPhase::Stay}), ++i, ++j;
        else events_.push_back({current_[j].a, current_[j].b, TriggerPhase::Enter}), ++j;
    }
    std::swap(pairs_, current_);
}

void PhysicsWorld::DropPairsOf(const Collider& c) {
    std::erase_if(pairs_, [&](const TriggerPair& p) { return p.a == &c || p.b == &c; });
    // The event being delivered still reaches its second side: the colliders live on to the end of
    // the frame, and a pickup that switches itself off in its handler was still touched.
    if (delivering_)
        for (std::size_t i = delivery_ + 1; i < events_.size(); ++i)
            if (events_[i].a == &c || events_[i].b == &c) events_[i].a = events_[i].b = nullptr;
}

void PhysicsWorld::DeliverTriggerEvents() {
    delivering_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (!events_[i].a) continue;
        Collider& a = *events_[i].a;
        Collider& b = *events_[i].b;
        TriggerPhase phase = events_[i].phase;
        delivery_ = i;
        Deliver(a, b, phase);
        Deliver(b, a, phase);
    }
    delivering_ = false;
    events_.clear();
}

void PhysicsWorld::DeliverTo(GameObject& go, Collider& other, TriggerPhase phase) {
    static constexpr const char* kHook[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    static constexpr Component::Hook kListens[] = {Component::kTriggerEnter, Component::kTriggerStay,
                                                   Component::kTriggerExit};
    if (!go.AnyOverrides(kListens[static_cast<int>(phase)])) return;
    const auto& components = go.components();
    // Like the engine this game was made for, disabled components hear trigger messages too.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->alive() || !c->Overrides(kListens[static_cast<int>(phase)])) continue;
        try {
            switch (phase) {
                case TriggerPhase::Enter: c->OnTriggerEnter(other); break;
                case TriggerPhase::Stay: c->OnTriggerStay(other); break;
                case TriggerPhase::Exit: c->OnTriggerExit(other); break;
            }
        } catch (const std::exception& e) {
            world_->ReportException(c, kHook[static_cast<int>(phase)], e.what());
        } catch (...) {
            world_->ReportException(c, kHook[static_cast<int>(phase)], "unknown exception");
        }
        if (!go.activeInHierarchy()) return;
    }
}

void PhysicsWorld::Deliver(Collider& self, Collider& other, TriggerPhase phase) {
    if (!self.link_->registered) return;
    GameObject& go = self.gameObject();
    Rigidbody* body = self.link_->body;
    GameObject* bodyObject = body && &body->gameObject() != &go ? &body->gameObject() : nullptr;
    if (go.activeInHierarchy()) DeliverTo(go, other, phase);
    if (bodyObject && bodyObject->activeInHierarchy()) DeliverTo(*bodyObject, other, phase);
}

}  // namespace engine
