#pragma once
// The four splat layers of the terrain shader: names, reference colours and detail floors.

#include "Presentation/Terrain/LinearRgb.h"
#include "Presentation/Terrain/TerrainSplat.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Duskvane::Presentation
{

class TerrainLayers
{
public:
    TerrainLayers() = delete;

    static constexpr int32_t Grass = 0;
    static constexpr int32_t Sand = 1;
    static constexpr int32_t Rock = 2;
    static constexpr int32_t Road = 3;
    static constexpr int32_t Count = 4;
    static constexpr std::array<std::string_view, 4> Names{"grass", "sand", "rock", "road"};
    static constexpr std::array<double, 4> DetailFloor{0.90, 0.89, 0.94, 0.92};

    // Each layer's reference colour in linear light, computed from the palette on first use.
    static const std::array<LinearRgb, 4>& Reference();
    // DetailFloor of a layer; a layer outside 0..Count-1 raises ArgumentOutOfRangeError("layer").
    static double DarkestRatio(int32_t layer);
    // The weighted detail floor of a mixed splat (water counting 1); 1 for an empty splat.
    static double DarkestRatio(const TerrainSplat& w) noexcept;
};

} // namespace Duskvane::Presentation
