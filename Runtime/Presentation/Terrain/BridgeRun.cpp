/*
 * Maps positions in a run's own frame to field coordinates and formats a run as text.
 */
#include "BridgeRun.h"

#include "Contracts/Text.h"

namespace Duskvane::Presentation
{

// Needs the landing, centre line and axes that BridgeKitLayout::Describe sets. For a run along z,
// across counts towards smaller x: centre 8 and across 0.5 give x 7.5.
void BridgeRun::ToLogical(double along, double across, double& x, double& z) const noexcept
{
    if (AlongZ)
    {
        x = CentreLine + AxisX * along + AcrossX * across;
        z = NearLanding + AxisZ * along + AcrossZ * across;
    }
    else
    {
        x = NearLanding + AxisX * along + AcrossX * across;
        z = CentreLine + AxisZ * along + AcrossZ * across;
    }
}

std::string BridgeRun::ToString() const
{
    return "bridge cells x " + IntegerText(CellX0) + "-" + IntegerText(CellX1) + ", z " + IntegerText(CellZ0) + "-" +
           IntegerText(CellZ1) + " (" + (AlongZ ? "along z" : "along x") + ", " + General(RunM) + " m x " +
           General(WidthM) + " m, " + IntegerText(Spans) + " spans at " + General(SpanScale) + ")";
}

} // namespace Duskvane::Presentation
