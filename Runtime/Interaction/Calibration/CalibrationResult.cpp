/*
 * Renders a calibration outcome as text, as a log line for fitted screens, and as stored data. The
 * log line is optional, while asking a result without a calibration for stored data raises an
 * error.
 */
#include "Interaction/Calibration/CalibrationResult.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string CalibrationResult::ToString() const
{
    if (Success())
    {
        return "Calibration OK: " + Message;
    }
    // The namespace is spelled out because plain ToString would find this member, which takes no
    // argument, and hide the enum's function.
    return "Calibration " + Interaction::ToString(Error) + ": " + Message;
}

std::optional<std::string> CalibrationResult::ScreenLogLine() const
{
    if (!Success() || !IsV3Screen() || !Layout)
    {
        return std::nullopt;
    }
    return "[Calibration] v3 size=" + IntegerText(ScreenInches) + "in w=" + Padded(Layout->BoardSizeU(), 3) +
           " d=" + Padded(Layout->BoardSizeV(), 3) + " mode=" + (ScreenSizeOverridden ? "override" : "auto");
}

SurfaceCalibrationData CalibrationResult::CreateData(std::string_view id, std::string_view referenceSpaceId,
                                                     std::string_view createdAtUtc) const
{
    if (!Success())
    {
        throw InvalidOperationError("calibration failed: " + Interaction::ToString(Error));
    }
    if (!Calibration)
    {
        throw InvalidOperationError("calibration holds no surface calibration");
    }
    return Calibration->ToData(id, referenceSpaceId, createdAtUtc, false);
}

} // namespace Duskvane::Interaction
