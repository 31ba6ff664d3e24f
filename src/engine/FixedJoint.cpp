/*
 * Enters the joint in the physics world when it is enabled and takes it out when disabled.
 */
#include "engine/FixedJoint.h"

#include <cassert>

#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"

namespace engine {

void FixedJoint::connectedBody(Rigidbody* body) {
    connectedBody_ = body;
    dirty_ = true;
}

FixedJoint::~FixedJoint() { assert(slot_ < 0 && "a joint is destroyed before it left the physics world"); }

void FixedJoint::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void FixedJoint::OnDisable() {
    // A negative slot_ means the joint is not registered.
    if (slot_ >= 0) PhysicsWorld::Of(world()).Unregister(*this);
}

}  // namespace engine
