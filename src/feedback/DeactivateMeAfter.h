#pragma once
// Timed removal on every activation: DeactivateMeAfter deactivates its object after `timer`
// seconds (a method scheduled by name, "Deactivate"); DestroyAfter destroys it.
#include "engine/Component.h"

class DeactivateMeAfter : public engine::Component {
public:
    float timer = 1;

    DeactivateMeAfter();
    void OnEnable() override;
    void Deactivate();
};

class DestroyAfter : public engine::Component {
public:
    float timer = 5;

    void OnEnable() override;
};
