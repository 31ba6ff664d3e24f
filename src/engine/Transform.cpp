#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

const Liveness& Transform::liveness() const { return owner_->liveness(); }

void Transform::Changed() {
    if (unread_) return;
    ++version_;
    cached_ = 0;
    if (observer) observer->TransformMoved(*this);
    for (Transform* c : children_) c->Changed();
    unread_ = true;
}
void Transform::Invalidate() {
    cached_ = 0;
    for (Transform* c : children_) c->Invalidate();
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    if (!(cached_ & kPositionCached)) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        cached_ |= kPositionCached;
        Observed();
    }
    return worldPosition_;
}
void Transform::position(const Vector3& p) {
    localPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (!(cached_ & kRotationCached)) {
        worldRotation_ = parent_->rotation() * localRotation_;
        cached_ |= kRotationCached;
        Observed();
    }
    return worldRotation_;
}
void Transform::rotation(const Quaternion& q) {
    localRotation(parent_ ? glm::normalize(math::Inverse(parent_->rotation()) * q) : q);
}
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (!(cached_ & kScaleCached)) {
        worldScale_ = parent_->lossyScale() * localScale_;
        cached_ |= kScaleCached;
        Observed();
    }
    return worldScale_;
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(math::Inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = q;
    }
    Changed();
}
void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 d = worldPoint - position();
    if (glm::dot(d, d) > 1e-12f) rotation(math::LookRotation(d, up));
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = math::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The origin of this transform maps to localPosition_ exactly when turning a scaled zero gives
// only zeros (finite rotation and scale) and adding them cannot flip the sign of a zero in
// localPosition_ (+0 + -0 is +0, so no component may be -0). Then the point is the cached
// world position, bit for bit.
bool Transform::OriginIsPosition() const {
    auto finite = [](float v) { return std::isfinite(v); };
    auto minusZero = [](float v) { return v == 0 && std::signbit(v); };
    return finite(localRotation_.x) && finite(localRotation_.y) && finite(localRotation_.z) &&
           finite(localRotation_.w) && finite(localScale_.x) && finite(localScale_.y) && finite(localScale_.z) &&
           !minusZero(localPosition_.x) && !minusZero(localPosition_.y) && !minusZero(localPosition_.z);
}

namespace {
// Scaling by exactly 1 and turning by exactly no rotation give back a finite point bit for bit,
// as long as no component is -0 (the turn adds zeros, and -0 + +0 is +0). Most links of the
// character's chains are such, so they skip the arithmetic and only add the offset.
bool PlainPoint(const Vector3& v) {
    auto plain = [](float f) { return std::isfinite(f) && !(f == 0 && std::signbit(f)); };
    return plain(v.x) && plain(v.y) && plain(v.z);
}
bool Untouched(const Quaternion& q, const Vector3& s) {
    return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0 && s.x == 1 && s.y == 1 && s.z == 1;
}
}  // namespace

Vector3 Transform::TransformPoint(const Vector3& p) const {
    if (p.x == 0 && p.y == 0 && p.z == 0 && OriginIsPosition()) return position();
    Vector3 v = p;
    for (const Transform* t = this; t; t = t->parent_) {
        if (Untouched(t->localRotation_, t->localScale_) && PlainPoint(v))
            v = v + t->localPosition_;
        else
            v = t->localRotation_ * (t->localScale_ * v) + t->localPosition_;
    }
    return v;
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = math::Inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(local) : local;
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    Vector3 u = math::Inverse(localRotation_) * inParent;
    auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
    return {safeDiv(u.x, localScale_.x), safeDiv(u.y, localScale_.y), safeDiv(u.z, localScale_.z)};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // refusing a cycle
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(math::Inverse(parent_->rotation()) * wr);
            Vector3 ps = parent_->lossyScale();
            auto safeDiv = [](float a, float s) { return s == 0.0f ? a : a / s; };
            localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Activation hooks run below may already read the new world placement, and move the new
    // parent: it must tell this transform, which was not told of anything up there yet.
    Invalidate();
    if (parent_) parent_->Observed();
    owner_->OnParentChanged();
    Changed();
}
void Transform::DetachChildren() {
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name == childName) return c;
    return nullptr;
}
Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace engine
