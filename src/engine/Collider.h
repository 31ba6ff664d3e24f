#pragma once
// Collision shapes on objects: box, sphere and capsule, each with a centre in the object's space
// and a trigger flag. A collider belongs to the nearest rigid body on its object or an ancestor
// and moves with it; without one it is static and follows its transform. A trigger reports
// overlaps (OnTriggerEnter/Stay/Exit) instead of colliding. A collider takes part while it is
// enabled on an active object; one added at run time collides from the next physics step.
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderLink;

class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Capsule };

    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool value);
    Vector3 center() const { return center_; }
    void center(const Vector3& value);

    // The rigid body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box (from the transform; valid also before registration).
    Bounds bounds() const;
    Kind kind() const { return kind_; }
    // True while the collider takes part in the physics world.
    bool registered() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Kind kind);
    ~Collider() override;
    // The shape's size changed: the physics world rebuilds it before its next step or query.
    void ShapeChanged();
    // Half size of the shape's box in local space (before the transform's scale).
    virtual Vector3 LocalExtents() const = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    Kind kind_;
    bool isTrigger_ = false;
    Vector3 center_{0};
    std::unique_ptr<ColliderLink> link_;  // the physics world's bookkeeping
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vector3 size() const { return size_; }
    void size(const Vector3& value);

protected:
    Vector3 LocalExtents() const override { return size_ * 0.5f; }

private:
    Vector3 size_{1};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius() const { return radius_; }
    void radius(float value);

protected:
    Vector3 LocalExtents() const override { return Vector3(radius_); }

private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (`direction`: 0 x, 1 y, 2 z); `height` includes both caps.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    float radius() const { return radius_; }
    void radius(float value);
    float height() const { return height_; }
    void height(float value);
    int direction() const { return direction_; }
    void direction(int axis);

protected:
    Vector3 LocalExtents() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
