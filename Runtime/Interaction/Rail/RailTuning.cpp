/*
 * Reads the flags once per tuning; the one view-key flag sets the start value of both ViewKeys and
 * DiveStyleKey.
 */
#include "Interaction/Rail/RailTuning.h"

#include "Interaction/Command/InputFeatures.h"
#include "View/ViewFeatures.h"

namespace Duskvane::Interaction
{

RailTuning::RailTuning() noexcept
    : ViewKeys(View::ViewFeatures::ViewKeys()), SizeKeys(View::ViewFeatures::ScreenFlatten()),
      DiveStyleKey(View::ViewFeatures::ViewKeys()), AllKey(InputFeatures::Gestures())
{
}

} // namespace Duskvane::Interaction
