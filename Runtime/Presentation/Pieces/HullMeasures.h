#pragma once
// The procedural hull measures of the board's miniatures in model millimetres: half length and
// half width of the hull rectangle, the muzzle's forward reach and the top height, per entity
// type, for every type that has no loaded piece measurements; and the distance from the hull
// centre to the edge of that rectangle in a direction. The board presenter names these as its
// own measures; the per-type measurement table starts from them.

#include "Contracts/Enums.h"

namespace Duskvane::Presentation
{

class HullMeasures
{
public:
    static float HullHalfLengthMm(EntityType type) noexcept;
    static float HullHalfWidthMm(EntityType type) noexcept;
    static float MuzzleReachMm(EntityType type) noexcept;
    static float TopMm(EntityType type) noexcept;
    // From the hull centre to the edge of the rectangle of the given half sizes, in the direction
    // at `relative` radians from the facing.
    static float HullDistanceMm(float halfLengthMm, float halfWidthMm, float relative) noexcept;
    static float HullDistanceMm(EntityType type, float relative) noexcept
    {
        return HullDistanceMm(HullHalfLengthMm(type), HullHalfWidthMm(type), relative);
    }
};

} // namespace Duskvane::Presentation
