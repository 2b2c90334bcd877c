#pragma once
// Rebuilds a battle from its inputs: scenario, seed, difficulty and the executed-command log of an
// earlier run, fed back command by command on the ticks they executed, with the state digest
// recorded before the first tick and after every tick so the two runs can be compared.

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Simulation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace Duskvane
{

class SimulationReplay
{
public:
    // Creates the battle (with the errors of Simulation::Create) and steps it `tickCount` ticks
    // (none for 0 or less), submitting each player record of `log` for its own tick before the
    // step of that tick. The opponent AI's records are skipped: the replayed AI, being
    // deterministic, issues them again itself. Records of commands rejected at execution are
    // submitted like the others and are rejected again at the same tick.
    //
    // `hashesOut[0]` receives the digest before the first tick and `hashesOut[i]` the digest after
    // the i-th, as far as the span reaches. Answers the battle after the last tick.
    //
    // An absent log raises ArgumentNullError on "log". A player record whose tick lies before the
    // tick being prepared raises InvalidOperationError "Replay log is not in execution order at "
    // + the record's text; a record the fresh battle refuses at submission raises
    // InvalidOperationError "Replay could not resubmit " + the record's text + ": " + the
    // reason's name. The battle built so far is discarded with the error.
    static std::unique_ptr<Simulation> Run(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                           Difficulty difficulty,
                                           std::optional<std::span<const ExecutedCommandRecord>> log,
                                           int32_t tickCount, std::span<uint64_t> hashesOut = {});

    // The same with the log or the digests written as nullptr (absent): an absent log raises as
    // above, absent digests record nothing.
    static std::unique_ptr<Simulation> Run(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                           Difficulty difficulty, std::nullptr_t log, int32_t tickCount,
                                           std::span<uint64_t> hashesOut = {})
    {
        static_cast<void>(log);
        return Run(std::move(scenario), seed, difficulty, std::nullopt, tickCount, hashesOut);
    }
    static std::unique_ptr<Simulation> Run(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                           Difficulty difficulty,
                                           std::optional<std::span<const ExecutedCommandRecord>> log,
                                           int32_t tickCount, std::nullptr_t hashesOut)
    {
        static_cast<void>(hashesOut);
        return Run(std::move(scenario), seed, difficulty, log, tickCount, std::span<uint64_t>());
    }
    static std::unique_ptr<Simulation> Run(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                           Difficulty difficulty, std::nullptr_t log, int32_t tickCount,
                                           std::nullptr_t hashesOut)
    {
        static_cast<void>(log);
        static_cast<void>(hashesOut);
        return Run(std::move(scenario), seed, difficulty, std::nullopt, tickCount, std::span<uint64_t>());
    }

    SimulationReplay() = delete;
};

} // namespace Duskvane
