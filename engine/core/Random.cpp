/*
 * Draws floats and integers from one shared engine, so for a given seed the results depend on the
 * order of all draws.
 */
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace eng {

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    // Closed range: draw on [0, 1] inclusive from 24 bits.
    const uint64_t bits = rng_() >> 40;                       // 24 random bits
    // The largest draw, 16777215, divides to exactly 1, which makes max reachable.
    const float u = float(bits) / float((1u << 24) - 1);      // 0 .. 1 inclusive
    return min + (max - min) * u;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(rng_);
}

Random& Random::Current() {
    if (World* w = World::currentOrNull()) return w->random();
    // Each thread gets its own fallback, seeded with 1.
    static thread_local Random fallback(1);
    return fallback;
}

} // namespace eng
