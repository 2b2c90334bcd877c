#pragma once
// Turns three touched table points (near-left, near-right, far centre fingertip centres) into
// a calibrated table: checks that they make a usable, level, correctly ordered triangle, builds
// the table frame, fits the battle board (or a 16:9 screen picture and the command deck) into
// the area they span, and builds the layout and surface calibration. Every refusal is a result
// with an error kind and a sentence, never an exception. Stateless.

#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane::Interaction
{

class CalibrationSolver
{
public:
    CalibrationSolver() = delete;

    // --- Solving and refitting --------------------------------------------------------------
    // A missing tuning means a default one. Raises ArgumentOutOfRangeError naming
    // "calibratingHand" for a hand other than Left or Right; nothing else raises.
    static std::shared_ptr<CalibrationResult> Solve(const Vec3d& nearLeft, const Vec3d& nearRight,
                                                    const Vec3d& farCentre, const Vec3d& worldUp,
                                                    Handedness calibratingHand, double calibratingTipRadiusM,
                                                    double otherHandTipRadiusM,
                                                    const CalibrationTuning* tuning = nullptr);

    // Refits a successful calibration to a screen size (0 automatic, 30, 40 or 50 inches) on
    // the same frame, carrying the contact biases and the height adjustment over. The tuning's
    // override and compact flag are changed for the fit only.
    static std::shared_ptr<CalibrationResult> Resize(const CalibrationResult* solved, int32_t inches,
                                                     CalibrationTuning* tuning = nullptr);

    // --- Steps ------------------------------------------------------------------------------
    // Chooses the board for a usable area by the tuning's mode (fixed boards, screen picture or
    // clear area); false with the sentence in error when nothing fits.
    static bool FitBoard(double width, double depth, const CalibrationTuning& tuning,
                         CalibrationResult& result, double& boardW, double& boardD, double& railGap,
                         std::string& error);
    // The whole area is the clear area: the deck along its near edge, the picture behind it.
    static bool FitClearArea(double width, double depth, const CalibrationTuning& tuning,
                             CalibrationResult& result, double& boardW, double& boardD, double& railGap,
                             std::string& error);
    // The board centred across the width behind the rail, or behind the placed deck.
    static std::shared_ptr<BoardLayout> CreateLayout(double width, double boardW, double boardD, double gap,
                                                     const CalibrationTuning& tuning,
                                                     const CalibrationResult& result);
    // The smallest interior angle of the triangle in degrees; 0 when any angle is NaN.
    static double MinInteriorAngleDegrees(const Vec3d& a, const Vec3d& b, const Vec3d& c) noexcept;
    // depth >= boardD + reserve - 1e-6 and width >= boardW - 1e-6.
    static bool Fits(double width, double depth, double boardW, double boardD, double reserve) noexcept;
    // Sets the error and message, drops frame, layout and calibration, and returns the result.
    static std::shared_ptr<CalibrationResult> Fail(const std::shared_ptr<CalibrationResult>& result,
                                                   CalibrationError error, std::string message);

    // --- The deck's answer ------------------------------------------------------------------
    // Whether the full deck lays out across this width (right hand, default deck tuning); the
    // answer chooses between the full and the compact deck.
    static bool FullDeckFits(double deckWidthM);
};

} // namespace Duskvane::Interaction
