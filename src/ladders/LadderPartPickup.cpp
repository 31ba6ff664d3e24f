#include "ladders/LadderPartPickup.h"

#include "core/ExtensionMethods.h"
#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/FixedJoint.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "feedback/Sounder.h"
#include "player/PhysicsWindow.h"
#include "ladders/LadderTypeWorker.h"
#include "services/ObjectPooler.h"
#include "services/ServiceTicker.h"

using namespace engine;

namespace {

void SetLayerFromMask(GameObject& go, uint32_t mask) {
    const int layer = ExtensionMethods::GetSelectedLayer(mask);
    if (layer >= 0) go.layer = layer;
}

// A part that has left the stack takes its sensor along to the dropped layer: a sensor left on
// the carried layer would go on feeling beams and taking crystals wherever the part falls.
void SetLayerWithChildren(GameObject& go, uint32_t mask) {
    SetLayerFromMask(go, mask);
    for (Transform* child : go.transform().children()) SetLayerWithChildren(child->gameObject(), mask);
}

}  // namespace

Rigidbody* LadderPartPickup::GetMyRigidBody() {
    if (!rb) rb = GetComponent<Rigidbody>();
    return rb.lookup();
}

FixedJoint* LadderPartPickup::GetMyFixedJoint() {
    if (!fixedJoint) fixedJoint = GetComponent<FixedJoint>();
    return fixedJoint.lookup();
}

LadderTypes LadderPartPickup::GetLadderType() {
    if (!myLadderType) myLadderType = GetComponent<LadderTypeWorker>();
    return myLadderType->GetMyLadderType();
}

void LadderPartPickup::SetLadderType(const LadderTypeDefinition& newDefType) {
    if (!myLadderType) myLadderType = GetComponent<LadderTypeWorker>();
    myLadderType->SetNewDefinition(newDefType);
}

void LadderPartPickup::OnEnable() {
    if (!collidersKnown_) {
        collidersKnown_ = true;
        KnowColliders(gameObject());
    }
    if (Rigidbody* body = GetMyRigidBody()) body->ResetCenterOfMass();
    if (!HEAD) FreeBodyPhysics();
    mRenderer = GetComponent<MeshRenderer>();
    if (mRenderer) mRenderer->enabled(false);
    if (ladderLook) ladderLook->enabled(false);
    if (!pickupItem) {
        for (Transform* child : transform().children())
            if (child->gameObject().name == "PickupParent") pickupItem = &child->gameObject();
    }
    if (pickupItem) pickupItem->SetActive(true);
    sndr = GetComponent<Sounder>();
}

void LadderPartPickup::OnDestroy() {
    if (ServiceTicker* ticker = ServiceTicker::st())
        ticker->RemoveSubscriber(this, &LadderPartPickup::LadderStackAnimation);
}

void LadderPartPickup::FreeBodyPhysics() {
    stacked = false;
    Rigidbody* body = GetMyRigidBody();
    if (!body) return;
    body->useGravity(true);
    body->isKinematic(false);
    body->drag(rigidBodyDragPickup);
    body->angularDrag(rigidBodyAngularDragPickup);
    body->mass(rigidBodyMassPickup);
    ReturnToPhysics();
}

void LadderPartPickup::StackedLooks() {
    SetLayerFromMask(gameObject(), onStackLayer);
    if (pickupItem) pickupItem->SetActive(false);
    if (mRenderer) mRenderer->enabled(true);
    if (ladderLook) ladderLook->enabled(true);
    stacked = true;
    // Settings first, with the body out of the physics world: they then cost nothing there.
    LeavePhysics();
    if (Rigidbody* body = GetMyRigidBody()) {
        body->useGravity(false);
        body->isKinematic(true);
    }
}

// A carried part moves with the character every step; as a body of its own it would be sent to
// the physics world again and again. The stack's sensor on the anchor meets for it what it would
// meet, so while it is carried its body and colliders are switched off.
void LadderPartPickup::LeavePhysics() {
    if (outOfPhysics_) return;
    outOfPhysics_ = true;
    if (Rigidbody* body = GetMyRigidBody()) body->enabled(false);
    for (std::size_t i = 0; i < freeColliderCount_; ++i)
        if (Collider* collider = freeColliders_[i].lookup()) collider->enabled(false);
}

// The body first, so that the colliders switched on after it belong to it at once. They are the
// ones the part had on when it was laid: whatever else switched them off meanwhile (the physics
// window of a part far from the character), a part that leaves the stack is whole again.
void LadderPartPickup::ReturnToPhysics() {
    if (!outOfPhysics_) return;
    outOfPhysics_ = false;
    if (Rigidbody* body = GetMyRigidBody()) body->enabled(true);
    for (std::size_t i = 0; i < freeColliderCount_; ++i)
        if (Collider* collider = freeColliders_[i].lookup()) collider->enabled(true);
}

// Any beyond the first few stay in the physics world while the part is carried.
void LadderPartPickup::KnowColliders(GameObject& go) {
    for (const auto& c : go.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get());
            collider && collider->enabled() && freeColliderCount_ < kMostColliders)
            freeColliders_[freeColliderCount_++] = collider;
    for (Transform* child : go.transform().children()) KnowColliders(child->gameObject());
}

void LadderPartPickup::SetOnStack(IStackable* myLinkedStack) {
    myLink = myLinkedStack;
    const Transform& link = *myLink->GetMyConnectionPoint();
    transform().SetPositionAndRotation(link.position() + link.forward() * 0.5f, math::Euler(45, 45, 45));
    StackedLooks();
    ServiceTicker::st()->AddSubscriber(this, &LadderPartPickup::LadderStackAnimation);
}

void LadderPartPickup::SetOnStack(Rigidbody& anchor) {
    transform().SetPositionAndRotation(anchor.transform().position(), anchor.transform().rotation());
    StackedLooks();
    PlayParticles();
}

void LadderPartPickup::SetOnStackImmediate(IStackable* myLinkedStack) {
    transform().position(myLinkedStack->GetMyConnectionPoint()->position());
    StackedLooks();
}

void LadderPartPickup::LadderStackAnimation() {
    const Transform& target = *myLink->GetMyConnectionPoint();
    // The fraction of the way uses the counter before this frame's time, so a fresh part holds
    // still on its first frame and then closes in ever faster.
    const float a = math::Clamp01(ladderStackAnimationCounter / ladderStackAnimationDuration);
    Transform& t = transform();
    const Vector3 current = t.position();
    t.SetPositionAndRotation(current + (target.position() - current) * a,
                             math::Lerp(t.rotation(), target.rotation(), a));
    ladderStackAnimationCounter += Time::deltaTime();
    if (ladderStackAnimationDuration <= ladderStackAnimationCounter) {
        ServiceTicker::st()->RemoveSubscriber(this, &LadderPartPickup::LadderStackAnimation);
        t.SetPositionAndRotation(target.position(), target.rotation());
        PlayParticles();
    }
}

void LadderPartPickup::RemoveFromStack() {
    if (ServiceTicker* ticker = ServiceTicker::st())
        ticker->RemoveSubscriber(this, &LadderPartPickup::LadderStackAnimation);
    // Off the anchor and on the dropped layer before the body is back: it enters the physics
    // world once, where it now is and as what it now is.
    transform().SetParent(nullptr);
    SetLayerWithChildren(gameObject(), OnRemovedLayer);
    FreeBodyPhysics();
    // It tumbles where the character can see it; once left far behind, it stays where it lies.
    if (Rigidbody* body = GetMyRigidBody()) PhysicsWindow::Loose(*body, ladderLook.lookup());

    Random& random = world().random();
    // The four numbers are used as a quaternion as drawn, not normalised: the push direction is
    // (1, 0, 0) rotated by that quaternion through the plain product.
    const float x = random.Range(-0.5f, 0.5f);
    const float y = random.Range(-0.5f, 0.5f);
    const float z = random.Range(-0.5f, 0.5f);
    const float w = random.Range(-0.5f, 0.5f);
    const Vector3 direction(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
    const float push = random.Range(0.5f * onRemoveForceUP, 2 * onRemoveForceUP);
    const Vector3 spin(random.Range(-60.0f, 60.0f), random.Range(-60.0f, 60.0f), random.Range(-60.0f, 60.0f));
    const float spinStrength = random.Range(0.5f * onRemoveRandomTorque, 2 * onRemoveRandomTorque);
    if (Rigidbody* body = GetMyRigidBody()) {
        body->AddForce(direction * push, ForceMode::VelocityChange);
        body->AddTorque(spin * spinStrength, ForceMode::Force);
    }
    if (sndr) sndr->PlaySoundHandler("Drop");
}

void LadderPartPickup::PlayParticles() {
    for (const Ref<Transform>& marker : particlePositions) {
        if (!marker) continue;
        GameLogic::ObjectPooler* pool = GameLogic::ObjectPooler::op();
        if (ParticleSystem* effect = pool ? pool->GetOneParticle(0) : nullptr) {
            Transform& et = effect->transform();
            et.SetParent(nullptr);
            et.SetPositionAndRotation(marker->position(), marker->rotation());
            et.SetParent(&transform());
            effect->gameObject().SetActive(true);
            effect->Emit(10);
        }
        if (sndr) sndr->PlaySoundHandler("Pickup");
    }
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.OnLadderPickedUp.empty()) events.OnLadderPickedUp.Invoke();
}

void PickupSetter::Start() {
    world().Instantiate(*pickupPrefab, instantiationPosition->position(), math::Identity(),
                        &renderTexCamera->transform());
}
