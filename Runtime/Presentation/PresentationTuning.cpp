/*
 * Answers which look rules apply, from two optional static overrides, the screen-flatten feature
 * and the catalog. The default for vehicle bases goes through V3Look, so overriding that look also
 * flips the bases unless they have an override of their own. The per-type tests take the look
 * flags as arguments and read no override themselves.
 */
#include "Presentation/PresentationTuning.h"

#include "Contracts/Catalog.h"
#include "View/ViewFeatures.h"

namespace Duskvane::Presentation
{

std::optional<bool> PresentationTuning::V3LookOverride;
std::optional<bool> PresentationTuning::VehicleBasesOverride;

bool PresentationTuning::V3Look() noexcept
{
    return V3LookOverride ? *V3LookOverride : View::ViewFeatures::ScreenFlatten();
}

bool PresentationTuning::VehicleBases() noexcept
{
    return VehicleBasesOverride ? *VehicleBasesOverride : !V3Look();
}

void PresentationTuning::Reset() noexcept
{
    V3LookOverride.reset();
    VehicleBasesOverride.reset();
}

bool PresentationTuning::IsSquad(EntityType type) noexcept
{
    return Catalog::IsUnit(type) && Catalog::Armour(type) == ArmourClass::Infantry;
}

bool PresentationTuning::KeepsBase(EntityType type, bool vehicleBases) noexcept
{
    if (!Catalog::IsUnit(type))
    {
        return false;
    }
    return vehicleBases || IsSquad(type);
}

bool PresentationTuning::WrecksFor(EntityType type, bool v3Look) noexcept
{
    if (v3Look)
    {
        return true;
    }
    return Catalog::IsValid(type) && !Catalog::IsR2(type);
}

} // namespace Duskvane::Presentation
