#pragma once
// The colour of a ladder part or a gate: its type and the meshes painted with the type's material.
#include "core/LadderTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine
class ChunkInfo;

// A type with the material that parts, gates and the character of that type wear.
struct LadderTypeDefinition {
    LadderTypes myType = LadderTypes::Blue;
    engine::Material* mat = nullptr;
};

class LadderTypeWorker : public engine::Component {
public:
    // Settings.
    LadderTypes myType = LadderTypes::Blue;
    engine::Ref<engine::MeshRenderer> ladderMeshRenderer;  // the part as a ladder piece; may be empty
    engine::Ref<engine::MeshRenderer> pickupMeshRenderer;  // the part lying in the level; may be empty
    // State.
    engine::Ref<ChunkInfo> CInfo;  // nearest on this object or its ancestors, found when created
    // Gates carry true so that they keep their own colour through the level's colouring.
    bool setIgnore = false;

    // The chunk's RandomizePickups; a worker outside any chunk must not be asked.
    bool IsRandomizable() const;
    void SetMaterial(engine::Material* mat);
    // The only recolouring: type and material, unless setIgnore.
    void SetNewDefinition(const LadderTypeDefinition& newDefinition);
    // Type only (0..3; other values change nothing); the material is left as it is.
    void InitToRandom(int index);
    LadderTypes GetMyLadderType() const { return myType; }

    void Awake() override;
};
