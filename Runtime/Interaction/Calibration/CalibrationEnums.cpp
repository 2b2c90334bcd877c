/*
 * Turns the calibration enums into text by handing each value and a name table to EnumName. A
 * table lists its names in the numeric order of the enumerators, which run from 0 without gaps, so
 * a new enumerator needs its name at the matching position and a larger array size.
 */
#include "Interaction/Calibration/CalibrationEnums.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <string_view>

namespace Duskvane::Interaction
{

std::string ToString(CalibrationStep value)
{
    static constexpr std::array<std::string_view, 4> names = {"NearLeft", "NearRight", "FarCentre",
                                                              "Complete"};
    return EnumName(value, names);
}

std::string ToString(CalibrationFeedResult value)
{
    static constexpr std::array<std::string_view, 5> names = {"None", "DwellRestarted", "PointAccepted",
                                                              "PointRejected", "Completed"};
    return EnumName(value, names);
}

std::string ToString(CalibrationError value)
{
    static constexpr std::array<std::string_view, 8> names = {
        "None",       "InvalidInput", "TrackingLost", "PointsTooClose",
        "Degenerate", "Tilted",       "Mirrored",     "TableTooSmall",
    };
    return EnumName(value, names);
}

} // namespace Duskvane::Interaction
