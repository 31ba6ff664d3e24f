/*
 * Copies the layer table's names and pairings into the engine.
 */
#include "props/CollisionLayers.h"

#include "engine/Physics.h"

namespace game {

void NameCollisionLayers() {
    for (const auto& l : CollisionLayers::kAll) engine::LayerMask::SetLayerName(l.layer, l.name);
}

void ApplyCollisionMatrix() {
    // Both orders of a pair are set, and Meet gives them the same answer.
    for (const auto& a : CollisionLayers::kAll)
        for (const auto& b : CollisionLayers::kAll)
            engine::Physics::IgnoreLayerCollision(a.layer, b.layer, !CollisionLayers::Meet(a.layer, b.layer));
}

}  // namespace game
