#include "Interaction/Contact/PalmEvent.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// The custom "0.000" form: exactly that many decimals, rounded as the custom formats round
// (from 15 significant digits, so 1.2345 gives "1.235" where "F3" gives "1.234").
std::string Decimals(double value, int decimals)
{
    std::string text = Trimmed(value, decimals);
    if (!std::isfinite(value))
    {
        return text;
    }
    const std::size_t point = text.find('.');
    const std::size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
    if (point == std::string::npos)
    {
        text += '.';
    }
    text.append(static_cast<std::size_t>(decimals) - have, '0');
    return text;
}

} // namespace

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
                       IntegerText(Sequence) + " t=" + Decimals(Time, 3) + " " + Position.ToString();
    if (Type == PalmEventType::Up)
    {
        text += " " + Interaction::ToString(EndReason) + (Moved ? " moved" : " still");
    }
    return text;
}

} // namespace Duskvane::Interaction
