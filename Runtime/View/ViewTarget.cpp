/*
 * Names a battle view; the switch has no default, so an undefined byte falls through to the number
 * below.
 */
#include "View/ViewTarget.h"

#include "Contracts/Text.h"

namespace Duskvane::View
{

std::string ToString(ViewTarget value)
{
    switch (value)
    {
    case ViewTarget::Screen:
        return "Screen";
    case ViewTarget::Holo:
        return "Holo";
    case ViewTarget::Dive:
        return "Dive";
    }
    return IntegerText(static_cast<int>(value));
}

} // namespace Duskvane::View
