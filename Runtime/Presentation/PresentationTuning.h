#pragma once
// The look switches of the board: whether the v3 look and vehicle bases are on, and which
// entity types are squads, keep a base, leave wrecks and use a loaded piece's separate parts.
// Nothing in the product sets the overrides; when one is set it wins over the default rule.

#include "Contracts/Enums.h"

#include <optional>

namespace Duskvane::Presentation
{

class PresentationTuning
{
public:
    static std::optional<bool> V3LookOverride;
    static std::optional<bool> VehicleBasesOverride;

    // The override, else the screen-flatten feature (on in the default product).
    static bool V3Look() noexcept;
    // The override, else not the v3 look: vehicles stand on bases only in the plain look.
    static bool VehicleBases() noexcept;
    static void Reset() noexcept;

    // A unit of the infantry armour class.
    static bool IsSquad(EntityType type) noexcept;
    // Only units keep a base: all of them with vehicle bases, otherwise only squads.
    static bool KeepsBase(EntityType type, bool vehicleBases) noexcept;
    // Every type with the v3 look; otherwise the valid types outside the smaller rule set's six.
    static bool WrecksFor(EntityType type, bool v3Look) noexcept;
    static bool PartsFor(EntityType type, bool v3Look) noexcept { return WrecksFor(type, v3Look); }
};

} // namespace Duskvane::Presentation
