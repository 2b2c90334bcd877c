/*
 * Keeps the height and noise tuning of the terrain field and picks the values that belong to a
 * terrain class. The members are public and mutable, and the methods read them at call time, so a
 * changed value takes effect on the next call. Bridge shares the Water values in both switches.
 */
#pragma once
// The tuning of the layered terrain field. Heights in logical metres.

#include "Presentation/Terrain/TerrainClass.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class TerrainFieldSettings
{
public:
    // With the defaults the floor lies 0.208 - 0.08 = 0.128 below the water surface, just past
    // TerrainPalette::DeepWaterM (0.12), so water at this depth gets the full deep colour.
    double SeaFloorY = 0.08;     // target of Water and Bridge cells
    double WaterSurfaceY = 0.208;
    double ShoreY = 0.4;
    double GroundY = 0.656;
    double HillY = 1.104;
    double CliffCrest = 0.24;    // cliff top above HillY
    int32_t SmoothIterations = 4;
    double SmoothRate = 0.2;
    double WaterlineMargin = 0.04;
    double BridgeClearance = 0.12;
    double BridgeDeckThickness = 0.08;
    double WaterNoise = 0.02;
    double ShoreNoise = 0.012;
    double GroundNoise = 0.02;
    double HillNoise = 0.03;
    double CliffNoise = 0.07;
    double NoiseWavelengthM = 1.6;
    int32_t NoiseOctaves = 2;
    uint32_t NoiseSeed = 0x54455252u;
    double RockSlopeStartDeg = 34.0;
    double RockSlopeFullDeg = 50.0;

    double CliffTopY() const noexcept { return HillY + CliffCrest; }

    double TargetOf(TerrainClass c) const noexcept
    {
        // A class without its own case falls back to the ground height; NoiseOf follows the same
        // grouping.
        switch (c)
        {
        case TerrainClass::Water:
        case TerrainClass::Bridge: return SeaFloorY;
        case TerrainClass::Shore: return ShoreY;
        case TerrainClass::Hill: return HillY;
        case TerrainClass::Cliff: return CliffTopY();
        default: return GroundY;
        }
    }

    double NoiseOf(TerrainClass c) const noexcept
    {
        switch (c)
        {
        case TerrainClass::Water:
        case TerrainClass::Bridge: return WaterNoise;
        case TerrainClass::Shore: return ShoreNoise;
        case TerrainClass::Hill: return HillNoise;
        case TerrainClass::Cliff: return CliffNoise;
        default: return GroundNoise;
        }
    }
};

} // namespace Duskvane::Presentation
