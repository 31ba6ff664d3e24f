#pragma once
// The small builders every prop is made of: a child that draws one primitive, a bare child that
// marks a place, a box collider. Shared by the track's props and the end piece.
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"

namespace game {

// A child that draws one primitive, centred at `at` in the parent's space, on the parent's layer.
engine::GameObject& Piece(engine::GameObject& parent, std::string name, engine::PrimitiveMesh mesh,
                          const engine::Vector3& at, const engine::Vector3& size, engine::Material& material);
// A child with nothing on it, at `at` in the parent's space.
engine::GameObject& Marker(engine::GameObject& parent, std::string name, const engine::Vector3& at, int layer = 0);
engine::BoxCollider& Box(engine::GameObject& go, const engine::Vector3& center, const engine::Vector3& size,
                         bool trigger = false);

}  // namespace game
