#pragma once
// The enumerations of fingertip contact: a detector's state, the kinds of contact events, how a
// finished touch is classified and why a touch was cancelled.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class ContactState : uint8_t
{
    Unarmed = 0,
    Armed = 1,
    Contact = 2,
};

enum class ContactEventType : uint8_t
{
    Down = 0,
    Move = 1,
    Up = 2,
    Cancelled = 3,
};

enum class ContactClassification : uint8_t
{
    None = 0,
    Tap = 1,
    Hold = 2,
    Drag = 3,
    Ignored = 4,
};

enum class ContactCancelReason : uint8_t
{
    None = 0,
    TrackingLost = 1,
    Penetration = 2,
    Interrupted = 3,
    LeftSurface = 4,
    PalmGesture = 5,
};

// The member's name, or the decimal value for anything else.
std::string ToString(ContactState value);
std::string ToString(ContactEventType value);
std::string ToString(ContactClassification value);
std::string ToString(ContactCancelReason value);

} // namespace Duskvane::Interaction
