/*
 * Keeps a table of miniature measures per entity type, filled with procedural values on
 * construction and then open to overwriting through the public arrays, SetTurret and AddAnchor.
 * Measure readers use the table for types inside it and otherwise ask MiniatureFactory or
 * HullMeasures. A reset also drops turrets and anchors, so loaded values have to be written after
 * it.
 */
#include "Presentation/Pieces/PieceDims.h"

#include "Contracts/Balance.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/Pieces/HullMeasures.h"

#include <cmath>

namespace Duskvane::Presentation
{

PieceDims::PieceDims()
{
    RelayDishMm = ProceduralRelayDishMm;
    ResetToProcedural(true);
}

void PieceDims::ResetToProcedural(bool vehicleBases)
{
    for (int32_t t = 0; t < TypeCount; ++t)
    {
        const auto type = static_cast<EntityType>(t);
        const std::size_t i = At(type);
        // The procedural heights include a unit base; correct them to the lift the unit has.
        const float a = Balance::IsUnit(type) ? MiniatureFactory::UnitBaseMm - MiniatureFactory::UnitLiftMm(type, vehicleBases)
                                              : 0.0f;
        // The correction comes off the three heights only; reach, half length and half width are
        // horizontal and do not depend on the lift. A unit whose lift equals UnitBaseMm has a = 0
        // and keeps its heights.
        MuzzleMm[i] = MiniatureFactory::MuzzleHeightMm(type) - a;
        CenterMm[i] = MiniatureFactory::CenterHeightMm(type) - a;
        ReachMm[i] = HullMeasures::MuzzleReachMm(type);
        HalfLengthMm[i] = HullMeasures::HullHalfLengthMm(type);
        HalfWidthMm[i] = HullMeasures::HullHalfWidthMm(type);
        TopMm[i] = HullMeasures::TopMm(type) - a;
        HasTurret[i] = false;
        TurretPivotMm[i] = Platform::Vector3::Zero();
        TurretMuzzleMm[i] = Platform::Vector3::Zero();
        // Clearing the count is enough to forget the anchors, because both lookups stop at it and
        // AddAnchor overwrites slots from 0 again.
        _anchorCount[i] = 0;
    }
    RelayDishMm = ProceduralRelayDishMm;
}

float PieceDims::Muzzle(EntityType type) const noexcept
{
    return Inside(type) ? MuzzleMm[At(type)] : MiniatureFactory::MuzzleHeightMm(type);
}

float PieceDims::Center(EntityType type) const noexcept
{
    return Inside(type) ? CenterMm[At(type)] : MiniatureFactory::CenterHeightMm(type);
}

float PieceDims::Reach(EntityType type) const noexcept
{
    return Inside(type) ? ReachMm[At(type)] : HullMeasures::MuzzleReachMm(type);
}

float PieceDims::HalfWidth(EntityType type) const noexcept
{
    return Inside(type) ? HalfWidthMm[At(type)] : HullMeasures::HullHalfWidthMm(type);
}

float PieceDims::Top(EntityType type) const noexcept
{
    return Inside(type) ? TopMm[At(type)] : HullMeasures::TopMm(type);
}

float PieceDims::HullDistanceMm(EntityType type, float relative) const noexcept
{
    if (!Inside(type))
    {
        return HullMeasures::HullDistanceMm(type, relative);
    }
    // Takes the stored half sizes, so a type whose measures were overwritten gets its own
    // rectangle.
    return HullMeasures::HullDistanceMm(HalfLengthMm[At(type)], HalfWidthMm[At(type)], relative);
}

// The muzzle is relative to the pivot, not to the piece: TryTurretMuzzleMm turns it and then adds
// the pivot, so a piece-space muzzle would count the pivot twice. A second call replaces the
// first.
void PieceDims::SetTurret(EntityType type, Platform::Vector3 pivotMm, Platform::Vector3 muzzleTurretMm) noexcept
{
    if (!Inside(type))
    {
        return;
    }
    HasTurret[At(type)] = true;
    TurretPivotMm[At(type)] = pivotMm;
    TurretMuzzleMm[At(type)] = muzzleTurretMm;
}

bool PieceDims::TryTurretMuzzleMm(EntityType type, float turretYawDeg, float recoilMm,
                                  Platform::Vector3& pieceMm) const noexcept
{
    if (!Inside(type) || !HasTurret[At(type)])
    {
        pieceMm = Platform::Vector3::Zero();
        return false;
    }
    // Recoil is taken off along the turret's own x before the turn, so the muzzle moves back along
    // the turret's axis at any yaw.
    const Platform::Vector3 m = TurretMuzzleMm[At(type)] - Platform::Vector3{recoilMm, 0.0f, 0.0f};
    const float theta = turretYawDeg * (3.14159265358979323846f / 180.0f);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // A turn about the vertical axis, leaving the height alone. For m = (10, 0, 0) and a yaw of 90
    // degrees, c is about 0 and s is 1, which gives about (0, 0, -10). Adding the pivot afterwards
    // makes it the centre of the turn.
    const Platform::Vector3 turned{m.x * c + m.z * s, m.y, -m.x * s + m.z * c};
    pieceMm = TurretPivotMm[At(type)] + turned;
    return true;
}

void PieceDims::AddAnchor(EntityType type, std::string_view name, Platform::Vector3 pieceMm, bool onTurret)
{
    if (!Inside(type) || name.empty())
    {
        return;
    }
    // Held by reference so that the increment at the end reaches the stored count. It comes last,
    // so if copying the name throws, the half-written slot stays outside the count.
    int32_t& count = _anchorCount[At(type)];
    if (count >= MaxAnchors)
    {
        return;
    }
    const auto slot = static_cast<std::size_t>(count);
    _anchorNames[At(type)][slot].assign(name);
    _anchorMm[At(type)][slot] = pieceMm;
    _anchorOnTurret[At(type)][slot] = onTurret;
    ++count;
}

// A result of n means that TryGetAnchorMm succeeds for indices 0 to n - 1 with the same name.
int32_t PieceDims::AnchorCount(EntityType type, std::string_view name) const noexcept
{
    if (!Inside(type))
    {
        return 0;
    }
    int32_t matches = 0;
    for (int32_t k = 0; k < _anchorCount[At(type)]; ++k)
    {
        matches += _anchorNames[At(type)][static_cast<std::size_t>(k)] == name ? 1 : 0;
    }
    return matches;
}

bool PieceDims::TryGetAnchorMm(EntityType type, std::string_view name, int32_t index, Platform::Vector3& pieceMm,
                               bool& onTurret) const noexcept
{
    // Both outputs are set before any test, so each failing return leaves the zero vector and
    // false.
    pieceMm = Platform::Vector3::Zero();
    onTurret = false;
    if (!Inside(type) || index < 0)
    {
        return false;
    }
    int32_t seen = 0;
    for (int32_t k = 0; k < _anchorCount[At(type)]; ++k)
    {
        const auto slot = static_cast<std::size_t>(k);
        if (_anchorNames[At(type)][slot] != name)
        {
            continue;
        }
        // Only slots with a matching name advance the counter, and the old value is compared. With
        // "a", "b", "a" stored, index 1 of "a" passes over "b" and finds the third slot.
        if (seen++ == index)
        {
            pieceMm = _anchorMm[At(type)][slot];
            onTurret = _anchorOnTurret[At(type)][slot];
            return true;
        }
    }
    return false;
}

} // namespace Duskvane::Presentation
