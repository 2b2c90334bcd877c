#pragma once
// Reads a hover point for the command interpreter's context from the contact arbiter's
// detectors: where a tracked fingertip close above the table points, the preferred hand first.

#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"

namespace Duskvane::Interaction
{

class ContactArbiter;
class ContactDetector;

class HoverProbe
{
public:
    HoverProbe() = delete;

    static constexpr double DefaultMaxHeightM = 0.06;

    // The point starts at (0, 0). The planar point of the preferred hand's filtered fingertip
    // when that detector qualifies, else the other hand's, else false. False without an arbiter
    // or for a preferred hand other than Left or Right.
    static bool TryGetHoverPoint(const ContactArbiter* arbiter, Handedness preferred, double maxHeightM,
                                 TablePoint& point);

    // Tracked, the filtered height at most maxHeightM (NaN fails) and a finite filtered table
    // coordinate; false without a detector.
    static bool Qualifies(const ContactDetector* detector, double maxHeightM) noexcept;
};

} // namespace Duskvane::Interaction
