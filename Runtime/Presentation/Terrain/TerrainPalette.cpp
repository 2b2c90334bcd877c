/*
 * Mixes the palette's sRGB constants into terrain colours. Each mixer converts its colours to
 * linear light before blending, and Surface adds the layer colours by splat weight. The field
 * overload reads one lattice point and passes it to the general one.
 */
#include "TerrainPalette.h"

#include "TerrainField.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{
constexpr double Pi = 3.14159265358979323846;

double Clamp01(double v) noexcept { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }
} // namespace

double TerrainPalette::StrataBand(double heightM) noexcept
{
    const double c = std::cos(2.0 * Pi * heightM / StrataPeriodM) * 0.5 + 0.5;
    // Stretches the cosine's middle range 0.3..0.7 to 0..1. Height 0 gives 1 (dark), 0.09 gives 0
    // (light), and 0.045 gives 0.5.
    const double x = (c - 0.3) / 0.4;
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return x * x * (3.0 - 2.0 * x);
}

LinearRgb TerrainPalette::Rock(double heightM) noexcept
{
    return LinearRgb::Lerp(RockLight.Linear(), RockDark.Linear(), StrataBand(heightM));
}

LinearRgb TerrainPalette::Grass(double tint) noexcept
{
    return LinearRgb::Lerp(GrassLow.Linear(), GrassHigh.Linear(), Clamp01(tint));
}

LinearRgb TerrainPalette::Water(double depthM) noexcept
{
    // A negative depth clamps to the shallow colour.
    return LinearRgb::Lerp(WaterShallow.Linear(), WaterDeep.Linear(), Clamp01(depthM / DeepWaterM));
}

LinearRgb TerrainPalette::Surface(const TerrainFieldSettings& s, const TerrainSplat& w, double heightM,
                                  double grassTint) noexcept
{
    // Sand exactly at the water surface keeps the dry colour.
    const Srgb sandLayer = heightM < s.WaterSurfaceY ? Seabed : Sand;
    return Grass(grassTint).Scaled(w.Grass) + sandLayer.Linear().Scaled(w.Sand) + Rock(heightM).Scaled(w.Rock) +
           Road.Linear().Scaled(w.Road) + WaterShallow.Linear().Scaled(w.Water);
}

LinearRgb TerrainPalette::Surface(const TerrainField& f, int32_t i, int32_t j) noexcept
{
    return Surface(f.Settings(), f.LatticeSplat(i, j), f.LatticeHeight(i, j), f.LatticeTint(i, j));
}

} // namespace Duskvane::Presentation
