/*
 * Gives the text enums their names for display, each overload passing its value and its own name
 * table to a shared lookup.
 */
#include "Platform/Text/TextTypes.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <string_view>

namespace Duskvane::Platform
{

std::string ToString(FontStyle value)
{
    // Names stand in order of the enumerators' values, here and in the tables below; a new
    // enumerator needs its entry at the matching position.
    static constexpr std::array<std::string_view, 2> names = {"Normal", "Bold"};
    return EnumName(value, names);
}

std::string ToString(HorizontalAlignment value)
{
    static constexpr std::array<std::string_view, 3> names = {"Left", "Center", "Right"};
    return EnumName(value, names);
}

std::string ToString(VerticalAlignment value)
{
    static constexpr std::array<std::string_view, 3> names = {"Top", "Middle", "Bottom"};
    return EnumName(value, names);
}

std::string ToString(TextOverflow value)
{
    static constexpr std::array<std::string_view, 3> names = {"Overflow", "Truncate", "Ellipsis"};
    return EnumName(value, names);
}

} // namespace Duskvane::Platform
