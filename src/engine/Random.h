#pragma once
// Random numbers. `Random` is the engine's unseeded source (its seed is a world setting, so
// headless runs repeat); `SeededRandom` draws level layouts and gives the same numbers for a
// seed on every platform (the standard distributions differ between library implementations).
#include <cstdint>
#include <random>

#include "engine/Math.h"

namespace engine {

class SeededRandom {
public:
    explicit SeededRandom(uint32_t seed = 5489u) : gen_(seed) {}
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Next(int minInclusive, int maxExclusive);
    // Uniform in [0, 1).
    double NextDouble();
    uint32_t NextRaw() { return gen_(); }

private:
    std::mt19937 gen_;
};

class Random {
public:
    explicit Random(uint32_t seed = 0x5eed) : gen_(seed) {}
    void InitState(uint32_t seed) { gen_ = SeededRandom(seed); }
    // [min, max) for integers (min when empty), [min, max] for floats.
    int Range(int min, int max) { return gen_.Next(min, max); }
    float Range(float min, float max);
    float value();  // [0, 1]
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();

    // The current world's source.
    static Random& Current();

private:
    SeededRandom gen_;
};

}  // namespace engine
