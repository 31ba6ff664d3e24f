#pragma once
// The physics of one world, on Bullet: it owns the Bullet world, keeps it in step with the
// colliders, rigid bodies and joints that register with it, runs one Bullet step per fixed step,
// writes dynamic poses back, and delivers trigger enter/stay/exit. Created on first use
// (PhysicsWorld::Of or Physics::Current). Steps and queries do not allocate in steady state.
#include <compare>
#include <limits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Physics.h"
#include "engine/World.h"

class btCollisionObject;
class btRigidBody;

namespace engine {

class Collider;
class Rigidbody;
class FixedJoint;

class PhysicsWorld final : public System, public TransformObserver {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of `world`, created on first use.
    static PhysicsWorld& Of(World& world);
    World& world() const { return *world_; }

    // System hooks.
    void FixedStep(float dt) override;
    void OnSceneUnloading() override;

    // Queries (see Physics).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    void SyncTransforms() { Sync(false, ~0u); }

    // Told when each cast begins and ends, its sync included: the bench times the casts, which
    // are physics work done inside the logic's hooks. None in a game.
    struct CastWatcher {
        virtual void Began() = 0;
        virtual void Ended() = 0;

    protected:
        ~CastWatcher() = default;
    };
    CastWatcher* castWatcher = nullptr;

    // Collision matrix, gravity, query defaults.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    Vector3 gravity() const { return gravity_; }
    void gravity(const Vector3& g);
    bool queriesHitTriggers = true;

    // Figures for tests and the bench.
    long long stepCount() const { return stepCount_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int awakeBodyCount() const;
    int triggerPairCount() const { return static_cast<int>(pairs_.size()); }

    // Registration, called by the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void MarkShapeDirty(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void ApplySettings(Rigidbody& b);   // mass, drag, gravity, constraints
    void ApplyKinematic(Rigidbody& b);  // kinematic flag changed
    void QueueBody(Rigidbody& b);       // has work for the next sync (a move, a rebuild)
    void Register(FixedJoint& j);
    void Unregister(FixedJoint& j);

    // The collider's kind or trigger flag changed: it leaves and re-enters the physics world.
    void Reattach(Collider& c);

    // A watched transform moved, or its object's layer changed.
    void TransformMoved(Transform& t) override;
    void LayerChanged(Transform& t) override;

    struct Bullet;  // the Bullet objects; defined in PhysicsBridge.h

private:
    friend class Collider;
    friend class Rigidbody;

    struct TriggerPair {
        uint64_t key;  // lower instance id in the high half
        Collider* a;
        Collider* b;
        const btCollisionObject* lo;  // the Bullet objects of the pair, by address
        const btCollisionObject* hi;
    };
    // A pair of Bullet objects, by address (`hi` null: every pair of `lo`).
    struct ObjectPair {
        const btCollisionObject* lo;
        const btCollisionObject* hi;
        auto operator<=>(const ObjectPair&) const = default;
    };
    enum class TriggerPhase : uint8_t { Enter, Stay, Exit };
    struct TriggerEvent {
        Collider* a;
        Collider* b;
        TriggerPhase phase;
    };

    // A transform the physics follows: a body's object, or a collider that is not on its body's
    // object. The transform tells of its moves and its object's layer changes, so a sync looks at
    // those watches only, and a query pays nothing for what did not move.
    struct Watch {
        Transform* transform;
        const GameObject* object;
        uint32_t version;
        int layer;  // the object's layer when last seen
        Collider* collider;
        Rigidbody* body;
        int next = -1;             // the next watch of the same transform
        bool moveQueued = false;   // in moved_
        bool layerQueued = false;  // in relayered_
    };

    // Brings Bullet up to date for a step, or for a cast that can hit `layers`.
    void Sync(bool forStep, uint32_t layers = ~0u);
    uint32_t LayersOf(const Watch& w) const;
    void AttachOrphans();
    void WatchCollider(Collider& c);
    int AddWatch(Transform& t, const GameObject& go, Collider* c, Rigidbody* b);
    void Unwatch(int& slot);
    int* LinkTo(int watch);
    void Tell(const Transform& t, bool Watch::*flag, std::vector<int>& queue);
    void ColliderMoved(Collider& c);
    void BodyMoved(Rigidbody& b);
    void ApplyLayer(Watch& w);
    void RebuildCollider(Collider& c);
    void QueueCollider(Collider& c);
    bool UpdateBody(Rigidbody& b, bool forStep);
    void PlaceOwnColliders(Rigidbody& b);
    void SyncJoints();
    Rigidbody* FindOwner(const Collider& c) const;
    void Attach(Collider& c, Rigidbody* owner);
    void Detach(Collider& c);
    void TakeOut(Rigidbody& b);
    void RebuildBody(Rigidbody& b);
    void PlaceBody(Rigidbody& b, bool keepVelocity);
    void UpdateFilter(Rigidbody& b);
    void AddStandalone(Collider& c);
    void RemoveStandalone(Collider& c);
    void WakeTouching(const btCollisionObject* o);
    void PlaceStandalone(Collider& c, bool inWorld);
    void WriteBack();
    void NoteLowest(const btCollisionObject& o);
    void NoteLowest(const Collider& c);
    void NoteAddedLowest();
    void CollectTriggerPairs();
    friend struct TriggerPairHooks;
    void DeliverTriggerEvents();
    void Deliver(Collider& self, Collider& other, TriggerPhase phase);
    void DeliverTo(GameObject& go, Collider& other, TriggerPhase phase);
    void DropPairsOf(const Collider& c);
    void StartFreshIfEmpty();
    void DestroyConstraint(FixedJoint& j);
    int MaskForLayer(int layer) const { return static_cast<int>(matrix_[layer & 31]); }

    World* world_;
    std::unique_ptr<Bullet> bt_;
    Vector3 gravity_{0, -9.81f, 0};
    uint32_t matrix_[Physics::kLayerCount];

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<btRigidBody*> btBodies_;  // each body's Bullet body, by the same index
    std::vector<FixedJoint*> joints_;
    std::vector<Watch> watches_;
    std::vector<int> moved_;      // watches told of a move since the last sync
    std::vector<int> relayered_;  // watches told of a layer change since the last step
    std::vector<int> pending_;    // the watches a sync looks at, from the back
    std::vector<Collider*> dirtyColliders_;
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<std::pair<const GameObject*, Rigidbody*>> bodyByObject_;  // sorted by object

    std::vector<TriggerPair> pairs_;     // overlapping last step, sorted by key
    std::vector<TriggerPair> current_;   // touching in this step's computed pairs
    std::vector<TriggerPair> next_;      // pairs_ being rebuilt
    std::vector<ObjectPair> computed_;   // trigger pairs Bullet computed in this step
    std::vector<ObjectPair> removed_;    // trigger pairs that left the broadphase since the last step
    std::vector<TriggerEvent> events_;
    bool delivering_ = false;
    std::size_t delivery_ = 0;           // the event being delivered

    long long stepCount_ = 0;
    // The lowest point of anything a falling body could meet: the colliders without a body and
    // the kinematic bodies, as low as they have been since the scene started.
    float lowest_ = std::numeric_limits<float>::infinity();
    std::vector<Collider*> lowDue_;  // added since the last step; a body may yet adopt them
    bool freshDue_ = false;  // a scene unloaded: the next object added may find Bullet empty
    float lastDt_ = 0;
    bool ownersDirty_ = false;
};

}  // namespace engine
