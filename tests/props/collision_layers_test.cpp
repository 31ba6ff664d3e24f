// The game's collision layers in a real world: what sets off a pickup's trigger and the end
// game's triggers, and that a dropped part falls through neither and lands on the ground.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "props/CollisionLayers.h"
#include "content/Content.h"
#include "props/PropTemplates.h"
#include "ladders/LadderPartPickup.h"
#include "progression/CrystalPickup.h"

using game::CollisionLayers;

namespace {

struct Entries : engine::Component {
    std::vector<std::string> names;
    void OnTriggerEnter(engine::Collider& other) override { names.push_back(other.gameObject().name); }
};

// A pickup's trigger at x = 3 and the end slope's real start strip beyond it, on the track.
struct Track {
    engine::World world;
    Entries* pickup = nullptr;
    Entries* endGame = nullptr;

    Track() {
        engine::World::BuildScope scope(world);
        game::NameCollisionLayers();
        game::ApplyCollisionMatrix();
        auto& ground = world.CreateObject("Ground");
        ground.layer = CollisionLayers::Ground;
        auto& floor = ground.AddComponent<engine::BoxCollider>();
        floor.size({40, 1, 6});
        floor.center({10, -0.5f, 0});

        auto& part = world.CreateObject("PickupTrigger");
        part.layer = CollisionLayers::Pickup;
        part.transform().position({3, 0.5f, 0});
        part.AddComponent<engine::BoxCollider>().isTrigger(true);
        pickup = &part.AddComponent<Entries>();

        auto& slope = world.CreateObject("EndSlope");
        slope.transform().position({10, 0, 0});
        game::Prop prop = game::DefaultProp(game::PropType::EndSlope, game::TrackSettings{});
        game::BuildEndSlope(slope, prop);
        engine::Transform* strip = slope.transform().Find("EndGameStart");
        if (!strip) throw std::runtime_error("the end slope has no start strip");
        endGame = &strip->gameObject().AddComponent<Entries>();
    }
};

}  // namespace

TEST(CollisionLayers, OnlyTheCharacterStartsTheEndGameAndADroppedPartIsNeverPickedUp) {
    struct Case {
        int layer;
        bool entersPickup;
        bool entersEndGame;
    };
    const Case cases[] = {
        {CollisionLayers::Character, true, true},
        {CollisionLayers::CarriedPart, true, false},
        {CollisionLayers::DroppedPart, false, false},
        {CollisionLayers::CharacterSensor, false, false},
    };
    for (const Case& c : cases) {
        Track t;
        engine::GameObject& mover = t.world.CreateObject("Mover");
        mover.layer = c.layer;
        mover.transform().position({0, 0.5f, 0});
        mover.AddComponent<engine::BoxCollider>().size({0.5f, 0.5f, 0.5f});
        mover.AddComponent<engine::Rigidbody>().isKinematic(true);
        for (int i = 0; i < 120; ++i) {
            mover.transform().Translate({0.1f, 0, 0});
            t.world.Step(0.02);
        }
        ASSERT_GT(mover.transform().position().x, 10) << "the mover passed both triggers";
        EXPECT_EQ(!t.pickup->names.empty(), c.entersPickup) << "layer " << c.layer;
        EXPECT_EQ(!t.endGame->names.empty(), c.entersEndGame) << "layer " << c.layer;
    }
}

TEST(CollisionLayers, APartKnockedOffFallsThroughTheTriggersAndLandsOnTheGround) {
    Track t;
    std::vector<engine::GameObject*> parts;
    // Above the pickup's trigger and the end game's strip.
    for (float x : {3.0f, t.endGame->transform().position().x}) {
        auto& part = t.world.CreateObject("Dropped");
        parts.push_back(&part);
        part.layer = CollisionLayers::DroppedPart;
        part.transform().position({x, 4, 0});
        part.AddComponent<engine::BoxCollider>().size({1.0f, 0.1f, 0.3f});
        part.AddComponent<engine::Rigidbody>().mass(5);
    }
    for (int i = 0; i < 150; ++i) t.world.Step(0.02);
    EXPECT_TRUE(t.pickup->names.empty());
    EXPECT_TRUE(t.endGame->names.empty());
    for (engine::GameObject* part : parts)
        EXPECT_NEAR(part->transform().position().y, 0.05f, 0.05f) << "it rests on the ground";
}

// A part that leaves the stack over a crystal (knocked off, scattered, climbed) falls through it
// onto the track and takes nothing: its obstacle sensor leaves the carried layer with it.
TEST(CollisionLayers, APartThatLeavesTheStackOverACrystalTakesNothing) {
    Track t;
    CrystalPickup* crystal = nullptr;
    engine::GameObject* carried = nullptr;
    LadderPartPickup* part = nullptr;
    {
        engine::World::BuildScope scope(t.world);
        auto& gem = t.world.CreateObject("Crystal");
        gem.transform().position({6, 0, 0});
        game::BuildCrystal(gem, game::DefaultProp(game::PropType::Crystal, game::TrackSettings{}));
        crystal = gem.GetComponent<CrystalPickup>();
        const auto pickup = game::DefaultProp(game::PropType::Pickup, game::TrackSettings{});
        auto& below = t.world.CreateObject("Below");
        below.transform().position({6, 2.7f, 0});
        game::BuildPickup(below, pickup);
        carried = &t.world.CreateObject("Carried");
        carried->transform().position({6, 3, 0});
        game::BuildPickup(*carried, pickup);
        part = carried->GetComponent<LadderPartPickup>();
    }
    // The part it is stacked on is held where it is, as the stack's anchor holds it.
    engine::GameObject* below = t.world.Find("Below");
    below->GetComponent<engine::Rigidbody>()->isKinematic(true);
    t.world.Step(0.02);
    part->SetOnStackImmediate(below->GetComponent<LadderPartPickup>());
    t.world.Step(0.02);
    part->onRemoveForceUP = 0.01f;  // a nudge: it falls straight down through the crystal
    part->onRemoveRandomTorque = 0;
    part->RemoveFromStack();
    for (int i = 0; i < 100; ++i) t.world.Step(0.02);
    EXPECT_LT(carried->transform().position().y, 0.5f) << "it fell to the track";
    EXPECT_FALSE(crystal->used);
}
