/*
 * Forwards each command to the simulation it shares ownership of and returns that simulation's
 * answer unchanged.
 */
#include "Interaction/Command/SimulationCommandSink.h"

#include "Contracts/Errors.h"

#include <utility>

namespace Duskvane::Interaction
{

SimulationCommandSink::SimulationCommandSink(std::shared_ptr<ISimulation> simulation)
    : _simulation(std::move(simulation))
{
    // Submit dereferences the pointer without a check, so an absent one is refused here.
    if (!_simulation)
    {
        throw ArgumentNullError("simulation");
    }
}

RejectReason SimulationCommandSink::Submit(std::shared_ptr<const GameCommand> command)
{
    return _simulation->Submit(std::move(command));
}

} // namespace Duskvane::Interaction
