/*
 * Adds a chunk's offset to its world position for chaining.
 */
#include "levels/Chunk.h"

#include "engine/GameObject.h"

namespace Levels {

engine::Vector3 Chunk::GetEndPoint() const { return transform().position() + endPoint; }

}  // namespace Levels
