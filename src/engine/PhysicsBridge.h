#pragma once
// The physics layer's own bookkeeping, shared by its sources (PhysicsWorld*.cpp): what it keeps
// for each registered collider and body, and the Bullet objects of one world. Nothing outside
// the physics sources includes this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/Collider.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/PhysicsBullet.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"

namespace engine {

// What the physics world keeps for a registered collider. A trigger, or a collider without a
// body, is its own collision object; a solid collider of a body is a part of that body's shape
// (`childIndex`).
struct ColliderLink {
    // From the object pool, like the collider it belongs to: a collider made mid-level (a
    // crystal at take-off) takes nothing from the heap.
    static void* operator new(std::size_t n) { return pool::Allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { pool::Free(p, n); }

    btCollisionObject* object = nullptr;  // own collision object (static or trigger)
    btCollisionShape* shape = nullptr;    // owned, sized with the transform's scale
    Rigidbody* body = nullptr;
    int childIndex = -1;
    int slot = -1;                        // index in the world's list of colliders
    int watch = -1;                       // index in the world's transform watches, if any
    int layer = 0;                        // layer last synced into the collision filter
    const uint32_t* matrix = nullptr;     // its world's collision matrix, by layer
    long long movedAtStep = -1;           // physics step for which it was last moved by code
    Vector3 scale{1};
    Vector3 frameOffset{0};               // pose of the shape in its body's object frame
    Quaternion frameRotation{1, 0, 0, 0};
    bool registered = false;
    bool shapeDirty = true;
    bool orphan = false;                  // waiting to find its owner at the next sync
    bool queued = false;                  // in the world's list of shapes to rebuild
    bool lowDue = false;                  // in the world's list of objects to reckon the lowest by
};

// What the physics world keeps for a registered body.
struct BodyLink {
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;    // owned; used when the body has several shapes
    std::vector<Collider*> solids;          // the body's solid colliders, by shape index
    std::vector<Collider*> triggers;        // trigger colliders that move with it
    Vector3 frameOffset{0};                 // body frame relative to the object's pose
    Quaternion frameRotation{1, 0, 0, 0};
    int slot = -1;
    int watch = -1;                         // index in the world's transform watches
    int group = 0;                          // collision filter last applied
    int mask = 0;
    int objectLayer = 0;
    Vector3 writtenOrigin{0};               // body frame last placed or written back
    Quaternion writtenRotation{1, 0, 0, 0};
    bool registered = false;
    bool inWorld = false;
    bool shapeDirty = true;
    bool filterDirty = true;
    bool queued = false;                    // in the world's list of bodies to update
};

namespace physics {

// What a Bullet collision object stands for (its user index; the user pointer is the component).
constexpr int kStandaloneObject = 1;  // a Collider
constexpr int kBodyObject = 2;        // a Rigidbody
// A body's second user index: whether it was awake at the last write-back (kept on the Bullet
// body, so the write-back tells a sleeper by one look at it).
constexpr int kAwake = 1;

// The collider a Bullet object (and a part of a compound shape) stands for.
Collider* ColliderOf(const btCollisionObject* o, int part);

// A collider's scale can change its shape; smaller differences are float noise.
constexpr float kFrameEpsilon = 1e-5f;

// The collider's shape in the frame of its body's object.
void FrameInBody(const Collider& c, const Rigidbody& b, Vector3& offset, Quaternion& rotation);

}  // namespace physics

struct PhysicsWorld::Bullet {
    // Decides which pairs Bullet computes contacts for. Trigger pairs are computed while either
    // side is awake or was moved by code, so triggers on resting bodies and on objects without a
    // body still see what comes and goes; other pairs follow Bullet's rule.
    class Dispatcher final : public btCollisionDispatcher {
    public:
        Dispatcher(btCollisionConfiguration* config, PhysicsWorld& owner)
            : btCollisionDispatcher(config), owner_(owner) {}
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
            const int flags = a->getCollisionFlags() | b->getCollisionFlags();
            if ((flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0) return btCollisionDispatcher::needsCollision(a, b);
            return Awake(a) || Awake(b);
        }
        bool Awake(const btCollisionObject* o) const {
            if (o->getUserIndex() == physics::kBodyObject) return o->isActive();
            auto* c = static_cast<const Collider*>(o->getUserPointer());
            if (c->link_->movedAtStep >= owner_.stepCount_) return true;
            const Rigidbody* b = c->link_->body;
            return b && b->link_->body && b->link_->body->isActive();
        }

        PhysicsWorld& owner() const { return owner_; }
        btManifoldArray manifolds;  // scratch for the near callback, kept to spare allocations

    private:
        PhysicsWorld& owner_;
    };

    // Tells the physics world which trigger pairs leave the broadphase (see PhysicsTriggers.cpp).
    struct PairWatch final : btOverlappingPairCallback {
        explicit PairWatch(PhysicsWorld& owner) : owner_(owner) {}
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }
        void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) override;

    private:
        PhysicsWorld& owner_;
    };

    // Bullet predicts the motion of every dynamic body in the world each step, asleep or not
    // (damping included, with a pow per body); a sleeping body has no velocity, so its prediction
    // is its pose, which it already holds from its last integration. Skipping the sleepers makes
    // hundreds of parts resting on the track cost nothing there.
    //
    // Bullet also predicts every awake body's motion once more to look for fast movers, and only
    // uses it for bodies with continuous collision on (a motion threshold), which none has by
    // default; a body without one only has its hit fraction reset there.
    //
    // Kinematic bodies save their motion as velocity before each step; Bullet finds them by a
    // walk over every collision object, static colliders included. They are all among the
    // non-static bodies (a kinematic body is never flagged static here), and each saves alone.
    struct DynamicsWorld final : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void predictUnconstraintMotion(btScalar timeStep) override {
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody* body = m_nonStaticRigidBodies[i];
                if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
                body->applyDamping(timeStep);
                body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
            }
        }
        void createPredictiveContacts(btScalar timeStep) override {
            releasePredictiveContacts();
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody* body = m_nonStaticRigidBodies[i];
                if (body->getCcdSquareMotionThreshold() != 0) createPredictiveContactsInternal(&body, 1, timeStep);
                else body->setHitFraction(1.f);
            }
        }
        void saveKinematicState(btScalar timeStep) override {
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody* body = m_nonStaticRigidBodies[i];
                if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                    body->saveKinematicState(timeStep);
            }
        }
    };

    // Which pairs exist at all: the collision matrix, and only pairs that can collide or report
    // (a body on at least one side, not two colliders of one body, and without a trigger at least
    // one dynamic body).
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
                (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
                return false;
            auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            const Rigidbody* ba = OwnerOf(a);
            const Rigidbody* bb = OwnerOf(b);
            if (!ba && !bb) return false;
            if (ba == bb) return false;
            const int flags = a->getCollisionFlags() | b->getCollisionFlags();
            if (flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) return true;
            return (ba && !ba->isKinematic()) || (bb && !bb->isKinematic());
        }
        static const Rigidbody* OwnerOf(const btCollisionObject* o) {
            if (o->getUserIndex() == physics::kBodyObject) return static_cast<const Rigidbody*>(o->getUserPointer());
            return static_cast<const Collider*>(o->getUserPointer())->link_->body;
        }
    };

    // Whether two shapes' colliders may collide by their layers (pairs inside compound shapes).
    static bool ShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1);
    // Bullet's pair processing, and for trigger pairs the bookkeeping of what touches (PhysicsTriggers.cpp).
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

    explicit Bullet(PhysicsWorld& owner)
        : dispatcher(&config, owner), pairWatch(owner), world(&dispatcher, &broadphase, &solver, &config) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.getPairCache()->setInternalGhostPairCallback(&pairWatch);
        dispatcher.setNearCallback(&NearCallback);
        // Objects at rest are not touched each step; the world updates the boxes of what it moves.
        world.setForceUpdateAllAabbs(false);
        // A moved object's new pairs are looked for once, tree against tree, when the step
        // needs them, rather than at every move: a cast's sync moves what code moved, and each
        // move searching the level's tree on the spot was a large part of a step.
        broadphase.m_deferedcollide = true;
        anchor.setWorldTransform(btTransform::getIdentity());
    }

    // Bullet's pools of contact manifolds and pair algorithms are made whole, and every slot
    // written, when the world is made: at Bullet's 4,096 each they are 4.4 MB resident for the
    // life of the process, where the busiest level uses a few hundred. Pairs past a pool's size
    // take their block from the heap, and behave the same.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    Dispatcher dispatcher;
    PairWatch pairWatch;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    PairFilter filter;
    // Joints without a connected body hold on to this fixed body at the world origin.
    btRigidBody anchor{0, nullptr, nullptr};
};

}  // namespace engine
