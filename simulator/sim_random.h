#pragma once
// A small seeded generator with a fixed algorithm (SplitMix64), so a seed
// gives the same station on every compiler and library; the standard
// distributions do not promise that.

#include <cstdint>

namespace hlc20 {

class SimRandom
{
public:
    explicit SimRandom(uint64_t seed) : m_state(seed) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi], both inclusive.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    // Uniform in [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t m_state;
};

} // namespace hlc20
