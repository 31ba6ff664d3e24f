/*
 * Keeps a ladder part's or gate's type and paints whichever of its two meshes exist.
 */
#include "ladders/LadderTypeWorker.h"

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "levels/Chunk.h"

void LadderTypeWorker::Awake() {
    CInfo = gameObject().GetComponentInParent<ChunkInfo>(true);
}

bool LadderTypeWorker::IsRandomizable() const { return CInfo->RandomizePickups; }

void LadderTypeWorker::SetMaterial(engine::Material* mat) {
    if (ladderMeshRenderer) ladderMeshRenderer->sharedMaterial(mat);
    if (pickupMeshRenderer) pickupMeshRenderer->sharedMaterial(mat);
}

void LadderTypeWorker::SetNewDefinition(const LadderTypeDefinition& newDefinition) {
    // The lock stops both type and material here; InitToRandom does not look at it, so a locked
    // gate can still be given a type.
    if (setIgnore) return;
    myType = newDefinition.myType;
    SetMaterial(newDefinition.mat);
}

void LadderTypeWorker::InitToRandom(int index) {
    if (index >= 0 && index <= 3) myType = static_cast<LadderTypes>(index);
}
