#pragma once
// One structure a scenario places at the start besides the two Cores.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"

namespace Duskvane
{

struct ExtraEntityDef
{
    Duskvane::Side Side = Duskvane::Side::Player;
    EntityType Type = EntityType::Skimmer;
    // Lowest corner of the footprint.
    GridCell Cell;
};

} // namespace Duskvane
