#pragma once
// The command sink over a running battle: every command goes straight to its Submit.

#include "Contracts/ISimulation.h"
#include "Interaction/Command/ICommandSink.h"

#include <memory>

namespace Duskvane::Interaction
{

class SimulationCommandSink final : public ICommandSink
{
public:
    // Raises an argument-null error naming "simulation" for an absent battle.
    explicit SimulationCommandSink(std::shared_ptr<ISimulation> simulation);

    RejectReason Submit(std::shared_ptr<const GameCommand> command) override;

private:
    std::shared_ptr<ISimulation> _simulation;
};

} // namespace Duskvane::Interaction
