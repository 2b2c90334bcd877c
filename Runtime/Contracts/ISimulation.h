#pragma once
// A battle that can be driven: the read-only view plus submitting commands and stepping ticks.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationView.h"

#include <memory>

namespace Duskvane
{

class ISimulation : public virtual ISimulationView
{
public:
    // Answers at once: None when the command was queued for its tick, else the reason of the
    // refusal (an absent command is MalformedCommand). Checks made on the command's tick come
    // back as events.
    virtual RejectReason Submit(std::shared_ptr<const GameCommand> command) = 0;
    // Advances the battle by one tick of 50 ms.
    virtual void Step() = 0;

protected:
    ISimulation() = default;
};

} // namespace Duskvane
