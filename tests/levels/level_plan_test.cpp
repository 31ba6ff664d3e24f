// The level builder's choices: which kind of level a number is, how many chunks it holds, which
// chunks are unlocked and in which order they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <set>

#include "levels/LevelPlan.h"

using Levels::LevelKind;

namespace Levels {
void PrintTo(LevelKind kind, std::ostream* os) { *os << LevelKindName(kind); }
}  // namespace Levels

namespace {

// Among the drawn entries (after the newly unlocked chunk, when there is one) no chunk follows itself.
void ExpectNoDrawnNeighboursEqual(const std::vector<int>& order, std::size_t firstDrawn) {
    for (std::size_t i = firstDrawn + 1; i < order.size(); ++i)
        EXPECT_NE(order[i], order[i - 1]) << "entries " << i - 1 << " and " << i;
}

}  // namespace

TEST(LevelKindTest, TheBonusTestComesBeforeTheOnboardingTest) {
    struct Case { int level, lastBonus, onboarding; LevelKind kind; };
    const Case cases[] = {
        {0, -1, 3, LevelKind::Onboarding},  // 0 mod 5 = 0, but below 3: never a bonus level
        {0, 0, 0, LevelKind::Regular},
        {2, -1, 3, LevelKind::Onboarding},
        {3, -1, 3, LevelKind::Regular},
        {5, 0, 3, LevelKind::Bonus},
        {5, 0, 6, LevelKind::Bonus},        // still a bonus level among six onboarding levels
        {5, 5, 3, LevelKind::Regular},      // won once: the same number comes back as a regular level
        {5, 5, 6, LevelKind::Onboarding},
        {10, 5, 3, LevelKind::Bonus},
        {12, 10, 3, LevelKind::Regular},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Levels::ChooseLevelKind(c.level, c.lastBonus, c.onboarding), c.kind)
            << "level " << c.level << ", last bonus " << c.lastBonus << ", " << c.onboarding << " onboarding levels";
}

TEST(ChunkCountTest, TheLevelIsClampedToTheChunkBoundsBeforeTheRemap) {
    // min 3, max 8, L = 20: v = 8, upper = 13/3 truncated to 4, so only 3 can be drawn.
    for (int seed = 0; seed < 20; ++seed) {
        int max = 8;
        EXPECT_EQ(Levels::NumberOfChunksForSeed(20, seed, 3, max), 3);
        EXPECT_EQ(max, 4);
    }
    // min 3, max 30, L = 30: upper = 30, counts from 3 to 29.
    std::set<int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        int max = 30;
        const int n = Levels::NumberOfChunksForSeed(30, seed, 3, max);
        EXPECT_EQ(max, 30);
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 29);
        seen.insert(n);
    }
    EXPECT_TRUE(seen.count(3) && seen.count(29)) << "both ends of the range are drawn";
}

TEST(ChunkOrderTest, ANewlyUnlockedChunkComesFirstAndTheRestAreDrawnFromTheUnlockedOnes) {
    // 12 chunks, unlock offset 4, L = 5: chunks 0-8 are unlocked and chunk 9 unlocks now.
    const int maxIndex = Levels::MaxChunkIndex(5, 4, 12);
    ASSERT_EQ(maxIndex, 9);
    for (int seed = 0; seed < 50; ++seed) {
        const auto order = Levels::RandomizeIndexes(seed, maxIndex, 6, 12);
        ASSERT_EQ(order.size(), 6u);
        EXPECT_EQ(order[0], 9);
        for (std::size_t i = 1; i < order.size(); ++i) {
            EXPECT_GE(order[i], 0);
            EXPECT_LE(order[i], 8);
        }
        ExpectNoDrawnNeighboursEqual(order, 1);
    }
}

TEST(ChunkOrderTest, OnceEveryChunkIsUnlockedEveryEntryIsDrawn) {
    const int maxIndex = Levels::MaxChunkIndex(20, 4, 12);
    ASSERT_EQ(maxIndex, 12);
    std::set<int> firsts, all;
    for (int seed = 0; seed < 50; ++seed) {
        const auto order = Levels::RandomizeIndexes(seed, maxIndex, 6, 12);
        firsts.insert(order[0]);
        all.insert(order.begin(), order.end());
        for (int i : order) {
            EXPECT_GE(i, 0);
            EXPECT_LE(i, 11);
        }
        ExpectNoDrawnNeighboursEqual(order, 0);
    }
    EXPECT_GT(firsts.size(), 1u) << "the first entry is drawn too";
    EXPECT_EQ(all.size(), 12u);
}

TEST(ChunkOrderTest, ASingleCandidateIsRepeatedInsteadOfRedrawnForever) {
    // One chunk in all: every drawn entry can only be chunk 0.
    EXPECT_EQ(Levels::RandomizeIndexes(7, Levels::MaxChunkIndex(3, 0, 1), 5, 1), (std::vector<int>{0, 0, 0, 0, 0}));
    // One unlocked chunk and a new one: the new one first, then the unlocked one again and again.
    EXPECT_EQ(Levels::RandomizeIndexes(7, 1, 4, 6), (std::vector<int>{1, 0, 0, 0}));
    // Nothing unlocked yet: chunk 0 is both the new chunk and the only one to draw.
    EXPECT_EQ(Levels::RandomizeIndexes(7, 0, 3, 6), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(Levels::RandomizeIndexes(7, 5, 0, 6).empty());
}

TEST(ChunkOrderTest, ADamagedNegativeLevelStillIndexesRealChunks) {
    EXPECT_EQ(Levels::MaxChunkIndex(-50, 4, 12), 0);
    for (int i : Levels::PlanLevel(-7, 3, 0, {4, 3, 8, 12, 0, 4}).chunkIndexes) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, 12);
    }
}

TEST(LevelPlanTest, TheSameLevelAndSeedGiveTheSameOrderAndTheNextSeedANewOne) {
    const Levels::LevelPlanSettings settings{4, 3, 30, 12, 3, 4};
    for (int seed = 1; seed <= 20; ++seed) {
        const auto plan = Levels::PlanLevel(21, seed, 15, settings);
        ASSERT_EQ(plan.kind, LevelKind::Regular);
        EXPECT_EQ(plan.chunkIndexes, Levels::PlanLevel(21, seed, 15, settings).chunkIndexes);
        EXPECT_EQ(static_cast<int>(plan.chunkIndexes.size()), plan.numberOfChunks);
        EXPECT_NE(plan.chunkIndexes, Levels::PlanLevel(21, seed + 1, 15, settings).chunkIndexes) << "seed " << seed;
    }
}

TEST(LevelPlanTest, OnceEveryChunkIsOpenEachLevelOfOneSeedHasALayoutOfItsOwn) {
    // 12 chunks, unlock offset 4: the pool is full from level 8 on.
    const Levels::LevelPlanSettings settings{4, 3, 8, 12, 3, 4};
    for (int seed = 1; seed <= 5; ++seed) {
        // While chunks unlock, the seed is taken as it stands.
        for (int level = 3; level < 8; ++level) {
            int max = settings.maxNumberOfChunks;
            const int n = Levels::NumberOfChunksForSeed(level, seed, settings.minNumberOfChunks, max);
            EXPECT_EQ(Levels::PlanLevel(level, seed, level, settings).chunkIndexes,
                      Levels::RandomizeIndexes(seed, Levels::MaxChunkIndex(level, 4, 12), n, 12))
                << "level " << level << ", seed " << seed;
        }
        // Past it, a seed that stays the same (no level is won in a sweep) still meets new layouts.
        std::set<std::vector<int>> layouts;
        for (int level = 11; level <= 60; ++level) {
            const auto plan = Levels::PlanLevel(level, seed, level, settings);
            EXPECT_EQ(plan.chunkIndexes, Levels::PlanLevel(level, seed, level, settings).chunkIndexes);
            layouts.insert(plan.chunkIndexes);
        }
        EXPECT_GE(layouts.size(), 45u) << "seed " << seed << ": 50 levels";
    }
    // With a long unlock list the pool still grows past the count's clamp, where the seed alone
    // would pick one count for every level.
    const Levels::LevelPlanSettings longList{0, 3, 12, 80, 3, 4};
    for (int seed = 1; seed <= 5; ++seed) {
        std::set<int> counts;
        for (int level = 12; level <= 40; ++level) counts.insert(Levels::PlanLevel(level, seed, level, longList).numberOfChunks);
        EXPECT_GE(counts.size(), 3u) << "seed " << seed;
    }
}

TEST(LevelPlanTest, ABonusLevelUsesEveryBonusChunkInASeededShuffle) {
    const Levels::LevelPlanSettings settings{4, 3, 8, 12, 3, 6};
    const auto plan = Levels::PlanLevel(10, 42, 5, settings);
    ASSERT_EQ(plan.kind, LevelKind::Bonus);
    auto sorted = plan.chunkIndexes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(plan.chunkIndexes, Levels::PlanLevel(10, 42, 5, settings).chunkIndexes);
    std::set<std::vector<int>> orders;
    for (int seed = 0; seed < 10; ++seed) orders.insert(Levels::BonusOrder(seed, 6));
    EXPECT_GT(orders.size(), 1u);
}
