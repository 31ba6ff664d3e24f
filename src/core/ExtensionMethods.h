/*
 * Offers static helpers that hold no state: the vector ones return a new value and leave the
 * caller's vector unchanged, and the callback ones run a function at once or later on a component.
 */
#pragma once
// Small operations on vectors, layer masks and components.
#include <cstdint>
#include <functional>

#include "engine/Math.h"

namespace engine {
class Component;
}

struct ExtensionMethods {
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;

    // The WithAdd helpers shift one component, while the With helpers replace it: on (1, 2, 3),
    // WithAddX by 5 gives x = 6 and WithX gives x = 5.
    static Vector3 WithAddX(const Vector3& v, float x) { return {v.x + x, v.y, v.z}; }
    static Vector2 WithAddX(const Vector2& v, float x) { return {v.x + x, v.y}; }
    static Vector3 WithAddY(const Vector3& v, float y) { return {v.x, v.y + y, v.z}; }
    static Vector2 WithAddY(const Vector2& v, float y) { return {v.x, v.y + y}; }
    static Vector3 WithAddZ(const Vector3& v, float z) { return {v.x, v.y, v.z + z}; }
    static Vector3 WithX(const Vector3& v, float x) { return {x, v.y, v.z}; }
    static Vector2 WithX(const Vector2& v, float x) { return {x, v.y}; }
    static Vector3 WithY(const Vector3& v, float y) { return {v.x, y, v.z}; }
    static Vector2 WithY(const Vector2& v, float y) { return {v.x, y}; }
    static Vector3 WithZ(const Vector3& v, float z) { return {v.x, v.y, z}; }
    static Vector3 WithZ(const Vector2& v, float z) { return {v.x, v.y, z}; }

    // Index of the highest set bit of the mask; -1 when no bit is set.
    static int GetSelectedLayer(uint32_t layer);
    static bool IsInMask(int layer, uint32_t mask);

    // Calls back before it returns; `i` is not used, and an empty function is skipped.
    static void OnComplete(engine::Component& i, const std::function<void()>& onComplete);
    // Runs `onComplete` after `delay` seconds, as a routine on `i`.
    static void OnCompleteDelay(engine::Component& i, std::function<void()> onComplete, float delay);

    static Vector2 xy(const Vector3& v) { return {v.x, v.y}; }
    // `time` is clamped to 0 to 1, so the result does not run past `final_`.
    static Vector3 LerpMe(const Vector3& v, const Vector3& final_, float time);
    // Replaces x with a random value between -lateralMovement and lateralMovement; the old x plays
    // no part.
    static Vector3 RandomizeX(const Vector3& v, float lateralMovement);
    static Vector3 ONE(const Vector3&) { return {1, 1, 1}; }
    // Pass true for isNormalized only with a unit-length direction, as it skips the scaling.
    static Vector3 NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized = false);
    // The line has no ends, so the result may lie on either side of pointOnLine.
    static Vector3 NearestPointOnLine(Vector3 lineDirection, const Vector3& point, const Vector3& pointOnLine,
                                      bool isNormalized = false);
    static Vector3 Flattened(const Vector3& v) { return {v.x, 0, v.z}; }
    static Vector3 FlattenedXZ(const Vector3& v) { return {v.x, 0, v.z}; }
    static Vector3 FlattenedXY(const Vector3& v) { return {v.x, v.y, 0}; }
    static Vector3 FlattenedZY(const Vector3& v) { return {0, v.y, v.z}; }
    // Ignores height: from (0, 9, 0) to (3, 0, 4) is 5.
    static float DistanceFlat(const Vector3& origin, const Vector3& destination);
};
