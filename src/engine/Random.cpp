/*
 * Turns raw 32-bit generator output into bounded integers, floats and points in a circle, in a
 * ball or on a sphere. The point methods redraw until a candidate fits, so the number of draws per
 * call varies.
 */
#include "engine/Random.h"

#include "engine/World.h"

namespace engine {

int SeededRandom::Next(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widening to 64 bits keeps a span such as INT_MIN to INT_MAX from overflowing. For a range of
    // 6, limit is 4294967292, so the top four outputs are redrawn.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling over the 32-bit output keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % range));
}

double SeededRandom::NextDouble() {
    // 53 bits from two draws.
    uint64_t a = gen_() >> 5, b = gen_() >> 6;
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

float Random::value() { return static_cast<float>(gen_.NextRaw()) / 4294967295.0f; }
float Random::Range(float min, float max) { return min + (max - min) * value(); }
Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float l = glm::length(p);
        // A vector too close to zero has no reliable direction, so it is redrawn.
        if (l > 1e-3f) return p / l;
    }
}
Random& Random::Current() { return World::Current().random(); }

}  // namespace engine
