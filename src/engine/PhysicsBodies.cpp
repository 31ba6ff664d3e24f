// Bodies and joints: how rigidbodies and fixed joints enter Bullet and follow their transforms
// (colliders are PhysicsColliders.cpp).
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


}  // namespace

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
    // Without the gyroscopic term: it keeps a long thin body's spin true as it tumbles, which
    // nobody sees in a part flying off the track, and costs a solve per awake body and step.
    L.body->setFlags((L.body->getFlags() | BT_DISABLE_WORLD_GRAVITY) & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    L.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    L.inWorld = false;
    L.shapeDirty = true;
    L.body->setUserIndex2(kAwake);
    L.watch = AddWatch(b.transform(), b.gameObject(), nullptr, &b);
    btBodies_.push_back(L.body);

    // Colliders below that belonged to nothing or to a body higher up now belong to this one.
    // Walked in place: a part that leaves the stack switches its body on mid-level, and a list
    // of them would come from the heap every time.
    auto adopt = [&](auto& self, const GameObject& go) -> void {
        if (!go.activeInHierarchy()) return;
        for (const auto& component : go.components()) {
            auto* c = dynamic_cast<Collider*>(component.get());
            if (!c || !c->link_->registered || c->link_->orphan || c->link_->body == &b) continue;
            if (FindOwner(*c) == &b) {
                Detach(*c);
                Attach(*c, &b);
            }
        }
        for (const Transform* child : go.transform().children()) self(self, child->gameObject());
    };
    adopt(adopt, b.gameObject());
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
    if (b.isKinematic()) NoteLowest(*body);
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
    if (b.isKinematic()) NoteLowest(*L.body);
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
    if (b.isKinematic()) NoteLowest(*L.body);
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
