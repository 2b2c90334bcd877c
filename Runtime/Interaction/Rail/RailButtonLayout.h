#pragma once
// One button of a rail page: its id, its rectangle on the table and the slot it sits in (0..7
// for the general slots, negative for the toggle and the view keys).

#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Rail/RailButtonId.h"

#include <string>

namespace Duskvane::Interaction
{

struct RailButtonLayout
{
    static constexpr int ToggleSlot = -1;
    static constexpr int ViewScreenSlot = -2;
    static constexpr int ViewHoloSlot = -3;
    static constexpr int ViewDiveSlot = -4;

    RailButtonId Id = RailButtonId::None;
    TableRect Rect;
    int Slot = 0;

    TablePoint Center() const noexcept { return Rect.Center(); }
    // Edges included.
    bool Contains(const TablePoint& p) const noexcept { return Rect.Contains(p); }
    bool Contains(double u, double v) const noexcept { return Rect.Contains(TablePoint(u, v)); }
    std::string ToString() const { return Interaction::ToString(Id) + " " + Rect.ToString(); }
};

} // namespace Duskvane::Interaction
