/*
 * Builds a log entry's text in order, naming the reason only for a rejected command.
 */
#include "Simulation/Battle/ExecutedCommandRecord.h"

#include "Contracts/Text.h"

namespace Duskvane
{

std::string ExecutedCommandRecord::ToString() const
{
    std::string text = "@";
    text += IntegerText(Tick);
    text += ' ';
    // A default-constructed record holds no command, so the pointer is tested first.
    if (Command)
    {
        text += Command->ToString();
    }
    if (FromAi)
    {
        text += " (ai)";
    }
    if (Accepted)
    {
        text += " accepted";
    }
    else
    {
        text += " rejected ";
        text += Duskvane::ToString(Reason);
    }
    return text;
}

} // namespace Duskvane
