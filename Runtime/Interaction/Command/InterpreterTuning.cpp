/*
 * Fills the settings whose defaults are not fixed numbers, from the global switches and optionally
 * from the contact tuning.
 */
#include "Interaction/Command/InterpreterTuning.h"

#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Contact/ContactTuning.h"

namespace Duskvane::Interaction
{

// With only Deck on, box select and double-tap type select are on but AllKey stays off. Flipping a
// switch later does not alter a tuning already made.
InterpreterTuning::InterpreterTuning() noexcept
    : BoxSelect(InputFeatures::Gestures() || InputFeatures::Deck()),
      DoubleTapSelectsType(InputFeatures::Gestures() || InputFeatures::Deck()), AllKey(InputFeatures::Gestures()),
      Deck(InputFeatures::Deck())
{
}

InterpreterTuning InterpreterTuning::FromContactTuning(const ContactTuning* contact) noexcept
{
    InterpreterTuning tuning;
    if (contact != nullptr)
    {
        tuning.ToggleHoldSeconds = contact->HoldMinS;
        tuning.DragDisplacementM = contact->DragDisplacementM;
    }
    return tuning;
}

} // namespace Duskvane::Interaction
