/*
 * Scalar, vector and rotation helpers over glm, plus the box operations of Bounds. The functions
 * keep no state and build on one another: Euler multiplies AngleAxis turns and EulerAngles reads
 * them back, LookRotation falls back on FromToRotation, and RotateTowards measures with Angle and
 * moves with Slerp. Several answer degenerate input, such as a zero vector, with a fixed fallback
 * so that no division by zero spreads NaN.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with a above b: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot: 7 towards 10 by 2 gives 9, then exactly 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t² - 2t³ has zero slope at both ends, so motion starts and stops gently; t = 0.25 becomes
    // 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
bool Approximately(float a, float b) {
    // The tolerance grows with the values but never falls below 8e-6: at 1000 it is 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test matters for a negative maxDistance, which would otherwise divide by a zero
    // length.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}
Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > kEpsilon ? v / len : Vector3(0);
}
float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v / len * maxLength : v;
}
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    float sq = glm::dot(n, n);
    if (sq < 1e-12f) return v;
    // Dividing by the squared length lets n be of any length.
    return v - n * (glm::dot(v, n) / sq);
}
float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}
Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}
Quaternion Euler(const Vector3& d) { return Euler(d.x, d.y, d.z); }

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which must read as 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 EulerAngles(const Quaternion& qIn) {
    // Rotation matrix of q = Ry(y) Rx(x) Rz(z); read the angles back from its entries.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; row 1 of column 2 is -sin(x).
    float sx = -m[2][1];
    sx = Clamp(sx, -1.0f, 1.0f);
    // asin keeps x within -90 to 90, so the angles may differ from those put in: Euler(120, 0, 0)
    // reads back as (60, 180, 180), the same rotation.
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put everything into y
        z = 0.0f;
        // Looking straight down, only y - z can be told: (90, 50, 20) reads back as about (90, 30,
        // 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = Normalized(forward);
    // z has length 1 or 0 here, so this catches a forward too short to give a direction.
    if (glm::dot(z, z) < 0.5f) return Identity();
    // The operand order matters: swapped, x would point left and the matrix would be a mirror, not
    // a rotation.
    Vector3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-10f) {  // forward parallel to up: turn about x only
        return FromToRotation(Forward, z);
    }
    x = glm::normalize(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& fromIn, const Vector3& toIn) {
    Vector3 from = Normalized(fromIn), to = Normalized(toIn);
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // For opposite vectors the cross product vanishes, and any perpendicular axis serves for
        // the half turn. Right fails when `from` lies along x, so Up steps in.
        Vector3 axis = glm::cross(Right, from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vector3 c = glm::cross(from, to);
    // Normalising (1 + dot, cross) halves the angle without trigonometry: at 90 degrees, w = 1 /
    // √2 = cos 45.
    Quaternion q(1.0f + d, c.x, c.y, c.z);
    return glm::normalize(q);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign blends along the shorter way.
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quaternion(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                     a.z + (bb.z - a.z) * t));
}
float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    // Angles under about 0.16 degrees read as 0, and RotateTowards then lands on its target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // 90 degrees apart with a limit of 30 gives t = 1/3. A negative limit is clamped by Slerp and
    // stays at `from`.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    // A point is scaled first, then rotated, then moved.
    Matrix4 m = glm::translate(Matrix4(1.0f), t) * glm::mat4_cast(r);
    return glm::scale(m, s);
}

}  // namespace engine::math

namespace engine {
// A default Bounds is a point at the origin, so start from the first box, or the origin is
// included.
void Bounds::Encapsulate(const Bounds& o) {
    Vector3 lo = glm::min(min(), o.min()), hi = glm::max(max(), o.max());
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}
bool Bounds::Contains(const Vector3& p) const {
    Vector3 lo = min(), hi = max();
    // Points on the faces count as inside.
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}
}  // namespace engine
