#pragma once
// The colours of ladder parts, gates and the character; they index arrays of type definitions.
#include <cstdint>

enum class LadderTypes : int32_t { Blue = 0, Orange = 1, Green = 2, Yellow = 3 };
