#pragma once
// A small end-game world: the event holder with its game events, the ticker, and helpers for the
// boxes the end game stands on and the bodies that run into its triggers.
#include <string>

#include "core/GameEvent.h"
#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "services/ServiceTicker.h"
#include "services/GameAssets.h"

namespace endgame_test {

inline engine::WorldSettings QuarterSecondFrames() {
    engine::WorldSettings s;
    s.frameDeltaTime = 0.25;
    s.maximumDeltaTime = 0.25;
    return s;
}

struct EndGameWorld {
    engine::World world;
    DataSystem::GameEvent& onGameSuccess = world.assets().Get(GameAssets::kOnGameSuccess);
    DataSystem::GameEvent& onFly = world.assets().Get(GameAssets::kOnFly);
    GlobalEventHolder* geh = nullptr;
    int successes = 0;

    explicit EndGameWorld(engine::WorldSettings settings = {}) : world(settings) {
        auto& logic = world.CreateObject("GameLogic");
        geh = &logic.AddComponent<GlobalEventHolder>();
        geh->OnGameSuccess = &onGameSuccess;
        geh->OnFly = &onFly;
        logic.AddComponent<ServiceTicker>();
        onGameSuccess.OnRaiseEmpty.Add([this] { ++successes; });
    }

    // A box of `size` centred at `center`; a trigger when asked.
    engine::GameObject& Box(std::string name, engine::Vector3 center, engine::Vector3 size, int layer = 0,
                            bool trigger = false) {
        auto& go = world.CreateObject(std::move(name));
        go.layer = layer;
        go.transform().position(center);
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.size(size);
        box.isTrigger(trigger);
        return go;
    }

    // A kinematic body the test moves by hand.
    engine::GameObject& Runner(std::string name, engine::Vector3 at) {
        auto& go = world.CreateObject(std::move(name));
        go.tag = "Player";
        go.transform().position(at);
        go.AddComponent<engine::BoxCollider>().size({0.6f, 1.8f, 0.6f});
        go.AddComponent<engine::Rigidbody>().isKinematic(true);
        return go;
    }
};

}  // namespace endgame_test
