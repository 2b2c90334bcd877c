#pragma once
// A small fixed-size region of the table: up to three rectangles held inline, so the per-frame
// touch paths can pass it by value without allocating. Only the first Count slots mean
// anything; the default value is the empty region.

#include "Interaction/Geometry/TableRect.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Duskvane::Interaction
{

class TableRegion
{
public:
    static constexpr int32_t MaxRects = 3;
    // The region of the one rectangle TableRect::Unbounded.
    static const TableRegion Unbounded;

    // --- Construction -----------------------------------------------------------------------
    constexpr TableRegion() noexcept = default;
    constexpr explicit TableRegion(const TableRect& rect) noexcept : _a(rect), _count(1) {}
    // Stores all four as given, a count outside 0..3 included; such a region still reads only
    // its three slots.
    constexpr TableRegion(int32_t count, const TableRect& a, const TableRect& b, const TableRect& c) noexcept
        : _a(a), _b(b), _c(c), _count(count)
    {
    }

    // A new region with the rectangle in the next slot; the receiver is unchanged. Raises
    // InvalidOperationError when the count is not 0, 1 or 2.
    TableRegion With(const TableRect& rect) const;

    // --- Queries ----------------------------------------------------------------------------
    constexpr int32_t Count() const noexcept { return _count; }

    // The index-th rectangle; ArgumentOutOfRangeError naming "index" outside the used slots.
    TableRect Get(int32_t index) const;

    // Any used rectangle contains the point, edges included; the empty region contains nothing.
    bool Contains(const TablePoint& p) const noexcept;

    // The union of the used rectangles; all four coordinates NaN for the empty region.
    TableRect Bounds() const noexcept;

    // Every used rectangle expanded by the margin; the count unchanged, the other slots zero.
    TableRegion Expanded(double margin) const noexcept;

    // --- Equality and text ------------------------------------------------------------------
    // The same count and, slot by slot, the same coordinates under exact comparison.
    bool Equals(const TableRegion& other) const noexcept;
    template <typename T>
    bool Equals(const T& other) const noexcept
    {
        if constexpr (std::is_same_v<T, TableRegion>)
        {
            return Equals(static_cast<const TableRegion&>(other));
        }
        else
        {
            return false;
        }
    }

    // From the count, then per used rectangle: hash * 31 + 7 * h(MinU) + h(MaxV), wrapping.
    int32_t GetHashCode() const noexcept;

    // "{}" when empty, else "{" + the rectangles' texts joined by " | " + "}".
    std::string ToString() const;

private:
    // The slots that hold meaning: the count limited to 0..3, so that a region built with a
    // stray count never reads past its three slots.
    constexpr int32_t UsedCount() const noexcept
    {
        return _count < 0 ? 0 : (_count > MaxRects ? MaxRects : _count);
    }
    const TableRect& Slot(int32_t index) const noexcept;

    TableRect _a;
    TableRect _b;
    TableRect _c;
    int32_t _count = 0;
};

inline constexpr TableRegion TableRegion::Unbounded{TableRect::Unbounded};

} // namespace Duskvane::Interaction
