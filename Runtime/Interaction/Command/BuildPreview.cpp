/*
 * Formats a build preview as one line of text; an inactive preview gives a fixed text whatever its
 * other fields hold.
 */
#include "Interaction/Command/BuildPreview.h"

namespace Duskvane::Interaction
{

std::string BuildPreview::ToString() const
{
    if (!Active)
    {
        return "BuildPreview(none)";
    }
    return "BuildPreview(" + Duskvane::ToString(Structure) + (HasCell ? " " : " unplaced ") + "[" +
           std::to_string(Cell.X) + "," + std::to_string(Cell.Z) + "] " + Duskvane::ToString(Reason) + ")";
}

} // namespace Duskvane::Interaction
