#pragma once
// The end slope's entry: the first thing to enter starts the end-game climb (a target far above
// any reachable top) and the height measurement. `EndTarget` and `EndTrigger` are markers.
#include "core/Vector3Value.h"
#include "engine/Component.h"

namespace engine {
class Collider;
}
class ClimbableSurface;
class LadderManager;
class EndGameHeightTracker;

class EndValidPointSetter : public engine::Component {
public:
    // Settings.
    DataSystem::Vector3Value* validHitPoint = nullptr;
    // Found when created.
    engine::Ref<ClimbableSurface> cSurface;
    engine::Ref<LadderManager> lm;
    engine::Ref<EndGameHeightTracker> tracker;
    // State.
    bool triggered = false;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

// Notes the player's first entry; nothing else.
class EndTarget : public engine::Component {
public:
    bool _called = false;

    void OnTriggerEnter(engine::Collider& other) override;
};

class EndTrigger : public engine::Component {};
