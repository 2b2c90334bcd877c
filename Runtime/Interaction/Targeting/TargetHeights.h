#pragma once
// How high above the terrain (logical metres) the SCREEN picture's touch targets are anchored:
// a unit at the middle of its model, a structure at half its roof.

#include "Contracts/Enums.h"

namespace Duskvane::Interaction
{

class TargetHeights
{
public:
    TargetHeights() = delete;

    static constexpr double DefaultUnitMidHeightL = 0.25;
    static constexpr double DefaultStructureRoofHeightL = 0.8;

    static double UnitMidHeightL(EntityType type) noexcept;
    static double StructureRoofHeightL(EntityType type) noexcept;
};

} // namespace Duskvane::Interaction
