#pragma once
// One ladder part: a free pickup lying in the level, a piece flying onto or carried on the stack,
// and a free body tumbling away once knocked off, dropped or climbed.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ladders/IStackable.h"

namespace engine {
class Camera;
class Collider;
class GameObject;
class MeshRenderer;
struct Template;
}  // namespace engine
class LadderTypeWorker;
class Sounder;

class LadderPartPickup : public engine::Component, public IStackable, public ITransformable {
public:
    // Settings.
    engine::Ref<engine::Transform> connectionPoint;  // where the next part above sits
    engine::Ref<engine::GameObject> pickupItem;      // else the last child named "PickupParent"
    // State.
    engine::Ref<engine::MeshRenderer> mRenderer;
    // Settings: what keeps the ladder piece looking right, switched on and off with its mesh
    // (may be empty): while the part lies as a pickup it has nothing to do.
    engine::Ref<engine::Component> ladderLook;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::FixedJoint> fixedJoint;
    bool stacked = false;
    // Settings.
    float rigidBodyMassPickup = 5;
    float rigidBodyDragPickup = 0;
    float rigidBodyAngularDragPickup = 0;
    // State.
    bool touched = false;
    bool dontReadHits = false;
    // Settings.
    bool HEAD = false;  // when true, activation leaves the physics as it is
    // State.
    bool pendingRemoval = false;
    engine::Ref<LadderTypeWorker> myLadderType;
    // Settings.
    uint32_t onStackLayer = 0;
    uint32_t OnRemovedLayer = 0;
    // State.
    engine::Ref<IStackable> myLink;  // the part below, towards which this one flies
    // Settings.
    float ladderStackAnimationDuration = 0.4f;
    // State: never reset, so a part flown a second time snaps on its first frame.
    float ladderStackAnimationCounter = 0;
    // Settings.
    std::vector<engine::Ref<engine::Transform>> particlePositions;
    float onRemoveForceUP = 20;
    float onRemoveRandomTorque = 50;
    // State.
    engine::Ref<Sounder> sndr;

    // IStackable.
    bool Stacked() const override { return stacked; }
    void Stacked(bool value) override { stacked = value; }
    ITransformable* GetTransformable() override { return this; }
    void SetJointAnchor(engine::Rigidbody*) override {}
    engine::Transform* GetMyConnectionPoint() override { return connectionPoint.lookup(); }
    void SetOnStack(IStackable* myLinkedStack) override;
    void SetOnStack(engine::Rigidbody& anchor) override;
    void SetOnStackImmediate(IStackable* myLinkedStack) override;
    void RemoveFromStack() override;
    void OnClimbNotify() override { pendingRemoval = true; }
    bool PendingRemoval() const override { return pendingRemoval; }
    bool Touched() const override { return touched; }
    void Touched(bool value) override { touched = value; }
    bool DontReadHits() const override { return dontReadHits; }
    void DontReadHits(bool value) override { dontReadHits = value; }
    LadderTypes GetLadderType() override;
    void SetLadderType(const LadderTypeDefinition& newDefType) override;

    // ITransformable.
    engine::Transform& GetMyTransform() override { return transform(); }
    engine::Rigidbody* GetMyRigidBody() override;
    engine::FixedJoint* GetMyFixedJoint() override;

    // The flight onto the stack, on the ticker's frame tick.
    void LadderStackAnimation();
    // Bursts at every marker, "Pickup" per marker, then the picked-up event once.
    void PlayParticles();

    void OnEnable() override;
    void OnDestroy() override;

private:
    void FreeBodyPhysics();
    void StackedLooks();
    void LeavePhysics();
    void ReturnToPhysics();
    void KnowColliders(engine::GameObject& go);

    bool outOfPhysics_ = false;
    bool collidersKnown_ = false;
    // On while it is a free body; held in place, as a part taken mid-level takes nothing from
    // the heap. A part has one or two.
    static constexpr std::size_t kMostColliders = 4;
    std::array<engine::Ref<engine::Collider>, kMostColliders> freeColliders_{};
    std::size_t freeColliderCount_ = 0;
};

// Shows one copy of a pickup in front of a camera that renders into a texture.
class PickupSetter : public engine::Component {
public:
    engine::Ref<engine::Camera> renderTexCamera;
    const engine::Template* pickupPrefab = nullptr;
    engine::Ref<engine::Transform> instantiationPosition;

    void Start() override;
};
