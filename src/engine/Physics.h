#pragma once
// Physics queries and collision layers of the world current on the calling thread: ray and sphere
// casts (first hit) with a layer mask, a maximum distance and the choice to include trigger
// volumes; the 32 layers with their names and collision matrix; gravity. Transforms moved by
// code are seen by queries at once. Queries never allocate.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class PhysicsWorld;

// A set of layers, one bit per layer (0-31).
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<uint32_t>(value) >> layer & 1u) != 0;
    }

    // Layer names belong to the game, not to a world: set them once at start-up. Layers 0
    // "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are named already.
    static void SetLayerName(int layer, std::string_view name);
    // -1 when no layer has the name.
    static int NameToLayer(std::string_view name);
    // Empty when the layer has no name or is out of range.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

// Whether a query sees trigger volumes. UseGlobal follows Physics::queriesHitTriggers (default
// true: triggers are hit).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The first hit of a query. The collider stays valid for the rest of the frame; keep a Ref to
// hold on to it longer.
struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Collider* collider = nullptr;

    // The rigid body the collider belongs to, if any.
    Rigidbody* rigidbody() const;
    // The rigid body's transform when the collider belongs to one, else the collider's.
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Queries reach at most this far, so an endless ray keeps its precision along the track.
    static constexpr float kMaxQueryDistance = 10000.0f;

    // The physics of the current world, created on first use.
    static PhysicsWorld& Current();
    // Hands the blocks Bullet freed and the physics keeps for reuse back to the heap (a scene
    // change is the time: the old scene's are spare then); returns how many there were.
    static std::size_t ReleaseSpareMemory();

    // Rays hit colliders they start outside of; `direction` need not be normalised.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Sweeps a sphere of `radius` from `origin` along `direction`; colliders the sphere already
    // overlaps at its start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Collision matrix of the current world: every pair of layers collides until told otherwise.
    // It applies to contacts and trigger overlaps; queries use their own masks.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vector3 gravity();
    static void gravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void queriesHitTriggers(bool value);

    // Brings the physics up to date with transforms moved by code. Queries and steps do this on
    // their own; it is here for callers that read bodies directly.
    static void SyncTransforms();
};

}  // namespace engine
