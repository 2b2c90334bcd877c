#pragma once
// The tuning of the chart relief: class targets, blur and noise, the clamp margins and the
// readability bounds. Heights and margins in level units (0 at the sea, 1 per terrace), radii in
// cells unless noted.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane::Presentation
{

struct ChartFieldSettings
{
    float WaterTarget = -0.4f;
    float ShoreTarget = 0.5f;
    float GroundTarget = 1.5f;
    float HillTarget = 4.3f;
    float CliffTarget = 6.3f;
    float CrestHeight = 1.2f;
    int32_t BlurRadius = 2;      // samples
    int32_t BlurPasses = 3;
    int32_t CliffMaskRadius = 2; // samples
    int32_t CliffMaskPasses = 4;
    float CliffRampHalfWidth = 0.15f;
    float WaterNoise = 0.2f;
    float ShoreNoise = 0.2f;
    float GroundNoise = 0.28f;
    float HillNoise = 0.45f;
    float CliffNoise = 0.55f;
    double NoiseWavelengthM = 1.7; // logical metres
    int32_t NoiseOctaves = 3;
    uint32_t NoiseSeed = 0x43484152u;
    float CliffLevel = 5.0f;
    float WaterMarginEdge = -0.35f;
    float WaterMarginCore = 0.2f;
    float LandMarginEdge = -0.35f;
    float LandMarginCore = 0.15f;
    float CliffMarginEdge = -0.8f;
    float CliffMarginCore = 0.25f;
    double MarginRampStart = 0.4; // cells
    double MarginRampEnd = 0.75;  // cells
    float WaterCenterMax = -0.2f;
    float LandCenterMin = 0.15f;
    float CliffCenterMargin = 0.25f;
    float WaterEdgeMax = -0.1f;
    float LandEdgeMin = 0.1f;
    float WalkableEdgeMargin = 0.15f;
    float CliffLiftRadius = 1.5f; // cells
    double SeaLevel01 = 0.104;    // of the top terrace height, in [0, 1)

    // The target height of a kind: Shore, Hill and Water their own, everything else Ground's.
    float TargetOf(TerrainKind kind) const noexcept
    {
        switch (kind)
        {
        case TerrainKind::Shore: return ShoreTarget;
        case TerrainKind::Hill: return HillTarget;
        case TerrainKind::Water: return WaterTarget;
        default: return GroundTarget;
        }
    }

    // The noise amplitude of a kind.
    float NoiseOf(TerrainKind kind) const noexcept
    {
        switch (kind)
        {
        case TerrainKind::Water: return WaterNoise;
        case TerrainKind::Cliff: return CliffNoise;
        case TerrainKind::Hill: return HillNoise;
        case TerrainKind::Shore: return ShoreNoise;
        default: return GroundNoise;
        }
    }
};

} // namespace Duskvane::Presentation
