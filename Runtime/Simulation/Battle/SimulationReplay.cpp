/*
 * Re-simulates a battle by merging a recorded command log into the tick loop of a fresh
 * simulation. One cursor walks the log while a counter walks the ticks, and the records due are
 * consumed before each step. A player record therefore must not follow a record of a later tick.
 */
#include "Simulation/Battle/SimulationReplay.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"

#include <cstddef>
#include <string>
#include <utility>

namespace Duskvane
{

std::unique_ptr<Simulation> SimulationReplay::Run(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                                  Difficulty difficulty,
                                                  std::optional<std::span<const ExecutedCommandRecord>> log,
                                                  int32_t tickCount, std::span<uint64_t> hashesOut)
{
    // 1.
    if (!log)
    {
        throw ArgumentNullError("log");
    }
    std::unique_ptr<Simulation> sim = Simulation::Create(std::move(scenario), seed, difficulty);

    // 2-3.
    if (!hashesOut.empty())
    {
        // Taken ahead of the tick count check, so a run of zero ticks still yields its starting
        // digest.
        hashesOut[0] = sim->ComputeStateHash();
    }
    if (tickCount <= 0)
    {
        return sim;
    }

    // 4. Each record is submitted before the step of the tick it executed at.
    const std::span<const ExecutedCommandRecord> records = *log;
    size_t p = 0;
    for (int32_t i = 0;;)
    {
        // With == instead of <=, a late record would stall the cursor and silently drop everything
        // behind it.
        while (p < records.size() && records[p].Tick <= i)
        {
            const ExecutedCommandRecord& record = records[p++];
            // Tested before the order check, so a late AI record raises no error.
            if (record.FromAi)
            {
                continue;
            }
            if (record.Tick < i)
            {
                throw InvalidOperationError("Replay log is not in execution order at " + record.ToString());
            }
            // A record without a command is refused by the submission like any malformed one.
            const RejectReason reason =
                sim->Submit(record.Command ? record.Command->WithTargetTick(record.Tick) : nullptr);
            if (reason != RejectReason::None)
            {
                throw InvalidOperationError("Replay could not resubmit " + record.ToString() + ": " +
                                            ToString(reason));
            }
        }

        sim->Step();
        ++i;
        if (static_cast<size_t>(i) < hashesOut.size())
        {
            hashesOut[static_cast<size_t>(i)] = sim->ComputeStateHash();
        }
        // For tickCount 2, ticks 0 and 1 are stepped; records for tick 2 onwards are never
        // submitted.
        if (i == tickCount)
        {
            return sim;
        }
    }
}

} // namespace Duskvane
