#pragma once
// Placement of an object: local position, rotation and scale under an optional parent, with the
// world placement read and written through it. Re-parenting keeps the world placement.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

// Told when a transform it watches moves (itself or an ancestor) or its object's layer changes,
// so a watcher looks at what changed instead of at everything it watches.
class TransformObserver {
public:
    virtual void TransformMoved(Transform& t) = 0;
    virtual void LayerChanged(Transform& t) = 0;

protected:
    ~TransformObserver() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    const Liveness& liveness() const;

    Vector3 localPosition() const { return localPosition_; }
    void localPosition(const Vector3& p) { localPosition_ = p; Changed(); }
    Quaternion localRotation() const { return localRotation_; }
    void localRotation(const Quaternion& q) { localRotation_ = q; Changed(); }
    Vector3 localScale() const { return localScale_; }
    void localScale(const Vector3& s) { localScale_ = s; Changed(); }
    Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void localEulerAngles(const Vector3& e) { localRotation(math::Euler(e)); }

    Vector3 position() const;
    void position(const Vector3& p);
    Quaternion rotation() const;
    void rotation(const Quaternion& q);
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void eulerAngles(const Vector3& e) { rotation(math::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * math::Forward; }
    Vector3 right() const { return rotation() * math::Right; }
    Vector3 up() const { return rotation() * math::Up; }
    // Turns the object so that its forward axis is `f` (with world up as the up hint).
    void forward(const Vector3& f) { rotation(math::LookRotation(f, math::Up)); }

    void Translate(const Vector3& worldDelta) { position(position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees) { localRotation(localRotation_ * math::Euler(eulerDegrees)); }
    void LookAt(const Vector3& worldPoint, const Vector3& up = math::Up);

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Directions turn only; vectors turn and scale (an offset in local units), as points do
    // without the translation.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return math::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;
    Vector3 TransformPoint(float x, float y, float z) const { return TransformPoint(Vector3(x, y, z)); }
    Vector3 InverseTransformPoint(float x, float y, float z) const { return InverseTransformPoint(Vector3(x, y, z)); }
    Vector3 TransformDirection(float x, float y, float z) const { return TransformDirection(Vector3(x, y, z)); }
    Vector3 InverseTransformDirection(float x, float y, float z) const {
        return InverseTransformDirection(Vector3(x, y, z));
    }
    Vector3 TransformVector(float x, float y, float z) const { return TransformVector(Vector3(x, y, z)); }
    Vector3 InverseTransformVector(float x, float y, float z) const { return InverseTransformVector(Vector3(x, y, z)); }

    Transform* parent() const { return parent_; }
    // Re-parents; by default the world placement stays as it was.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    void parent(Transform* p) { SetParent(p, true); }
    void DetachChildren();
    // Room for n children, for a parent that gathers many while the level plays.
    void ReserveChildren(std::size_t n) { children_.reserve(n); }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int i) const { return *children_.at(static_cast<std::size_t>(i)); }
    // The list lives in the object pool: parenting in a frame takes nothing from the heap.
    using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>;
    const ChildList& children() const { return children_; }
    int GetSiblingIndex() const;
    Transform* Find(std::string_view childName) const;  // direct children
    Transform& root();
    bool IsChildOf(const Transform& other) const;

    // Differs from any value read before whenever this transform or one of its ancestors has
    // moved since; physics uses it to resync.
    uint32_t version() const {
        Observed();
        return version_;
    }

    // The one observer of this transform (the physics), and a number it keeps here for itself.
    TransformObserver* observer = nullptr;
    int observerSlot = -1;

private:
    void Changed();
    // Drops the cached world placement of this transform and its descendants.
    void Invalidate();
    // Something read what a change makes stale (the version, a cached placement): the next change
    // here or up the chain must be told again.
    void Observed() const {
        for (const Transform* t = this; t && t->unread_; t = t->parent_) t->unread_ = false;
    }
    bool OriginIsPosition() const;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    ChildList children_;
    Vector3 localPosition_{0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1};
    uint32_t version_ = 0;
    // World placement as last computed, so reading it does not walk the parent chain every time.
    // Filled lazily by the same expressions as the uncached path, so every bit matches.
    enum : uint8_t { kPositionCached = 1, kRotationCached = 2, kScaleCached = 4 };
    mutable uint8_t cached_ = 0;
    // Changed since anyone last read this transform or one below it: its version has moved on,
    // its cache is empty and its observer told, and so for everything below it. A further move
    // of the chain (a character moved several times a frame, with a stack of parts on its back)
    // then has nothing to tell down here. Never set where a transform below is read.
    mutable bool unread_ = false;
    mutable Vector3 worldPosition_{0};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1};
    friend class World;
};

}  // namespace engine
