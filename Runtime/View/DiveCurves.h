#pragma once
// The values every DIVE effect follows at one dive amount.

namespace Duskvane::View
{

struct DiveCurves
{
    double SkyAlpha = 0.0;     // the generated sky's opacity
    bool ClipOn = true;        // the board is still clipped to its window
    double WindowGrowth = 1.0; // how far the window has grown about its centre, 1..30
    double ScaleBlend = 0.0;   // share of the HOLO-to-DIVE pose change
    double WhiteFade = 0.0;    // the Blink style's full-view fade
    double Vignette = 0.0;
    double Fog = 0.0;
};

} // namespace Duskvane::View
