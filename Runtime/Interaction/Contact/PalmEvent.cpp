#include "Interaction/Contact/PalmEvent.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

std::string ToString(PalmEventType value)
{
    switch (value)
    {
    case PalmEventType::Down:
        return "Down";
    case PalmEventType::Move:
        return "Move";
    case PalmEventType::Up:
        return "Up";
    }
    return IntegerText(static_cast<int>(value));
}

std::string ToString(PalmEndReason value)
{
    switch (value)
    {
    case PalmEndReason::None:
        return "None";
    case PalmEndReason::Lifted:
        return "Lifted";
    case PalmEndReason::Tilted:
        return "Tilted";
    case PalmEndReason::TrackingLost:
        return "TrackingLost";
    case PalmEndReason::Interrupted:
        return "Interrupted";
    case PalmEndReason::LeftSurface:
        return "LeftSurface";
    case PalmEndReason::Curled:
        return "Curled";
    }
    return IntegerText(static_cast<int>(value));
}

double PalmEvent::DisplacementM() const noexcept
{
    return TablePoint::Distance(DownPosition, Position);
}

std::string PalmEvent::ToString() const
{
    std::string text = "Palm" + Interaction::ToString(Type) + " " + Interaction::ToString(Hand) + "#" +
                       IntegerText(Sequence) + " t=" + Padded(Time, 3) + " " + Position.ToString();
    if (Type == PalmEventType::Up)
    {
        text += " " + Interaction::ToString(EndReason) + (Moved ? " moved" : " still");
    }
    return text;
}

} // namespace Duskvane::Interaction
