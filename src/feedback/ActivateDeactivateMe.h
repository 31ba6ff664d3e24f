#pragma once
// Switches the direct children of its object on and off from response lists. Before its first
// frame it hides them unless the scene marked it visited.
#include "engine/Component.h"

class IActivatable {
public:
    virtual ~IActivatable() = default;
    virtual void ActivateMe() = 0;
    virtual void DeactivateMe() = 0;
};

class ActivateDeactivateMe : public engine::Component, public IActivatable {
public:
    bool visited = false;

    void Start() override;
    void ActivateMe() override;
    void DeactivateMe() override;

private:
    void SetChildren(bool active);
};
