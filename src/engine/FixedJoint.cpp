#include "engine/FixedJoint.h"

#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"

namespace engine {

void FixedJoint::connectedBody(Rigidbody* body) {
    connectedBody_ = body;
    dirty_ = true;
}

void FixedJoint::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void FixedJoint::OnDisable() {
    if (slot_ >= 0) PhysicsWorld::Of(world()).Unregister(*this);
}

}  // namespace engine
