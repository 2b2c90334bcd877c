/*
 * Sorts one target into its filter class and tests whether a table point touches it, using only
 * the target's own fields.
 */
#include "Interaction/Targeting/CommandTarget.h"

#include "Contracts/Balance.h"
#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

bool CommandTarget::IsUnit() const noexcept
{
    return Balance::IsUnit(Type);
}

TargetFilter CommandTarget::Class() const noexcept
{
    if (IsFriendly())
    {
        if (IsUnit())
        {
            return TargetFilter::FriendlyUnits;
        }
        // The Foundry has a class of its own on the friendly side only; an enemy one falls under
        // EnemyStructures.
        return Type == EntityType::Foundry ? TargetFilter::FriendlyFoundry : TargetFilter::FriendlyOtherStructures;
    }
    return IsUnit() ? TargetFilter::EnemyUnits : TargetFilter::EnemyStructures;
}

bool CommandTarget::Contains(const TablePoint& p) const noexcept
{
    if (IsRect)
    {
        return Rect.MinU <= p.U && p.U <= Rect.MaxU && Rect.MinV <= p.V && p.V <= Rect.MaxV;
    }
    const double du = p.U - Center.U;
    const double dv = p.V - Center.V;
    // Comparing squares saves the root: with RadiusM 0.02, offsets of 0.01 and 0.01 give 0.0002
    // against 0.0004, a hit.
    return du * du + dv * dv <= RadiusM * RadiusM;
}

std::string CommandTarget::ToString() const
{
    return Duskvane::ToString(Side) + " " + Duskvane::ToString(Type) + " e" + IntegerText(EntityId) + " @" +
           Logical.ToString();
}

} // namespace Duskvane::Interaction
