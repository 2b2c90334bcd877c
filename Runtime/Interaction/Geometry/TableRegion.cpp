/*
 * Implements a region as three inline slots and a count, with the limited count from UsedCount
 * deciding which slots the queries read. Point tests, bounds, hashing and text walk the used slots
 * in order through Slot, while With and Expanded build new values and leave the receiver as it
 * was. Both fill unused slots with zero rectangles, which matters because equality compares all
 * three.
 */
#include "Interaction/Geometry/TableRegion.h"

#include "Contracts/DoubleHash.h"
#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

bool SameRect(const TableRect& a, const TableRect& b) noexcept
{
    return a.MinU == b.MinU && a.MinV == b.MinV && a.MaxU == b.MaxU && a.MaxV == b.MaxV;
}

} // namespace

const TableRect& TableRegion::Slot(int32_t index) const noexcept
{
    switch (index)
    {
    case 0:
        return _a;
    case 1:
        return _b;
    default:
        return _c;
    }
}

// The raw count is switched on here, so a stray negative count raises just as a full region does.
TableRegion TableRegion::With(const TableRect& rect) const
{
    switch (_count)
    {
    case 0:
        return TableRegion(1, rect, TableRect(), TableRect());
    case 1:
        return TableRegion(2, _a, rect, TableRect());
    case 2:
        return TableRegion(3, _a, _b, rect);
    default:
        throw InvalidOperationError("a TableRegion holds at most " + IntegerText(MaxRects) + " rectangles");
    }
}

TableRect TableRegion::Get(int32_t index) const
{
    // The limited count is the bound, so a region built with a count of 5 accepts indexes 0 to 2.
    if (index < 0 || index >= UsedCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return Slot(index);
}

bool TableRegion::Contains(const TablePoint& p) const noexcept
{
    const int32_t used = UsedCount();
    for (int32_t i = 0; i < used; ++i)
    {
        if (Slot(i).Contains(p))
        {
            return true;
        }
    }
    return false;
}

TableRect TableRegion::Bounds() const noexcept
{
    const int32_t used = UsedCount();
    if (used == 0)
    {
        const double nan = std::nan("");
        return {nan, nan, nan, nan};
    }
    // Starting from the first rectangle and not from a zero one keeps the origin from being drawn
    // into the union.
    TableRect bounds = _a;
    for (int32_t i = 1; i < used; ++i)
    {
        bounds = TableRect::Union(bounds, Slot(i));
    }
    return bounds;
}

TableRegion TableRegion::Expanded(double margin) const noexcept
{
    const int32_t used = UsedCount();
    const TableRect a = used > 0 ? _a.Expanded(margin) : TableRect();
    const TableRect b = used > 1 ? _b.Expanded(margin) : TableRect();
    const TableRect c = used > 2 ? _c.Expanded(margin) : TableRect();
    return TableRegion(_count, a, b, c);
}

bool TableRegion::Equals(const TableRegion& other) const noexcept
{
    // Unused slots take part as well, and a NaN coordinate makes a region unequal even to itself.
    return _count == other._count && SameRect(_a, other._a) && SameRect(_b, other._b) &&
           SameRect(_c, other._c);
}

int32_t TableRegion::GetHashCode() const noexcept
{
    // Unsigned arithmetic makes the wrap well defined. MinV and MaxU are left out, so rectangles
    // differing only there collide and Equals must tell them apart.
    uint32_t hash = static_cast<uint32_t>(_count);
    const int32_t used = UsedCount();
    for (int32_t i = 0; i < used; ++i)
    {
        const TableRect& rect = Slot(i);
        hash = hash * 31u + 7u * static_cast<uint32_t>(HashDouble(rect.MinU)) +
               static_cast<uint32_t>(HashDouble(rect.MaxV));
    }
    return static_cast<int32_t>(hash);
}

std::string TableRegion::ToString() const
{
    const int32_t used = UsedCount();
    std::string text = "{";
    for (int32_t i = 0; i < used; ++i)
    {
        if (i > 0)
        {
            text += " | ";
        }
        text += Slot(i).ToString();
    }
    text += "}";
    return text;
}

} // namespace Duskvane::Interaction
