/*
 * Fills in the tuning's defaults and holds the small size rules the solver shares: which fingertip
 * radii to believe, which screen sizes exist and how a picture's size is named in inches.
 */
#include "Interaction/Calibration/CalibrationTuning.h"

#include "View/ViewFeatures.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

constexpr double MetresPerInch = 0.0254;

} // namespace

// The feature switch is read once per object, so a later change does not reach a tuning that
// already exists.
CalibrationTuning::CalibrationTuning() : V3ScreenSizes(View::ViewFeatures::ScreenFlatten())
{
}

std::shared_ptr<CalibrationTuning> CalibrationTuning::CreateDefault()
{
    return std::make_shared<CalibrationTuning>();
}

// Both bounds are included, and NaN fails.
bool CalibrationTuning::IsPlausibleTipRadius(double radiusM) noexcept
{
    return radiusM >= MinPlausibleTipRadiusM && radiusM <= MaxPlausibleTipRadiusM;
}

bool CalibrationTuning::TryGetScreenSize(int32_t inches, double& widthM, double& depthM) noexcept
{
    switch (inches)
    {
    case 30:
        widthM = Screen30WidthM;
        depthM = Screen30DepthM;
        return true;
    case 40:
        widthM = Screen40WidthM;
        depthM = Screen40DepthM;
        return true;
    case 50:
        widthM = Screen50WidthM;
        depthM = Screen50DepthM;
        return true;
    default:
        widthM = 0.0;
        depthM = 0.0;
        return false;
    }
}

// Rounds to the nearest inch: 0.8 x 0.45 m has a diagonal of about 0.918 m, or 36.1 inches, and
// gives 36.
int32_t CalibrationTuning::DiagonalInches(double widthM, double depthM) noexcept
{
    const double inches = std::round(std::sqrt(widthM * widthM + depthM * depthM) / MetresPerInch);
    // Converting a NaN or out-of-range double to an integer is undefined; no screen instead.
    if (!(inches >= -2147483648.0 && inches <= 2147483647.0))
    {
        return 0;
    }
    return static_cast<int32_t>(inches);
}

} // namespace Duskvane::Interaction
