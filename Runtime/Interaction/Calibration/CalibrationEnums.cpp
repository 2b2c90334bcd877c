#include "Interaction/Calibration/CalibrationEnums.h"

#include "Contracts/Text.h"

#include <array>
#include <string_view>

namespace Duskvane::Interaction
{

namespace
{

template <typename E, std::size_t N>
std::string NameOf(E value, const std::array<std::string_view, N>& names)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < N)
    {
        return std::string(names[index]);
    }
    return IntegerText(static_cast<int>(value));
}

} // namespace

std::string ToString(CalibrationStep value)
{
    static constexpr std::array<std::string_view, 4> names = {"NearLeft", "NearRight", "FarCentre",
                                                              "Complete"};
    return NameOf(value, names);
}

std::string ToString(CalibrationFeedResult value)
{
    static constexpr std::array<std::string_view, 5> names = {"None", "DwellRestarted", "PointAccepted",
                                                              "PointRejected", "Completed"};
    return NameOf(value, names);
}

std::string ToString(CalibrationError value)
{
    static constexpr std::array<std::string_view, 8> names = {
        "None",       "InvalidInput", "TrackingLost", "PointsTooClose",
        "Degenerate", "Tilted",       "Mirrored",     "TableTooSmall",
    };
    return NameOf(value, names);
}

} // namespace Duskvane::Interaction
