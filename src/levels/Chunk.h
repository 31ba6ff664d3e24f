#pragma once
// What chunk templates carry so the builders can chain them and the ladder colouring can read
// them: the end point of a chunk, the connection marker where the next piece's origin goes, and
// whether the chunk's ladder parts may take a random ladder type.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace Levels {

class Chunk : public engine::Component {
public:
    // Offset from the chunk's world position to where the next chunk goes. Added as it is: the
    // chunk's rotation and scale do not turn or stretch it, so a chain never bends.
    engine::Vector3 endPoint{0};

    engine::Vector3 GetEndPoint() const;
};

}  // namespace Levels

class ChunkConnection : public engine::Component {
public:
    // Child marker whose world position is where the next piece's origin goes.
    engine::Ref<engine::Transform> connection;

    const engine::Ref<engine::Transform>& Connection() const { return connection; }
};

class ChunkInfo : public engine::Component {
public:
    // Whether the ladder parts inside this chunk may take a random ladder type.
    bool RandomizePickups = false;
};
