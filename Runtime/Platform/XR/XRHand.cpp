/*
 * Names a hand through a switch; a value outside the enum, say 7, gives "7".
 */
#include "Platform/XR/XRHand.h"

namespace Duskvane::Platform
{

std::string ToString(XRHand hand)
{
    switch (hand)
    {
    case XRHand::Left:
        return "Left";
    case XRHand::Right:
        return "Right";
    }
    return std::to_string(static_cast<unsigned>(hand));
}

} // namespace Duskvane::Platform
