#pragma once
// The stand-ins a run may put in place of parts of the game host's frame. Every member is empty by
// default and an empty member leaves the host's own step in place.

#include "Interaction/Calibration/HandSample.h"

#include <functional>

namespace Duskvane::App
{

// A stand-in for the calibrating frame step: while a member is filled it runs instead of the
// four-corner placement (UpdatePlacement) or the three-point calibration (UpdateCalibration),
// so that a run can skip the table (the host's tests and the frame benchmark).
struct PlacementSeam
{
    std::function<void()> UpdatePlacement;
    std::function<void(const Interaction::HandSample& left, const Interaction::HandSample& right)>
        UpdateCalibration;
};

// Every seam of the game host.
struct GameSeams
{
    PlacementSeam Placement;
};

} // namespace Duskvane::App
