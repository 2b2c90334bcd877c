/*
 * Turns the contact enumerations into text. Each overload hands its value and a fixed table of
 * names to the shared EnumName; the tables carry no numbers, so a name's position is its only link
 * to a value.
 */
#include "Interaction/Contact/ContactEnums.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <string_view>

namespace Duskvane::Interaction
{

std::string ToString(ContactState value)
{
    static constexpr std::array<std::string_view, 3> names = {"Unarmed", "Armed", "Contact"};
    return EnumName(value, names);
}

std::string ToString(ContactEventType value)
{
    static constexpr std::array<std::string_view, 4> names = {"Down", "Move", "Up", "Cancelled"};
    return EnumName(value, names);
}

std::string ToString(ContactClassification value)
{
    static constexpr std::array<std::string_view, 5> names = {"None", "Tap", "Hold", "Drag", "Ignored"};
    return EnumName(value, names);
}

std::string ToString(ContactCancelReason value)
{
    // Reordering or inserting a reason in the enumeration needs the same change here.
    static constexpr std::array<std::string_view, 6> names = {
        "None", "TrackingLost", "Penetration", "Interrupted", "LeftSurface", "PalmGesture",
    };
    return EnumName(value, names);
}

} // namespace Duskvane::Interaction
