// Colliders: how collider components enter Bullet, on a body or standing alone, and follow their
// transforms and layers (bodies and joints are PhysicsBodies.cpp).
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/GameObject.h"
#include "engine/PhysicsBridge.h"

namespace engine {

using namespace bullet;
using namespace physics;

namespace {

// The shape is sized in world units and carries no centre or pose; callers place it through a
// frame. The caller owns the result. Its user pointer leads back to the collider, which is how a
// child of a compound shape is told apart in casts. The absolute scale lets a mirrored transform,
// with a negative scale, still give positive extents.
btCollisionShape* MakeShape(const Collider& c, const Vector3& scale) {
    Vector3 s = glm::abs(scale);
    btCollisionShape* shape = nullptr;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            // Bullet takes half extents: size 2 at scale -3 gives 2 * 3 * 0.5 = 3. The floor keeps
            // a box flattened to zero from having no thickness.
            Vector3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vector3(1e-4f));
            shape = new btBoxShape(ToBt(half));
            break;
        }
        case Collider::Kind::Sphere: {
            // A sphere stays a sphere under uneven scale, so the largest axis decides: radius 0.5
            // at scale (1, 2, 3) gives 1.5.
            float r = std::max(1e-4f, static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}));
            shape = new btSphereShape(r);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction(), 0, 2);
            float r = std::max(1e-4f, cap.radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
            // The collider's height includes both caps, Bullet's only the stretch between their
            // centres: height 2 and radius 0.5 at scale 1 give 1. A capsule shorter than its two
            // radii ends up as a sphere, with 0 here.
            float h = std::max(0.0f, cap.height() * s[axis] - 2 * r);
            if (axis == 0) shape = new btCapsuleShapeX(r, h);
            else if (axis == 2) shape = new btCapsuleShapeZ(r, h);
            else shape = new btCapsuleShape(r, h);
            break;
        }
    }
    shape->setUserPointer(const_cast<Collider*>(&c));
    return shape;
}

}  // namespace

void physics::FrameInBody(const Collider& c, const Rigidbody& b, Vector3& offset, Quaternion& rotation) {
    const Transform& ct = c.transform();
    const Transform& bt = b.transform();
    Quaternion inv = math::Inverse(bt.rotation());
    // Both positions are in world space, so the offset already includes any scale and is only
    // turned into the body's axes.
    offset = inv * (ct.TransformPoint(c.center()) - bt.position());
    rotation = glm::normalize(inv * ct.rotation());
}

// ---------------------------------------------------------------------------------------------
// Colliders

Rigidbody* PhysicsWorld::FindOwner(const Collider& c) const {
    // The walk starts at the collider's own object, so the nearest body up the hierarchy wins. The
    // binary search relies on bodyByObject_ staying sorted by object pointer.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        const GameObject* go = &t->gameObject();
        auto it = std::lower_bound(bodyByObject_.begin(), bodyByObject_.end(), go,
                                   [](const auto& e, const GameObject* g) { return e.first < g; });
        if (it != bodyByObject_.end() && it->first == go) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Register(Collider& c) {
    auto& L = *c.link_;
    if (L.registered) return;
    L.registered = true;
    L.slot = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    L.layer = c.gameObject().layer;
    L.matrix = matrix_;
    L.scale = c.transform().lossyScale();
    L.shape = MakeShape(c, L.scale);
    L.shapeDirty = false;
    // Attaching comes last because a standalone object takes L.shape as soon as it is made.
    Attach(c, FindOwner(c));
}

void PhysicsWorld::Unregister(Collider& c) {
    auto& L = *c.link_;
    if (!L.registered) return;
    DropPairsOf(c);
    // Detaching must precede the deletion of the shape below, while Bullet objects may still use
    // it.
    Detach(c);
    if (L.queued) std::erase(dirtyColliders_, &c);
    L.queued = false;
    if (L.lowDue) std::erase(lowDue_, &c);
    L.lowDue = false;
    delete L.shape;
    L.shape = nullptr;
    Collider* last = colliders_.back();
    // The last collider fills the gap, so its slot has to be rewritten too. When c is itself the
    // last, this writes it over itself, and its slot is cleared afterwards.
    colliders_[static_cast<std::size_t>(L.slot)] = last;
    last->link_->slot = L.slot;
    colliders_.pop_back();
    L.slot = -1;
    L.registered = false;
    L.orphan = false;
}

void PhysicsWorld::MarkShapeDirty(Collider& c) {
    // An unregistered collider needs no mark, since Register builds its shape from the current
    // values.
    if (!c.link_->registered) return;
    c.link_->shapeDirty = true;
    QueueCollider(c);
}

void PhysicsWorld::QueueCollider(Collider& c) {
    if (c.link_->queued) return;
    c.link_->queued = true;
    dirtyColliders_.push_back(&c);
}

void PhysicsWorld::QueueBody(Rigidbody& b) {
    if (b.link_->queued || !b.link_->registered) return;
    b.link_->queued = true;
    dirtyBodies_.push_back(&b);
}

// Colliders on their body's own object move with the body's watch; the others have their own.
void PhysicsWorld::WatchCollider(Collider& c) {
    auto& L = *c.link_;
    const bool own = L.body && &L.body->gameObject() == &c.gameObject();
    if (own || L.watch >= 0) return;
    L.watch = AddWatch(c.transform(), c.gameObject(), &c, nullptr);
}

int PhysicsWorld::AddWatch(Transform& t, const GameObject& go, Collider* c, Rigidbody* b) {
    const int slot = static_cast<int>(watches_.size());
    // The new watch becomes the head of its transform's list, with the old head as its next. With
    // five watches in all and the transform's head at 2, the new one is 5, its next is 2 and
    // observerSlot becomes 5.
    watches_.push_back({&t, &go, t.version(), go.layer, c, b, t.observerSlot});
    t.observer = this;
    t.observerSlot = slot;
    return slot;
}

// The link that names `watch` in its transform's list of watches.
int* PhysicsWorld::LinkTo(int watch) {
    int* link = &watches_[static_cast<std::size_t>(watch)].transform->observerSlot;
    while (*link != watch) link = &watches_[static_cast<std::size_t>(*link)].next;
    return link;
}

// Removes by moving the last watch into the gap, so indices stay dense but one other watch is
// renumbered. The caller's slot is set to -1, and a negative slot is accepted as nothing to do.
void PhysicsWorld::Unwatch(int& slot) {
    if (slot < 0) return;
    const int gone = slot;
    const int last = static_cast<int>(watches_.size()) - 1;
    {
        Watch& w = watches_[static_cast<std::size_t>(gone)];
        *LinkTo(gone) = w.next;
        if (w.transform->observerSlot < 0) w.transform->observer = nullptr;
        // The queues hold indices, so an entry left behind would soon name whichever watch moves
        // into this place.
        if (w.moveQueued) std::erase(moved_, gone);
        if (w.layerQueued) std::erase(relayered_, gone);
    }
    if (gone != last) {
        // Everything that names the last watch by index must follow it: the list link, both queues
        // and its component's link. Of 6 watches, removing 2 turns 5 into 2. This comes after the
        // unlinking above, as both may share one list.
        Watch& w = watches_[static_cast<std::size_t>(last)];
        *LinkTo(last) = gone;
        if (w.moveQueued) std::replace(moved_.begin(), moved_.end(), last, gone);
        if (w.layerQueued) std::replace(relayered_.begin(), relayered_.end(), last, gone);
        if (w.collider) w.collider->link_->watch = gone;
        else w.body->link_->watch = gone;
        watches_[static_cast<std::size_t>(gone)] = w;
    }
    watches_.pop_back();
    slot = -1;
}

// Queues every watch of `t` once in `queue`, `flag` saying which are in it already.
void PhysicsWorld::Tell(const Transform& t, bool Watch::*flag, std::vector<int>& queue) {
    for (int i = t.observerSlot; i >= 0;) {
        Watch& w = watches_[static_cast<std::size_t>(i)];
        // The flag keeps a transform that moves many times from being queued more than once per
        // watch.
        if (!(w.*flag)) {
            w.*flag = true;
            queue.push_back(i);
        }
        i = w.next;
    }
}

void PhysicsWorld::TransformMoved(Transform& t) { Tell(t, &Watch::moveQueued, moved_); }
void PhysicsWorld::LayerChanged(Transform& t) { Tell(t, &Watch::layerQueued, relayered_); }

void PhysicsWorld::Reattach(Collider& c) {
    if (!c.link_->registered) return;
    // The collider stays registered and keeps its shape; only its ties to Bullet and its body are
    // cut until an owner is sought again.
    Detach(c);
    c.link_->orphan = true;
    ownersDirty_ = true;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* owner) {
    auto& L = *c.link_;
    L.orphan = false;
    L.body = owner;
    // WatchCollider reads L.body to tell whether the body's watch already covers this object, so
    // the owner is set first.
    WatchCollider(c);
    if (c.isTrigger() || !owner) {
        // A trigger on a body is listed there and still gets a collision object of its own.
        if (owner) owner->link_->triggers.push_back(&c);
        AddStandalone(c);
        return;
    }
    owner->link_->solids.push_back(&c);
    // The solid gets no collision object; it is part of the body's shape, which changes with this
    // list.
    TakeOut(*owner);
}

// Undoes Attach in whichever form it took, and leaves the shape alive for a later Attach or for
// Unregister to delete.
void PhysicsWorld::Detach(Collider& c) {
    auto& L = *c.link_;
    if (L.object) RemoveStandalone(c);
    if (Rigidbody* owner = L.body) {
        auto& solids = owner->link_->solids;
        auto it = std::find(solids.begin(), solids.end(), &c);
        if (it != solids.end()) {
            solids.erase(it);
            TakeOut(*owner);
        }
        std::erase(owner->link_->triggers, &c);
    }
    Unwatch(L.watch);
    L.body = nullptr;
    L.childIndex = -1;
}

void PhysicsWorld::AddStandalone(Collider& c) {
    auto& L = *c.link_;
    auto* o = new btCollisionObject();
    o->setCollisionShape(L.shape);
    o->setUserPointer(&c);
    o->setUserIndex(kStandaloneObject);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Never "active" for Bullet: pairs of resting bodies with static colliders cost nothing.
    o->setActivationState(ISLAND_SLEEPING);
    L.object = o;
    L.layer = c.gameObject().layer;
    // The object has no broadphase proxy yet, so its box is not updated here; adding it to the
    // world below does that.
    PlaceStandalone(c, false);
    StartFreshIfEmpty();
    // The group is one bit per layer: layer 5 gives 32. Masking with 31 keeps the shift in range.
    bt_->world.addCollisionObject(o, static_cast<int>(1u << (L.layer & 31)), MaskForLayer(L.layer));
    if (!L.lowDue) {
        L.lowDue = true;
        lowDue_.push_back(&c);
    }
}

void PhysicsWorld::RemoveStandalone(Collider& c) {
    auto& L = *c.link_;
    if (!L.object) return;
    // Waking reads the overlapping pairs, which go when the object leaves the world, so it has to
    // come first.
    WakeTouching(L.object);
    bt_->world.removeCollisionObject(L.object);
    delete L.object;
    L.object = nullptr;
}

// Bullet leaves a sleeping body where it is when what it rests on leaves the world; the dynamic
// bodies whose boxes overlap the leaving object's are woken, so a part falls when its ground goes.
void PhysicsWorld::WakeTouching(const btCollisionObject* o) {
    btBroadphasePairArray& pairs = bt_->world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        btCollisionObject* other = a == o ? b : b == o ? a : nullptr;
        // Without its force argument, activate() leaves static and kinematic bodies as they are.
        if (other && other->getUserIndex() == kBodyObject) other->activate();
    }
}

void PhysicsWorld::PlaceStandalone(Collider& c, bool inWorld) {
    auto& L = *c.link_;
    const Transform& t = c.transform();
    btTransform frame(ToBt(t.rotation()), ToBt(t.TransformPoint(c.center())));
    L.object->setWorldTransform(frame);
    L.object->setInterpolationWorldTransform(frame);
    // The dispatcher counts a standalone object as awake while this is not behind the step count,
    // so a trigger moved by code gets its pairs computed even though it is flagged as sleeping.
    L.movedAtStep = stepCount_;
    if (!inWorld) return;
    bt_->world.updateSingleAabb(L.object);
    NoteLowest(c);
}

// The collider's transform changed (it is not on its body's object).
void PhysicsWorld::ColliderMoved(Collider& c) {
    auto& L = *c.link_;
    GameObject& go = c.gameObject();
    // Re-parenting can hand the collider to another body.
    if (FindOwner(c) != L.body) {
        Detach(c);
        L.orphan = true;
        ownersDirty_ = true;
        return;
    }
    Vector3 s = go.transform().lossyScale();
    // The comparison is with the scale the shape was last sized for, so slow changes add up until
    // they pass the threshold.
    if (glm::any(glm::greaterThan(glm::abs(s - L.scale), Vector3(kFrameEpsilon)))) {
        L.scale = s;
        MarkShapeDirty(c);
        return;
    }
    if (L.object) {
        PlaceStandalone(c, true);
        return;
    }
    if (!L.body) return;
    // A solid collider on a child of its body: the shape follows when the child moves on the body.
    Vector3 offset;
    Quaternion rotation;
    FrameInBody(c, *L.body, offset, rotation);
    // The dot product is taken absolute because q and -q are the same rotation. Its limit lets
    // turns of up to about half a degree pass as unchanged; the stored frame is not updated then,
    // so small moves add up.
    if (glm::length(offset - L.frameOffset) <= kFrameEpsilon &&
        std::abs(glm::dot(rotation, L.frameRotation)) >= 1 - kFrameEpsilon)
        return;
    L.frameOffset = offset;
    L.frameRotation = rotation;
    Rigidbody& b = *L.body;
    if (!b.link_->inWorld) return;  // rebuilt before the next use anyway
    if (b.link_->body->getCollisionShape() == b.link_->compound) {
        // Children are placed relative to the body frame: an offset of (1, 2, 0) with a frame
        // offset of (0, 1, 0) puts the child at (1, 1, 0).
        b.link_->compound->updateChildTransform(L.childIndex, ToBt(offset - b.link_->frameOffset, rotation));
    } else {
        // With a single shape the body's frame is the shape's own frame, so the body itself is
        // placed anew.
        b.link_->frameOffset = offset;
        b.link_->frameRotation = rotation;
        PlaceBody(b, false);
    }
    // The world does not refresh the boxes of resting bodies by itself, so the new extent is
    // handed to the broadphase here.
    bt_->world.updateSingleAabb(b.link_->body);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    auto& L = *c.link_;
    L.shapeDirty = false;
    btCollisionShape* fresh = MakeShape(c, L.scale);
    if (L.object) {
        // The old shape is deleted only once no collision object refers to it; adding again also
        // places the object and reads its layer.
        RemoveStandalone(c);
        delete L.shape;
        L.shape = fresh;
        AddStandalone(c);
    } else {
        // The body's shape may still refer to the old one, so the body is taken out before the
        // deletion.
        if (L.body) TakeOut(*L.body);
        delete L.shape;
        L.shape = fresh;
    }
}

// A changed layer re-enters the broadphase with its new filter.
void PhysicsWorld::ApplyLayer(Watch& w) {
    w.layer = w.object->layer;
    auto refresh = [this](Collider& c) {
        RemoveStandalone(c);
        AddStandalone(c);
    };
    if (Collider* c = w.collider) {
        if (c->link_->object) refresh(*c);
        else if (c->link_->body) {
            // A solid collider has no filter of its own; its layer counts through its body's,
            // which is updated from the queue.
            c->link_->body->link_->filterDirty = true;
            QueueBody(*c->link_->body);
        }
        return;
    }
    Rigidbody& b = *w.body;
    b.link_->filterDirty = true;
    QueueBody(b);
    // Triggers on the body's own object have no watch and depend on this one. Those on child
    // objects have their own and are refreshed through it.
    for (Collider* c : b.link_->triggers)
        if (c->link_->watch < 0 && c->link_->object) refresh(*c);
}

}  // namespace engine
