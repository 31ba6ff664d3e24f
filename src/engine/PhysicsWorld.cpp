// The physics world's life, settings and step: sync what code changed, step Bullet, write dynamic poses back.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/FixedJoint.h"
#include "engine/GameObject.h"
#include "engine/PhysicsBridge.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace engine {

using namespace bullet;
using namespace physics;

// The collider a Bullet object (and a part of a compound shape) stands for.
Collider* physics::ColliderOf(const btCollisionObject* o, int part) {
    if (o->getUserIndex() == kStandaloneObject) return static_cast<Collider*>(o->getUserPointer());
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (part < 0 || part >= compound->getNumChildShapes()) return nullptr;
        return static_cast<Collider*>(compound->getChildShape(part)->getUserPointer());
    }
    return static_cast<Collider*>(shape->getUserPointer());
}

// ---------------------------------------------------------------------------------------------
// Life

namespace {
struct PhysicsSlot { PhysicsWorld* physics = nullptr; };
}

// Bullet filters pairs per collision object, and a body with several solid colliders is one
// object whose filter lets through what any of its colliders may meet; the pairs of its shapes
// are held to the matrix here, so each collider keeps its own layer's rules.
bool PhysicsWorld::Bullet::ShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const Collider*>(s0->getUserPointer());
    auto* b = static_cast<const Collider*>(s1->getUserPointer());
    if (!a || !b) return true;
    const ColliderLink& la = *a->link_;
    const ColliderLink& lb = *b->link_;
    if (!la.matrix) return true;
    return (la.matrix[la.layer & 31] & (1u << (lb.layer & 31))) != 0;
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    auto& slot = world.Singleton<PhysicsSlot>();
    if (!slot.physics) slot.physics = &world.AddSystem(std::make_unique<PhysicsWorld>(world));
    return *slot.physics;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(&world) {
    bullet::InstallAllocator();
    gCompoundChildShapePairCallback = &Bullet::ShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &Bullet::ShapesMayCollide;
    bt_ = std::make_unique<Bullet>(*this);
    for (auto& row : matrix_) row = ~0u;
    bt_->world.setGravity(ToBt(gravity_));
    lastDt_ = world.fixedDeltaTime();
    pairs_.reserve(64);
    current_.reserve(64);
    next_.reserve(64);
    computed_.reserve(64);
    removed_.reserve(64);
    dirtyColliders_.reserve(256);
    moved_.reserve(1024);
    relayered_.reserve(256);
    pending_.reserve(1280);
    dirtyBodies_.reserve(256);
    events_.reserve(64);
    lowDue_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally unregister before the world goes; whatever is left is taken out here.
    while (!joints_.empty()) Unregister(*joints_.back());
    while (!colliders_.empty()) Unregister(*colliders_.back());
    while (!bodies_.empty()) Unregister(*bodies_.back());
    bt_->world.getPairCache()->setInternalGhostPairCallback(nullptr);
    auto& slot = world_->Singleton<PhysicsSlot>();
    if (slot.physics == this) slot.physics = nullptr;
}

void PhysicsWorld::OnSceneUnloading() {
    freshDue_ = true;
    lowest_ = std::numeric_limits<float>::infinity();
    for (Collider* c : lowDue_) c->link_->lowDue = false;
    lowDue_.clear();
    pairs_.clear();
    current_.clear();
    computed_.clear();
    removed_.clear();
    events_.clear();
}

// Bullet numbers its broadphase proxies from a counter and keeps its tree and solver state from
// step to step, and the order it visits pairs in follows them: a scene that starts on a world that
// emptied starts from Bullet's first state, so it plays the same whichever scenes came before.
void PhysicsWorld::StartFreshIfEmpty() {
    if (!freshDue_) return;
    freshDue_ = false;
    if (bt_->world.getNumCollisionObjects() != 0 || bt_->world.getNumConstraints() != 0) return;
    bt_->broadphase.resetPool(&bt_->dispatcher);
    bt_->broadphase.m_deferedcollide = true;  // the pool's reset clears it
    bt_->solver.reset();
}

// ---------------------------------------------------------------------------------------------
// Settings

void PhysicsWorld::gravity(const Vector3& g) {
    gravity_ = g;
    bt_->world.setGravity(ToBt(g));
    for (Rigidbody* b : bodies_) {
        ApplySettings(*b);
        if (b->link_->body) b->link_->body->activate();
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
    if (ignore) {
        matrix_[layer1] &= ~bit2;
        matrix_[layer2] &= ~bit1;
    } else {
        matrix_[layer1] |= bit2;
        matrix_[layer2] |= bit1;
    }
    // Pairs are decided when objects enter the broadphase, so everything re-enters it.
    for (Collider* c : colliders_)
        if (c->link_->object) {
            RemoveStandalone(*c);
            AddStandalone(*c);
        }
    for (Rigidbody* b : bodies_) {
        b->link_->filterDirty = true;
        QueueBody(*b);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (matrix_[layer1] & (1u << layer2)) == 0;
}

int PhysicsWorld::awakeBodyCount() const {
    int n = 0;
    for (Rigidbody* b : bodies_)
        if (b->link_->inWorld && !b->isKinematic() && b->link_->body->isActive()) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::AttachOrphans() {
    ownersDirty_ = false;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (!c.link_->orphan) continue;
        c.link_->scale = c.transform().lossyScale();
        Attach(c, FindOwner(c));
    }
}

// The layers of what a watch places when it moves: its collider, or its body's shapes and the
// triggers on the body's own object.
uint32_t PhysicsWorld::LayersOf(const Watch& w) const {
    auto bit = [](const Collider& c) { return 1u << (c.gameObject().layer & 31); };
    if (w.collider) return bit(*w.collider);
    const BodyLink& L = *w.body->link_;
    uint32_t bits = 1u << (w.object->layer & 31);
    for (const Collider* c : L.solids) bits |= bit(*c);
    for (const Collider* c : L.triggers)
        if (c->link_->watch < 0) bits |= bit(*c);
    return bits;
}

void PhysicsWorld::Sync(bool forStep, uint32_t layers) {
    if (ownersDirty_) AttachOrphans();
    // Only watches told of a move (and, for a step, of a layer) can have changed. A cast needs
    // only those it can hit; the rest wait for the step (or a cast that sees them). Backwards: a
    // collider that changes owner leaves its watch, and the watch moved into its place has been
    // seen already.
    pending_.clear();
    std::size_t waiting = 0;
    for (int i : moved_) {
        Watch& w = watches_[static_cast<std::size_t>(i)];
        if (forStep || (LayersOf(w) & layers) != 0) {
            w.moveQueued = false;
            pending_.push_back(i);
        } else {
            moved_[waiting++] = i;
        }
    }
    moved_.resize(waiting);
    if (forStep) {
        pending_.insert(pending_.end(), relayered_.begin(), relayered_.end());
        for (int i : relayered_) watches_[static_cast<std::size_t>(i)].layerQueued = false;
        relayered_.clear();
    }
    std::sort(pending_.begin(), pending_.end(), std::greater<>());
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    for (int at : pending_) {
        const auto i = static_cast<std::size_t>(at);
        if (i >= watches_.size()) continue;
        Watch& w = watches_[i];
        if (forStep && w.object->layer != w.layer) ApplyLayer(watches_[i]);
        const uint32_t v = w.transform->version();
        if (v == w.version) continue;
        w.version = v;
        if (w.collider) ColliderMoved(*w.collider);
        else BodyMoved(*w.body);
    }
    if (ownersDirty_) AttachOrphans();
    for (std::size_t i = 0; i < dirtyColliders_.size(); ++i) {
        Collider& c = *dirtyColliders_[i];
        c.link_->queued = false;
        if (c.link_->registered && c.link_->shapeDirty) RebuildCollider(c);
    }
    dirtyColliders_.clear();
    if (forStep && lastDt_ != world_->fixedDeltaTime()) {
        lastDt_ = world_->fixedDeltaTime();
        for (Rigidbody* b : bodies_) ApplySettings(*b);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) {
        Rigidbody& b = *dirtyBodies_[i];
        if (UpdateBody(b, forStep)) b.link_->queued = false;
        else dirtyBodies_[kept++] = &b;
    }
    dirtyBodies_.resize(kept);
    if (forStep) SyncJoints();
}

void PhysicsWorld::FixedStep(float dt) {
    Sync(true);
    NoteAddedLowest();
    // Trigger pairs are noted while Bullet computes them (Bullet::NearCallback).
    bt_->world.stepSimulation(dt, 0, dt);
    ++stepCount_;
    WriteBack();
    CollectTriggerPairs();
    DeliverTriggerEvents();
}

namespace {

// How far below the lowest thing in the world a falling body keeps being moved.
constexpr float kFallenDepth = 50.0f;

bool Fallen(const btRigidBody& rb, float lowest, const Vector3& gravity) {
    if (!std::isfinite(lowest) || gravity.y > 0 || rb.getLinearVelocity().y() > 0) return false;
    if (rb.getGravity().y() > 0) return false;
    return rb.getBroadphaseHandle()->m_aabbMax.y() < lowest - kFallenDepth;
}

}  // namespace

void PhysicsWorld::NoteLowest(const btCollisionObject& o) {
    if (const btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        lowest_ = std::min(lowest_, static_cast<float>(proxy->m_aabbMin.y()));
}

// A collider moves with a dynamic body (a trigger on a falling part) and does not count.
void PhysicsWorld::NoteLowest(const Collider& c) {
    const Rigidbody* b = c.link_->body;
    if (c.link_->object && (!b || b->isKinematic())) NoteLowest(*c.link_->object);
}

void PhysicsWorld::NoteAddedLowest() {
    for (Collider* c : lowDue_) {
        c->link_->lowDue = false;
        NoteLowest(*c);
    }
    lowDue_.clear();
}

void PhysicsWorld::WriteBack() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        // Told from the Bullet body alone: a sleeper of more than a step, a kinematic body or one
        // out of the world has nothing to write, and its component is not touched.
        btRigidBody* rb = btBodies_[i];
        const bool awake = rb->isActive();
        const bool wasAwake = rb->getUserIndex2() == kAwake;
        if (!awake && !wasAwake) continue;
        if (rb->isKinematicObject() || !rb->getBroadphaseHandle()) continue;
        // A body that fell asleep in this step still writes the step's last bit of motion.
        rb->setUserIndex2(awake ? kAwake : 0);
        Rigidbody& b = *bodies_[i];
        auto& L = *b.link_;
        const btTransform& frame = L.body->getWorldTransform();
        const Vector3 origin = FromBt(frame.getOrigin());
        const Quaternion rotation = FromBt(frame.getRotation());
        if (awake && Fallen(*rb, lowest_, gravity_)) {
            // Below everything it could meet and only going further down: Bullet would move it
            // every step for the rest of the level. It sleeps where it is, and wakes as any
            // sleeper does (a push, a force, a move by code).
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setActivationState(ISLAND_SLEEPING);
            rb->setUserIndex2(0);
        }
        if (origin == L.writtenOrigin && rotation == L.writtenRotation) continue;
        L.writtenOrigin = origin;
        L.writtenRotation = rotation;
        Quaternion rot = glm::normalize(rotation * math::Inverse(L.frameRotation));
        Vector3 pos = origin - rot * L.frameOffset;
        Transform& t = b.transform();
        t.SetPositionAndRotation(pos, rot);
        watches_[static_cast<std::size_t>(L.watch)].version = t.version();
        PlaceOwnColliders(b);
    }
}

}  // namespace engine
