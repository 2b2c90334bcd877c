#pragma once
// One step of a fingertip touch as the contact detectors report it and the arbiter passes it
// on: its Down, a Move per in-contact sample, and one Up (classified) or Cancelled (with a
// reason).

#include "Interaction/Contact/ContactEnums.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

struct ContactEvent
{
    ContactEventType Type = ContactEventType::Down;
    Handedness Hand = Handedness::Left;
    int32_t Sequence = 0;   // the detector's contact number, 1 for its first
    double Time = 0.0;      // time of the sample that produced the event
    double OnsetTime = 0.0; // first sample of the low run that led to the Down
    // Down and Move: this sample's filtered point; Up and Cancelled: the last committed point
    // (a palm cancellation carries the last routed point).
    TablePoint Position;
    TablePoint DownPosition;
    ContactClassification Classification = ContactClassification::None; // Up only
    double DurationSeconds = 0.0;
    double DisplacementM = 0.0; // largest committed distance from DownPosition so far
    ContactCancelReason CancelReason = ContactCancelReason::None; // Cancelled only

    TablePoint UpPosition() const noexcept { return Position; }

    // "Up Right#3 t=1.234 (u .., v ..) Tap 200ms 3.0mm", "Cancelled Left#1 t=.. (..) Penetration".
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
