/*
 * Collision shapes hold their own settings and pass changes on to the physics world. Enabling a
 * collider registers it and disabling unregisters it. A setter returns early on an equal value and
 * otherwise stores the new one before telling the world, which hears of it only while the collider
 * is registered.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cassert>

#include "engine/PhysicsBridge.h"
#include "engine/Transform.h"

namespace engine {

Collider::Collider(Kind kind) : kind_(kind), link_(std::make_unique<ColliderLink>()) {}
// Every way out of a world (destruction, a scene unload, the world's own end) disables first; a
// collider still registered here would leave the physics world holding a freed component.
Collider::~Collider() { assert(!link_->registered && "a collider is destroyed before it left the physics world"); }

Rigidbody* Collider::attachedRigidbody() const { return link_->body; }
bool Collider::registered() const { return link_->registered; }

void Collider::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void Collider::OnDisable() {
    if (link_->registered) PhysicsWorld::Of(world()).Unregister(*this);
}

void Collider::isTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (link_->registered) PhysicsWorld::Of(world()).Reattach(*this);
}

void Collider::center(const Vector3& value) {
    if (center_ == value) return;
    center_ = value;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (link_->registered) PhysicsWorld::Of(world()).MarkShapeDirty(*this);
}

// Each rotated axis adds its absolute reach, so the box encloses the shape at any angle: half
// extents of 0.5 turned 45 degrees about y reach about 0.707 along x and z.
Bounds Collider::bounds() const {
    const Transform& t = transform();
    Vector3 extents = LocalExtents() * glm::abs(t.lossyScale());
    glm::mat3 r = glm::mat3_cast(t.rotation());
    Vector3 world{0};
    for (int axis = 0; axis < 3; ++axis)
        world += glm::abs(r[axis]) * extents[axis];
    return Bounds{t.TransformPoint(center_), world};
}

void BoxCollider::size(const Vector3& value) {
    if (size_ == value) return;
    size_ = value;
    ShapeChanged();
}

void SphereCollider::radius(float value) {
    if (radius_ == value) return;
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::radius(float value) {
    if (radius_ == value) return;
    radius_ = value;
    ShapeChanged();
}
void CapsuleCollider::height(float value) {
    if (height_ == value) return;
    height_ = value;
    ShapeChanged();
}
void CapsuleCollider::direction(int axis) {
    // Clamping comes before the comparison, so 5 counts as 2, and LocalExtents can index by the
    // result.
    axis = std::clamp(axis, 0, 2);
    if (direction_ == axis) return;
    direction_ = axis;
    ShapeChanged();
}
// Radius 0.5 and height 2 along y give (0.5, 1, 0.5); a height below twice the radius leaves a
// sphere's extents.
Vector3 CapsuleCollider::LocalExtents() const {
    Vector3 e(radius_);
    e[direction_] = std::max(radius_, height_ * 0.5f);
    return e;
}

}  // namespace engine
