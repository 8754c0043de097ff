#pragma once
// The seeded uniform random source of a world (--seed).
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) : rng_(seed) {}
    void Seed(uint64_t seed) { rng_.seed(seed); }
    /// Float uniformly in the closed range [min, max].
    float Range(float min, float max);
    /// Integer uniformly in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    /// Float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    std::mt19937_64& engine() { return rng_; }

    /// The current world's source (a process-wide one when no world exists).
    static Random& Current();
private:
    std::mt19937_64 rng_;
};

} // namespace eng
