#pragma once
// What a won level pays on top of the crystals of its run and its flight: a reward that grows with
// the level number. Later levels are harder and leave fewer parts for the slope, so their flights
// land on smaller multipliers; the reward makes a won level pay more the further on it is, so the
// upgrades' rising prices stay within reach.
#include <cstdint>

namespace DataSystem {

// Crystals a won level pays for its number (0 is the first level); never negative.
int32_t LevelReward(int32_t level);

}  // namespace DataSystem
