#pragma once
// The level builder's choices as plain functions of the level number, the seed and the level
// data's counts: which kind of level is played and which chunks it holds in which order. The
// builder component and `rungs levels` both call these, so a listing shows what the game builds.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Levels {

enum class LevelKind { Onboarding, Regular, Bonus };

// "onboarding", "regular" or "bonus".
std::string_view LevelKindName(LevelKind kind);

// Bonus levels come at every multiple of 5 from 5 on, each until it has been won once.
bool IsBonusLevel(int playerLevel, int lastBonusLoaded);

// The bonus test comes first, so a bonus number is a bonus level even among the onboarding ones.
LevelKind ChooseLevelKind(int playerLevel, int lastBonusLoaded, int onboardingLevelCount);

// The number of regular chunks for a level and seed. `maxNumberOfChunks` is read as the upper
// bound setting and overwritten with the derived draw bound, as the builder stores it.
int NumberOfChunksForSeed(int playerLevel, int32_t levelSeed, int minNumberOfChunks, int& maxNumberOfChunks);

// Chunks 0 ... result - 1 are unlocked at this level; chunk `result`, when it exists, unlocks now.
int MaxChunkIndex(int playerLevel, int minChunkUnlockIndex, int levelChunkCount);

// The chunk order of a regular level: the newly unlocked chunk first when there is one, then
// draws among the unlocked chunks, never the same chunk twice in a row among the draws. With a
// single candidate the repeat is accepted (redrawing could never end).
std::vector<int> RandomizeIndexes(int32_t levelSeed, int maxChunkIndex, int numberOfChunks, int levelChunkCount);

// The order of the bonus chunks: all of them, shuffled by the seed.
std::vector<int> BonusOrder(int32_t levelSeed, int bonusChunkCount);

// The level data's settings and counts that the choices depend on.
struct LevelPlanSettings {
    int minChunkUnlockIndex = 0;
    int minNumberOfChunks = 3;
    int maxNumberOfChunks = 8;
    int levelChunkCount = 0;
    int onboardingLevelCount = 0;
    int bonusChunkCount = 0;
};

struct LevelPlan {
    LevelKind kind = LevelKind::Regular;
    // Regular: indices into the regular chunks; bonus: indices into the bonus chunks; onboarding:
    // empty (the onboarding level `playerLevel` is placed as listed).
    std::vector<int> chunkIndexes;
    // Regular levels only: the drawn count and the derived draw bound.
    int numberOfChunks = 0;
    int derivedMaxNumberOfChunks = 0;
};

// The seed of the world's random source for one level's play (lane draws, pickup turns, diamond
// noise, sound picks): drawn from the level number and the level seed only, so a level plays the
// same whichever levels the process played before it.
uint32_t LevelRandomSeed(int playerLevel, int32_t levelSeed);

// The seed of a regular level's layout draws (its chunk count and order). While the level number
// still moves the count's bound and the pool, the seed is taken as it stands. Past the bound's
// clamp the seed alone would decide the count, and once every chunk is open the whole layout, so
// from there the level number is mixed in: a seed that stays the same from level to level (a
// sweep over levels with fixed seeds, an edited save) still meets a layout of its own each level.
int32_t LayoutSeed(int playerLevel, int32_t levelSeed, const LevelPlanSettings& settings);

LevelPlan PlanLevel(int playerLevel, int32_t levelSeed, int lastBonusLoaded, const LevelPlanSettings& settings);

}  // namespace Levels
