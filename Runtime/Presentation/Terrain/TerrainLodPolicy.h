#pragma once
// Level-of-detail choice from a distance, with hysteresis so a tile on a threshold does not
// flicker between levels. Allocates nothing.

#include <cstdint>

namespace Duskvane::Presentation
{

class TerrainLodPolicy
{
public:
    TerrainLodPolicy() = delete;

    static constexpr double Lod1DistanceM = 24.0;
    static constexpr double Lod2DistanceM = 48.0;
    static constexpr double Hysteresis = 0.15;
    static constexpr double BorderLod1DistanceM = 64.0;

    // The next level from the current one; a NaN distance keeps the (clamped) current level.
    static int32_t Select(int32_t current, double distanceM, double lod1M, double lod2M, int32_t lodCount,
                          double hysteresis) noexcept;
    static double Threshold(int32_t lod, double lod1M, double lod2M) noexcept { return lod <= 0 ? lod1M : lod2M; }
    // 0 inside or on the box.
    static double DistanceToBox(double px, double py, double pz, double minX, double minY, double minZ, double maxX,
                                double maxY, double maxZ) noexcept;
};

} // namespace Duskvane::Presentation
