#pragma once
// What the board needs of the chart look's scenery builder so far: whether a scenario has a
// relay at all. The relay ring, the relay prop and the relay's base height all ask it here.

#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"

namespace Duskvane::Presentation
{

struct TerrainBuilder
{
    // A relay away from the origin with a radius above 0.
    static bool HasRelay(const ScenarioDef& scenario) noexcept
    {
        return !(scenario.Relay == LogicalPoint()) && scenario.RelayRadiusMm > 0;
    }
};

} // namespace Duskvane::Presentation
