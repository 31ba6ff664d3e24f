// The physics window: the track's props take part in the physics world only around the
// character, and play as before when it gets there. A part taken from the track is the stack's
// from then on, wherever the window is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "ladders/LadderPartPickup.h"
#include "player/PhysicsWindow.h"
#include "progression/CrystalPickup.h"
#include "props/CollisionLayers.h"
#include "props/PropTemplates.h"

using game::CollisionLayers;
using game::PropType;

namespace {

// A long flat track, a character with its window and its pickup trigger, and props laid on it.
struct WindowedTrack {
    engine::World world;
    engine::GameObject* character = nullptr;
    PhysicsWindow* window = nullptr;

    WindowedTrack() {
        engine::World::BuildScope scope(world);
        game::NameCollisionLayers();
        game::ApplyCollisionMatrix();
        auto& ground = world.CreateObject("Ground");
        ground.layer = CollisionLayers::Ground;
        auto& floor = ground.AddComponent<engine::BoxCollider>();
        floor.size({400, 1, 6});
        floor.center({150, -0.5f, 0});
        character = &world.CreateObject("Player");
        character->tag = "Player";
        character->layer = CollisionLayers::Character;
        character->AddComponent<engine::Rigidbody>().isKinematic(true);
        auto& reach = character->AddComponent<engine::BoxCollider>();
        reach.center({0, 0.9f, 0});
        reach.size({0.8f, 1.8f, 0.8f});
        reach.isTrigger(true);
        window = &character->AddComponent<PhysicsWindow>();
    }

    engine::GameObject& Lay(PropType type, float x) {
        engine::World::BuildScope scope(world);
        engine::GameObject& go = world.CreateObject(game::PropObjectName(type));
        go.transform().position({x, 0, 0});
        game::BuildProp(go, game::DefaultProp(type, game::TrackSettings{}));
        return go;
    }

    // The character runs on to `x`, a frame at a time at 8 m/s.
    void RunTo(float x) {
        for (float at = character->transform().position().x; at < x; at += 8.0f / 60) {
            character->transform().position({at, 0, 0});
            world.Step();
        }
    }
};

bool InPhysics(engine::GameObject& prop) {
    for (auto* c : prop.GetComponentsInChildren<engine::Collider>(true))
        if (c->registered()) return true;
    return false;
}

}  // namespace

TEST(PhysicsWindow, TheTracksPropsAreInThePhysicsWorldOnlyAroundTheCharacter) {
    WindowedTrack t;
    const PropType kinds[] = {PropType::Pickup,   PropType::Crystal, PropType::Gate,      PropType::Enemy,
                              PropType::Obstacle, PropType::LoseOne, PropType::ClimbStart};
    std::vector<engine::GameObject*> props;
    for (PropType kind : kinds) props.push_back(&t.Lay(kind, 100));
    props[1]->transform().position({100, 0, 2});  // the crystal beside the way, so it is not taken
    engine::GameObject& ground = *t.world.Find("Ground");
    t.world.StepSeconds(0.1);

    // The window reaches `ahead` metres before the character and `behind` after it.
    struct Stop {
        float characterAt;
        bool in;
    };
    for (Stop s : {Stop{0, false}, Stop{60, false}, Stop{80, true}, Stop{100, true}, Stop{108, true}, Stop{120, false}}) {
        t.RunTo(s.characterAt);
        for (std::size_t i = 0; i < props.size(); ++i)
            EXPECT_EQ(InPhysics(*props[i]), s.in) << game::PropObjectName(kinds[i]) << " with the character at "
                                                  << s.characterAt;
        EXPECT_TRUE(InPhysics(ground)) << "the ground is not the window's";
    }
}

TEST(PhysicsWindow, WhatComesIntoTheWindowPlaysAsItWouldHave) {
    WindowedTrack t;
    auto* crystal = t.Lay(PropType::Crystal, 60).GetComponent<CrystalPickup>();
    engine::GameObject& part = t.Lay(PropType::Pickup, 70);
    part.transform().position({70, 0, 1.5f});  // a lane beside the character's
    t.world.StepSeconds(0.1);
    const engine::Vector3 laid = part.transform().position();
    ASSERT_FALSE(InPhysics(part));

    t.RunTo(56);
    EXPECT_TRUE(InPhysics(part));
    EXPECT_TRUE(part.GetComponent<engine::Rigidbody>()->IsSleeping()) << "it rests where it was laid";
    EXPECT_FALSE(part.GetComponent<engine::Collider>()->isTrigger());
    t.RunTo(62);
    EXPECT_TRUE(crystal->used) << "a crystal far ahead at the start is taken all the same";
    t.RunTo(75);
    EXPECT_EQ(part.transform().position(), laid) << "passing beside it does not disturb it";
}

TEST(PhysicsWindow, APartTakenFromTheTrackIsTheStacksWhereverTheWindowIs) {
    WindowedTrack t;
    engine::GameObject& holder = t.world.CreateObject("Holder", &t.character->transform());
    auto* part = t.Lay(PropType::Pickup, 20).GetComponent<LadderPartPickup>();
    auto* below = t.Lay(PropType::Pickup, 21).GetComponent<LadderPartPickup>();
    t.world.StepSeconds(0.1);
    t.RunTo(18);
    ASSERT_TRUE(InPhysics(part->gameObject()));

    // Taken onto a stack (the part below it stands in for the stack's top) and carried along.
    part->SetOnStackImmediate(below);
    part->transform().SetParent(&holder.transform());
    t.RunTo(60);  // far past where it lay: the window has left that place behind
    EXPECT_FALSE(InPhysics(part->gameObject())) << "carried, it stays out";

    part->RemoveFromStack();
    EXPECT_TRUE(part->GetComponent<engine::Rigidbody>()->enabled());
    EXPECT_TRUE(part->GetComponent<engine::BoxCollider>()->registered()) << "dropped, it is a body again";
    const float from = part->transform().position().y;
    t.world.StepSeconds(0.5);
    EXPECT_NE(part->transform().position().y, from) << "and it falls";
    t.RunTo(120);
    EXPECT_TRUE(part->GetComponent<engine::BoxCollider>()->registered()) << "the window never takes it back";
}

TEST(PhysicsWindow, APartKnockedOffTumblesUntilTheCharacterIsFarPastItThenStaysWhereItLies) {
    WindowedTrack t;
    auto* part = t.Lay(PropType::Pickup, 10).GetComponent<LadderPartPickup>();
    auto* below = t.Lay(PropType::Pickup, 11).GetComponent<LadderPartPickup>();
    t.world.StepSeconds(0.1);
    part->SetOnStackImmediate(below);
    part->onRemoveForceUP = 0.2f;  // a nudge: it comes down on the track beside where it was
    part->onRemoveRandomTorque = 1;
    part->RemoveFromStack();
    auto* body = part->GetComponent<engine::Rigidbody>();
    auto* box = part->GetComponent<engine::BoxCollider>();

    struct Stop {
        float characterAt;
        bool inPhysics;
    };
    engine::Vector3 lies{0};
    for (Stop s : {Stop{30, true}, Stop{45, true}, Stop{60, false}, Stop{90, false}}) {
        t.RunTo(s.characterAt);
        t.world.StepSeconds(0.2);  // a few steps to look at every loose body in turn
        EXPECT_EQ(body->enabled() && box->registered(), s.inPhysics) << "with the character at " << s.characterAt;
        if (s.inPhysics) lies = part->transform().position();
    }
    EXPECT_NEAR(part->transform().position().y, lies.y, 0.01f) << "left behind, it stays where it came to lie";
    ASSERT_TRUE(part->ladderLook);
    EXPECT_FALSE(part->ladderLook->enabled()) << "lying still, its rung needs no turning";
    EXPECT_FALSE(part->Stacked());
}
