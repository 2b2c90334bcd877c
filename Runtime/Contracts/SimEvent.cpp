/*
 * Builds an event's one-line text, leaving out optional parts that are unset.
 */
#include "Contracts/SimEvent.h"

#include "Contracts/Text.h"

namespace Duskvane
{

std::string SimEvent::ToString() const
{
    // Qualified because the member ToString hides the namespace's overloads in here.
    std::string text = Duskvane::ToString(Type);
    text += '@';
    text += IntegerText(Tick);
    // Tests presence, not length: an empty id still prints " cmd=".
    if (CommandId.has_value())
    {
        text += " cmd=";
        text += *CommandId;
    }
    if (EntityId != 0)
    {
        text += " e";
        text += IntegerText(EntityId);
    }
    if (Reason != RejectReason::None)
    {
        text += ' ';
        text += Duskvane::ToString(Reason);
    }
    return text;
}

} // namespace Duskvane
