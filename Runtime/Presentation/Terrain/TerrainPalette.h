#pragma once
// The fixed colours of the layered terrain and their mixers. Heights and depths in logical
// metres.

#include "Presentation/Terrain/LinearRgb.h"
#include "Presentation/Terrain/Srgb.h"
#include "Presentation/Terrain/TerrainFieldSettings.h"
#include "Presentation/Terrain/TerrainSplat.h"

#include <array>
#include <cstdint>

namespace Duskvane::Presentation
{

class TerrainField;

class TerrainPalette
{
public:
    TerrainPalette() = delete;

    static constexpr Srgb GrassLow{185, 204, 110};
    static constexpr Srgb GrassHigh{201, 210, 122};
    static constexpr Srgb Sand{232, 214, 162};
    static constexpr Srgb Seabed{213, 195, 148};
    static constexpr Srgb RockLight{220, 210, 191};
    static constexpr Srgb RockDark{203, 190, 167};
    static constexpr Srgb Road{217, 190, 144};
    static constexpr Srgb WaterShallow{158, 220, 214};
    static constexpr Srgb WaterDeep{136, 203, 208};
    static constexpr Srgb DeckTop{221, 197, 154};
    static constexpr Srgb DeckSide{208, 194, 158};
    static constexpr std::array<Srgb, 11> Layers{GrassLow,  GrassHigh,    Sand,      Seabed,  RockLight, RockDark,
                                                 Road,      WaterShallow, WaterDeep, DeckTop, DeckSide};
    // The vertical period of the rock strata bands.
    static constexpr double StrataPeriodM = 0.18;
    // The water depth at which water reaches its deep colour.
    static constexpr double DeepWaterM = 0.12;

    // 1 in the dark bands of the strata, 0 in the light ones, soft between.
    static double StrataBand(double heightM) noexcept;
    static LinearRgb Rock(double heightM) noexcept;
    static LinearRgb Skirt(double heightM) noexcept { return Rock(heightM); }
    static LinearRgb Grass(double tint) noexcept;
    static LinearRgb Water(double depthM) noexcept;
    // The splat-weighted ground colour; the weights are used as given.
    static LinearRgb Surface(const TerrainFieldSettings& s, const TerrainSplat& w, double heightM, double grassTint) noexcept;
    static LinearRgb Surface(const TerrainField& f, int32_t i, int32_t j) noexcept;
};

} // namespace Duskvane::Presentation
