/*
 * Turns the contact arbiter's two detectors into at most one hover point, taking the first hand
 * that qualifies and never blending the two.
 */
#include "Interaction/Command/HoverProbe.h"

#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/ContactDetector.h"

namespace Duskvane::Interaction
{

bool HoverProbe::TryGetHoverPoint(const ContactArbiter* arbiter, Handedness preferred, double maxHeightM,
                                  TablePoint& point)
{
    // Written before the guards, so a caller that ignores a false result reads (0, 0), not a stale
    // point.
    point = TablePoint::Zero;
    if (arbiter == nullptr || !IsDefined(preferred))
    {
        return false;
    }
    for (const Handedness hand : {preferred, Other(preferred)})
    {
        const ContactDetector& detector = arbiter->GetDetector(hand);
        if (Qualifies(&detector, maxHeightM))
        {
            point = detector.FilteredTable().Planar();
            return true;
        }
    }
    return false;
}

bool HoverProbe::Qualifies(const ContactDetector* detector, double maxHeightM) noexcept
{
    // A height within the comparison tolerance of the limit still counts as at most the limit.
    constexpr double Tolerance = 1e-9;
    // The null test must stay first because the later operands dereference the pointer. With a
    // limit of 0.06, a height of 0.0600000005 passes and 0.061 fails.
    return detector != nullptr && detector->Tracked() &&
           detector->FilteredHeightM() <= maxHeightM + Tolerance && detector->FilteredTable().IsFinite();
}

} // namespace Duskvane::Interaction
