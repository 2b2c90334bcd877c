#pragma once
// The battle's only source of randomness: a 128-bit xorshift generator (xorshift128+, shifts
// 23, 17 and 26) seeded from the battle's 32-bit seed by SplitMix64. Its two state words are part
// of the battle's state digest, so every draw is made in a fixed order.

#include <cstdint>

namespace Duskvane
{

class DeterministicRng
{
public:
    // Seeds both state words with the first two SplitMix64 outputs started at the seed; a seed
    // that would leave both words zero gets the SplitMix64 increment as the second word.
    explicit DeterministicRng(uint32_t seed) noexcept;

    // Advances a SplitMix64 state and answers its next output.
    static uint64_t SplitMix64(uint64_t& state) noexcept;

    // --- Drawing: each call that draws advances the state by exactly one output -----------------

    // The next 64-bit output.
    uint64_t NextULong() noexcept;
    // The upper 32 bits of the next output.
    uint32_t NextUInt() noexcept;
    // A value in 0 .. maxExclusive - 1 by multiply and shift (slightly biased, by design); 0
    // without drawing when maxExclusive is below 2.
    int32_t NextInt(int32_t maxExclusive) noexcept;
    // A value in minInclusive .. maxExclusive - 1 by multiply and shift; minInclusive without
    // drawing when the span is below 2. The span is taken in 64 bits, so the full 32-bit range
    // draws as well.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive) noexcept;

    // --- State, for the state digest ----------------------------------------------------------

    uint64_t State0() const noexcept { return _s0; }
    uint64_t State1() const noexcept { return _s1; }

private:
    // The two xorshift128+ state words; never both zero.
    uint64_t _s0 = 0;
    uint64_t _s1 = 0;
};

} // namespace Duskvane
