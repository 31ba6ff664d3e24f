#pragma once
// A body simulated by the physics world. A dynamic body falls, collides and writes its pose back
// to its transform after every physics step; a kinematic body follows its transform. The solid
// colliders on its object and on descendants without a body of their own make up its shape;
// the centre of mass is the volume-weighted centre of those colliders. Bodies at rest fall
// asleep and wake when touched, pushed or moved by code. Angular values are in radians.
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;
struct BodyLink;

// How AddForce and AddTorque apply their argument.
enum class ForceMode {
    Force,           // continuous, mass-dependent (newtons)
    Acceleration,    // continuous, mass-independent
    Impulse,         // instantaneous, mass-dependent
    VelocityChange,  // instantaneous, mass-independent
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody final : public Component {
public:
    static constexpr bool kOnePerObject = true;  // a second one on the same object is refused
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void mass(float value);
    float drag() const { return drag_; }
    void drag(float value);
    float angularDrag() const { return angularDrag_; }
    void angularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void useGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    void isKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void constraints(RigidbodyConstraints value);
    bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints::FreezeRotation); }
    void freezeRotation(bool value);

    Vector3 velocity() const;
    void velocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void angularVelocity(const Vector3& w);

    // The body's pose (its object's pose once the physics world has synced).
    Vector3 position() const;
    void position(const Vector3& p);  // moves the body and its transform at once
    Quaternion rotation() const;
    void rotation(const Quaternion& q);
    // Moves the body in the next physics step; a kinematic body carries along what it touches.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    // Centre of mass in the object's space, and in the world.
    Vector3 centerOfMass() const { return centerOfMass_; }
    Vector3 worldCenterOfMass() const;
    // Back to the automatic centre of mass, from the colliders.
    void ResetCenterOfMass();

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    void Sleep();
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class FixedJoint;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 centerOfMass_{0};

    // Velocities kept while the body is not in a physics world (set before it wakes).
    Vector3 pendingVelocity_{0};
    Vector3 pendingAngularVelocity_{0};
    Vector3 pendingForce_{0};   // continuous force for the next step, before registration
    Vector3 pendingTorque_{0};
    Vector3 movePosition_{0};
    Quaternion moveRotation_{1, 0, 0, 0};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;

    std::unique_ptr<BodyLink> link_;  // the physics world's bookkeeping
};

}  // namespace engine
