#include "Simulation/Determinism/DeterministicRng.h"

namespace Duskvane
{

namespace
{

// The SplitMix64 increment (the golden ratio in 64 bits); also the fallback state word.
constexpr uint64_t GoldenGamma = 0x9E3779B97F4A7C15ull;

// The SplitMix64 output function.
constexpr uint64_t Mix(uint64_t z) noexcept
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scales a 32-bit draw onto 0 .. span - 1: the upper half of the 64-bit product.
constexpr uint64_t Scale(uint32_t draw, uint64_t span) noexcept
{
    return (static_cast<uint64_t>(draw) * span) >> 32;
}

} // namespace

DeterministicRng::DeterministicRng(uint32_t seed) noexcept
{
    uint64_t state = seed;
    _s0 = SplitMix64(state);
    _s1 = SplitMix64(state);
    // xorshift never leaves the all-zero state, so it must never start there.
    if (_s0 == 0 && _s1 == 0)
    {
        _s1 = GoldenGamma;
    }
}

uint64_t DeterministicRng::SplitMix64(uint64_t& state) noexcept
{
    state += GoldenGamma;
    return Mix(state);
}

uint64_t DeterministicRng::NextULong() noexcept
{
    uint64_t x = _s0;
    const uint64_t y = _s1;
    _s0 = y;
    x ^= x << 23;
    _s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
    return _s1 + y;
}

uint32_t DeterministicRng::NextUInt() noexcept
{
    return static_cast<uint32_t>(NextULong() >> 32);
}

int32_t DeterministicRng::NextInt(int32_t maxExclusive) noexcept
{
    if (maxExclusive < 2)
    {
        return 0;
    }
    return static_cast<int32_t>(Scale(NextUInt(), static_cast<uint64_t>(maxExclusive)));
}

int32_t DeterministicRng::Range(int32_t minInclusive, int32_t maxExclusive) noexcept
{
    // Widened: the span of two 32-bit bounds reaches 2^32 - 1, which a 32-bit difference would
    // wrap negative and so skip the draw.
    const int64_t span = static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(minInclusive);
    if (span < 2)
    {
        return minInclusive;
    }
    const int64_t offset = static_cast<int64_t>(Scale(NextUInt(), static_cast<uint64_t>(span)));
    return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + offset);
}

} // namespace Duskvane
