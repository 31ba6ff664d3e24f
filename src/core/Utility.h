#pragma once
// Stateless helpers of the game: remapping, interpolation, seeded shuffles, geometry and the
// debug text that is written only in a developer run.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {
class GameObject;
class Object;
class Transform;
}  // namespace engine

struct Utility {
    // Unclamped linear remap of `v` from [iMin, iMax] to [oMin, oMax].
    static float RemapValues(float iMin, float iMax, float oMin, float oMax, float v);
    static float LerpCustom(float a, float b, float t);
    static float InverseLerpCUstom(float a, float b, float v);

    // Shuffles in place with a generator seeded by `seed`; the same seed gives the same order.
    template <class T>
    static std::span<T> ShuffleArray(std::span<T> array, int seed) {
        engine::SeededRandom rng(static_cast<uint32_t>(seed));
        const int n = static_cast<int>(array.size());
        for (int i = 0; i + 1 < n; ++i) {
            int j = rng.Next(i, n);
            std::swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
        }
        return array;
    }
    template <class T>
    static std::vector<T>& ShuffleArray(std::vector<T>& array, int seed) {
        ShuffleArray(std::span<T>(array), seed);
        return array;
    }
    template <class T>
    static std::vector<T>& Randomize(std::vector<T>& array, int seed) { return ShuffleArray(array, seed); }

    // A random index into a list of `count` entries (the engine's unseeded random numbers).
    static int GetRandomIndex(std::size_t count);
    template <class List>
    static int GetRandomIndex(const List& list) { return GetRandomIndex(std::size(list)); }

    static engine::Vector3 QuadraticBezierCurve(float t, const engine::Vector3& start, const engine::Vector3& height,
                                                const engine::Vector3& finish);
    static bool LineLineIntersection(engine::Vector3& intersection, const engine::Vector3& linePoint1,
                                     const engine::Vector3& lineVec1, const engine::Vector3& linePoint2,
                                     const engine::Vector3& lineVec2);
    static engine::Vector3 ClosestPointOnLine(const engine::Vector3& vA, const engine::Vector3& vB,
                                              const engine::Vector3& vPoint);
    static float PerlinNoiseRandomizator(float time);
    // The ground below `pos` (a ray from height 50 straight down), or `pos` when nothing is hit.
    static engine::Vector3 GetTerrainPosition(const engine::Vector3& pos, uint32_t layer);
    static bool RandomPositionOnNavmesh(const engine::Vector3& sourcePosition, engine::Vector3& hitPos);
    static void DirectROtation(engine::Transform& rotatedObject, const engine::Vector3& rotateTowardsMe,
                               const engine::Vector3& crossDirectionWithme, const engine::Vector3& axisToMatchTheCross);
    // `chunksNumber` cumulative boundaries of equal steps; the last is `totalNumber`.
    static std::vector<int> GetEqualChunks(int totalNumber, int chunksNumber);
    static engine::Bounds GetMaxBoundsOmniKnowing(engine::GameObject& g);

    // Debug text: one line in the debug log, only in a developer run.
    static void DebugText(std::string_view message);
    static void DebugText(std::string_view message, std::string_view color);
    static void DebugText(std::string_view message, const engine::Object* sender);
    static void DebugText(std::string_view message, std::string_view color, const engine::Object* sender);
    // The line that DebugText writes (exposed for its tests).
    static std::string FormatDebugText(std::string_view message, std::string_view color, bool withHash,
                                       const engine::Object* sender);
};
