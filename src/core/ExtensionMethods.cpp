/*
 * Tests layer bits, runs callbacks at once or after a wait, and blends and projects vectors. The
 * helpers keep no state of their own; a delayed callback lives in a routine started on the given
 * component.
 */
#include "core/ExtensionMethods.h"

#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Routine.h"

using engine::Vector3;

int ExtensionMethods::GetSelectedLayer(uint32_t layer) {
    for (int bit = 31; bit >= 0; --bit)
        if (layer & (uint32_t{1} << bit)) return bit;
    return -1;
}

bool ExtensionMethods::IsInMask(int layer, uint32_t mask) {
    // Wraps any layer into 0 to 31, since a shift by a negative count or by 32 and more is
    // undefined: -1 becomes 31 and 33 becomes 1.
    int bit = ((layer % 32) + 32) % 32;
    return (mask & (uint32_t{1} << bit)) != 0;
}

void ExtensionMethods::OnComplete(engine::Component&, const std::function<void()>& onComplete) {
    if (onComplete) onComplete();
}

namespace {
// Takes the callback by value, so the coroutine frame owns it through the wait; a reference could
// dangle by then.
engine::Routine CompleteAfter(std::function<void()> onComplete, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (onComplete) onComplete();
}
}  // namespace

void ExtensionMethods::OnCompleteDelay(engine::Component& i, std::function<void()> onComplete, float delay) {
    i.StartCoroutine(CompleteAfter(std::move(onComplete), delay));
}

Vector3 ExtensionMethods::LerpMe(const Vector3& v, const Vector3& final_, float time) {
    return v + (final_ - v) * engine::math::Clamp01(time);
}
Vector3 ExtensionMethods::RandomizeX(const Vector3& v, float lateralMovement) {
    return {engine::Random::Current().Range(-lateralMovement, lateralMovement), v.y, v.z};
}
Vector3 ExtensionMethods::NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized) {
    // The projection needs a unit axis: (2, 0, 0) with point (3, 4, 0) gives (3, 0, 0), but
    // unscaled it would give x = 12.
    if (!isNormalized) axisDirection = engine::math::Normalized(axisDirection);
    return axisDirection * glm::dot(point, axisDirection);
}
Vector3 ExtensionMethods::NearestPointOnLine(Vector3 lineDirection, const Vector3& point, const Vector3& pointOnLine,
                                             bool isNormalized) {
    if (!isNormalized) lineDirection = engine::math::Normalized(lineDirection);
    return pointOnLine + lineDirection * glm::dot(point - pointOnLine, lineDirection);
}
float ExtensionMethods::DistanceFlat(const Vector3& o, const Vector3& d) {
    return glm::length(Vector3(o.x, 0, o.z) - Vector3(d.x, 0, d.z));
}
