// Colliders, bodies and joints: how the components enter Bullet and follow their transforms.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/FixedJoint.h"
#include "engine/GameObject.h"
#include "engine/PhysicsBridge.h"

namespace engine {

using namespace bullet;
using namespace physics;

namespace {

// Bullet sends a body to sleep after gDeactivationTime (2 s) under these speeds; its own
// defaults (0.8 m/s, 1 rad/s) would freeze a slowly rolling part in mid-roll.
constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.2f;

// Bullet ignores an unforced activate() on a kinematic object, and one placed by code has no
// velocity, so its sleep timer would run on while it moves: after 2 s it would enter no trigger
// and wake nothing in its way. Moved by code, it is woken by force and its timer starts over.
void KeepAwake(btRigidBody* body) {
    if (body->isKinematicObject()) body->activate(true);
    else body->activate();
}

// A collider's scale can change its shape; smaller differences are float noise.
constexpr float kFrameEpsilon = 1e-5f;

// Bullet damps by (1 - d)^dt per step; the game's drag removes the fraction dt * drag / (1 + dt * drag).
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * dt);
    return math::Clamp01(1.0f - std::pow(perStep, 1.0f / dt));
}

float Volume(const Collider& c, const Vector3& scale) {
    Vector3 s = glm::abs(scale);
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vector3 size = static_cast<const BoxCollider&>(c).size() * s;
            return std::abs(size.x * size.y * size.z);
        }
        case Collider::Kind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            return 4.18879f * r * r * r;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction(), 0, 2);
            float r = cap.radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float h = std::max(0.0f, cap.height() * s[axis] - 2 * r);
            return 3.14159265f * r * r * h + 4.18879f * r * r * r;
        }
    }
    return 0;
}

btCollisionShape* MakeShape(const Collider& c, const Vector3& scale) {
    Vector3 s = glm::abs(scale);
    btCollisionShape* shape = nullptr;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vector3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vector3(1e-4f));
            shape = new btBoxShape(ToBt(half));
            break;
        }
        case Collider::Kind::Sphere: {
            float r = std::max(1e-4f, static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}));
            shape = new btSphereShape(r);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction(), 0, 2);
            float r = std::max(1e-4f, cap.radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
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

// ---------------------------------------------------------------------------------------------
// Colliders

Rigidbody* PhysicsWorld::FindOwner(const Collider& c) const {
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
    Attach(c, FindOwner(c));
}

void PhysicsWorld::Unregister(Collider& c) {
    auto& L = *c.link_;
    if (!L.registered) return;
    DropPairsOf(c);
    Detach(c);
    if (L.queued) std::erase(dirtyColliders_, &c);
    L.queued = false;
    delete L.shape;
    L.shape = nullptr;
    Collider* last = colliders_.back();
    colliders_[static_cast<std::size_t>(L.slot)] = last;
    last->link_->slot = L.slot;
    colliders_.pop_back();
    L.slot = -1;
    L.registered = false;
    L.orphan = false;
}

void PhysicsWorld::MarkShapeDirty(Collider& c) {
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
    L.watch = static_cast<int>(watches_.size());
    watches_.push_back({&c.transform(), &c.gameObject(), c.transform().version(), c.gameObject().layer, &c, nullptr});
}

void PhysicsWorld::Unwatch(int& slot) {
    if (slot < 0) return;
    Watch& last = watches_.back();
    if (last.collider) last.collider->link_->watch = slot;
    else last.body->link_->watch = slot;
    watches_[static_cast<std::size_t>(slot)] = last;
    watches_.pop_back();
    slot = -1;
}

void PhysicsWorld::Reattach(Collider& c) {
    if (!c.link_->registered) return;
    Detach(c);
    c.link_->orphan = true;
    ownersDirty_ = true;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* owner) {
    auto& L = *c.link_;
    L.orphan = false;
    L.body = owner;
    WatchCollider(c);
    if (c.isTrigger() || !owner) {
        if (owner) owner->link_->triggers.push_back(&c);
        AddStandalone(c);
        return;
    }
    owner->link_->solids.push_back(&c);
    TakeOut(*owner);
}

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
    PlaceStandalone(c, false);
    StartFreshIfEmpty();
    bt_->world.addCollisionObject(o, static_cast<int>(1u << (L.layer & 31)), MaskForLayer(L.layer));
}

void PhysicsWorld::RemoveStandalone(Collider& c) {
    auto& L = *c.link_;
    if (!L.object) return;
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
        if (other && other->getUserIndex() == kBodyObject) other->activate();
    }
}

void PhysicsWorld::PlaceStandalone(Collider& c, bool inWorld) {
    auto& L = *c.link_;
    const Transform& t = c.transform();
    btTransform frame(ToBt(t.rotation()), ToBt(t.TransformPoint(c.center())));
    L.object->setWorldTransform(frame);
    L.object->setInterpolationWorldTransform(frame);
    L.movedAtStep = stepCount_;
    if (inWorld) bt_->world.updateSingleAabb(L.object);
}

// The collider's shape in the frame of its body's object.
static void FrameInBody(const Collider& c, const Rigidbody& b, Vector3& offset, Quaternion& rotation) {
    const Transform& ct = c.transform();
    const Transform& bt = b.transform();
    Quaternion inv = math::Inverse(bt.rotation());
    offset = inv * (ct.TransformPoint(c.center()) - bt.position());
    rotation = glm::normalize(inv * ct.rotation());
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
    if (glm::length(offset - L.frameOffset) <= kFrameEpsilon &&
        std::abs(glm::dot(rotation, L.frameRotation)) >= 1 - kFrameEpsilon)
        return;
    L.frameOffset = offset;
    L.frameRotation = rotation;
    Rigidbody& b = *L.body;
    if (!b.link_->inWorld) return;  // rebuilt before the next use anyway
    if (b.link_->body->getCollisionShape() == b.link_->compound) {
        b.link_->compound->updateChildTransform(L.childIndex, ToBt(offset - b.link_->frameOffset, rotation));
    } else {
        b.link_->frameOffset = offset;
        b.link_->frameRotation = rotation;
        PlaceBody(b, false);
    }
    bt_->world.updateSingleAabb(b.link_->body);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    auto& L = *c.link_;
    L.shapeDirty = false;
    btCollisionShape* fresh = MakeShape(c, L.scale);
    if (L.object) {
        RemoveStandalone(c);
        delete L.shape;
        L.shape = fresh;
        AddStandalone(c);
    } else {
        if (L.body) TakeOut(*L.body);
        delete L.shape;
        L.shape = fresh;
    }
}

// Layers are plain fields of objects; a changed one re-enters the broadphase with its new filter.
void PhysicsWorld::LayerChanged(Watch& w) {
    w.layer = w.object->layer;
    auto refresh = [this](Collider& c) {
        RemoveStandalone(c);
        AddStandalone(c);
    };
    if (Collider* c = w.collider) {
        if (c->link_->object) refresh(*c);
        else if (c->link_->body) {
            c->link_->body->link_->filterDirty = true;
            QueueBody(*c->link_->body);
        }
        return;
    }
    Rigidbody& b = *w.body;
    b.link_->filterDirty = true;
    QueueBody(b);
    for (Collider* c : b.link_->triggers)
        if (c->link_->watch < 0 && c->link_->object) refresh(*c);
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Register(Rigidbody& b) {
    auto& L = *b.link_;
    if (L.registered) return;
    L.registered = true;
    L.slot = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    const GameObject* go = &b.gameObject();
    auto it = std::lower_bound(bodyByObject_.begin(), bodyByObject_.end(), go,
                               [](const auto& e, const GameObject* g) { return e.first < g; });
    bodyByObject_.insert(it, {go, &b});

    L.compound = new btCompoundShape(false, 1);  // no child tree: querying one allocates
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, L.compound);
    L.body = new btRigidBody(info);
    L.body->setUserPointer(&b);
    L.body->setUserIndex(kBodyObject);
    L.body->setFlags(L.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    L.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    L.inWorld = false;
    L.shapeDirty = true;
    L.body->setUserIndex2(kAwake);
    L.watch = static_cast<int>(watches_.size());
    watches_.push_back({&b.transform(), &b.gameObject(), b.transform().version(), b.gameObject().layer, nullptr, &b});
    btBodies_.push_back(L.body);

    // Colliders below that belonged to nothing or to a body higher up now belong to this one.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
        if (!c->link_->registered || c->link_->orphan || c->link_->body == &b) continue;
        if (FindOwner(*c) == &b) {
            Detach(*c);
            Attach(*c, &b);
        }
    }
    RebuildBody(b);
    L.body->setLinearVelocity(ToBt(b.pendingVelocity_));
    L.body->setAngularVelocity(ToBt(b.pendingAngularVelocity_));
    if (b.pendingForce_ != Vector3(0)) L.body->applyCentralForce(ToBt(b.pendingForce_));
    if (b.pendingTorque_ != Vector3(0)) L.body->applyTorque(ToBt(b.pendingTorque_));
    b.pendingVelocity_ = b.pendingAngularVelocity_ = b.pendingForce_ = b.pendingTorque_ = Vector3(0);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    auto& L = *b.link_;
    if (!L.registered) return;
    b.pendingVelocity_ = FromBt(L.body->getLinearVelocity());
    b.pendingAngularVelocity_ = FromBt(L.body->getAngularVelocity());
    for (FixedJoint* j : joints_)
        if (j->ownBody_ == &b || j->otherBody_ == &b) DestroyConstraint(*j);
    auto it = std::find_if(bodyByObject_.begin(), bodyByObject_.end(), [&](const auto& e) { return e.second == &b; });
    if (it != bodyByObject_.end()) bodyByObject_.erase(it);
    // Its colliders find their new owner (or none) before the next step or query.
    for (Collider* c : L.triggers) {
        RemoveStandalone(*c);
        c->link_->body = nullptr;
        c->link_->orphan = true;
    }
    for (Collider* c : L.solids) {
        c->link_->body = nullptr;
        c->link_->childIndex = -1;
        c->link_->orphan = true;
    }
    if (!L.triggers.empty() || !L.solids.empty()) ownersDirty_ = true;
    L.triggers.clear();
    L.solids.clear();
    if (L.inWorld) {
        WakeTouching(L.body);
        bt_->world.removeRigidBody(L.body);
    }
    L.inWorld = false;
    Unwatch(L.watch);
    if (L.queued) std::erase(dirtyBodies_, &b);
    L.queued = false;
    delete L.body;
    L.body = nullptr;
    delete L.compound;
    L.compound = nullptr;
    Rigidbody* last = bodies_.back();
    bodies_[static_cast<std::size_t>(L.slot)] = last;
    btBodies_[static_cast<std::size_t>(L.slot)] = btBodies_.back();
    last->link_->slot = L.slot;
    bodies_.pop_back();
    btBodies_.pop_back();
    L.slot = -1;
    L.registered = false;
}

void PhysicsWorld::TakeOut(Rigidbody& b) {
    auto& L = *b.link_;
    if (!L.body) return;
    if (L.inWorld) {
        WakeTouching(L.body);
        bt_->world.removeRigidBody(L.body);
        L.inWorld = false;
    }
    // The compound may name shapes that are about to go; it is refilled on rebuild.
    for (int i = L.compound->getNumChildShapes(); i-- > 0;) L.compound->removeChildShapeByIndex(i);
    L.body->setCollisionShape(L.compound);
    L.shapeDirty = true;
    QueueBody(b);
}

void PhysicsWorld::PlaceBody(Rigidbody& b, bool keepVelocity) {
    auto& L = *b.link_;
    const Transform& t = b.transform();
    Quaternion rot = t.rotation();
    btTransform frame(ToBt(glm::normalize(rot * L.frameRotation)), ToBt(t.position() + rot * L.frameOffset));
    L.body->setWorldTransform(frame);
    L.body->setInterpolationWorldTransform(frame);
    if (!keepVelocity && b.isKinematic()) {
        L.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        L.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    // Only the write-back of a dynamic body reads these, and a kinematic body turns dynamic only
    // through a rebuild, which places it again; the quaternion out of the basis is not cheap.
    if (!L.body->isKinematicObject()) {
        L.writtenOrigin = FromBt(frame.getOrigin());
        L.writtenRotation = FromBt(frame.getRotation());
    }
}

void PhysicsWorld::RebuildBody(Rigidbody& b) {
    auto& L = *b.link_;
    btRigidBody* body = L.body;
    btVector3 linear = body->getLinearVelocity();
    btVector3 angular = body->getAngularVelocity();
    if (L.inWorld) bt_->world.removeRigidBody(body);
    L.inWorld = false;
    for (int i = L.compound->getNumChildShapes(); i-- > 0;) L.compound->removeChildShapeByIndex(i);

    // Shapes in the object's frame; one shape is the body itself, several share a compound
    // around their volume-weighted centre, which is the centre of mass.
    btCollisionShape* shape = L.compound;
    if (L.solids.size() == 1) {
        Collider& c = *L.solids[0];
        FrameInBody(c, b, c.link_->frameOffset, c.link_->frameRotation);
        c.link_->childIndex = 0;
        L.frameOffset = c.link_->frameOffset;
        L.frameRotation = c.link_->frameRotation;
        shape = c.link_->shape;
    } else {
        Vector3 weighted{0};
        float total = 0;
        for (Collider* c : L.solids) {
            FrameInBody(*c, b, c->link_->frameOffset, c->link_->frameRotation);
            float vol = Volume(*c, c->link_->scale);
            weighted += c->link_->frameOffset * vol;
            total += vol;
        }
        Vector3 com{0};
        if (total > 0) com = weighted / total;
        else if (!L.solids.empty()) {
            for (Collider* c : L.solids) com += c->link_->frameOffset;
            com /= static_cast<float>(L.solids.size());
        }
        L.frameOffset = com;
        L.frameRotation = math::Identity();
        for (std::size_t i = 0; i < L.solids.size(); ++i) {
            Collider& c = *L.solids[i];
            c.link_->childIndex = static_cast<int>(i);
            L.compound->addChildShape(ToBt(c.link_->frameOffset - com, c.link_->frameRotation), c.link_->shape);
        }
    }
    b.centerOfMass_ = L.frameOffset;
    body->setCollisionShape(shape);

    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic()) {
        // setMassProps changes only the local inertia; the world inverse inertia the solver
        // reads is the one of the body's dynamic past until updateInertiaTensor. Left so, the
        // solver lets a contact off the centre turn the kinematic body away under what lands on
        // it, and a part that falls with any sideways motion sinks through it.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->updateInertiaTensor();
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        linear = angular = btVector3(0, 0, 0);
    }
    body->setCollisionFlags(flags);
    ApplySettings(b);
    PlaceBody(b, false);
    PlaceOwnColliders(b);
    if (L.watch >= 0) watches_[static_cast<std::size_t>(L.watch)].version = b.transform().version();

    UpdateFilter(b);
    StartFreshIfEmpty();
    bt_->world.addRigidBody(body, L.group, L.mask);
    L.inWorld = true;
    L.shapeDirty = false;
    L.filterDirty = false;
    body->setLinearVelocity(linear);
    body->setAngularVelocity(angular);
    body->activate(true);
    L.body->setUserIndex2(kAwake);
}

void PhysicsWorld::UpdateFilter(Rigidbody& b) {
    auto& L = *b.link_;
    uint32_t group = 0, mask = 0;
    for (Collider* c : L.solids) {
        int layer = c->gameObject().layer & 31;
        c->link_->layer = layer;
        group |= 1u << layer;
        mask |= matrix_[layer];
    }
    L.objectLayer = b.gameObject().layer & 31;
    if (L.solids.empty()) {
        group = 1u << L.objectLayer;
        mask = matrix_[L.objectLayer];
    }
    L.group = static_cast<int>(group);
    L.mask = static_cast<int>(mask);
}

void PhysicsWorld::ApplySettings(Rigidbody& b) {
    auto& L = *b.link_;
    btRigidBody* body = L.body;
    if (!body) return;
    const float dt = world_->fixedDeltaTime();
    body->setDamping(DampingFor(b.drag(), dt), DampingFor(b.angularDrag(), dt));
    bool falls = b.useGravity() && !b.isKinematic();
    body->setGravity(falls ? ToBt(gravity_) : btVector3(0, 0, 0));
    RigidbodyConstraints k = b.constraints();
    auto free = [&](RigidbodyConstraints f) { return HasFlag(k, f) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                    free(RigidbodyConstraints::FreezePositionY),
                                    free(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                     free(RigidbodyConstraints::FreezeRotationY),
                                     free(RigidbodyConstraints::FreezeRotationZ)));
    if (!b.isKinematic()) {
        btVector3 inertia(0, 0, 0);
        const float mass = std::max(1e-7f, b.mass());
        if (!L.solids.empty()) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        // A body without shapes turns like a unit cube rather than not at all.
        if (L.solids.empty() || inertia.fuzzyZero()) inertia.setValue(mass / 6, mass / 6, mass / 6);
        body->setMassProps(mass, inertia);
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        body->updateInertiaTensor();
    }
}

void PhysicsWorld::ApplyKinematic(Rigidbody& b) {
    auto& L = *b.link_;
    if (!L.registered) return;
    L.body->setLinearVelocity(btVector3(0, 0, 0));
    L.body->setAngularVelocity(btVector3(0, 0, 0));
    // Pairs with this body were decided for its old kind; it re-enters the broadphase. Its trigger
    // pairs are kept: the next step finds them again (a stay) or not (an exit), never a new enter.
    for (Collider* c : L.triggers) {
        RemoveStandalone(*c);
        AddStandalone(*c);
    }
    TakeOut(b);
}

// Triggers and shapes on the body's own object follow the body's watch.
void PhysicsWorld::PlaceOwnColliders(Rigidbody& b) {
    for (Collider* c : b.link_->triggers)
        if (c->link_->watch < 0 && c->link_->object) PlaceStandalone(*c, true);
}

// The body's object moved by code: the body jumps there (a dynamic body keeps its velocities).
void PhysicsWorld::BodyMoved(Rigidbody& b) {
    auto& L = *b.link_;
    const GameObject& go = b.gameObject();
    bool rescaled = false;
    // The object's scale walks its parents; it is needed at most once per move.
    bool scaled = false;
    Vector3 s{1};
    auto scale = [&] {
        if (!scaled) s = go.transform().lossyScale();
        scaled = true;
    };
    for (Collider* c : L.solids) {
        if (&c->gameObject() != &go) continue;
        scale();
        if (glm::any(glm::greaterThan(glm::abs(s - c->link_->scale), Vector3(kFrameEpsilon)))) {
            c->link_->scale = s;
            MarkShapeDirty(*c);
            rescaled = true;
        }
    }
    for (Collider* c : L.triggers) {
        if (c->link_->watch >= 0) continue;
        scale();
        if (glm::any(glm::greaterThan(glm::abs(s - c->link_->scale), Vector3(kFrameEpsilon)))) {
            c->link_->scale = s;
            MarkShapeDirty(*c);
        }
    }
    PlaceOwnColliders(b);
    if (rescaled || L.shapeDirty || !L.inWorld) return;  // placed when rebuilt
    PlaceBody(b, false);
    KeepAwake(L.body);
    bt_->world.updateSingleAabb(L.body);
}

// Work queued for a body; false when some of it waits for the next physics step.
bool PhysicsWorld::UpdateBody(Rigidbody& b, bool forStep) {
    auto& L = *b.link_;
    if (L.shapeDirty) {
        RebuildBody(b);
    } else if (L.filterDirty) {
        const int group = L.group, mask = L.mask;
        UpdateFilter(b);
        L.filterDirty = false;
        if ((group != L.group || mask != L.mask) && L.inWorld) {
            bt_->world.removeRigidBody(L.body);
            bt_->world.addRigidBody(L.body, L.group, L.mask);
        }
    }
    if (!b.hasMovePosition_ && !b.hasMoveRotation_) return true;
    if (!forStep) return false;
    Transform& t = b.transform();
    Vector3 p = b.hasMovePosition_ ? b.movePosition_ : t.position();
    Quaternion q = b.hasMoveRotation_ ? b.moveRotation_ : t.rotation();
    b.hasMovePosition_ = b.hasMoveRotation_ = false;
    t.SetPositionAndRotation(p, q);
    watches_[static_cast<std::size_t>(L.watch)].version = t.version();
    PlaceOwnColliders(b);
    btTransform frame(ToBt(glm::normalize(q * L.frameRotation)), ToBt(p + q * L.frameOffset));
    // A kinematic body keeps its previous pose as the start of the move, so Bullet gives it the
    // velocity of the move and it pushes what it meets.
    L.body->setWorldTransform(frame);
    if (!b.isKinematic()) L.body->setInterpolationWorldTransform(frame);
    KeepAwake(L.body);
    bt_->world.updateSingleAabb(L.body);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::Register(FixedJoint& j) {
    if (j.slot_ >= 0) return;
    j.slot_ = static_cast<int>(joints_.size());
    joints_.push_back(&j);
    j.dirty_ = true;
}

void PhysicsWorld::Unregister(FixedJoint& j) {
    if (j.slot_ < 0) return;
    DestroyConstraint(j);
    FixedJoint* last = joints_.back();
    joints_[static_cast<std::size_t>(j.slot_)] = last;
    last->slot_ = j.slot_;
    joints_.pop_back();
    j.slot_ = -1;
}

void PhysicsWorld::DestroyConstraint(FixedJoint& j) {
    if (!j.constraint_) return;
    bt_->world.removeConstraint(j.constraint_);
    delete j.constraint_;
    j.constraint_ = nullptr;
    j.ownBody_ = j.otherBody_ = nullptr;
    j.dirty_ = true;
}

void PhysicsWorld::SyncJoints() {
    for (FixedJoint* j : joints_) {
        Rigidbody* own = j->GetComponent<Rigidbody>();
        Rigidbody* other = j->connectedBody_.lookup();
        const bool wantsOther = j->connectedBody_ == nullptr ? false : true;
        const bool ready = own && own->link_->inWorld && (!wantsOther || (other && other->link_->inWorld));
        if (j->constraint_ && (!ready || own != j->ownBody_ || other != j->otherBody_)) DestroyConstraint(*j);
        if (j->constraint_ || !ready) continue;
        btRigidBody& a = *own->link_->body;
        btRigidBody& b = other ? *other->link_->body : bt_->anchor;
        // Each body's frame at the joint: the relative pose they have now is the one held.
        btTransform frameInA = btTransform::getIdentity();
        btTransform frameInB = b.getWorldTransform().inverse() * a.getWorldTransform();
        j->constraint_ = new btFixedConstraint(a, b, frameInA, frameInB);
        j->ownBody_ = own;
        j->otherBody_ = other;
        j->dirty_ = false;
        bt_->world.addConstraint(j->constraint_, true);
    }
}

}  // namespace engine
