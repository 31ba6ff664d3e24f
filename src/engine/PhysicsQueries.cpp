// Ray and sphere casts against the physics world.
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
// Queries

namespace {

bool Accepts(const Collider& c, int mask, bool triggers) {
    return c.registered() && LayerMask(mask).Contains(c.gameObject().layer) && (triggers || !c.isTrigger());
}

}  // namespace

// Filters candidates by layer and trigger flag before Bullet tests their shapes.
static bool MayHit(const btCollisionObject* o, int mask, bool triggers) {
    if (o->getUserIndex() == kStandaloneObject) return Accepts(*static_cast<const Collider*>(o->getUserPointer()), mask, triggers);
    if (o->getUserIndex() != kBodyObject) return false;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape->isCompound()) return Accepts(*static_cast<const Collider*>(shape->getUserPointer()), mask, triggers);
    auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (Accepts(*static_cast<const Collider*>(compound->getChildShape(i)->getUserPointer()), mask, triggers))
            return true;
    return false;
}

namespace {

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(int mask, bool triggers) : mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = ColliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || !Accepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    int mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(int mask, bool triggers) : mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = ColliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || !Accepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // A sphere that starts inside a collider does not report it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    int mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !std::isfinite(length)) return false;
    Sync(false);
    const Vector3 dir = direction / length;
    const float reach = std::min(maxDistance, Physics::kMaxQueryDistance);
    const bool withTriggers = triggers == QueryTriggerInteraction::Collide ||
                              (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback cb(layerMask, withTriggers);
    bt_->world.rayTest(from, to, cb);
    if (!cb.collider) return false;
    if (hit) {
        hit->collider = cb.collider;
        hit->distance = cb.m_closestHitFraction * reach;
        hit->point = origin + dir * hit->distance;
        hit->normal = math::Normalized(FromBt(cb.normal));
    }
    return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !std::isfinite(length)) return false;
    Sync(false);
    const Vector3 dir = direction / length;
    const float reach = std::min(maxDistance, Physics::kMaxQueryDistance);
    const bool withTriggers = triggers == QueryTriggerInteraction::Collide ||
                              (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    btSphereShape sphere(std::max(0.0f, radius));
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));
    SweepCallback cb(layerMask, withTriggers);
    bt_->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.collider) return false;
    if (hit) {
        hit->collider = cb.collider;
        hit->distance = cb.m_closestHitFraction * reach;
        hit->point = FromBt(cb.point);
        hit->normal = math::Normalized(FromBt(cb.normal));
    }
    return true;
}

}  // namespace engine
