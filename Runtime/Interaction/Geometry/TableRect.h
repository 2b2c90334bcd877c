#pragma once
// An axis-aligned rectangle on the table plane in metres. The four numbers are stored as given,
// neither validated nor reordered, so an empty or inverted rectangle is representable; users
// test the sizes themselves.

#include "Interaction/Geometry/TablePoint.h"

#include <limits>
#include <string>

namespace Duskvane::Interaction
{

struct TableRect
{
    double MinU = 0.0;
    double MinV = 0.0;
    double MaxU = 0.0;
    double MaxV = 0.0;

    // (-inf, -inf, +inf, +inf).
    static const TableRect Unbounded;

    constexpr TableRect() noexcept = default;
    constexpr TableRect(double minU, double minV, double maxU, double maxV) noexcept
        : MinU(minU), MinV(minV), MaxU(maxU), MaxV(maxV)
    {
    }
    static constexpr TableRect FromMinSize(double minU, double minV, double sizeU, double sizeV) noexcept
    {
        return {minU, minV, minU + sizeU, minV + sizeV};
    }

    // Negative for an inverted rectangle.
    constexpr double SizeU() const noexcept { return MaxU - MinU; }
    constexpr double SizeV() const noexcept { return MaxV - MinV; }
    TablePoint Center() const noexcept;
    bool IsUnbounded() const noexcept;

    // All four edges included; a NaN coordinate is never contained.
    bool Contains(const TablePoint& p) const noexcept;

    // Every side moved outward by the margin (a negative margin shrinks).
    TableRect Expanded(double margin) const noexcept;

    // The smaller minimum and the larger maximum of the two; a NaN in either operand makes
    // that coordinate NaN.
    static TableRect Union(const TableRect& a, const TableRect& b) noexcept;

    // "[u 0.05..0.65, v 0.01..0.08]": MinU, MaxU, MinV, MaxV with at most four decimals.
    std::string ToString() const;
};

inline constexpr TableRect TableRect::Unbounded{
    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

} // namespace Duskvane::Interaction
