/*
 * Tests and prints a table space point; one NaN or infinite coordinate, the height included, makes
 * the whole point non-finite.
 */
#include "Interaction/Geometry/TableCoord.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

bool TableCoord::IsFinite() const noexcept
{
    return std::isfinite(U) && std::isfinite(V) && std::isfinite(N);
}

std::string TableCoord::ToString() const
{
    return "(u " + Trimmed(U, 5) + ", v " + Trimmed(V, 5) + ", n " + Trimmed(N, 5) + ")";
}

} // namespace Duskvane::Interaction
