#pragma once
// One seeded generator per run, so a replay with the same seed draws the same numbers.
#include <cstdint>

namespace velmar {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Uniform in [lo, hi) for ints (hi exclusive, as level code expects for list indices).
    int Range(int lo, int hiExclusive);
    // Uniform in [lo, hi] for floats.
    float Range(float lo, float hi);
    float Value01();

private:
    uint64_t m_State[4] = {};
};

}  // namespace velmar
