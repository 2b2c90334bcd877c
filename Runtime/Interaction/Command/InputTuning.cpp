/*
 * Joins the input constants measured in table metres, seconds, counts and flags into one log line
 * of key=value pairs; the logical-metre model heights are left out.
 */
#include "Interaction/Command/InputTuning.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string InputTuning::Summary()
{
    const auto f3 = [](double v) { return Fixed(v, 3); };
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // divePress carries two values, the flag and then the seconds, so false with 0.25 prints as
    // divePress=0/0.250.
    return "[Input] tuning palmDwell=" + f3(PalmDwellS) + " curlFingers=" + IntegerText(PalmCurlExtendedFingersNeeded) +
           " curlTipH=" + f3(PalmCurlReleaseTipHeightM) + " imageR=" + f3(ImageTargetRadiusM) +
           " radarPickR=" + f3(RadarPickRadiusM) + " radarMargin=" + f3(RadarTouchMarginM) +
           " tallest=" + f3(TallestModelSeedM) + " viewKeyCooldown=" + f3(ViewKeyCooldownS) +
           " viewKeyHint=" + flag(ViewKeyRefusalHint) + " divePress=" + flag(DiveRequiresPress) + "/" +
           f3(DivePressS) + " boxDrag=" + f3(BoxSelectMinDragM) + " doubleTap=" + f3(DoubleTapS) +
           " allDoubleTap=" + f3(AllDoubleTapS);
}

} // namespace Duskvane::Interaction
