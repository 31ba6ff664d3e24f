#include "progression/LevelReward.h"

#include <algorithm>

namespace DataSystem {

namespace {
// Crystals per level number. A human-like player's crystals from a won level fall from about 100 in
// the first ten levels (onboarding lands on the top slab) to 55-70 from level 30 on; four a level
// more than makes up for that band by band.
constexpr int64_t kPerLevel = 4;
}  // namespace

int32_t LevelReward(int32_t level) {
    // A damaged save may hold any number: the reward stays within what the score can hold.
    return static_cast<int32_t>(std::clamp<int64_t>(kPerLevel * std::max<int64_t>(0, level), 0, INT32_MAX / 4));
}

}  // namespace DataSystem
