// The physics step of a level under way: a straight track of 400 units, 300 ladder parts asleep
// on it in three lanes, side walls, climbable steps, and a kinematic character with a pickup
// trigger running along, probing every step as the sensors do (a sphere cast down, two sideways,
// a climb probe from above). The same world is built twice, once on bare Bullet and once through
// the engine's physics layer, and the two are stepped in turn so both see the same machine load.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Scenarios.h"
#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsBullet.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

namespace {

using namespace engine;
using namespace engine::bullet;
using Clock = std::chrono::steady_clock;

// Each number serves twice: as a game object's layer in LayerWorld and as a bit position (1 <<
// layer) in Bullet's filter groups and in the cast masks. Two kinds sharing a number could not be
// told apart by a cast.
constexpr int kGround = 8, kWall = 9, kPickup = 10, kClimbable = 11, kPlayer = 12;
constexpr float kTrackLength = 400;
constexpr int kLanes = 3;
constexpr int kPartsPerLane = 100;
constexpr float kSpeed = 8;
// At kSpeed the character covers 8 * 0.02 = 0.16 units a step.
constexpr float kDt = 0.02f;
const Vector3 kPartSize{1.0f, 0.2f, 0.5f};

// Sizes are full extents; BareWorld halves them for Bullet.
struct Box {
    Vector3 center, size;
    int layer;
};

// Static scenery: the track, its walls and a climbable step every 100 units.
std::vector<Box> Scenery() {
    std::vector<Box> boxes = {
        {{kTrackLength / 2, -0.5f, 0}, {kTrackLength, 1, 6}, kGround},
        {{kTrackLength / 2, 1, 3.2f}, {kTrackLength, 2, 0.4f}, kWall},
        {{kTrackLength / 2, 1, -3.2f}, {kTrackLength, 2, 0.4f}, kWall},
    };
    // Three steps, at x = 100, 200 and 300; the strict bound leaves none at the track's far end.
    for (float x = 100; x < kTrackLength; x += 100) boxes.push_back({{x, 0.75f, 0}, {2, 1.5f, 5.6f}, kClimbable});
    return boxes;
}

// Parts lie at rest in three lanes, clear of the steps.
std::vector<Vector3> Parts() {
    std::vector<Vector3> at;
    for (int lane = 0; lane < kLanes; ++lane) {
        const float z = -1.5f + 1.5f * static_cast<float>(lane);
        // i walks the candidate places and placed counts the parts laid, so a place skipped at a
        // step is made up further along. Each lane skips three (x = 100, 198.8 and 301.4) and its
        // hundredth part lies at x = 392.6, still on the track.
        for (int i = 0, placed = 0; placed < kPartsPerLane; ++i) {
            const float x = 5.0f + 3.8f * static_cast<float>(i);
            // The remainder is the signed distance to the nearest multiple of 100. A step reaches
            // 1 unit from its centre and a part 0.5 from its own, so 1.8 leaves at least 0.3
            // between them: 198.8 gives -1.2 and is skipped, 202.6 gives 2.6 and is kept.
            if (std::abs(std::remainder(x, 100.0f)) < 1.8f) continue;
            at.push_back({x, kPartSize.y / 2, z});
            ++placed;
        }
    }
    return at;
}

// Where the character is at step k: along the middle lane, back to the start near the end.
float RunnerX(long long k) { return 5.0f + std::fmod(kSpeed * kDt * static_cast<float>(k), kTrackLength - 10); }

// Neither mask holds kPickup or kPlayer, so the probes pass through the parts and the character's
// own capsule.
constexpr int kGroundMask = (1 << kGround) | (1 << kWall);
constexpr int kClimbMask = 1 << kClimbable;

// ---------------------------------------------------------------------------------------------
// Bare Bullet: what a program written straight against Bullet would do for the same world.

struct BareWorld {
    // Declaration order matters: the world keeps pointers to the four members above it, and
    // members are destroyed in reverse, so bodies go before the shapes they point to and both go
    // before the world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* runner = nullptr;
    btSphereShape probe3{0.3f}, probe4{0.4f};

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes the bounds of active bodies only, so the sleeping parts cost
        // nothing here.
        world.setForceUpdateAllAabbs(false);
        for (const Box& b : Scenery()) {
            shapes.push_back(std::make_unique<btBoxShape>(ToBt(b.size * 0.5f)));
            // Zero mass makes the body static. With no motion state, its place is set by hand,
            // before the body is added, because adding it computes its bounds.
            auto body = std::make_unique<btRigidBody>(0, nullptr, shapes.back().get());
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(b.center)));
            world.addRigidBody(body.get(), 1 << b.layer, -1);
            bodies.push_back(std::move(body));
        }
        // One shape serves all the parts, and so does the inertia computed from it for a mass of
        // 5.
        shapes.push_back(std::make_unique<btBoxShape>(ToBt(kPartSize * 0.5f)));
        btCollisionShape* partShape = shapes.back().get();
        btVector3 inertia;
        partShape->calculateLocalInertia(5, inertia);
        for (const Vector3& p : Parts()) {
            auto body = std::make_unique<btRigidBody>(5, nullptr, partShape, inertia);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
            body->setSleepingThresholds(0.15f, 0.2f);
            world.addRigidBody(body.get(), 1 << kPickup, -1);
            bodies.push_back(std::move(body));
        }
        // Bullet's capsule height leaves out the round ends: 1.0 + 2 * 0.4 = 1.8, the height given
        // in LayerWorld. Centred at 0.9, it just reaches the ground.
        shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
        auto body = std::make_unique<btRigidBody>(0, nullptr, shapes.back().get());
        // Replaces the static flag that zero mass gave the body, and must come before
        // addRigidBody, which sorts static bodies from the others. Without contact response it
        // overlaps parts and steps without pushing them.
        body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(RunnerX(0), 0.9f, 0)));
        world.addRigidBody(body.get(), 1 << kPlayer, -1);
        runner = body.get();
        bodies.push_back(std::move(body));
    }
    // The bodies are destroyed before the world is, so they must leave it first or it would be
    // left with dangling pointers.
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    // Only bodies whose group is in the mask can be hit. Their own mask of -1 lets the callback's
    // default group through.
    bool Sweep(btSphereShape& sphere, const btVector3& from, const btVector3& to, int mask) {
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        cb.m_collisionFilterMask = mask;
        world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb);
        return cb.hasHit();
    }

    // Move, probe, then simulate, in the same order and with the same distances as
    // LayerWorld::Step; a change to one needs the same change in the other. The probes' results
    // are dropped, since only their cost matters.
    void Step(long long k) {
        const float x = RunnerX(k);
        runner->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0.9f, 0)));
        runner->activate(true);  // Bullet ignores an unforced wake of a kinematic object
        // The sweeps come before stepSimulation, so the broadphase is given the character's new
        // place now.
        world.updateSingleAabb(runner);
        Sweep(probe3, btVector3(x + 1, 2, 0), btVector3(x + 1, -8, 0), kGroundMask);
        Sweep(probe4, btVector3(x + 1, 1, 0), btVector3(x + 1, 1, 0.5f), kGroundMask);
        Sweep(probe4, btVector3(x + 1, 1, 0), btVector3(x + 1, 1, -0.5f), kGroundMask);
        Sweep(probe3, btVector3(x + 2, 11, 0), btVector3(x + 2, -89, 0), kClimbMask);
        // With zero substeps Bullet takes exactly one step of kDt and neither accumulates nor
        // interpolates time.
        world.stepSimulation(kDt, 0, kDt);
    }
};

// ---------------------------------------------------------------------------------------------
// The engine's layer: the same world as game objects.

struct PickupCounter : Component {
    // Counts every enter reported, whatever the other collider is. Parts in the side lanes are out
    // of reach: their near edge is 1.25 from the middle line and the capsule's radius is 0.4.
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct LayerWorld {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    GameObject* runner = nullptr;
    PickupCounter* counter = nullptr;

    LayerWorld() {
        world.MakeCurrent();
        for (const Box& b : Scenery()) {
            GameObject& g = world.CreateObject("Scenery");
            g.layer = b.layer;
            g.transform().position(b.center);
            // A collider with no Rigidbody, where BareWorld has a body of zero mass.
            g.AddComponent<BoxCollider>().size(b.size);
        }
        for (const Vector3& p : Parts()) {
            GameObject& g = world.CreateObject("Part");
            g.layer = kPickup;
            g.transform().position(p);
            g.AddComponent<BoxCollider>().size(kPartSize);
            Rigidbody& rb = g.AddComponent<Rigidbody>();
            rb.mass(5);
        }
        runner = &world.CreateObject("Character");
        runner->layer = kPlayer;
        runner->transform().position({RunnerX(0), 0.9f, 0});
        runner->AddComponent<Rigidbody>().isKinematic(true);
        auto& trigger = runner->AddComponent<CapsuleCollider>();
        trigger.radius(0.4f);
        trigger.height(1.8f);
        trigger.isTrigger(true);
        counter = &runner->AddComponent<PickupCounter>();
    }

    void Step(long long k) {
        // The casts below name no world, so this one is made current first.
        world.MakeCurrent();
        const float x = RunnerX(k);
        runner->transform().position({x, 0.9f, 0});
        RaycastHit hit;
        Physics::SphereCast({x + 1, 2, 0}, 0.3f, math::Down, hit, 10, kGroundMask);
        Physics::SphereCast({x + 1, 1, 0}, 0.4f, math::Forward, hit, 0.5f, kGroundMask);
        Physics::SphereCast({x + 1, 1, 0}, 0.4f, math::Back, hit, 0.5f, kGroundMask);
        Physics::SphereCast({x + 2, 11, 0}, 0.3f, math::Down, hit, 100, kClimbMask);
        // Steps the physics alone rather than the whole world, to match stepSimulation on the bare
        // side.
        physics.FixedStep(kDt);
    }
};

std::vector<bench::Figure> RunPhysics(const bench::Options& options) {
    // Comes before either world is built, so their construction already goes through it.
    InstallAllocator();  // Bullet's heap is counted like ours
    BareWorld bare;
    LayerWorld layer;
    // Until the character has run the whole track once, Bullet's pair and contact pools still grow.
    const long long lap = static_cast<long long>((kTrackLength - 10) / (kSpeed * kDt)) + 1;
    // A lap is 390 / 0.16 = 2437.5, cut to 2437, plus 1: 2438 steps. A negative option asks for
    // this default, while 0 means no warm-up.
    const long long warmup = options.warmup >= 0 ? options.warmup : lap;
    long long k = 0;
    for (; k < warmup; ++k) {
        bare.Step(k);
        layer.Step(k);
    }
    std::vector<double> bareTimes, layerTimes;
    bareTimes.reserve(static_cast<std::size_t>(options.steps));
    layerTimes.reserve(static_cast<std::size_t>(options.steps));
    std::size_t bareAllocations = 0, layerAllocations = 0;
    // Both are read after the warm-up: the awake count is a snapshot at that moment, and the
    // enters are subtracted later so that only measured steps count.
    const int awakeAtStart = layer.physics.awakeBodyCount();
    const int entersAtStart = layer.counter->enters;
    // k runs on from the warm-up, so the character does not jump. The reading a1 closes the bare
    // step's count and opens the layer's, and the samples are stored after a2, outside both.
    for (int i = 0; i < options.steps; ++i, ++k) {
        std::size_t a0 = bench::AllocationCount();
        auto t0 = Clock::now();
        bare.Step(k);
        auto t1 = Clock::now();
        std::size_t a1 = bench::AllocationCount();
        layer.Step(k);
        auto t2 = Clock::now();
        std::size_t a2 = bench::AllocationCount();
        bareTimes.push_back(bench::Micros(t1 - t0));
        layerTimes.push_back(bench::Micros(t2 - t1));
        bareAllocations += a1 - a0;
        layerAllocations += a2 - a1;
    }
    // Keeps the division sound when no steps are asked for.
    const double steps = std::max(1, options.steps);
    // Medians keep a few interrupted steps from moving the times; the allocations are plain means.
    const double bareUs = bench::Median(bareTimes);
    const double layerUs = bench::Median(layerTimes);
    return {
        {"physics_step_bare_us", bareUs, "us"},
        {"physics_step_us", layerUs, "us"},
        {"physics_step_ratio", bareUs > 0 ? layerUs / bareUs : 0, "x"},
        {"physics_allocs_per_step", static_cast<double>(layerAllocations) / steps, "count"},
        {"physics_allocs_per_step_bare", static_cast<double>(bareAllocations) / steps, "count"},
        {"physics_awake_bodies", static_cast<double>(awakeAtStart), "count"},
        {"physics_pickups_passed", static_cast<double>(layer.counter->enters - entersAtStart), "count"},
    };
}

const bench::Register physics{{
    "physics",
    "300 resting parts on a 400-unit track, a kinematic runner with a trigger and four sensor probes per step",
    RunPhysics,
}};

}  // namespace
