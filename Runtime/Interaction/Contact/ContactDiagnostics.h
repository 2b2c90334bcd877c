#pragma once
// A snapshot of one contact detector for the contact rings, the finger cursor and the logs.

#include "Interaction/Contact/ContactEnums.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableCoord.h"

#include <cmath>
#include <cstdint>

namespace Duskvane::Interaction
{

struct ContactDiagnostics
{
    Handedness Hand = Handedness::Left;
    ContactState State = ContactState::Unarmed;
    bool Tracked = false;
    double Time = std::nan(""); // last accepted sample time, NaN before the first
    TableCoord RawTable;
    TableCoord FilteredTable;
    double RawHeightM = std::nan("");
    double FilteredHeightM = std::nan("");
    double ContactLevelM = 0.0;
    bool InRegion = false;
    double FilterCutoffHz = 0.0;
    bool CalibrationErrorFlagged = false;
    int32_t ContactSequence = 0;
};

} // namespace Duskvane::Interaction
