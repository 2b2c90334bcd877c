#pragma once
// The tuning of the three-point calibration: how still a fingertip must rest to take a point,
// what the solver accepts as a table, and how the board (or the screen picture and deck) is
// fitted into the marked area. Mutable and shared by reference between the sampler and every
// solve it runs; the placement flow and a resize change it at run time.

#include "Interaction/Geometry/AxisConvention.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Interaction
{

class CalibrationTuning
{
public:
    // --- Defaults and fixed sizes -----------------------------------------------------------
    static constexpr double DefaultDwellWindowS = 0.4;
    static constexpr double DefaultDwellMaxSpeedMps = 0.02;
    static constexpr double DefaultDwellMaxSpreadM = 0.008;
    static constexpr double DefaultDwellMaxSampleGapS = 0.1;
    static constexpr double DefaultLiftRearmDistanceM = 0.04;
    static constexpr double DefaultMinPointSeparationM = 0.25;
    static constexpr double DefaultMinTriangleAreaM2 = 0.02;
    static constexpr double DefaultMinTriangleAngleDeg = 10.0;
    static constexpr double DefaultMaxTiltDeg = 12.0;
    static constexpr double DefaultTipRadiusM = 0.007;
    static constexpr double MinPlausibleTipRadiusM = 0.002;
    static constexpr double MaxPlausibleTipRadiusM = 0.02;
    static constexpr double LargeBoardWidthM = 0.6;
    static constexpr double LargeBoardDepthM = 0.4;
    static constexpr double SmallBoardWidthM = 0.48;
    static constexpr double SmallBoardDepthM = 0.32;
    static constexpr double FitEpsilonM = 1e-6;
    static constexpr double ScreenAspect = 16.0 / 9.0;
    static constexpr double Screen30WidthM = 0.664;
    static constexpr double Screen30DepthM = 0.374;
    static constexpr double Screen40WidthM = 0.886;
    static constexpr double Screen40DepthM = 0.498;
    static constexpr double Screen50WidthM = 1.107;
    static constexpr double Screen50DepthM = 0.623;
    static constexpr double DefaultScreenSideMarginM = 0.04;
    static constexpr double DefaultScreenFarMarginM = 0.02;
    static constexpr double DefaultScreenDeckGapM = 0.05;
    static constexpr double DefaultReachCapM = 0.7;
    static constexpr double CompactMinPointSeparationM = 0.05;
    static constexpr double CompactMinTriangleAreaM2 = 0.001;
    static constexpr double ClearEdgeMarginM = 0.004;
    static constexpr double ScreenBezelM = 0.012;
    static constexpr double CompactMinImageDepthM = 0.06;

    // --- Construction -----------------------------------------------------------------------
    // The defaults below; V3ScreenSizes copies the screen-flatten product flag as it is now.
    CalibrationTuning();
    static std::shared_ptr<CalibrationTuning> CreateDefault();

    // --- Helpers ----------------------------------------------------------------------------
    // 0.002 <= radius <= 0.02 m (NaN fails).
    static bool IsPlausibleTipRadius(double radiusM) noexcept;
    // The picture size of a 30, 40 or 50 inch screen; false with both 0 for any other value.
    static bool TryGetScreenSize(int32_t inches, double& widthM, double& depthM) noexcept;
    // The diagonal in whole inches, halves away from zero; 0 when it is not a finite number
    // within the 32-bit range.
    static int32_t DiagonalInches(double widthM, double depthM) noexcept;

    // --- Dwell of the sampler ---------------------------------------------------------------
    double DwellWindowS = DefaultDwellWindowS;             // seconds of stillness that make a dwell
    double DwellMaxSpeedMps = DefaultDwellMaxSpeedMps;     // fitted speed must stay below this
    double DwellMaxSpreadM = DefaultDwellMaxSpreadM;       // every sample within this of the mean
    double DwellMaxSampleGapS = DefaultDwellMaxSampleGapS; // a longer pause breaks the dwell
    double LiftRearmDistanceM = DefaultLiftRearmDistanceM; // move from the anchor before a new dwell
    bool RequireInitialMovement = true;                    // the first tip position also needs that move
    double MinPointSeparationM = DefaultMinPointSeparationM;

    // --- Solver -----------------------------------------------------------------------------
    double MinTriangleAreaM2 = DefaultMinTriangleAreaM2;
    double MinTriangleAngleDeg = DefaultMinTriangleAngleDeg;
    double MaxTiltDeg = DefaultMaxTiltDeg; // largest angle between table normal and up
    AxisConvention Convention = AxisConvention::EngineLeftHanded;

    // --- Board fit --------------------------------------------------------------------------
    double RailDepthM = 0.07;
    double RailGapM = 0.01;
    bool V3ScreenSizes = false;           // screen-picture sizes instead of the two fixed boards
    bool AllowCompactV3 = false;          // fit screen and deck into a marked clear area
    int32_t ScreenSizeOverrideInches = 0; // 0 automatic, or 30, 40, 50
    double ScreenSideMarginM = DefaultScreenSideMarginM;
    double ScreenFarMarginM = DefaultScreenFarMarginM;
    double ScreenDeckGapM = DefaultScreenDeckGapM; // between deck strip and picture
    double ReachCapM = DefaultReachCapM;           // usable depth counted at most
};

} // namespace Duskvane::Interaction
