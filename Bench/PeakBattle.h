// The battle of a scenario at its busiest, for the benchmarks that measure per-frame work against
// the most entities a match holds.
#pragma once

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Simulation.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Bench
{

// The battle (seed 1, standard) stepped to the tick after which it held the most entities: one
// run finds the tick, a second one stops there.
inline std::unique_ptr<Simulation> AtPeak(const std::shared_ptr<const ScenarioDef>& scenario)
{
    auto probe = Simulation::Create(scenario, 1, Difficulty::Standard);
    int32_t peakTick = 0;
    int32_t peakCount = probe->EntityCount();
    while (probe->Phase() == MatchPhase::Running)
    {
        probe->Step();
        if (probe->EntityCount() > peakCount)
        {
            peakCount = probe->EntityCount();
            peakTick = probe->Tick();
        }
    }
    auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
    while (sim->Tick() < peakTick)
    {
        sim->Step();
    }
    return sim;
}

} // namespace Duskvane::Bench
