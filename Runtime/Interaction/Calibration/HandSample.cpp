#include "Interaction/Calibration/HandSample.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

HandSample HandSample::Untracked(Handedness hand, double timeSeconds) noexcept
{
    return HandSample(false, timeSeconds, Vec3d::Zero, std::nan(""), hand);
}

bool HandSample::IsUsable() const noexcept
{
    // A missing tip radius does not make a sample unusable.
    return Tracked && std::isfinite(TimeSeconds) && TipPosition.IsFinite();
}

std::string HandSample::ToString() const
{
    if (!Tracked)
    {
        return Interaction::ToString(Hand) + " untracked";
    }
    return Interaction::ToString(Hand) + " @" + Padded(TimeSeconds, 3) + " " + TipPosition.ToString();
}

} // namespace Duskvane::Interaction
