/*
 * Turns a handedness setting into text, falling back to the decimal number so that a value cast
 * from outside the enum still prints.
 */
#include "Interaction/Geometry/AxisConvention.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string ToString(AxisConvention value)
{
    switch (value)
    {
    case AxisConvention::Any:
        return "Any";
    case AxisConvention::EngineLeftHanded:
        return "EngineLeftHanded";
    case AxisConvention::RightHanded:
        return "RightHanded";
    }
    return IntegerText(static_cast<int>(value));
}

} // namespace Duskvane::Interaction
