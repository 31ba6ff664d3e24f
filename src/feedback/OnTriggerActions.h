#pragma once
// Scene wiring on trigger contacts: OnTriggerActions runs its responses when another collider
// enters or leaves its trigger volume; TriggerReporter does the same and hands the responses
// that collider. Neither filters the other object.
#include "engine/Callback.h"
#include "engine/Collider.h"
#include "engine/Component.h"

// Responses that receive the other object's collider.
class OnTriggerReported : public engine::ResponseList<engine::Collider*> {};

class OnTriggerActions : public engine::Component {
public:
    engine::ResponseList<> OnTriggerEnterAction;
    engine::ResponseList<> OnTriggerExitAction;

    void OnTriggerEnter(engine::Collider&) override { OnTriggerEnterAction.Invoke(); }
    void OnTriggerExit(engine::Collider&) override { OnTriggerExitAction.Invoke(); }
};

class TriggerReporter : public engine::Component {
public:
    OnTriggerReported OnEnterReported;
    OnTriggerReported OnExitReported;

    void OnTriggerEnter(engine::Collider& other) override { OnEnterReported.Invoke(&other); }
    void OnTriggerExit(engine::Collider& other) override { OnExitReported.Invoke(&other); }
};
