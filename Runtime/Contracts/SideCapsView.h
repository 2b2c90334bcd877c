#pragma once
// A read-only snapshot of one side's unit and structure counts against its caps.

#include <cstdint>

namespace Duskvane
{

struct SideCapsView
{
    int32_t Units = 0;
    // Unit slots held by the side's active production.
    int32_t ReservedUnitSlots = 0;
    int32_t UnitCap = 0;
    // Structures of the side, construction sites included.
    int32_t Structures = 0;
    int32_t StructureCap = 0;

    SideCapsView() = default;
    SideCapsView(int32_t units, int32_t reservedUnitSlots, int32_t unitCap, int32_t structures,
                 int32_t structureCap)
        : Units(units), ReservedUnitSlots(reservedUnitSlots), UnitCap(unitCap), Structures(structures),
          StructureCap(structureCap)
    {
    }

    // Units plus the slots reserved by production.
    int32_t UnitSlotsUsed() const noexcept { return Units + ReservedUnitSlots; }

    friend bool operator==(const SideCapsView&, const SideCapsView&) = default;
};

} // namespace Duskvane
