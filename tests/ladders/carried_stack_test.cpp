// The carried stack in the physics world: its parts are not there while carried, the stack's one
// box on the anchor meets what they would meet, a beam takes the part its sensor reaches and
// every part above it, and a part that leaves the stack is a free body again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ladders/LadderRig.h"
#include "ladders/LadderStackSensor.h"

using namespace engine;
using namespace rig;

namespace {

// Part i sits 0.3 i above the anchor; its sensor reaches 0.05 above and below it.
float PartHeight(int i) { return kPartSpacing * static_cast<float>(i); }

GameObject& Beam(World& world, Vector3 at) {
    GameObject& beam = world.CreateObject("Beam");
    beam.transform().position(at);
    World::BuildScope scope(world);
    auto& box = beam.AddComponent<BoxCollider>();
    box.size({0.4f, 0.2f, 6});
    box.isTrigger(true);
    beam.AddComponent<LadderObstacle>();
    return beam;
}

struct Entries : Component {
    std::vector<std::string> names;
    void OnTriggerEnter(Collider& other) override { names.push_back(other.gameObject().name); }
};

// The character runs along the track, from x = 0 to `to`.
void RunTo(World& world, Character& character, float to) {
    for (float x = 0; x < to; x += 0.1f) {
        character.go->transform().position({x, 0, 0});
        world.Step();
    }
}

bool InPhysics(LadderPartPickup& part) { return ColliderOf(part)->registered() && part.rb->enabled(); }

}  // namespace

TEST(CarriedStack, ABeamTakesThePartItReachesAndEveryPartAboveIt) {
    struct Case {
        float beamAboveAnchor;  // the middle of a beam 0.2 thick
        std::size_t left;
    };
    for (Case c : {Case{PartHeight(0) + 0.12f, 0}, Case{PartHeight(2) + 0.12f, 2}, Case{PartHeight(4) + 0.12f, 4},
                   Case{PartHeight(5) + 0.2f, 5}}) {
        World world;
        Services services(world);
        Ground(world);
        Character character(world);
        auto parts = character.Carry(world, 5);
        for (auto* part : parts) {
            EXPECT_FALSE(InPhysics(*part)) << "a carried part is not in the physics world";
            part->onRemoveForceUP = 0.5f;  // knocked off, it drops where it was
            part->onRemoveRandomTorque = 0;
        }
        std::vector<float> carriedAt;
        for (auto* part : parts) carriedAt.push_back(part->transform().position().y);
        Beam(world, character.AnchorPosition() + Vector3(4, c.beamAboveAnchor, 0));
        RunTo(world, character, 8);

        SCOPED_TRACE(c.beamAboveAnchor);
        ASSERT_EQ(character.stack->ladderStacked.size(), c.left);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            LadderPartPickup& part = *parts[i];
            const bool kept = i < c.left;
            EXPECT_EQ(part.Stacked(), kept) << i;
            EXPECT_EQ(part.PendingRemoval(), !kept) << i;
            EXPECT_EQ(InPhysics(part), !kept) << i;
            if (!kept) {
                EXPECT_EQ(ColliderOf(part)->attachedRigidbody(), part.rb.lookup()) << i;
                EXPECT_FALSE(part.rb->isKinematic()) << i;
            }
        }
        EXPECT_EQ(services.slowdowns > 0, c.left < parts.size());

        // What was knocked off is a body again: it falls, onto the track or the parts before it.
        world.StepSeconds(2);
        for (std::size_t i = c.left; i < parts.size(); ++i)
            EXPECT_LT(parts[i]->transform().position().y, carriedAt[i] - 0.05f) << i;
    }
}

TEST(CarriedStack, ABeamThatComesDownOntoTheStackTakesThePartsItReachesOneByOne) {
    World world;
    Services services(world);
    Character character(world);
    auto parts = character.Carry(world, 5);
    const Vector3 anchor = character.AnchorPosition();
    GameObject& beam = Beam(world, anchor + Vector3(0, PartHeight(7), 0));
    world.Step();
    services.slowdowns = 0;

    std::vector<std::size_t> sizes;
    // Down at a steady pace, to stop just above the second part.
    for (float above = PartHeight(7); above > PartHeight(2) + 0.12f; above -= 0.01f) {
        beam.transform().position(anchor + Vector3(0, above, 0));
        world.Step();
        const std::size_t n = character.stack->ladderStacked.size();
        if (sizes.empty() ? n != parts.size() : n != sizes.back()) sizes.push_back(n);
    }
    world.StepSeconds(0.5);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 3, 2})) << "the top part first, then each it reaches";
    EXPECT_EQ(character.stack->ladderStacked.size(), 2u) << "resting on the stack takes nothing more";
    EXPECT_EQ(services.slowdowns, 3);
    EXPECT_EQ(character.stack->currentStackHead, parts[1]);
}

TEST(CarriedStack, WhatReachesACarriedPartMeetsTheStackAndWhatPassesBesideItDoesNot) {
    struct Case {
        const char* where;
        Vector3 fromAnchor;
        bool met;
    };
    const Case cases[] = {
        {"at the fourth part", {4, PartHeight(3), 0}, true},
        {"a lane beside it", {4, PartHeight(3), 1.5f}, false},
        {"over the top part", {4, PartHeight(4) + 0.6f, 0}, false},
    };
    for (const Case& c : cases) {
        World world;
        Services services(world);
        Character character(world);
        character.Carry(world, 5);
        GameObject& volume = world.CreateObject("Volume");
        volume.transform().position(character.AnchorPosition() + c.fromAnchor);
        Entries* entries = nullptr;
        {
            World::BuildScope scope(world);
            auto& sphere = volume.AddComponent<SphereCollider>();
            sphere.radius(0.2f);
            sphere.isTrigger(true);
            entries = &volume.AddComponent<Entries>();
        }
        RunTo(world, character, 8);
        // The character's own pickup trigger passes through it too; only the stack counts here.
        const bool met = std::find(entries->names.begin(), entries->names.end(), "StackAnchor") != entries->names.end();
        EXPECT_EQ(met, c.met) << c.where;
    }
}

TEST(CarriedStack, TheStacksBoxGrowsWithTheStackAndLeavesThePhysicsWorldWithItsLastPart) {
    World world;
    Services services(world);
    Character character(world);
    auto* box = [&] {
        character.Carry(world, 1);
        return character.anchor->GetComponent<BoxCollider>();
    }();
    ASSERT_NE(box, nullptr);
    auto* sensor = character.anchor->GetComponent<LadderStackSensor>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(box->registered());
    EXPECT_TRUE(box->isTrigger());
    Vector3 center, size;
    ASSERT_TRUE(sensor->FittedBox(center, size));
    const float one = size.y;

    character.Carry(world, 4);
    ASSERT_TRUE(sensor->FittedBox(center, size));
    EXPECT_NEAR(size.y, one + 4 * kPartSpacing, sensor->slack) << "four parts more, four spacings taller";
    for (const Ref<IStackable>& part : character.stack->ladderStacked) {
        const Vector3 at = character.anchor->transform().InverseTransformPoint(
            part->GetTransformable()->GetMyTransform().position());
        EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(at - center), size * 0.5f))) << "every part is inside it";
    }

    services.events->OnEnemyHit.Invoke();
    world.StepSeconds(0.1);
    EXPECT_FALSE(box->registered()) << "an empty stack is nowhere in the physics world";
    EXPECT_FALSE(sensor->FittedBox(center, size));
}
