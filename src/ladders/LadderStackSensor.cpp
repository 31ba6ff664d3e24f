#include "ladders/LadderStackSensor.h"

#include <algorithm>
#include <cmath>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ladders/IStackable.h"
#include "ladders/LadderHitSensor.h"
#include "ladders/LadderStackWorker.h"

using namespace engine;

namespace {

// A collider's shape in the world: an oriented box, or a sphere (radius > 0).
struct Shape {
    Vector3 center{0};
    Vector3 axis[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 half{0};
    float radius = 0;
};

// Half the size of the collider's shape in its own space, before the transform's scale.
Vector3 HalfExtents(const Collider& c) {
    switch (c.kind()) {
        case Collider::Kind::Box: return static_cast<const BoxCollider&>(c).size() * 0.5f;
        case Collider::Kind::Sphere: return Vector3(static_cast<const SphereCollider&>(c).radius());
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            Vector3 e(cap.radius());
            e[std::clamp(cap.direction(), 0, 2)] = std::max(cap.radius(), cap.height() * 0.5f);
            return e;
        }
    }
    return Vector3(0);
}

Shape ShapeOf(const Collider& c) {
    const Transform& t = c.transform();
    const Vector3 scale = glm::abs(t.lossyScale());
    Shape s;
    s.center = t.TransformPoint(c.center());
    if (c.kind() == Collider::Kind::Sphere) {
        s.radius = static_cast<const SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
        return s;
    }
    const glm::mat3 r = glm::mat3_cast(t.rotation());
    for (int i = 0; i < 3; ++i) s.axis[i] = r[i];
    s.half = HalfExtents(c) * scale;
    return s;
}

// The separating-axis test of two oriented boxes: the three axes of each, and the nine
// products of one axis of each. Touching counts as overlapping.
bool BoxesOverlap(const Shape& a, const Shape& b) {
    constexpr float kParallel = 1e-6f;  // keeps near-parallel edge axes from reading as separating
    float r[3][3], abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            abs[i][j] = std::abs(r[i][j]) + kParallel;
        }
    const Vector3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    const Vector3& ea = a.half;
    const Vector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
            const float rb = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool BoxSphereOverlap(const Shape& box, const Shape& sphere) {
    const Vector3 d = sphere.center - box.center;
    float outside = 0;
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(d, box.axis[i]);
        const float beyond = std::abs(along) - box.half[i];
        if (beyond > 0) outside += beyond * beyond;
    }
    return outside <= sphere.radius * sphere.radius;
}

// Every collider on the object and its descendants, without a list from the heap.
template <class F>
void ForEachCollider(const GameObject& go, F&& f) {
    for (const auto& c : go.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) f(*collider);
    for (const Transform* child : go.transform().children()) ForEachCollider(child->gameObject(), f);
}

}  // namespace

bool LadderStackSensor::Overlap(const Collider& a, const Collider& b) {
    const Shape sa = ShapeOf(a), sb = ShapeOf(b);
    if (sa.radius > 0 && sb.radius > 0) {
        const float r = sa.radius + sb.radius;
        return math::SqrMagnitude(sa.center - sb.center) <= r * r;
    }
    if (sa.radius > 0) return BoxSphereOverlap(sb, sa);
    if (sb.radius > 0) return BoxSphereOverlap(sa, sb);
    return BoxesOverlap(sa, sb);
}

void LadderStackSensor::Awake() {
    carried_.reserve(LadderStackWorker::kReservedParts);
    touching_.reserve(64);
    hits_.reserve(LadderStackWorker::kReservedParts);
    if (!reach) reach = GetComponent<BoxCollider>();
    if (!reach) {
        // Made switched off: an empty stack is nowhere in the physics world.
        BoxCollider& box = gameObject().AddComponent<BoxCollider>();
        box.enabled(false);
        box.isTrigger(true);
        reach = &box;
    }
}

bool LadderStackSensor::IsCarried(const IStackable* part) const {
    for (const Carried& c : carried_)
        if (c.part == part) return true;
    return false;
}

void LadderStackSensor::Learn(Carried& c, IStackable& part) {
    c = Carried{};
    c.part = &part;
    const Transform& pt = part.GetTransformable()->GetMyTransform();
    const Quaternion toPart = math::Inverse(pt.rotation());
    const Vector3 origin = pt.position();
    bool any = false;
    ForEachCollider(pt.gameObject(), [&](Collider& collider) {
        // The part's shapes, sensor included, in the part's own space.
        const Transform& ct = collider.transform();
        const Vector3 center = toPart * (ct.TransformPoint(collider.center()) - origin);
        const glm::mat3 r = glm::mat3_cast(toPart * ct.rotation());
        const Vector3 e = HalfExtents(collider) * glm::abs(ct.lossyScale());
        Vector3 half{0};
        for (int axis = 0; axis < 3; ++axis) half += glm::abs(r[axis]) * e[axis];
        c.lo = any ? glm::min(c.lo, center - half) : center - half;
        c.hi = any ? glm::max(c.hi, center + half) : center + half;
        any = true;
        if (!c.hitSensor)
            if (auto* hit = collider.gameObject().GetComponent<LadderHitSensor>()) {
                c.hitSensor = hit;
                c.sensor = &collider;
            }
    });
}

void LadderStackSensor::Place(Carried& c, const Transform& anchor) {
    const Transform& pt = c.part->GetTransformable()->GetMyTransform();
    // A carried part is a child of the anchor; only around a climb, within one call, it is not.
    const Vector3 position = pt.parent() == &anchor
                                 ? pt.localPosition()
                                 : math::Inverse(anchor.rotation()) * (pt.position() - anchor.position());
    if (c.placed && position == c.position) return;
    c.placed = true;
    c.position = position;
    // Counted at its height in the column over the anchor, as the stack stands: a part still in
    // flight to the top is there a moment later, and the box, which meets for the stack what it
    // reaches, would otherwise take in the whole way the part comes from.
    const Vector3 inColumn(0, position.y, 0);
    c.boxLo = inColumn + c.lo;
    c.boxHi = inColumn + c.hi;
}

// Keeps the list of what is carried in step with the stack's, learning each new part once.
void LadderStackSensor::Follow() {
    const auto& list = stack->ladderStacked;
    if (carried_.size() > list.size()) carried_.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        IStackable* part = list[k].lookup();
        if (k >= carried_.size()) carried_.emplace_back();
        if (!part) {
            carried_[k] = Carried{};
            continue;
        }
        if (carried_[k].part != part) Learn(carried_[k], *part);
    }
}

void LadderStackSensor::Fit() {
    BoxCollider* box = reach.lookup();
    if (!box) return;
    const Transform& anchor = transform();
    bool any = false;
    Vector3 lo{0}, hi{0};
    for (Carried& c : carried_) {
        if (!c.part) continue;
        Place(c, anchor);
        lo = any ? glm::min(lo, c.boxLo) : c.boxLo;
        hi = any ? glm::max(hi, c.boxHi) : c.boxHi;
        any = true;
    }
    if (!any) {
        fitted_ = false;
        if (box->enabled()) box->enabled(false);
        return;
    }
    const bool inside = fitted_ && glm::all(glm::lessThanEqual(fitLo_, lo)) && glm::all(glm::lessThanEqual(hi, fitHi_));
    const bool loose = fitted_ && (glm::any(glm::greaterThan(lo - fitLo_, Vector3(slack))) ||
                                   glm::any(glm::greaterThan(fitHi_ - hi, Vector3(slack))));
    if (!inside || loose) {
        fitted_ = true;
        fitLo_ = lo;
        fitHi_ = hi;
        box->center((lo + hi) * 0.5f);
        box->size(hi - lo);
    }
    if (!box->enabled()) box->enabled(true);
}

bool LadderStackSensor::FittedBox(Vector3& center, Vector3& size) const {
    if (!fitted_) return false;
    center = (fitLo_ + fitHi_) * 0.5f;
    size = fitHi_ - fitLo_;
    return true;
}

void LadderStackSensor::FixedUpdate() {
    ++steps_;
    // What was not seen in the last step's tests has gone (an obstacle switched off, a part
    // that left the stack).
    std::erase_if(touching_, [this](const Touch& t) { return t.step + 1 < steps_ || !IsCarried(t.part); });
    if (!stack) return;
    Follow();
    Fit();
}

void LadderStackSensor::OnTriggerEnter(Collider& other) {
    if (other.gameObject().GetComponent<LadderObstacle>()) TestObstacle(other);
}

void LadderStackSensor::OnTriggerStay(Collider& other) {
    if (other.gameObject().GetComponent<LadderObstacle>()) TestObstacle(other);
}

void LadderStackSensor::OnTriggerExit(Collider& other) {
    std::erase_if(touching_, [&](const Touch& t) { return t.obstacle == &other; });
}

void LadderStackSensor::TestObstacle(Collider& obstacle) {
    if (!stack) return;
    Follow();
    hits_.clear();
    for (const Carried& c : carried_) {
        if (!c.part || !c.hitSensor || !c.sensor) continue;
        if (!Overlap(*c.sensor, obstacle)) continue;
        auto known = std::find_if(touching_.begin(), touching_.end(),
                                  [&](const Touch& t) { return t.part == c.part && t.obstacle == &obstacle; });
        if (known != touching_.end()) {
            known->step = steps_;
            continue;
        }
        touching_.push_back({c.part, &obstacle, steps_});
        hits_.push_back(c.hitSensor);
    }
    std::erase_if(touching_, [&](const Touch& t) { return t.obstacle == &obstacle && t.step != steps_; });
    // Bottom first: the lowest part hit takes every part above it along, and those still hear
    // the obstacle they reached, as their own sensors would have.
    for (LadderHitSensor* hit : hits_) hit->OnTriggerEnter(obstacle);
}
