/*
 * Answers containment, growth and union questions about a table rectangle given by its edges.
 * Infinite edges are legal and mark a side without limit, while a NaN edge makes containment fail
 * and survives a union, so a bad rectangle stays recognisable.
 */
#include "Interaction/Geometry/TableRect.h"

#include "Contracts/Text.h"

#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();

// std::min and std::max drop a NaN depending on the operand order; the union must keep it.
double MinKeepNaN(double a, double b) noexcept
{
    // Needed because a comparison with NaN is false and would simply pick b.
    if (std::isnan(a) || std::isnan(b))
    {
        return std::nan("");
    }
    return a < b ? a : b;
}

double MaxKeepNaN(double a, double b) noexcept
{
    if (std::isnan(a) || std::isnan(b))
    {
        return std::nan("");
    }
    return a > b ? a : b;
}

} // namespace

TablePoint TableRect::Center() const noexcept
{
    return {(MinU + MaxU) * 0.5, (MinV + MaxV) * 0.5};
}

bool TableRect::IsUnbounded() const noexcept
{
    // One finite edge is enough to make the rectangle bounded.
    return MinU == -Infinity && MinV == -Infinity && MaxU == Infinity && MaxV == Infinity;
}

bool TableRect::Contains(const TablePoint& p) const noexcept
{
    // Edges count as inside, and a NaN coordinate fails its comparisons.
    return MinU <= p.U && p.U <= MaxU && MinV <= p.V && p.V <= MaxV;
}

TableRect TableRect::Expanded(double margin) const noexcept
{
    // A margin of 0.01 widens each dimension by 0.02; a negative one shrinks it and can push the
    // minimum past the maximum.
    return {MinU - margin, MinV - margin, MaxU + margin, MaxV + margin};
}

TableRect TableRect::Union(const TableRect& a, const TableRect& b) noexcept
{
    return {MinKeepNaN(a.MinU, b.MinU), MinKeepNaN(a.MinV, b.MinV), MaxKeepNaN(a.MaxU, b.MaxU),
            MaxKeepNaN(a.MaxV, b.MaxV)};
}

std::string TableRect::ToString() const
{
    return "[u " + Trimmed(MinU, 4) + ".." + Trimmed(MaxU, 4) + ", v " + Trimmed(MinV, 4) + ".." +
           Trimmed(MaxV, 4) + "]";
}

} // namespace Duskvane::Interaction
