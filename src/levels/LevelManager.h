#pragma once
// A simpler level generator beside the level builder: it builds from a level number set in the
// scene with unseeded draws and announces nothing. The game's own flow goes through LevelBuilder.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace Levels {

// The chunks of one onboarding level of the simpler generator.
struct OnboardChunks {
    std::vector<const engine::Template*> chunksOrder;
};

class LevelManager : public engine::Component {
public:
    int currentLevel = 1;  // 1 is the first level
    bool useTesting = false;
    std::vector<const engine::Template*> testingChunks;
    std::vector<OnboardChunks> onboardLevels;
    int baseMinChunks = 3;
    int baseMaxChunks = 5;
    int baseChunkAmountToUse = 10;
    int startLvlForChunksUnlock = 5;
    std::vector<const engine::Template*> chunksToUse;
    std::vector<const engine::Template*> endChunkPrefabs;
    engine::Vector3 chunkStartPointInWorld{0};
    int _amountOfChunksToUse = 0;

    void Awake() override;

private:
    void BuildRegular();
    // Creates a copy at the current point; a copy with a Chunk moves the point to its end point.
    void PlaceAndAdvance(const engine::Template* piece);
};

}  // namespace Levels
