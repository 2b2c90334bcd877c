/*
 * Prints the two defined hands by name and falls back to the number, so an undefined value such as
 * 2 prints as "2".
 */
#include "Interaction/Geometry/Handedness.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string ToString(Handedness value)
{
    switch (value)
    {
    case Handedness::Left:
        return "Left";
    case Handedness::Right:
        return "Right";
    }
    return IntegerText(static_cast<int>(value));
}

} // namespace Duskvane::Interaction
