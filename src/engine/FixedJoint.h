#pragma once
// Holds a rigid body fixed to another body (or to its place in the world when `connectedBody` is
// empty), keeping the relative pose they had when the joint took effect. The two bodies do not
// collide with each other.
#include "engine/Component.h"
#include "engine/Object.h"

class btTypedConstraint;

namespace engine {

class Rigidbody;

class FixedJoint final : public Component {
public:
    Rigidbody* connectedBody() const { return connectedBody_.lookup(); }
    void connectedBody(Rigidbody* body);

    // True while the joint holds (both bodies exist and take part in the physics world).
    bool holding() const { return constraint_ != nullptr; }

    ~FixedJoint() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Rigidbody* ownBody_ = nullptr;
    Rigidbody* otherBody_ = nullptr;
    btTypedConstraint* constraint_ = nullptr;
    int slot_ = -1;
    bool dirty_ = true;
};

}  // namespace engine
