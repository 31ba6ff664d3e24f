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

// How trigger pairs are kept. Two designs were weighed:
// - Bullet's ghost objects (btPairCachingGhostObject) keep each trigger's overlapping pairs, but
//   by bounding boxes only: the touching test would still be ours, per trigger and per step,
//   and a ghost is its own kind of collision object, so every body with a trigger on it would
//   change shape in Bullet, and queries and the collision matrix would need a second path.
// - Marking what Bullet computes: the dispatcher visits every broadphase pair anyway and computes
//   only pairs with a side awake. Our near callback sees exactly those trigger pairs as they are
//   computed and notes the ones that touch; a watch on the pair cache notes the trigger pairs
//   that leave the broadphase. After the step only the pairs that were overlapping are walked:
//   one that touches is a stay, one that was computed or left without touching is an exit, and
//   one that was not computed (both sides asleep) has not changed and stays as it was.
// The second keeps the collision objects as they are and costs per step only what is awake or
// was overlapping; it is the one built. Nothing scans all of Bullet's manifolds or pairs.
//
// Bullet keeps contact points from step to step and only drops them once they drift apart
// sideways, so an object that leaves a volume fast along the contact normal would still read as
// inside: a trigger pair that is computed again starts from no points.
struct TriggerPairHooks {
    static bool IsTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
        return ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    }
    static PhysicsWorld::ObjectPair Ordered(const btCollisionObject* a, const btCollisionObject* b) {
        return a < b ? PhysicsWorld::ObjectPair{a, b} : PhysicsWorld::ObjectPair{b, a};
    }
    static void Computed(PhysicsWorld& w, const btCollisionObject* o0, const btCollisionObject* o1,
                         btManifoldArray& manifolds) {
        const PhysicsWorld::ObjectPair objects = Ordered(o0, o1);
        w.computed_.push_back(objects);
        for (int i = 0; i < manifolds.size(); ++i) {
            const btPersistentManifold* m = manifolds[i];
            const int points = m->getNumContacts();
            int touching = -1;
            for (int p = 0; p < points; ++p)
                if (m->getContactPoint(p).getDistance() <= 0) {
                    touching = p;
                    break;
                }
            if (touching < 0) continue;
            const btManifoldPoint& pt = m->getContactPoint(touching);
            Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
            uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a->GetInstanceID())) << 32) |
                           static_cast<uint32_t>(b->GetInstanceID());
            w.current_.push_back({key, a, b, objects.lo, objects.hi});
        }
    }
    static void Removed(PhysicsWorld& w, const btCollisionObject* lo, const btCollisionObject* hi) {
        w.removed_.push_back({lo, hi});
    }
};

void PhysicsWorld::Bullet::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                        const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto& d = static_cast<Dispatcher&>(dispatcher);
    // Most pairs rest (a part asleep on the track): they are turned away here, with one test.
    if (!d.needsCollision(o0, o1)) return;
    if (!TriggerPairHooks::IsTriggerPair(o0, o1)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    btManifoldArray& manifolds = d.manifolds;
    if (pair.m_algorithm) {
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    manifolds.resize(0);
    if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(manifolds);
    TriggerPairHooks::Computed(d.owner(), o0, o1, manifolds);
}

void* PhysicsWorld::Bullet::PairWatch::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (TriggerPairHooks::IsTriggerPair(o0, o1)) {
        const ObjectPair objects = TriggerPairHooks::Ordered(o0, o1);
        TriggerPairHooks::Removed(owner_, objects.lo, objects.hi);
    }
    return nullptr;
}

void PhysicsWorld::Bullet::PairWatch::removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) {
    TriggerPairHooks::Removed(owner_, static_cast<const btCollisionObject*>(p->m_clientObject), nullptr);
}

void PhysicsWorld::CollectTriggerPairs() {
    auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
    std::sort(current_.begin(), current_.end(), byKey);
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                   current_.end());
    std::sort(computed_.begin(), computed_.end());
    std::sort(removed_.begin(), removed_.end());
    // A pair that no longer touches is gone when Bullet computed it or dropped it; otherwise both
    // sides slept through the step and it is as it was.
    auto changed = [this](const TriggerPair& p) {
        const ObjectPair objects{p.lo, p.hi};
        if (std::binary_search(computed_.begin(), computed_.end(), objects)) return true;
        if (removed_.empty()) return false;
        if (std::binary_search(removed_.begin(), removed_.end(), objects)) return true;
        return std::binary_search(removed_.begin(), removed_.end(), ObjectPair{p.lo, nullptr}) ||
               std::binary_search(removed_.begin(), removed_.end(), ObjectPair{p.hi, nullptr});
    };

    // Exits first, so an object that moves from one volume into another leaves before it enters.
    events_.clear();
    next_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size()) {
        if (j < current_.size() && current_[j].key < pairs_[i].key) ++j;
        else if (j < current_.size() && current_[j].key == pairs_[i].key) ++i, ++j;
        else {
            if (changed(pairs_[i])) events_.push_back({pairs_[i].a, pairs_[i].b, TriggerPhase::Exit});
            ++i;
        }
    }
    i = j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j >= current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
            if (!changed(pairs_[i])) {
                events_.push_back({pairs_[i].a, pairs_[i].b, TriggerPhase::Stay});
                next_.push_back(pairs_[i]);
            }
            ++i;
        } else if (i < pairs_.size() && pairs_[i].key == current_[j].key) {
            events_.push_back({current_[j].a, current_[j].b, TriggerPhase::Stay});
            next_.push_back(current_[j]);
            ++i, ++j;
        } else {
            events_.push_back({current_[j].a, current_[j].b, TriggerPhase::Enter});
            next_.push_back(current_[j]);
            ++j;
        }
    }
    std::swap(pairs_, next_);
    current_.clear();
    computed_.clear();
    removed_.clear();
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
