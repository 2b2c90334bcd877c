/*
 * Fixes the sizes that key layout and key animation both read, so that resting geometry and
 * movement agree. Several values build on each other: ring gap, ring width and collar margin add
 * up to a toggle's collar, and the rim gap lies outside that, so changing one shifts everything
 * beyond it. Nothing here holds state; the bezel's corner radius is the one size computed on
 * request.
 */
#pragma once
// The named sizes of the rail's and the deck's keys, in metres: the bezel slab, key travel, the
// round toggle's collar and rings, the rim and pedestal, the label boxes, the keycap's
// proportions, the beads and shadows, and the rail itself.

#include <algorithm>
#include <cstdint>

namespace Duskvane::UI
{

class RailMetrics
{
public:
    RailMetrics() = delete;

    // --- Bezel ------------------------------------------------------------------------------------
    static constexpr float BezelHeight = 0.006f;
    // Also the inset by which CollarFitsBezel shrinks the slab's outline to find the flat top
    // face.
    static constexpr float BezelTopBevel = 0.0025f;
    // Reached at a rail depth of 0.04. The default depth of 0.07 would give 0.021 and is held to
    // 0.012, while a depth of 0.03 gives 0.009.
    static constexpr float BezelMaxCornerRadius = 0.012f;
    // --- Key travel -------------------------------------------------------------------------------
    static constexpr float KeyRise = 0.005f;
    // A full press leaves 0.002 of the 0.005 rise standing.
    static constexpr float KeyTravel = 0.003f;
    // RailLayout writes the same depth out as its BodyBottom of -0.0032, so changing this value
    // alone does not move the key's body there.
    static constexpr float KeySkirt = 0.0032f;
    // Where a disabled key rests: this far below an enabled one.
    static constexpr float DisabledSink = 0.0012f;
    // --- Toggle -----------------------------------------------------------------------------------
    static constexpr float ToggleRise = 0.005f;
    // Added to BezelHeight this gives 0.0072, the collar top that RoundKey sets as a plain number.
    static constexpr float ToggleCollarLift = 0.0012f;
    static constexpr float RingGap = 0.0015f;
    static constexpr float RingWidth = 0.0035f;
    // Ring gap, ring width and this margin put the collar's edge 0.0075 beyond the cap's radius.
    static constexpr float CollarMargin = 0.0025f;
    static constexpr float ToggleHaloBand = 0.006f;
    static constexpr float ToggleHaloMinBand = 0.001f;
    static constexpr float ToggleFaceMargin = 0.0005f;
    static constexpr float ToggleLipHeight = 0.001f;
    // --- Rim and pedestal -------------------------------------------------------------------------
    static constexpr float RimGap = 0.0006f;
    static constexpr float RimWidth = 0.005f;
    static constexpr float PedestalMargin = 0.0065f;
    // --- Labels -----------------------------------------------------------------------------------
    static constexpr float LabelBoxDepth = 0.0095f;
    static constexpr float LabelCapMin = 0.006f;
    static constexpr float LabelCapMax = 0.0065f;
    static constexpr float LabelCapFloor = 0.0042f;
    // LabelBoxDepth / LabelCapMax, 0.0095 / 0.0065; keep the three in step, or a full box no
    // longer admits just the largest cap height.
    static constexpr float LabelBandPerCap = 1.4615384f;
    static constexpr float SublabelCap = 0.005f;
    // --- Keycap -----------------------------------------------------------------------------------
    static constexpr float SurfaceLift = 0.0003f;
    static constexpr float KeyTaper = 0.0004f;
    static constexpr float KeyBevel = 0.0015f;
    static constexpr float KeyLip = 0.0001f;
    static constexpr float PlateRecess = 0.0005f;
    static constexpr float PlateStepRadius = 0.00015f;
    static constexpr float PlateDish = 0.0003f;
    static constexpr float PlateMinCorner = 0.0012f;
    static constexpr float PlateLabelInset = 0.0007f;
    static constexpr float PlateLabelSideMargin = 0.0001f;
    static constexpr float PlateGlyphInset = 0.0022f;
    static constexpr float PlateHoldInset = 0.001f;
    static constexpr float HoldBarDepth = 0.0016f;
    // --- Bead and shadows -------------------------------------------------------------------------
    static constexpr float BeadBottom = 0.0017f;
    static constexpr float BeadTop = 0.003f;
    static constexpr float BeadProtrusion = 0.0004f;
    static constexpr float KeyShadowBand = 0.0045f;
    static constexpr float BezelShadowBand = 0.007f;
    static constexpr float HousingShadowBand = 0.005f;
    // --- Rail -------------------------------------------------------------------------------------
    static constexpr int32_t PrePooledKeys = 16;
    static constexpr float DefaultRailWidth = 0.6f;
    static constexpr float DefaultRailDepth = 0.07f;
    // BezelHeight plus KeyRise, so it changes with either.
    static constexpr float KeyTopAtRest = 0.011f;

    // The bezel slab's corner radius for a rail of that depth.
    static float BezelCornerRadius(float railDepth) noexcept { return std::min(BezelMaxCornerRadius, 0.3f * railDepth); }
};

} // namespace Duskvane::UI
