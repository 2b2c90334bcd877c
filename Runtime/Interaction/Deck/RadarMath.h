#pragma once
// The engine-free maths of the map pictures (the deck's radar and the desk map): fitting the
// logical map into a window while keeping its proportions.

#include "Interaction/Deck/RadarFit.h"

namespace Duskvane::Interaction
{

class RadarMath
{
public:
    RadarMath() = delete;

    // Fits the map into the window less an inset on every side (limited to 0.45 of the smaller
    // window side; none unless positive and finite), touching it on the tighter axis. Unless all
    // four sizes are positive and finite the fit has Scale and content 0, and keeps each size
    // only when it is finite. Never raises.
    static RadarFit Fit(double mapWidthM, double mapDepthM, double windowWidth, double windowDepth,
                        double insetM) noexcept;
};

} // namespace Duskvane::Interaction
