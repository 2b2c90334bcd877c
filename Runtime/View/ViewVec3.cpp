/*
 * Tests, compares, hashes and prints a vector by handing each component to a scalar helper and
 * combining the three results.
 */
#include "View/ViewVec3.h"

#include "Contracts/DoubleHash.h"
#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::View
{

bool ViewVec3::IsFinite() const noexcept
{
    return std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z);
}

bool ViewVec3::IsFiniteNumber(double v) noexcept
{
    return std::isfinite(v);
}

bool ViewVec3::Equals(const ViewVec3& other) const noexcept
{
    return SameDouble(X, other.X) && SameDouble(Y, other.Y) && SameDouble(Z, other.Z);
}

int32_t ViewVec3::GetHashCode() const noexcept
{
    // Unsigned arithmetic wraps on overflow, where the same signed products would be undefined.
    // Multiplying between the steps makes component order count, so swapped components normally
    // hash apart.
    uint32_t hash = static_cast<uint32_t>(HashDouble(X));
    hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(Y));
    hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(Z));
    return static_cast<int32_t>(hash);
}

std::string ViewVec3::ToString() const
{
    return "(" + Trimmed(X, 5) + ", " + Trimmed(Y, 5) + ", " + Trimmed(Z, 5) + ")";
}

} // namespace Duskvane::View
