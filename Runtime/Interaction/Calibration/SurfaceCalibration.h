#pragma once
// The calibrated table as the touch and palm detectors use it: the table frame, the board
// layout, a mapping of the board onto a 24000 x 16000 mm logical map, and per hand the contact
// level, the height of the fingertip centre above the table at which that hand touches. The
// level is the hand's contact bias (normally its fingertip radius) plus a shared height
// adjustment in millimetre steps.

#include "Interaction/Calibration/SurfaceCalibrationData.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableCoord.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Geometry/Vec3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Interaction
{

class SurfaceCalibration
{
public:
    static constexpr double HeightAdjustStepM = 0.001;
    static constexpr int32_t MaxHeightAdjustMm = 20;
    static constexpr double MaxPlausibleBiasM = 0.03;
    static constexpr double MinStoredLevelM = -0.02;
    static constexpr double MaxStoredLevelM = 0.05;
    static constexpr double RadiusEstimateSmoothing = 0.02;
    static constexpr int32_t MappingWidthMm = 24000;
    static constexpr int32_t MappingDepthMm = 16000;

    // --- Construction -----------------------------------------------------------------------
    // Raises ArgumentNullError naming "frame" or "layout" when one is missing. Per hand, left
    // first: a NaN bias becomes the default fingertip radius, not measured (ArgumentError "a
    // measured bias must be a number" when marked measured); a bias within -0.02..0.05 m is kept
    // with its flag; anything else raises ArgumentOutOfRangeError "contact bias must be within
    // -0.02..0.05 m". Both name the parameter "LeftBias" or "RightBias".
    SurfaceCalibration(std::shared_ptr<const TableFrame> frame, std::shared_ptr<BoardLayout> layout,
                       double leftBiasM, bool leftMeasured, double rightBiasM, bool rightMeasured);

    // --- Parts ------------------------------------------------------------------------------
    const std::shared_ptr<const TableFrame>& Frame() const noexcept { return _frame; }
    const std::shared_ptr<BoardLayout>& Layout() const noexcept { return _layout; }
    const std::shared_ptr<const BoardMapping>& Mapping() const noexcept { return _mapping; }

    // --- Contact levels ---------------------------------------------------------------------
    // The per-hand operations raise ArgumentOutOfRangeError naming "hand" for a value other
    // than Left or Right.
    double GetContactBias(Handedness hand) const;
    bool IsBiasMeasured(Handedness hand) const;
    // Bias plus the height adjustment.
    double GetContactLevel(Handedness hand) const;
    // Height of a fingertip centre above the contact level.
    double ContactHeight(Handedness hand, const TableCoord& joint) const;
    double ContactHeight(Handedness hand, const Vec3d& jointWorld) const;

    // --- Height adjustment ------------------------------------------------------------------
    int32_t HeightAdjustMm() const noexcept { return _heightAdjustMm; }
    double HeightAdjustM() const noexcept { return _heightAdjustMm * HeightAdjustStepM; }
    // Adds the millimetres, saturating at -20..20; a change raises Revision. Returns the
    // total in metres either way.
    double HeightAdjust(int32_t millimetres) noexcept;
    // A non-zero adjustment becomes 0 and raises Revision.
    void ResetHeightAdjust() noexcept;
    // Raised by every change of the adjustment and every measured bias.
    int32_t Revision() const noexcept { return _revision; }

    // --- Bias estimates and measurements ----------------------------------------------------
    // For a hand whose bias was never measured and a plausible radius: the first radius
    // replaces the bias, later ones move it 2 % of the way. Revision is unchanged.
    void ObserveTipRadius(Handedness hand, double radiusM);
    // Accepts 0 <= height <= 0.03 m: the bias becomes such that the contact level equals the
    // height under the current adjustment, measured, Revision + 1. False and no change otherwise.
    bool SetMeasuredBias(Handedness hand, double measuredHeightM);
    // SetMeasuredBias with the height of a resting joint above the table; false when not finite.
    bool MeasureBiasFromRestingJoint(Handedness hand, const Vec3d& restingJointWorld);

    static bool IsPlausibleBias(double biasM) noexcept;
    static bool IsStoredLevel(double levelM) noexcept;

    // --- Stored form ------------------------------------------------------------------------
    // Frame, board and the contact levels of measured hands (NaN otherwise). The rail, the
    // optional rectangles, the adjustment on its own and unmeasured estimates are not stored.
    SurfaceCalibrationData ToData(std::string_view id, std::string_view referenceSpaceId,
                                  std::string_view createdAtUtc, bool validatedOnDevice) const;
    // Rebuilds a calibration from a record; false, no calibration and the reason when the
    // record is missing or not usable. Never raises for bad content.
    static bool TryFromData(const SurfaceCalibrationData* data,
                            std::shared_ptr<SurfaceCalibration>& calibration, std::string& error);

private:
    static std::size_t IndexOf(Handedness hand);
    void InitBias(Handedness hand, double biasM, bool measured, const char* paramName);

    std::array<double, 2> _bias{};
    std::array<bool, 2> _measured{};
    std::array<bool, 2> _radiusObserved{};
    std::shared_ptr<const TableFrame> _frame;
    std::shared_ptr<BoardLayout> _layout;
    std::shared_ptr<const BoardMapping> _mapping;
    int32_t _heightAdjustMm = 0;
    int32_t _revision = 0;
};

} // namespace Duskvane::Interaction
