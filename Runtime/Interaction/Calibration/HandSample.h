#pragma once
// One hand's index fingertip in one frame, in double precision: what the calibration sampler
// and the touch detectors consume. An untracked hand still gives a sample, stamped with the
// frame time.

#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <cmath>
#include <string>

namespace Duskvane::Interaction
{

struct HandSample
{
    bool Tracked = false;            // the platform tracks this hand this frame
    double TimeSeconds = 0.0;        // frame time of the sample
    Vec3d TipPosition;               // index fingertip centre, world metres
    double TipRadius = std::nan(""); // fingertip radius, metres; NaN when none is reported
    Handedness Hand = Handedness::Left;

    HandSample() = default;
    HandSample(bool tracked, double timeSeconds, const Vec3d& tipPosition, double tipRadius,
               Handedness hand) noexcept
        : Tracked(tracked), TimeSeconds(timeSeconds), TipPosition(tipPosition), TipRadius(tipRadius),
          Hand(hand)
    {
    }

    // Not tracked, the tip at Zero, no radius.
    static HandSample Untracked(Handedness hand, double timeSeconds) noexcept;

    // Tracked, with a finite time and a finite tip.
    bool IsUsable() const noexcept;

    // "Right @1.234 (x, y, z)", or "Left untracked".
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
