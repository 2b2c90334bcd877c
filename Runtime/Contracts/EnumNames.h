#pragma once
// The text of an enumeration value from its table of names in declaration order, shared by every
// ToString of the battle and the session rules.

#include "Contracts/Text.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Duskvane
{

// The value's name; a value past the table (only a cast can make one) reads as its number, so a
// log line never loses what was there.
template <typename E, std::size_t N>
std::string EnumName(E value, const std::array<std::string_view, N>& names)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < N)
    {
        return std::string(names[index]);
    }
    return IntegerText(static_cast<unsigned>(index));
}

} // namespace Duskvane
