#pragma once
// The position arbiter through which several parts of the game move the character without
// fighting over it: a request is taken when its priority is at least that of the last one taken.
// The forward drive, ground following and the crawler ask at priority 1, a step-down arc at 3.
#include "engine/Component.h"

class ITransformMovable {
public:
    virtual ~ITransformMovable() = default;
    virtual void AbleToMove(bool value) = 0;
    virtual void SetPosition(float x, float y, float z, int priority) = 0;
    virtual void ResetPriority(int priority) = 0;
};

class TransformPositioner : public engine::Component, public ITransformMovable {
public:
    bool ableToMove = true;
    int lastPrio = 0;  // priority of the last accepted position

    void AbleToMove(bool value) override { ableToMove = value; }
    // Sets the world position when able to move and `priority` >= lastPrio; ignored otherwise.
    void SetPosition(float x, float y, float z, int priority) override;
    // Back to priority 0, when `priority` is at least the current one.
    void ResetPriority(int priority) override;
};
