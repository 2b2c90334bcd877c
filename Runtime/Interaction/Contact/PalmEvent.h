#pragma once
// One step of a palm gesture on the table as a palm detector reports it: the Down when a flat
// palm engages, a Move for each reported slide of its pan position, and one Up with the reason
// the palm let go. The palm pan driver turns them into a pan of the map.

#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class PalmEventType : uint8_t
{
    Down = 0,
    Move = 1,
    Up = 2,
};

enum class PalmEndReason : uint8_t
{
    None = 0,
    Lifted = 1,
    Tilted = 2,
    TrackingLost = 3,
    Interrupted = 4,
    LeftSurface = 5,
    Curled = 6,
};

// The member's name, or the decimal value for anything else.
std::string ToString(PalmEventType value);
std::string ToString(PalmEndReason value);

struct PalmEvent
{
    PalmEventType Type = PalmEventType::Down;
    Handedness Hand = Handedness::Left;
    int32_t Sequence = 0;  // the detector's engagement number, 1 for its first
    double Time = 0.0;     // seconds
    double DownTime = 0.0; // time of the engagement
    TablePoint Position;
    TablePoint DownPosition;
    bool Moved = false;
    PalmEndReason EndReason = PalmEndReason::None; // Up only

    // Planar distance from DownPosition to Position.
    double DisplacementM() const noexcept;

    // "PalmMove Right#2 t=1.234 (u .., v ..)"; an Up adds the reason and " moved" or " still".
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
