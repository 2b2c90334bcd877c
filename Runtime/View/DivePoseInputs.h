#pragma once
// What the DIVE pose is built from, latched when DIVE starts.

#include "View/ViewVec3.h"

namespace Duskvane::View
{

struct DivePoseInputs
{
    ViewVec3 HeadAtDiveStart; // head position when DIVE latched, world metres
    ViewVec3 FloorPoint;      // the real floor under that head, world metres
    ViewVec3 VantageModel;    // where the player stands, model metres of the world root
    double Sigma = 240.0;     // world metres per model metre
    double YawRad = 0.0;      // heading of the DIVE world: the levelled yaw of HOLO's forward axis
};

} // namespace Duskvane::View
