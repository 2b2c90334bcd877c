#pragma once
// What the build placement shows: the structure being placed, the cell its footprint stands on
// (lowest X and Z) and the battle's verdict on that cell.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"

#include <string>

namespace Duskvane::Interaction
{

struct BuildPreview
{
    bool Active = false;
    bool HasCell = false;
    EntityType Structure{};
    GridCell Cell;
    RejectReason Reason = RejectReason::None; // None: buildable

    BuildPreview() = default;
    BuildPreview(bool active, bool hasCell, EntityType structure, GridCell cell, RejectReason reason) noexcept
        : Active(active), HasCell(hasCell), Structure(structure), Cell(cell), Reason(reason)
    {
    }

    bool IsValid() const noexcept { return Active && HasCell && Reason == RejectReason::None; }
    // "BuildPreview(none)", "BuildPreview(Foundry unplaced [0,0] None)", "BuildPreview(Foundry [4,7] None)".
    std::string ToString() const;

    friend bool operator==(const BuildPreview&, const BuildPreview&) = default;
};

} // namespace Duskvane::Interaction
