// The casts meet every shape where Bullet's own ray and convex casts meet it: a box as its inner
// box rounded by Bullet's margin, a sphere, a capsule along each axis, a scaled box, a thin slab
// and a body of two boxes, hit from all sides, at faces, edges and corners, by rays and spheres.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace {

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 Of(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// One shape twice: as the game's colliders in a world, and as plain Bullet objects (the
// reference), each Bullet shape at the same place.
struct Shape {
    const char* name;
    std::function<void(World&)> build;
    std::vector<std::pair<btTransform, std::shared_ptr<btCollisionShape>>> reference;
};

btTransform At(const Vector3& p, const Quaternion& q = math::Identity()) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p));
}

std::vector<Shape> Shapes() {
    const Quaternion turned = math::Euler(20, 35, -10);
    std::vector<Shape> shapes;
    shapes.push_back({"turned box",
                      [=](World& w) {
                          GameObject& g = w.CreateObject("Box");
                          g.transform().rotation(turned);
                          g.AddComponent<BoxCollider>().size({2, 1, 3});
                      },
                      {{At({0, 0, 0}, turned), std::make_shared<btBoxShape>(btVector3(1, 0.5f, 1.5f))}}});
    shapes.push_back({"scaled box off centre",
                      [](World& w) {
                          GameObject& g = w.CreateObject("Box");
                          g.transform().position({0.5f, 0, 0});
                          g.transform().localScale({1, 2, 0.5f});
                          auto& box = g.AddComponent<BoxCollider>();
                          box.center({0, 0.25f, 0});
                      },
                      {{At({0.5f, 0.5f, 0}), std::make_shared<btBoxShape>(btVector3(0.5f, 1, 0.25f))}}});
    shapes.push_back({"thin slab",
                      [](World& w) { w.CreateObject("Slab").AddComponent<BoxCollider>().size({3, 0.05f, 2}); },
                      {{At({0, 0, 0}), std::make_shared<btBoxShape>(btVector3(1.5f, 0.025f, 1))}}});
    shapes.push_back({"sphere",
                      [](World& w) { w.CreateObject("Ball").AddComponent<SphereCollider>().radius(0.8f); },
                      {{At({0, 0, 0}), std::make_shared<btSphereShape>(0.8f)}}});
    for (int axis = 0; axis < 3; ++axis) {
        std::shared_ptr<btCollisionShape> capsule;
        if (axis == 0) capsule = std::make_shared<btCapsuleShapeX>(0.4f, 1.2f);
        else if (axis == 1) capsule = std::make_shared<btCapsuleShape>(0.4f, 1.2f);
        else capsule = std::make_shared<btCapsuleShapeZ>(0.4f, 1.2f);
        shapes.push_back({"capsule",
                          [=](World& w) {
                              GameObject& g = w.CreateObject("Capsule");
                              g.transform().rotation(turned);
                              auto& c = g.AddComponent<CapsuleCollider>();
                              c.radius(0.4f);
                              c.height(2.0f);
                              c.direction(axis);
                          },
                          {{At({0, 0, 0}, turned), capsule}}});
    }
    shapes.push_back({"body of two boxes",
                      [=](World& w) {
                          GameObject& body = w.CreateObject("Body");
                          body.transform().rotation(turned);
                          body.AddComponent<Rigidbody>().isKinematic(true);
                          GameObject& a = w.CreateObject("Low", &body.transform());
                          a.transform().localPosition({0, -0.5f, 0});
                          a.AddComponent<BoxCollider>().size({2, 1, 1});
                          GameObject& b = w.CreateObject("High", &body.transform());
                          b.transform().localPosition({0.5f, 0.5f, 0});
                          b.AddComponent<BoxCollider>().size({1, 1, 1});
                      },
                      {{At({0, 0, 0}, turned) * At({0, -0.5f, 0}), std::make_shared<btBoxShape>(btVector3(1, 0.5f, 0.5f))},
                       {At({0, 0, 0}, turned) * At({0.5f, 0.5f, 0}), std::make_shared<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))}}});
    return shapes;
}

struct Found {
    bool hit = false;
    float distance = 0;
    Vector3 point{0}, normal{0};
};

// Bullet's own answer: the nearest of the reference objects, a sphere that starts touching one
// passing it by as the game's casts do.
Found Reference(btCollisionWorld& world, const Vector3& from, const Vector3& dir, float reach, float radius) {
    Found f;
    const btVector3 a = Bt(from), b = Bt(from + dir * reach);
    if (radius == 0) {
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        world.rayTest(a, b, cb);
        if (!cb.hasHit()) return f;
        f = {true, cb.m_closestHitFraction * reach, Of(cb.m_hitPointWorld), math::Normalized(Of(cb.m_hitNormalWorld))};
        return f;
    }
    struct Sweep final : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            if (r.m_hitFraction <= 0) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    btSphereShape sphere(radius);
    Sweep cb(a, b);
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b), cb);
    if (!cb.hasHit()) return f;
    f = {true, cb.m_closestHitFraction * reach, Of(cb.m_hitPointWorld), math::Normalized(Of(cb.m_hitNormalWorld))};
    return f;
}

Found Ours(const Vector3& from, const Vector3& dir, float reach, float radius) {
    RaycastHit hit;
    const bool found = radius == 0 ? Physics::Raycast(from, dir, hit, reach) : Physics::SphereCast(from, radius, dir, hit, reach);
    if (!found) return {};
    return {true, hit.distance, hit.point, hit.normal};
}

}  // namespace

TEST(CastShapes, RaysAndSpheresMeetEveryShapeWhereBulletsOwnCastsDo) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto around = [&](float r) {
        Vector3 v;
        do v = {unit(random), unit(random), unit(random)};
        while (glm::length(v) > 1 || glm::length(v) < 0.1f);
        return math::Normalized(v) * r;
    };
    const float radii[] = {0, 0.1f, 0.35f};
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        World world;
        shape.build(world);
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btCollisionWorld reference(&dispatcher, &broadphase, &config);
        std::vector<std::unique_ptr<btCollisionObject>> objects;
        for (const auto& [frame, s] : shape.reference) {
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(s.get());
            objects.back()->setWorldTransform(frame);
            reference.addCollisionObject(objects.back().get());
        }
        int hits = 0, misses = 0;
        for (int i = 0; i < 400; ++i) {
            const float radius = radii[i % 3];
            // From a few metres out towards a point near the shape (some pass it by), and now and
            // then from inside it.
            const Vector3 from = i % 25 == 0 ? around(0.2f) : around(4.0f);
            const Vector3 dir = math::Normalized(around(1.2f) - from);
            const float reach = i % 7 == 0 ? 3.0f : 10.0f;
            const Found want = Reference(reference, from, dir, reach, radius);
            const Found got = Ours(from, dir, reach, radius);
            SCOPED_TRACE("cast " + std::to_string(i) + " radius " + std::to_string(radius));
            // A cast that grazes the shape, or a ray near a box's edge, may go either way within
            // Bullet's tolerance; there its ray normals are a blend of the faces'.
            const Vector3 across = math::Normalized(glm::cross(dir, Vector3(0.3f, 1, 0.2f)));
            const Vector3 besides[] = {across, -across, glm::cross(dir, across), -glm::cross(dir, across)};
            bool edgy = false;
            if (radius > 0) {
                edgy = Ours(from, dir, reach, radius + 0.005f).hit != Ours(from, dir, reach, radius - 0.005f).hit;
            } else {
                for (const Vector3& b : besides) {
                    const Found next = Ours(from + b * 0.03f, dir, reach, radius);
                    edgy = edgy || next.hit != got.hit || (got.hit && glm::dot(next.normal, got.normal) < 0.999f);
                }
            }
            const float facing = got.hit ? std::abs(glm::dot(got.normal, dir)) : 1.0f;
            if (edgy || facing < 0.15f) continue;
            ASSERT_EQ(got.hit, want.hit);
            (want.hit ? hits : misses)++;
            if (!want.hit) continue;
            // Bullet's sphere casts stop within a millimetre of the surface, measured across it,
            // and its rays within a centimetre.
            const float tolerance = (radius > 0 ? 1.5e-3f : 1.1e-2f) / facing;
            EXPECT_NEAR(got.distance, want.distance, tolerance);
            EXPECT_NEAR(glm::length(got.point - want.point), 0.0f, 2 * tolerance);
            EXPECT_GT(glm::dot(got.normal, want.normal), radius > 0 ? 0.98f : 0.95f);
        }
        // Both kinds of answer came up often enough to mean something.
        EXPECT_GT(hits, 60);
        EXPECT_GT(misses, 40);
    }
}
