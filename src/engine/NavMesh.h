#pragma once
// Walkable ground for "nearest walkable point" queries: each NavMeshSurface marks the top face of
// its box as walkable; SamplePosition finds the nearest such point within a distance.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    Vector3 center{0};
    Vector3 size{1};  // the walkable face is the top of this box, in the object's local space
};

struct NavMeshHit {
    Vector3 position{0};
    float distance = 0;
    bool hit = false;
};

struct NavMesh {
    static constexpr int AllAreas = -1;
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
};

}  // namespace engine
