#pragma once
// Where the interpreter's orders go. Submit hands a command on and answers at once: None when
// it was taken, else why it was refused. The battle checks it again on its target tick.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"

#include <memory>

namespace Duskvane::Interaction
{

class ICommandSink
{
public:
    virtual ~ICommandSink() = default;

    virtual RejectReason Submit(std::shared_ptr<const GameCommand> command) = 0;

protected:
    ICommandSink() = default;
    ICommandSink(const ICommandSink&) = default;
    ICommandSink& operator=(const ICommandSink&) = default;
};

} // namespace Duskvane::Interaction
