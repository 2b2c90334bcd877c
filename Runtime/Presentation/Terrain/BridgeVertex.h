#pragma once
// One kit vertex placed on its run's deck, in terrain-field coordinates.

namespace Duskvane::Presentation
{

struct BridgeVertex
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    double NX = 0.0, NY = 0.0, NZ = 0.0;
    double Along = 0.0;
    double DeckY = 0.0;
};

} // namespace Duskvane::Presentation
