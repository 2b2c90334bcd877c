/*
 * Gives the text name of a wreck kind, or its number when the value matches none of the
 * enumerators.
 */
#include "Presentation/Pieces/WreckAnchor.h"

namespace Duskvane::Presentation
{

std::string ToString(WreckKind value)
{
    switch (value)
    {
    case WreckKind::Vehicle:
        return "Vehicle";
    case WreckKind::Figure:
        return "Figure";
    case WreckKind::Structure:
        return "Structure";
    }
    return std::to_string(static_cast<int>(value));
}

} // namespace Duskvane::Presentation
