/*
 * Chooses a level of detail from a distance and measures distance to a box. Select clamps the
 * current level, then steps it up or down past widened thresholds.
 */
#include "TerrainLodPolicy.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

int32_t TerrainLodPolicy::Select(int32_t current, double distanceM, double lod1M, double lod2M, int32_t lodCount,
                                 double hysteresis) noexcept
{
    const int32_t end = std::max(lodCount - 1, 0);
    int32_t level = std::clamp(current, 0, end);
    if (std::isnan(distanceM))
        return level;
    // With lod1M 24 and hysteresis 0.15, level 0 is left above 27.6 and regained below 20.4;
    // between them the current level stays.
    while (level < end && distanceM > (1.0 + hysteresis) * Threshold(level, lod1M, lod2M))
        ++level;
    while (level > 0 && distanceM < (1.0 - hysteresis) * Threshold(level - 1, lod1M, lod2M))
        --level;
    return level;
}

double TerrainLodPolicy::DistanceToBox(double px, double py, double pz, double minX, double minY, double minZ,
                                       double maxX, double maxY, double maxZ) noexcept
{
    const double dx = std::max({minX - px, 0.0, px - maxX});
    const double dy = std::max({minY - py, 0.0, py - maxY});
    const double dz = std::max({minZ - pz, 0.0, pz - maxZ});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace Duskvane::Presentation
