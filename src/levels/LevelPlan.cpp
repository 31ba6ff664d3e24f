/*
 * Works out which kind of level to play and which chunks it has, using numbers alone and creating
 * no objects. The level kind comes first; a regular level then gets a seed, a chunk count drawn
 * from it and a list of indexes drawn from the same seed. Draws come from generators seeded on the
 * spot, so equal inputs give equal layouts. PlanLevel runs these steps in one go, while the single
 * functions serve callers that go step by step.
 */
#include "levels/LevelPlan.h"

#include <algorithm>
#include <numeric>

#include "core/Utility.h"
#include "engine/Random.h"

namespace Levels {

namespace {
// The first drawn entry is compared with a value no chunk index takes, so it is accepted at once.
constexpr int kNoPreviousDraw = 1110;
}  // namespace

std::string_view LevelKindName(LevelKind kind) {
    switch (kind) {
        case LevelKind::Onboarding: return "onboarding";
        case LevelKind::Regular: return "regular";
        case LevelKind::Bonus: return "bonus";
    }
    return "regular";
}

bool IsBonusLevel(int playerLevel, int lastBonusLoaded) {
    // Levels 5, 10, 15 and so on qualify. The lower limit matters for 0 and negative multiples of
    // 5, which also pass the remainder test.
    return playerLevel % 5 == 0 && playerLevel != lastBonusLoaded && playerLevel >= 3;
}

LevelKind ChooseLevelKind(int playerLevel, int lastBonusLoaded, int onboardingLevelCount) {
    // The bonus test comes first, so level 5 is a bonus level even when there are eight onboarding
    // levels.
    if (IsBonusLevel(playerLevel, lastBonusLoaded)) return LevelKind::Bonus;
    return playerLevel > onboardingLevelCount - 1 ? LevelKind::Regular : LevelKind::Onboarding;
}

// The upper bound is both input and output: on return it holds the derived bound, so a caller that
// still needs the set one must copy it beforehand.
int NumberOfChunksForSeed(int playerLevel, int32_t levelSeed, int minNumberOfChunks, int& maxNumberOfChunks) {
    const int min = minNumberOfChunks;
    const int max = maxNumberOfChunks;
    // Clamped to the chunk-count bounds, not to 0-30: a small upper bound keeps levels short for
    // good, whatever the level number.
    const int v = std::clamp(playerLevel, min, std::max(min, max));
    // With bounds 3 and 8, level 20 is clamped to 8, which maps to 3 + 5 * 8 / 30 = 4.33 and is
    // cut to 4. The draw excludes its upper end, so it gives 3.
    const float upper = Utility::RemapValues(0.0f, 30.0f, static_cast<float>(min), static_cast<float>(max),
                                             static_cast<float>(v));
    maxNumberOfChunks = static_cast<int>(upper);
    engine::SeededRandom rng(static_cast<uint32_t>(levelSeed));
    return rng.Next(min, maxNumberOfChunks);
}

namespace {
// splitmix64 of both numbers: neighbouring levels and seeds give unrelated streams.
uint32_t Mix(uint32_t high, uint32_t low) {
    // Each number fills its own half, so two different pairs never start from the same value.
    uint64_t z = (static_cast<uint64_t>(high) << 32) | low;
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z ^ (z >> 32));
}
// Set apart from the play's stream, so a layout's draws never repeat in the play's.
constexpr uint32_t kLayoutSalt = 0x6c61796fu;
}  // namespace

uint32_t LevelRandomSeed(int playerLevel, int32_t levelSeed) {
    return Mix(static_cast<uint32_t>(playerLevel), static_cast<uint32_t>(levelSeed));
}

// The plain seed is kept only while the count bound and the pool both still move with the level.
// Once either stops, the level number is mixed in. With bounds 3 and 8, unlock index 0 and 20
// chunks, level 7 keeps the seed and level 8 gets a mixed one.
int32_t LayoutSeed(int playerLevel, int32_t levelSeed, const LevelPlanSettings& settings) {
    const bool countBoundMoves = playerLevel < std::max(settings.minNumberOfChunks, settings.maxNumberOfChunks);
    const bool poolGrows =
        MaxChunkIndex(playerLevel, settings.minChunkUnlockIndex, settings.levelChunkCount) < settings.levelChunkCount;
    if (countBoundMoves && poolGrows) return levelSeed;
    return static_cast<int32_t>(Mix(static_cast<uint32_t>(playerLevel) ^ kLayoutSalt, static_cast<uint32_t>(levelSeed)));
}

// The sum is made in 64 bits, so a huge level number is clamped instead of overflowing. A result
// equal to the chunk count means that the whole pool is unlocked.
int MaxChunkIndex(int playerLevel, int minChunkUnlockIndex, int levelChunkCount) {
    // A negative level (a damaged save) must not index before the first chunk.
    const long long unlocked = static_cast<long long>(playerLevel) + minChunkUnlockIndex;
    return static_cast<int>(std::clamp<long long>(unlocked, 0, std::max(0, levelChunkCount)));
}

std::vector<int> RandomizeIndexes(int32_t levelSeed, int maxChunkIndex, int numberOfChunks, int levelChunkCount) {
    std::vector<int> indexes(static_cast<std::size_t>(std::max(0, numberOfChunks)));
    if (indexes.empty()) return indexes;
    engine::SeededRandom rng(static_cast<uint32_t>(levelSeed));
    std::size_t first = 0;
    // While chunks are still being unlocked, the newest one opens the level and the rest are drawn
    // from those below it. With index 6 of 10 chunks, entry 0 is 6 and the others lie in 0 to 5.
    if (maxChunkIndex <= levelChunkCount - 1) {
        indexes[0] = maxChunkIndex;
        first = 1;
    }
    // With no unlocked chunk yet the only candidate is chunk 0.
    const int candidates = std::max(1, maxChunkIndex);
    int previous = kNoPreviousDraw;
    for (std::size_t i = first; i < indexes.size(); ++i) {
        // Redrawn until it differs from the draw before, so no chunk follows itself. A single
        // candidate skips the redraw, which would otherwise never end.
        int drawn = rng.Next(0, candidates);
        while (drawn == previous && candidates > 1) drawn = rng.Next(0, candidates);
        indexes[i] = drawn;
        previous = drawn;
    }
    return indexes;
}

std::vector<int> BonusOrder(int32_t levelSeed, int bonusChunkCount) {
    std::vector<int> order(static_cast<std::size_t>(std::max(0, bonusChunkCount)));
    // Starting from 0, 1, 2 and so on, the shuffle only reorders, so each bonus chunk appears
    // exactly once.
    std::iota(order.begin(), order.end(), 0);
    Utility::ShuffleArray(order, levelSeed);
    return order;
}

LevelPlan PlanLevel(int playerLevel, int32_t levelSeed, int lastBonusLoaded, const LevelPlanSettings& settings) {
    LevelPlan plan;
    plan.kind = ChooseLevelKind(playerLevel, lastBonusLoaded, settings.onboardingLevelCount);
    switch (plan.kind) {
        case LevelKind::Bonus:
            plan.chunkIndexes = BonusOrder(levelSeed, settings.bonusChunkCount);
            break;
        case LevelKind::Onboarding:
            // No indexes here: an onboarding level's chunks come from its own fixed list.
            break;
        case LevelKind::Regular: {
            const int32_t seed = LayoutSeed(playerLevel, levelSeed, settings);
            // Copied first because the count's draw overwrites its argument; the settings keep the
            // original bound.
            plan.derivedMaxNumberOfChunks = settings.maxNumberOfChunks;
            plan.numberOfChunks = NumberOfChunksForSeed(playerLevel, seed, settings.minNumberOfChunks,
                                                        plan.derivedMaxNumberOfChunks);
            const int maxChunkIndex =
                MaxChunkIndex(playerLevel, settings.minChunkUnlockIndex, settings.levelChunkCount);
            plan.chunkIndexes = RandomizeIndexes(seed, maxChunkIndex, plan.numberOfChunks, settings.levelChunkCount);
            break;
        }
    }
    return plan;
}

}  // namespace Levels
