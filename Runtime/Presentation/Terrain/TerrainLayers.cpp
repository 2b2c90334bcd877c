/*
 * Supplies the splat layers' reference colours and detail floors. Paired grass and rock colours
 * are averaged in linear light, and a mixed splat gets its floor by weighted average.
 */
#include "TerrainLayers.h"

#include "Contracts/Errors.h"
#include "TerrainPalette.h"

namespace Duskvane::Presentation
{

const std::array<LinearRgb, 4>& TerrainLayers::Reference()
{
    static const std::array<LinearRgb, 4> reference{
        LinearRgb::Lerp(TerrainPalette::GrassLow.Linear(), TerrainPalette::GrassHigh.Linear(), 0.5),
        TerrainPalette::Sand.Linear(),
        LinearRgb::Lerp(TerrainPalette::RockLight.Linear(), TerrainPalette::RockDark.Linear(), 0.5),
        TerrainPalette::Road.Linear(),
    };
    return reference;
}

double TerrainLayers::DarkestRatio(int32_t layer)
{
    if (layer < 0 || layer >= Count)
        throw ArgumentOutOfRangeError("layer");
    return DetailFloor[static_cast<size_t>(layer)];
}

double TerrainLayers::DarkestRatio(const TerrainSplat& w) noexcept
{
    const double s = static_cast<double>(w.Grass) + w.Sand + w.Rock + w.Road + w.Water;
    // The negated test also catches a NaN sum, before the division.
    if (!(s > 0.0))
        return 1.0;
    // These factors repeat DetailFloor and must change with it.
    return (0.90 * w.Grass + 0.89 * w.Sand + 0.94 * w.Rock + 0.92 * w.Road + 1.0 * w.Water) / s;
}

} // namespace Duskvane::Presentation
