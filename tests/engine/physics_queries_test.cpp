// Ray and sphere casts as the character's sensors use them: the ground below, walls beside,
// climbable tops ahead, with layer masks and with or without trigger volumes.
#include <gtest/gtest.h>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Layer numbers double as bit positions: a query takes a mask built as 1 << layer, so kGround is
// bit 8 (256). The pieces of the track get a layer apiece, so one mask bit singles one of them
// out.
constexpr int kGround = 8, kWall = 9, kPickup = 10, kClimbable = 11;

// `at` is the box's centre, not its base: the ground, 1 high and centred at y = -0.5, has its top
// at 0. No Rigidbody is added, so these are bodiless colliders. The world owns the object behind
// the returned reference.
GameObject& Box(World& world, const char* name, int layer, Vector3 at, Vector3 size, bool trigger = false) {
    GameObject& g = world.CreateObject(name);
    g.layer = layer;
    g.transform().position(at);
    auto& box = g.AddComponent<BoxCollider>();
    box.size(size);
    box.isTrigger(trigger);
    return g;
}

// A track with its top at y = 0, a wall on the left (+z), a gate trigger and a climbable step.
struct Track {
    // The extents the tests count on: the wall's near face is at z = 3, the gate spans x 4.75 to
    // 5.25, and the step spans x 10 to 14 with its top at y = 3. The members refer into the world,
    // so a Track must not outlive it.
    explicit Track(World& world)
        : ground(Box(world, "Ground", kGround, {0, -0.5f, 0}, {100, 1, 6})),
          wall(Box(world, "Wall", kWall, {0, 1, 3.2f}, {100, 2, 0.4f})),
          gate(Box(world, "Gate", kPickup, {5, 1, 0}, {0.5f, 2, 6}, true)),
          step(Box(world, "Step", kClimbable, {12, 1.5f, 0}, {4, 3, 6})) {}
    GameObject& ground;
    GameObject& wall;
    GameObject& gate;
    GameObject& step;
};

}  // namespace

TEST(Queries, TheGroundProbeFindsTheTrackBelowIt) {
    World world;
    Track track(world);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({1, 2, 0}, 0.3f, math::Down, hit, 10, 1 << kGround));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 1.7f, 1e-3f);  // the sphere's centre stops 0.3 above the top
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Beyond its reach it finds nothing.
    EXPECT_FALSE(Physics::SphereCast({1, 20, 0}, 0.3f, math::Down, hit, 10, 1 << kGround));
}

TEST(Queries, MasksChooseWhatAProbeSees) {
    World world;
    Track track(world);
    struct Case { Vector3 from; Vector3 dir; int mask; const char* expect; };
    // The level casts run at height 1, above the ground's top, so the ground mask finds nothing
    // along them. Along +x the gate's face at 4.75 comes before the step's at 10, so the step is
    // found only when the gate is masked out. A mask of 0 sees nothing.
    const Case cases[] = {
        {{12, 10, 0}, math::Down, 1 << kClimbable, "Step"},
        {{12, 10, 0}, math::Down, 1 << kGround, "Ground"},       // the step is not in the mask
        {{12, 10, 0}, math::Down, Physics::AllLayers, "Step"},
        {{0, 1, 0}, math::Forward, 1 << kWall, "Wall"},
        {{0, 1, 0}, math::Forward, 1 << kGround, nullptr},
        {{0, 1, 0}, math::Right, 1 << kPickup, "Gate"},
        {{0, 1, 0}, math::Right, 1 << kClimbable, "Step"},        // through the gate
        {{0, 1, 0}, math::Right, 0, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(c.from, c.dir, hit, 100, c.mask);
        EXPECT_EQ(found, c.expect != nullptr) << c.mask;
        // A missed cast leaves no collider to read, and a null name cannot be compared, so both
        // are checked first.
        if (found && c.expect) { EXPECT_EQ(hit.collider->gameObject().name, c.expect); }
        // The sweep fills its own hit, so a result left over from the ray cannot pass for it.
        RaycastHit swept;
        found = Physics::SphereCast(c.from, 0.2f, c.dir, swept, 100, c.mask);
        EXPECT_EQ(found, c.expect != nullptr) << c.mask;
        if (found && c.expect) { EXPECT_EQ(swept.collider->gameObject().name, c.expect); }
    }
}

TEST(Queries, TriggerVolumesAreHitOrSkippedAsAsked) {
    World world;
    Track track(world);
    struct Case { QueryTriggerInteraction q; bool globalHits; const char* expect; };
    // The last two cases set the global switch against the explicit choice, so they fail if the
    // argument does not override it.
    const Case cases[] = {
        {QueryTriggerInteraction::UseGlobal, true, "Gate"},
        {QueryTriggerInteraction::UseGlobal, false, "Step"},
        {QueryTriggerInteraction::Ignore, true, "Step"},
        {QueryTriggerInteraction::Collide, false, "Gate"},
    };
    for (const Case& c : cases) {
        Physics::queriesHitTriggers(c.globalHits);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, math::Right, hit, 100, Physics::AllLayers, c.q));
        EXPECT_EQ(hit.collider->gameObject().name, c.expect);
        ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.3f, math::Right, hit, 100, Physics::AllLayers, c.q));
        EXPECT_EQ(hit.collider->gameObject().name, c.expect);
    }
}

// The start is the middle of the step, whose underside lies at y = 0 on the ground's top. A cast
// that reported the face it leaves by would name the step at the very height where the ground is
// expected.
TEST(Queries, AProbeStartingInsideAColliderSeesWhatLiesBeyond) {
    World world;
    Track track(world);
    RaycastHit hit;
    // From inside the step, down: the step is not reported, the ground below it is.
    ASSERT_TRUE(Physics::SphereCast({12, 1.5f, 0}, 0.3f, math::Down, hit, 10, (1 << kGround) | (1 << kClimbable)));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    ASSERT_TRUE(Physics::Raycast({12, 1.5f, 0}, math::Down, hit, 10, (1 << kGround) | (1 << kClimbable)));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
}

TEST(Queries, AKinematicBodyMovedByCodeIsHitAtItsNewPlaceInTheSameFrame) {
    // The stack anchor moved in FixedUpdate, probed in the same step by another component.
    struct Mover : Component {
        // Must be set before the first step, because FixedUpdate uses it unchecked.
        Transform* anchor = nullptr;
        // Stays at -1 if the ray misses, which cannot be mistaken for the expected 2.
        float seenAt = -1;
        void FixedUpdate() override {
            // The probe follows within the same FixedUpdate, before the physics has stepped with
            // the new position, so the query itself has to take the move into account.
            anchor->position(anchor->position() + Vector3(2, 0, 0));
            RaycastHit hit;
            if (Physics::Raycast(anchor->position() + Vector3(0, 5, 0), math::Down, hit, 10)) seenAt = hit.point.x;
        }
    };
    World world;
    GameObject& anchor = world.CreateObject("Anchor");
    anchor.AddComponent<BoxCollider>();
    anchor.AddComponent<Rigidbody>().isKinematic(true);
    auto& mover = world.CreateObject("Probe").AddComponent<Mover>();
    mover.anchor = &anchor.transform();
    world.Step(0.02);
    EXPECT_FLOAT_EQ(mover.seenAt, 2.0f);
    // No step runs between this move and the casts below. The box must be found at x = -7 and must
    // be gone from x = 2, where the step left it.
    anchor.transform().position({-7, 0, 0});  // between frames
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-7, 5, 0}, math::Down, hit, 10));
    EXPECT_EQ(hit.transform(), &anchor.transform());
    EXPECT_FALSE(Physics::Raycast({2, 5, 0}, math::Down, hit, 10));
}

TEST(Queries, AHitOnAChildColliderNamesTheBodyAndTheChild) {
    World world;
    GameObject& character = world.CreateObject("Character");
    character.AddComponent<Rigidbody>().isKinematic(true);
    GameObject& holder = world.CreateObject("LadderHolder", &character.transform());
    // With a width of 0.2 the holder spans x -0.6 to -0.4, so a ray from the left at height 1.5
    // meets it at -0.6, ahead of the capsule. From the right the capsule comes first.
    holder.transform().localPosition({-0.5f, 1, 0});
    holder.AddComponent<BoxCollider>().size({0.2f, 2, 1});
    GameObject& body = world.CreateObject("Body", &character.transform());
    body.transform().localPosition({0, 0.9f, 0});
    body.AddComponent<CapsuleCollider>().height(1.8f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-3, 1.5f, 0}, math::Right, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &holder);
    // The collider names the child that was struck, while transform() gives the object with the
    // Rigidbody above it.
    EXPECT_EQ(hit.transform(), &character.transform());
    EXPECT_NEAR(hit.point.x, -0.6f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({3, 0.5f, 0}, math::Left, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &body);
    // Turning the character turns the shapes with it.
    character.transform().rotation(math::Euler(0, 180, 0));
    ASSERT_TRUE(Physics::Raycast({3, 1.5f, 0}, math::Left, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &holder);
    EXPECT_NEAR(hit.point.x, 0.6f, 1e-3f);
}

TEST(Queries, ScaledAndResizedCollidersAreHitWhereTheyAre) {
    World world;
    GameObject& wall = Box(world, "Wall", 0, {10, 0, 0}, {1, 1, 1});
    // Size 1 scaled by 2 and 4 spans x 9 to 11 and y -2 to 2. The ray at height 1.5 would pass
    // over the unscaled box, so a hit also proves the vertical scale.
    wall.transform().localScale({2, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, 0}, math::Right, hit, 20));
    EXPECT_NEAR(hit.point.x, 9.0f, 1e-3f);
    // The new size is still multiplied by the scale: 3 * 2 = 6 wide, so the near face moves to 10
    // - 3 = 7, just past the reach of 6.9 tried below.
    wall.GetComponent<BoxCollider>()->size({3, 1, 1});
    wall.GetComponent<BoxCollider>()->center({0, 0, 0});
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, 0}, math::Right, hit, 20));
    EXPECT_NEAR(hit.point.x, 7.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 1.5f, 0}, math::Right, hit, 6.9f));  // out of reach
    EXPECT_FALSE(Physics::Raycast({0, 1.5f, 0}, Vector3(0), hit, 20));    // no direction
}

TEST(Queries, LayerNamesAndTheIgnoreRaycastLayer) {
    World world;
    LayerMask::SetLayerName(kClimbable, "Climbable");
    LayerMask::SetLayerName(kGround, "Ground");
    EXPECT_EQ(LayerMask::NameToLayer("Climbable"), kClimbable);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
    // A name without a layer adds no bit; its -1 must not be used as a shift. The mask here is 256
    // + 2048 = 2304.
    EXPECT_EQ(LayerMask::GetMask({"Ground", "Climbable", "Nothing"}), (1 << kGround) | (1 << kClimbable));
    Box(world, "Hidden", 2, {0, 0, 5}, {1, 1, 1});
    // Without a mask the cast leaves out layer 2, so the box 4.5 ahead is missed. AllLayers has to
    // be passed to include it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, math::Forward, 10));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, math::Forward, 10, Physics::AllLayers));
}
