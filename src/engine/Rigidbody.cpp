/*
 * Keeps a body's settings in the component and passes them on to Bullet while the body is
 * registered with its PhysicsWorld. OnEnable registers it and OnDisable takes it out; between the
 * two, velocities are read from and written to the Bullet body directly. Outside that span,
 * velocities and forces go to pending fields, and moves go straight to the transform. Setting
 * changes are stored first and then applied through the world.
 */
#include "engine/Rigidbody.h"

#include <algorithm>
#include <cassert>

#include "engine/PhysicsBridge.h"
#include "engine/Transform.h"

namespace engine {

using namespace bullet;

// The link exists from construction on, so the methods can test its registered flag before any
// Bullet body is there.
Rigidbody::Rigidbody() : link_(std::make_unique<BodyLink>()) {}
// As for colliders: OnDisable, which every way out runs first, takes the body out.
Rigidbody::~Rigidbody() { assert(!link_->registered && "a body is destroyed before it left the physics world"); }

void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void Rigidbody::OnDisable() {
    if (link_->registered) PhysicsWorld::Of(world()).Unregister(*this);
}

void Rigidbody::mass(float value) {
    // The floor keeps mass above zero, since AddForce divides by it.
    mass_ = std::max(1e-7f, value);
    if (link_->registered) PhysicsWorld::Of(world()).ApplySettings(*this);
}
void Rigidbody::drag(float value) {
    drag_ = std::max(0.0f, value);
    if (link_->registered) PhysicsWorld::Of(world()).ApplySettings(*this);
}
void Rigidbody::angularDrag(float value) {
    angularDrag_ = std::max(0.0f, value);
    if (link_->registered) PhysicsWorld::Of(world()).ApplySettings(*this);
}
void Rigidbody::useGravity(bool value) {
    if (useGravity_ == value) return;
    useGravity_ = value;
    if (link_->registered) {
        PhysicsWorld::Of(world()).ApplySettings(*this);
        // A sleeping body would otherwise stay where it rests, for instance hanging in the air
        // after gravity is switched on.
        link_->body->activate();
    }
}
void Rigidbody::isKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (link_->registered) PhysicsWorld::Of(world()).ApplyKinematic(*this);
}
void Rigidbody::constraints(RigidbodyConstraints value) {
    constraints_ = value;
    if (link_->registered) PhysicsWorld::Of(world()).ApplySettings(*this);
}
void Rigidbody::freezeRotation(bool value) {
    constexpr int rotation = static_cast<int>(RigidbodyConstraints::FreezeRotation);
    int bits = static_cast<int>(constraints_);
    // Only the rotation bits change, so position constraints survive. Going through the
    // constraints setter also updates a registered body.
    constraints(static_cast<RigidbodyConstraints>(value ? bits | rotation : bits & ~rotation));
}

Vector3 Rigidbody::velocity() const {
    return link_->registered ? FromBt(link_->body->getLinearVelocity()) : pendingVelocity_;
}
void Rigidbody::velocity(const Vector3& v) {
    if (!link_->registered) {
        pendingVelocity_ = v;
        return;
    }
    // A registered kinematic body ignores the new velocity. The check comes after the pending
    // branch, so a value set before registration is kept even for a kinematic body.
    if (isKinematic_) return;
    link_->body->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
    link_->body->activate();
}
Vector3 Rigidbody::angularVelocity() const {
    return link_->registered ? FromBt(link_->body->getAngularVelocity()) : pendingAngularVelocity_;
}
void Rigidbody::angularVelocity(const Vector3& w) {
    if (!link_->registered) {
        pendingAngularVelocity_ = w;
        return;
    }
    if (isKinematic_) return;
    link_->body->setAngularVelocity(ToBt(w));
    link_->body->activate();
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
// Moves the transform at once, unlike MovePosition, which leaves a registered body's move to the
// physics.
void Rigidbody::position(const Vector3& p) { transform().position(p); }
void Rigidbody::rotation(const Quaternion& q) { transform().rotation(q); }

void Rigidbody::MovePosition(const Vector3& p) {
    if (!link_->registered) {
        transform().position(p);
        return;
    }
    // Only the latest target is kept, so a second call before the queue is handled replaces the
    // first.
    movePosition_ = p;
    hasMovePosition_ = true;
    PhysicsWorld::Of(world()).QueueBody(*this);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!link_->registered) {
        transform().rotation(q);
        return;
    }
    moveRotation_ = q;
    hasMoveRotation_ = true;
    PhysicsWorld::Of(world()).QueueBody(*this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const Transform& t = transform();
    // Applies rotation and position but not scale to the local centre.
    return t.position() + t.rotation() * centerOfMass_;
}

// The centre of mass here is always the automatic one, recomputed whenever the colliders change;
// the call stays for the game code that asks for it.
void Rigidbody::ResetCenterOfMass() {}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic_) return;
    // Without a Bullet body the push is reduced to a pending force or velocity, using the mass at
    // the time of the call. With mass 2, an impulse of 6 adds a velocity of 3, and an acceleration
    // of 5 adds a force of 10.
    if (!link_->registered) {
        switch (mode) {
            case ForceMode::Force: pendingForce_ += force; break;
            case ForceMode::Acceleration: pendingForce_ += force * mass_; break;
            case ForceMode::Impulse: pendingVelocity_ += force / mass_; break;
            case ForceMode::VelocityChange: pendingVelocity_ += force; break;
        }
        return;
    }
    btRigidBody& b = *link_->body;
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * mass_)); break;
        case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
        // setLinearVelocity does not apply the linear factor, as Bullet's force and impulse calls
        // do, so it is multiplied in here to keep frozen axes still.
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) * b.getLinearFactor()); break;
    }
    b.activate();
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // Turns the force from the object's axes to world axes; scale does not change its strength.
    AddForce(transform().rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic_) return;
    // Acceleration and Impulse leave nothing pending here, since both need the inertia.
    if (!link_->registered) {
        // Before the body exists its inertia is unknown; continuous torque waits for the step.
        if (mode == ForceMode::Force) pendingTorque_ += torque;
        else if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += torque;
        return;
    }
    btRigidBody& b = *link_->body;
    switch (mode) {
        case ForceMode::Force: b.applyTorque(ToBt(torque)); break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: R * I * R^T * alpha.
            const btMatrix3x3& r = b.getWorldTransform().getBasis();
            btVector3 inv = b.getInvInertiaDiagLocal();
            btVector3 local = r.transpose() * ToBt(torque);
            // Dividing by the inverse inertia multiplies by the inertia: with an inverse of 0.5,
            // an acceleration of 3 needs a torque of 6. An inverse of 0 marks an axis that cannot
            // turn, which gets no torque instead of a division by zero.
            for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
            b.applyTorque(r * local);
            break;
        }
        case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
        // As in AddForce, the factor must be applied by hand to respect frozen rotation axes.
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor()); break;
    }
    b.activate();
}

void Rigidbody::Sleep() {
    if (!link_->registered || !link_->inWorld) return;
    // Clearing both velocities first keeps the body from resuming its old motion when something
    // wakes it.
    link_->body->setLinearVelocity(btVector3(0, 0, 0));
    link_->body->setAngularVelocity(btVector3(0, 0, 0));
    link_->body->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    // A body that is unregistered or out of the Bullet world counts as not sleeping.
    return link_->registered && link_->inWorld && !link_->body->isActive();
}

void Rigidbody::WakeUp() {
    // The true forces activation, which Bullet otherwise skips for static and kinematic objects.
    if (link_->registered) link_->body->activate(true);
}

}  // namespace engine
