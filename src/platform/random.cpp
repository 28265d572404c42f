/*
 * Expands one 64-bit seed into four state words, then draws from that state, so equal seeds and
 * equal call sequences give equal results. The integer and float draws each consume one 64-bit
 * output, so adding or removing a call shifts the draws after it.
 */
#include "platform/random.hpp"

namespace velmar {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
// k must stay within 1 to 63, because shifting a 64-bit value by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    // SplitMix advances seed by reference, so the four words differ and can't all be zero, a state
    // the generator would never leave.
    for (uint64_t& s : m_State) s = SplitMix(seed);
}

// xoshiro256**: fast, well distributed and the same on every platform.
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(m_State[1] * 5, 7) * 9;
    const uint64_t t = m_State[1] << 17;
    m_State[2] ^= m_State[0];
    m_State[3] ^= m_State[1];
    m_State[1] ^= m_State[2];
    m_State[0] ^= m_State[3];
    m_State[2] ^= t;
    m_State[3] = Rotl(m_State[3], 45);
    return result;
}

int Random::Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Widening to 64 bits first keeps the full int range from overflowing. For lo = -3 and
    // hiExclusive = 4 the span is 7, giving -3 to 3.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

// The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24, just below 1.
float Random::Value01() { return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ULL << 24); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value01(); }

}  // namespace velmar
