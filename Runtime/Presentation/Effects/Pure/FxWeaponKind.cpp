/*
 * Spells out the enumerator for each kind; the switch has no default, so a cast value such as 7
 * falls through and is returned as "7".
 */
#include "Presentation/Effects/Pure/FxWeaponKind.h"

namespace Duskvane::Presentation
{

std::string ToString(FxWeaponKind value)
{
    switch (value)
    {
    case FxWeaponKind::LightShot:
        return "LightShot";
    case FxWeaponKind::HeavyShot:
        return "HeavyShot";
    case FxWeaponKind::Missile:
        return "Missile";
    case FxWeaponKind::Rocket:
        return "Rocket";
    case FxWeaponKind::Shell:
        return "Shell";
    }
    return std::to_string(static_cast<int>(value));
}

} // namespace Duskvane::Presentation
