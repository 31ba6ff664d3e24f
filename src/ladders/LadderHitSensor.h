#pragma once
// The obstacle sensor on each ladder part, and the marker of obstacles it reacts to.
#include "engine/Component.h"
#include "engine/Object.h"

class IStackable;
class LadderStackWorker;

class LadderObstacle : public engine::Component {};

class LadderHitSensor : public engine::Component {
public:
    engine::Ref<IStackable> stackable;  // the part, among the ancestors
    engine::Ref<LadderStackWorker> stackWOrker;  // among the ancestors; kept, not used

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
