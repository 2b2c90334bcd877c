#pragma once
// The effects' stateless integer hash and the draws built on it. With no state an effect's
// whole look is a pure function of its seed, age and inputs: a timeline can be evaluated at
// any age, in any order and as often as wanted. One seed gives many independent draws by
// varying the key; a hash may also be fed back as a new seed.

#include <cstdint>

namespace Duskvane::Presentation
{

class FxRandom
{
public:
    // A 32-bit mix of (seed, key); the key enters as its two's-complement bit pattern and all
    // arithmetic wraps modulo 2^32.
    static constexpr uint32_t Hash(uint32_t seed, int32_t k) noexcept
    {
        uint32_t h = (seed * 0x9E3779B1u) ^ (static_cast<uint32_t>(k) * 0x85EBCA6Bu + 0xCA516EC7u);
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        return h;
    }

    // The hash's top 24 bits as a fraction in [0, 1), step 2^-24 (exact in a float).
    static constexpr float Value(uint32_t seed, int32_t k) noexcept
    {
        return static_cast<float>(Hash(seed, k) >> 8) / 16777216.0f;
    }

    // 2 Value - 1, in [-1, 1).
    static constexpr float Signed(uint32_t seed, int32_t k) noexcept { return 2.0f * Value(seed, k) - 1.0f; }

    // An integer in 0..n-1 (the hash modulo n, unsigned); 0 without hashing when n < 2.
    static constexpr int32_t Range(uint32_t seed, int32_t k, int32_t n) noexcept
    {
        if (n < 2)
            return 0;
        return static_cast<int32_t>(Hash(seed, k) % static_cast<uint32_t>(n));
    }
};

} // namespace Duskvane::Presentation
