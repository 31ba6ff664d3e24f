#pragma once
// Two-dimensional Perlin noise with values in about [0, 1].
namespace engine {
float PerlinNoise(float x, float y);
}
