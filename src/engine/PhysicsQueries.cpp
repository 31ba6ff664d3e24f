// Ray and sphere casts against the physics world.
//
// Bullet's broadphase finds what a cast may reach; the shapes are then met exactly, as Bullet
// models them: a sphere is a point inside its margin, a capsule a segment inside its radius, and
// a box meets a ray with its sharp corners and a sphere cast as its inner box rounded by its
// collision margin. A cast is thus a ray against a core grown by a margin and the cast's radius.
// Bullet's own casts reach the same surfaces by iteration (GJK and conservative advancement, to a
// millimetre for spheres and a centimetre for rays), which was most of what a cast cost.
#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/PhysicsBridge.h"

namespace engine {

using namespace bullet;
using namespace physics;

namespace {

bool Accepts(const Collider& c, int mask, bool triggers) {
    return c.registered() && LayerMask(mask).Contains(c.gameObject().layer) && (triggers || !c.isTrigger());
}

// Filters candidates by layer and trigger flag before their shapes are met.
bool MayHit(const btCollisionObject* o, int mask, bool triggers) {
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

// The first t in [0, reach] at which the ray o + t d (d of unit length) comes within `grow` of
// point c. A ray that starts within it meets nothing.
bool RayPoint(const btVector3& o, const btVector3& d, btScalar reach, const btVector3& c, btScalar grow, btScalar& t) {
    const btVector3 oc = o - c;
    const btScalar b = oc.dot(d);
    const btScalar cc = oc.length2() - grow * grow;
    if (cc <= 0 || b >= 0) return false;
    const btScalar h = b * b - cc;
    if (h < 0) return false;
    t = -b - std::sqrt(h);
    return t >= 0 && t <= reach;
}

// The same for the segment a-b grown by `grow` (a capsule).
bool RaySegment(const btVector3& o, const btVector3& d, btScalar reach, const btVector3& a, const btVector3& b,
                btScalar grow, btScalar& t) {
    const btVector3 ba = b - a;
    const btScalar baba = ba.length2();
    if (baba < btScalar(1e-12)) return RayPoint(o, d, reach, a, grow, t);
    const btVector3 oa = o - a;
    const btScalar bard = ba.dot(d);
    const btScalar baoa = ba.dot(oa);
    const btScalar along = std::clamp(baoa / baba, btScalar(0), btScalar(1));
    if ((oa - ba * along).length2() <= grow * grow) return false;  // starts inside
    const btScalar A = baba - bard * bard;
    if (A > btScalar(1e-9) * baba) {
        // The side: the ray against the infinite cylinder round the segment's line.
        const btScalar B = baba * d.dot(oa) - baoa * bard;
        const btScalar C = baba * oa.length2() - baoa * baoa - grow * grow * baba;
        const btScalar h = B * B - A * C;
        if (h < 0) return false;  // misses the cylinder, and the ends lie inside it
        const btScalar side = (-B - std::sqrt(h)) / A;
        const btScalar y = baoa + side * bard;
        if (side >= 0 && y >= 0 && y <= baba) {
            t = side;
            return t <= reach;
        }
    }
    // One of the ends.
    btScalar ta = 0, tb = 0;
    const bool hitA = RayPoint(o, d, reach, a, grow, ta);
    const bool hitB = RayPoint(o, d, reach, b, grow, tb);
    if (!hitA && !hitB) return false;
    t = hitA && hitB ? std::min(ta, tb) : hitA ? ta : tb;
    return true;
}

// The same for the box of half extents `half` round the origin, grown by `grow` (in the box's
// own frame). The grown box is entered through a face, an edge (a capsule along it) or a corner
// (the capsules of its three edges).
bool RayBox(const btVector3& o, const btVector3& d, btScalar reach, const btVector3& half, btScalar grow, btScalar& t,
            btVector3& normal) {
    btVector3 nearest = o;
    nearest.setMax(-half);
    nearest.setMin(half);
    if ((o - nearest).length2() <= grow * grow) return false;  // starts inside
    btScalar enter = 0, leave = reach;
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        const btScalar e = half[i] + grow;
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -e || o[i] > e) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t1 = (-e - o[i]) * inv, t2 = (e - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1, face = i;
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    const btVector3 p = o + d * enter;
    int outside = 0;  // the axes on which the entry lies beyond the inner box
    btVector3 corner;
    for (int i = 0; i < 3; ++i) {
        corner[i] = p[i] < 0 ? -half[i] : half[i];
        if (p[i] < -half[i] || p[i] > half[i]) outside |= 1 << i;
    }
    const int count = (outside & 1) + (outside >> 1 & 1) + (outside >> 2 & 1);
    if (count <= 1 || grow <= 0) {
        if (face < 0) return false;  // inside, within float noise
        t = enter;
        normal.setValue(0, 0, 0);
        normal[face] = d[face] < 0 ? 1 : -1;
        return true;
    }
    bool found = false;
    btScalar best = reach;
    for (int i = 0; i < 3; ++i) {
        // A corner's three edges, or the one edge along the axis within the inner box.
        if (count == 2 && (outside >> i & 1)) continue;
        btVector3 other = corner;
        other[i] = -corner[i];
        btScalar at = 0;
        if (RaySegment(o, d, best, corner, other, grow, at) && (!found || at < best)) best = at, found = true;
    }
    if (!found) return false;
    t = best;
    btVector3 onCore = o + d * t;
    onCore.setMax(-half);
    onCore.setMin(half);
    normal = o + d * t - onCore;
    return true;
}

// A shape placed at `frame` met by the cast; `t` is how far along it, `normal` the shape's
// outward normal where the cast meets it.
bool RayShape(const btCollisionShape& shape, const btTransform& frame, const btVector3& from, const btVector3& dir,
              btScalar reach, btScalar radius, btScalar& t, btVector3& normal) {
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3 o = (from - frame.getOrigin()) * basis;  // into the shape's frame
    const btVector3 d = dir * basis;
    btVector3 core(0, 0, 0);  // the core point nearest to where the cast meets the shape
    bool hit = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet's rays meet a box's sharp corners; its convex casts meet them rounded.
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3 half = radius > 0 ? box.getHalfExtentsWithoutMargin() : box.getHalfExtentsWithMargin();
            btVector3 n;
            if (!RayBox(o, d, reach, half, radius > 0 ? box.getMargin() + radius : 0, t, n)) return false;
            normal = basis * n.normalized();
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RayPoint(o, d, reach, core, static_cast<const btSphereShape&>(shape).getRadius() + radius, t);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 a(0, 0, 0);
            a[capsule.getUpAxis()] = capsule.getHalfHeight();
            hit = RaySegment(o, d, reach, -a, a, capsule.getRadius() + radius, t);
            if (hit) {
                const btScalar along = std::clamp((o + d * t).dot(a) / a.length2(), btScalar(-1), btScalar(1));
                core = a * along;
            }
            break;
        }
        default: return false;
    }
    if (!hit) return false;
    btVector3 n = o + d * t - core;
    if (n.length2() < btScalar(1e-20)) n = -d;
    normal = basis * n.normalized();
    return true;
}

struct Cast final : btBroadphaseRayCallback {
    Cast(const btVector3& from, const btVector3& dir, btScalar reach, btScalar radius, int mask, bool triggers)
        : from(from), dir(dir), reach(reach), radius(radius), mask(mask), triggers(triggers) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = reach;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!MayHit(o, mask, triggers)) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (!shape->isCompound()) {
            Meet(*shape, o->getWorldTransform(), ColliderOf(o, -1));
            return true;
        }
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            auto* c = static_cast<Collider*>(compound->getChildShape(i)->getUserPointer());
            if (c && Accepts(*c, mask, triggers))
                Meet(*compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i), c);
        }
        return true;
    }

    // The nearest hit so far is kept; of two at the same distance, the first found.
    void Meet(const btCollisionShape& shape, const btTransform& frame, Collider* c) {
        btScalar t = 0;
        btVector3 n;
        if (!c || !RayShape(shape, frame, from, dir, reach, radius, t, n)) return;
        if (collider && t >= distance) return;
        collider = c;
        distance = t;
        normal = n;
    }

    btVector3 from, dir;
    btScalar reach, radius;
    int mask;
    bool triggers;
    Collider* collider = nullptr;
    btScalar distance = 0;
    btVector3 normal{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    return SphereCast(origin, 0, direction, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    struct Told {
        CastWatcher* watcher;
        explicit Told(CastWatcher* w) : watcher(w) {
            if (watcher) watcher->Began();
        }
        ~Told() {
            if (watcher) watcher->Ended();
        }
    } told(castWatcher);
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !std::isfinite(length)) return false;
    Sync(false, static_cast<uint32_t>(layerMask));
    const Vector3 dir = direction / length;
    const float reach = std::min(maxDistance, Physics::kMaxQueryDistance);
    const float r = std::max(0.0f, radius);
    const bool withTriggers = triggers == QueryTriggerInteraction::Collide ||
                              (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    Cast cast(from, ToBt(dir), reach, r, layerMask, withTriggers);
    const btVector3 extent(r, r, r);
    bt_->broadphase.rayTest(from, to, cast, -extent, extent);
    if (!cast.collider) return false;
    if (hit) {
        hit->collider = cast.collider;
        hit->distance = static_cast<float>(cast.distance);
        hit->normal = math::Normalized(FromBt(cast.normal));
        hit->point = origin + dir * hit->distance - hit->normal * r;
    }
    return true;
}

}  // namespace engine
