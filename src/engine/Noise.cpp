#include "engine/Noise.h"

#include <stb_perlin.h>

namespace engine {
float PerlinNoise(float x, float y) {
    // stb's noise lies in about [-1, 1]; the game expects about [0, 1].
    float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
    return n * 0.5f + 0.5f;
}
}  // namespace engine
