#pragma once
// One group of bridge cells and how the kit is laid on it. Along is metres from the near landing
// along the axis; across is metres from the centre line along the axis turned by +90 degrees.

#include "Presentation/Terrain/BridgePiece.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane::Presentation
{

class BridgeRun
{
public:
    int32_t CellX0 = 0, CellX1 = 0;
    int32_t CellZ0 = 0, CellZ1 = 0;
    int32_t CellCount = 0;
    bool AlongZ = false;
    double RunM = 0.0;
    double WidthM = 0.0;
    double NearLanding = 0.0;
    double FarLanding = 0.0;
    double CentreLine = 0.0;
    double AxisX = 1.0, AxisZ = 0.0;
    double AcrossX = -0.0, AcrossZ = 1.0;
    int32_t Spans = 0;
    double SpanScale = 0.0;
    double WidthScale = 0.0;
    bool Rectangular = false;
    bool Fits = false;
    std::vector<BridgePiece> Pieces;

    // Run frame to field coordinates.
    void ToLogical(double along, double across, double& x, double& z) const noexcept;
    // "bridge cells x 4-9, z 7-8 (along x, 6 m x 2 m, 5 spans at 1)".
    std::string ToString() const;
};

} // namespace Duskvane::Presentation
