/*
 * Supplies length, distance, hashing and text for plane points. Equals and GetHashCode go through
 * a matching pair of double helpers, so changing one side alone would break lookups in hashed
 * containers.
 */
#include "Interaction/Geometry/TablePoint.h"

#include "Contracts/DoubleHash.h"
#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

double TablePoint::Length() const noexcept
{
    return std::sqrt(U * U + V * V);
}

bool TablePoint::IsFinite() const noexcept
{
    return std::isfinite(U) && std::isfinite(V);
}

double TablePoint::Distance(const TablePoint& a, const TablePoint& b) noexcept
{
    return (a - b).Length();
}

bool TablePoint::Equals(const TablePoint& other) const noexcept
{
    return SameDouble(U, other.U) && SameDouble(V, other.V);
}

int32_t TablePoint::GetHashCode() const noexcept
{
    // Unsigned arithmetic lets the product wrap, where signed overflow would be undefined.
    const uint32_t hash =
        (static_cast<uint32_t>(HashDouble(U)) * 397u) ^ static_cast<uint32_t>(HashDouble(V));
    return static_cast<int32_t>(hash);
}

std::string TablePoint::ToString() const
{
    return "(u " + Trimmed(U, 5) + " m, v " + Trimmed(V, 5) + " m)";
}

} // namespace Duskvane::Interaction
