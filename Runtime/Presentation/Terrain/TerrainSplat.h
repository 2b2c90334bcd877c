#pragma once
// The five ground-layer weights of one terrain point, in the order the tile meshes carry them;
// a field's weights add up to 1.

namespace Duskvane::Presentation
{

struct TerrainSplat
{
    float Grass = 0.0f;
    float Sand = 0.0f;
    float Rock = 0.0f;
    float Road = 0.0f;
    float Water = 0.0f;

    constexpr TerrainSplat() noexcept = default;
    constexpr TerrainSplat(float grass, float sand, float rock, float road, float water) noexcept
        : Grass(grass), Sand(sand), Rock(rock), Road(road), Water(water)
    {
    }

    constexpr float Sum() const noexcept { return Grass + Sand + Rock + Road + Water; }
};

} // namespace Duskvane::Presentation
