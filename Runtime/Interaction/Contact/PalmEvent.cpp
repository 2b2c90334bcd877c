/*
 * Puts palm events and their two enums into text, and measures how far a palm has slid from where
 * it came down.
 */
#include "Interaction/Contact/PalmEvent.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Text.h"

#include <array>
#include <cmath>
#include <string_view>

namespace Duskvane::Interaction
{

std::string ToString(PalmEventType value)
{
    // The names stand in enumerator order, so a change to the enum needs the same change here.
    static constexpr std::array<std::string_view, 3> names = {"Down", "Move", "Up"};
    return EnumName(value, names);
}

std::string ToString(PalmEndReason value)
{
    static constexpr std::array<std::string_view, 7> names = {
        "None", "Lifted", "Tilted", "TrackingLost", "Interrupted", "LeftSurface", "Curled",
    };
    return EnumName(value, names);
}

double PalmEvent::DisplacementM() const noexcept
{
    return TablePoint::Distance(DownPosition, Position);
}

std::string PalmEvent::ToString() const
{
    // The enum overloads are qualified because the member ToString hides them inside this
    // function.
    std::string text = "Palm" + Interaction::ToString(Type) + " " + Interaction::ToString(Hand) + "#" +
                       IntegerText(Sequence) + " t=" + Padded(Time, 3) + " " + Position.ToString();
    if (Type == PalmEventType::Up)
    {
        text += " " + Interaction::ToString(EndReason) + (Moved ? " moved" : " still");
    }
    return text;
}

} // namespace Duskvane::Interaction
