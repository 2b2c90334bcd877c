#pragma once
// One entry of a battle's executed-command log: the tick a command executed at, the command,
// whether the opponent AI submitted it and whether it was accepted. A battle can be replayed
// from its log.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Duskvane
{

struct ExecutedCommandRecord
{
    int32_t Tick = 0; // the tick at which it executed
    std::shared_ptr<const GameCommand> Command;
    bool FromAi = false;
    bool Accepted = false;
    RejectReason Reason = RejectReason::None; // None when accepted

    ExecutedCommandRecord() = default;
    ExecutedCommandRecord(int32_t tick, std::shared_ptr<const GameCommand> command, bool fromAi,
                          bool accepted, RejectReason reason)
        : Tick(tick), Command(std::move(command)), FromAi(fromAi), Accepted(accepted), Reason(reason)
    {
    }

    // "@", the tick, a blank, the command's text (nothing when absent), " (ai)" when from the
    // AI, then " accepted" or " rejected " and the reason's name:
    // "@40 Attack#ai-7@40 (ai) rejected TargetInvalid".
    std::string ToString() const;
};

} // namespace Duskvane
