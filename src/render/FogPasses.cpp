#include "render/FogPasses.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Matrix4;
using engine::Vector3;

float NearestDistance(const Matrix4& model, const Vector3& eye) {
    const Vector3 centre(model[3]);
    Vector3 nearest = centre;
    float radius = 0;
    bool square = true;
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(model[i]);
        const float length2 = glm::dot(axis, axis);
        radius += std::sqrt(length2) * 0.5f;
        for (int j = i + 1; j < 3; ++j) {
            const Vector3 other(model[j]);
            const float d = glm::dot(axis, other);
            if (d * d > 1e-6f * length2 * glm::dot(other, other)) square = false;
        }
        if (length2 > 0) nearest += axis * std::clamp(glm::dot(eye - centre, axis) / length2, -0.5f, 0.5f);
    }
    return square ? glm::length(eye - nearest) : glm::length(eye - centre) - radius;
}

float FarthestDistance(const Matrix4& model, const Vector3& eye) {
    // The farthest point of a box from any point is one of its corners.
    const Vector3 toCentre = Vector3(model[3]) - eye;
    float farthest2 = 0;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p = toCentre;
        for (int i = 0; i < 3; ++i) p += Vector3(model[i]) * ((corner >> i & 1) ? 0.5f : -0.5f);
        farthest2 = std::max(farthest2, glm::dot(p, p));
    }
    return std::sqrt(farthest2);
}

float DistanceStray(const Matrix4& model, const Vector3& eye, float nearest) {
    const Vector3 toCentre = Vector3(model[3]) - eye;
    const float length = glm::length(toCentre);
    if (nearest <= 1e-3f || length <= 1e-6f) return 1e30f;
    const Vector3 sight = toCentre / length;
    float across = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3 half = Vector3(model[i]) * 0.5f;
        across += glm::length(half - glm::dot(half, sight) * sight);
    }
    // The interpolation's error over a face of half-width r where the function bends by k is
    // under k r^2 / 2; twice that for the turn of the line of sight across a long box.
    return across * across / nearest;
}

std::optional<Stretch> StretchWithin(const Matrix4& model, const Vector3& eye, float reach) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (glm::length(Vector3(model[i])) > glm::length(Vector3(model[axis]))) axis = i;
    const Vector3 along(model[axis]);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // The cross-section at t along the axis is within reach where each of its four corners is:
    // |o + t along|^2 <= reach^2, a stretch of t for each corner's line o.
    float from = -0.5f, to = 0.5f;
    const float a = glm::dot(along, along);
    if (a <= 0) return std::nullopt;
    for (int corner = 0; corner < 4; ++corner) {
        const Vector3 o = Vector3(model[3]) - eye + Vector3(model[u]) * ((corner & 1) ? 0.5f : -0.5f) +
                          Vector3(model[v]) * ((corner & 2) ? 0.5f : -0.5f);
        const float b = glm::dot(o, along), c = glm::dot(o, o) - reach * reach;
        const float discriminant = b * b - a * c;
        if (discriminant < 0) return std::nullopt;
        const float root = std::sqrt(discriminant);
        from = std::max(from, (-b - root) / a);
        to = std::min(to, (-b + root) / a);
    }
    if (to <= from || (from <= -0.5f && to >= 0.5f)) return std::nullopt;
    return Stretch{axis, from, to};
}

Matrix4 PartOf(const Matrix4& model, int axis, float from, float to) {
    Matrix4 part = model;
    part[3] += model[axis] * (0.5f * (from + to));
    part[axis] = model[axis] * (to - from);
    return part;
}

}  // namespace render
