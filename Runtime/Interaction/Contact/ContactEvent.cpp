/*
 * Formats a contact event as one line of text, with a tail only for Up and Cancelled.
 */
#include "Interaction/Contact/ContactEvent.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string ContactEvent::ToString() const
{
    // The qualifier is needed because the member ToString hides the free overloads.
    std::string text = Interaction::ToString(Type) + " " + Interaction::ToString(Hand) + "#" +
                       IntegerText(Sequence) + " t=" + Padded(Time, 3) + " " + Position.ToString();
    if (Type == ContactEventType::Up)
    {
        // 0.2 s and 0.003 m print as 200ms and 3.0mm.
        text += " " + Interaction::ToString(Classification) + " " + Padded(DurationSeconds * 1000.0, 0) +
                "ms " + Padded(DisplacementM * 1000.0, 1) + "mm";
    }
    else if (Type == ContactEventType::Cancelled)
    {
        text += " " + Interaction::ToString(CancelReason);
    }
    return text;
}

} // namespace Duskvane::Interaction
