/*
 * Supplies the deck's measurements in metres, partly as compile-time constants and partly as
 * fields that can differ from object to object. The fields start from the Default constants. No
 * field is derived from another, so setting Compact alone leaves DepthM and the rest as they were.
 */
#pragma once
// The metric settings of the command deck's layout. A layout reads them once when it is made;
// a layout and every placed copy of it share one tuning object.

#include <memory>

namespace Duskvane::Interaction
{

class DeckTuning
{
public:
    static constexpr double DefaultDepthM = 0.12;
    static constexpr double DefaultScreenGapM = 0.012;
    static constexpr double DefaultEdgeInsetM = 0.004;
    static constexpr double DefaultGroupGapM = 0.006;
    static constexpr double DefaultKeySpacingM = 0.006;
    static constexpr double DefaultIsolationM = 0.025;
    static constexpr double DefaultKeyWidthM = 0.034;
    static constexpr double DefaultKeyDepthM = 0.032;
    static constexpr double DefaultMaxViewKeyOffsetM = 0.3;
    static constexpr double DefaultSelectionMinWidthM = 0.09;
    static constexpr double DefaultSelectionMaxWidthM = 0.15;
    static constexpr double DefaultEconomyMinWidthM = 0.06;
    static constexpr double DefaultEconomyMaxWidthM = 0.1;
    static constexpr double DefaultStarChipWidthM = 0.032;
    static constexpr double DefaultStarChipDepthM = 0.024;

    static constexpr double CompactDepthM = 0.07;
    static constexpr double CompactMinWidthM = 0.261;
    static constexpr double CompactClearanceM = 0.006;
    static constexpr double MinKeySizeM = 0.03;

    // The fixed parts.
    static constexpr double RadarWindowWidthM = 0.096;
    // RadarMath has its own constants for this window, and FitRadar uses those. Change both
    // together, or the fitted picture no longer matches the window.
    static constexpr double RadarWindowDepthM = 0.055;
    static constexpr double RadarRimM = 0.006;
    static constexpr double CameoKeyWidthM = 0.034;
    static constexpr double CameoKeyDepthM = 0.032;
    static constexpr double CameoPitchXM = 0.039;
    static constexpr double CameoPitchZM = 0.037;
    // Holds four columns and two rows at the cameo pitch: 3 * 0.039 + 0.034 = 0.151 wide and 0.037
    // + 0.032 = 0.069 deep, which leaves 0.011 over in each direction. A larger pitch or key needs
    // a larger grid.
    static constexpr double CameoGridWidthM = 0.162;
    static constexpr double CameoGridDepthM = 0.08;
    static constexpr double ViewKeyWidthM = 0.036;
    static constexpr double ViewKeyDepthM = 0.032;
    static constexpr double ViewKeyPitchM = 0.042;
    // Three view keys span 2 * 0.042 + 0.036 = 0.120, so 0.012 is left over, the same as in depth.
    static constexpr double ViewTrayWidthM = 0.132;
    static constexpr double ViewTrayDepthM = 0.044;
    static constexpr double PowerFaceRadiusM = 0.016;
    static constexpr double PowerPitchM = 0.05;
    // Two round faces span 0.05 + 2 * 0.016 = 0.082, leaving 0.026 over, as in depth.
    static constexpr double PowersWidthM = 0.108;
    static constexpr double PowersDepthM = 0.058;

    bool Compact = false;
    double WidthM = 0.0; // 0 or less: the screen's width
    double DepthM = DefaultDepthM;
    double ScreenGapM = DefaultScreenGapM;
    double EdgeInsetM = DefaultEdgeInsetM;
    double GroupGapM = DefaultGroupGapM;
    double KeySpacingM = DefaultKeySpacingM;
    double IsolationM = DefaultIsolationM;
    double KeyWidthM = DefaultKeyWidthM;
    double KeyDepthM = DefaultKeyDepthM;
    double MaxViewKeyOffsetM = DefaultMaxViewKeyOffsetM;
    double SelectionMinWidthM = DefaultSelectionMinWidthM;
    double SelectionMaxWidthM = DefaultSelectionMaxWidthM;
    double EconomyMinWidthM = DefaultEconomyMinWidthM;
    double EconomyMaxWidthM = DefaultEconomyMaxWidthM;
    double StarChipWidthM = DefaultStarChipWidthM;
    double StarChipDepthM = DefaultStarChipDepthM;

    DeckTuning() = default;

    // Each call makes a separate object, so changing the result affects only those who share that
    // pointer.
    static std::shared_ptr<DeckTuning> CreateDefault() { return std::make_shared<DeckTuning>(); }
};

} // namespace Duskvane::Interaction
