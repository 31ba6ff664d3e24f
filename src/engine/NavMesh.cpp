/*
 * Finds the walkable point nearest to a position by clamping it onto the top face of each enabled
 * surface in the current world and keeping the closest.
 */
#include "engine/NavMesh.h"

#include <limits>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int) {
    hit = NavMeshHit{};
    float best = std::numeric_limits<float>::max();
    for (NavMeshSurface* s : World::Current().FindObjectsOfType<NavMeshSurface>()) {
        if (!s->enabled()) continue;
        const Transform& t = s->transform();
        Vector3 local = t.InverseTransformPoint(source);
        Vector3 half = s->size * 0.5f;
        Vector3 lo = s->center - half, hi = s->center + half;
        // For a box of size 2 centred at 0, local (5, 3, 0) becomes (1, 1, 0).
        Vector3 onTop{math::Clamp(local.x, lo.x, hi.x), hi.y, math::Clamp(local.z, lo.z, hi.z)};
        Vector3 world = t.TransformPoint(onTop);
        // Measured in world space, so maxDistance and surfaces of different scale compare alike.
        float d = math::Distance(world, source);
        if (d <= maxDistance && d < best) {
            best = d;
            hit = NavMeshHit{world, d, true};
        }
    }
    return hit.hit;
}

}  // namespace engine
