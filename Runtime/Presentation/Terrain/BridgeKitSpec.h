#pragma once
// The bridge kit's dimensions in logical metres and its accepted span stretch; the kit's
// manifest overrides the defaults.

namespace Duskvane::Presentation
{

class BridgeKitSpec
{
public:
    double KitMetresPerLogicalMetre = 0.025;
    double EndLengthM = 0.5;
    double SpanLengthM = 1.0;
    double WalkableHalfWidthM = 1.0;
    double MinStretch = 0.75;
    double MaxStretch = 1.5;
};

} // namespace Duskvane::Presentation
