#pragma once
// The 32-bit hash of a double shared by the geometry values of the table and of the view: every
// NaN hashes alike and +0 hashes like -0, so the hash agrees with the NaN-equals-NaN equality of
// Equals.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Duskvane
{

inline int32_t HashDouble(double value) noexcept
{
    if (std::isnan(value))
    {
        value = std::numeric_limits<double>::quiet_NaN();
    }
    else if (value == 0.0)
    {
        value = 0.0;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

// Equality of one component under which NaN equals NaN and +0 equals -0.
inline bool SameDouble(double a, double b) noexcept
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace Duskvane
