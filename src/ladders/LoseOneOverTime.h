#pragma once
// A zone (tagged "LoseOne") that takes one part off the stack of whoever stays in it, then one
// more every removingFrequency seconds.
#include "engine/Component.h"
#include "engine/Object.h"

class LadderStackWorker;

class LoseOneOverTime : public engine::Component {
public:
    engine::Ref<LadderStackWorker> stackWorker;  // of the last shape seen staying in the zone
    engine::Ref<engine::Collider> myColider;
    float removingFrequency = 0.5f;
    double removingTimer = 0;  // game time before which no part is taken

    void OnEnable() override;
    void OnTriggerStay(engine::Collider& other) override;
};
