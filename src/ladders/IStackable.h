#pragma once
// The ladder part as the stack, the ladder manager and the crawler handle it: IStackable for its
// place in the stack, ITransformable for moving and re-parenting it.
#include "core/LadderTypes.h"

namespace engine {
class Transform;
class Rigidbody;
class FixedJoint;
}  // namespace engine

struct LadderTypeDefinition;

class ITransformable {
public:
    virtual ~ITransformable() = default;
    virtual engine::Transform& GetMyTransform() = 0;
    virtual engine::Rigidbody* GetMyRigidBody() = 0;
    virtual engine::FixedJoint* GetMyFixedJoint() = 0;
};

class IStackable {
public:
    virtual ~IStackable() = default;
    // On the stack, or consumed by a wrong-coloured touch; false while a free body.
    virtual bool Stacked() const = 0;
    virtual void Stacked(bool value) = 0;
    virtual ITransformable* GetTransformable() = 0;
    virtual void SetJointAnchor(engine::Rigidbody* anchor) = 0;
    virtual engine::Transform* GetMyConnectionPoint() = 0;
    // Flies onto the top of the stack, above `myLinkedStack`.
    virtual void SetOnStack(IStackable* myLinkedStack) = 0;
    // Snaps onto the anchor as the bottom part.
    virtual void SetOnStack(engine::Rigidbody& anchor) = 0;
    // Joins above `myLinkedStack` at once, without flight or effects.
    virtual void SetOnStackImmediate(IStackable* myLinkedStack) = 0;
    virtual void RemoveFromStack() = 0;
    virtual void OnClimbNotify() = 0;
    virtual bool PendingRemoval() const = 0;
    virtual bool Touched() const = 0;
    virtual void Touched(bool value) = 0;
    virtual bool DontReadHits() const = 0;
    virtual void DontReadHits(bool value) = 0;
    virtual LadderTypes GetLadderType() = 0;
    virtual void SetLadderType(const LadderTypeDefinition& newDefType) = 0;
};
