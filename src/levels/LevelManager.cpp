/*
 * Builds a whole level in Awake by placing pieces along a point that each chunk moves on. The
 * testing list wins over everything, then the level number selects an onboarding list or a random
 * regular level with an end piece. Only the regular path adds an end piece by itself.
 */
#include "levels/LevelManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "levels/Chunk.h"

namespace Levels {

void LevelManager::Awake() {
    if (useTesting) {
        for (const engine::Template* t : testingChunks) PlaceAndAdvance(t);
    } else if (currentLevel > static_cast<int>(onboardLevels.size())) {
        BuildRegular();
    } else if (currentLevel >= 1) {
        for (const engine::Template* t : onboardLevels[static_cast<std::size_t>(currentLevel - 1)].chunksOrder)
            PlaceAndAdvance(t);
    } else {
        engine::LogError(fmt::format("LevelManager: currentLevel {} is below the first level, 1", currentLevel));
    }
}

void LevelManager::BuildRegular() {
    auto& random = engine::Random::Current();
    // Range leaves out its upper bound, so the added 1 lets baseMaxChunks itself be drawn.
    const int count = random.Range(baseMinChunks, baseMaxChunks + 1);
    _amountOfChunksToUse = baseChunkAmountToUse;
    // With base 10 and unlock level 5, level 8 may use the first 13 chunks, cut to the list's size
    // on the next line.
    if (currentLevel > startLvlForChunksUnlock) _amountOfChunksToUse += currentLevel - startLvlForChunksUnlock;
    _amountOfChunksToUse = std::min(_amountOfChunksToUse, static_cast<int>(chunksToUse.size()));
    if (_amountOfChunksToUse <= 0) {
        engine::LogError("LevelManager: no chunks to build a regular level from");
    } else {
        for (int i = 0; i < count; ++i)
            PlaceAndAdvance(chunksToUse[static_cast<std::size_t>(random.Range(0, _amountOfChunksToUse))]);
    }
    if (endChunkPrefabs.empty()) {
        engine::LogError("LevelManager: no end piece to close the level");
        return;
    }
    PlaceAndAdvance(endChunkPrefabs[static_cast<std::size_t>(random.Range(0, static_cast<int>(endChunkPrefabs.size())))]);
}

void LevelManager::PlaceAndAdvance(const engine::Template* piece) {
    if (!piece) {
        engine::LogError("LevelManager: a piece of the layout has no template");
        return;
    }
    engine::GameObject& copy = world().Instantiate(*piece, chunkStartPointInWorld, engine::math::Identity());
    if (auto* chunk = copy.GetComponent<Chunk>()) chunkStartPointInWorld = chunk->GetEndPoint();
}

}  // namespace Levels
