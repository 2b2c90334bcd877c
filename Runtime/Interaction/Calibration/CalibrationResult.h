#pragma once
// The outcome of a calibration, a placement or a resize: the error kind with a sentence for
// the player, the measurements of the touched triangle, and on success the table frame, the
// board layout and the surface calibration. A failed result never carries a frame, layout or
// calibration.

#include "Interaction/Calibration/CalibrationEnums.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Calibration/SurfaceCalibrationData.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Interaction
{

class CalibrationResult
{
public:
    CalibrationError Error = CalibrationError::None;
    std::string Message;                           // one sentence on the outcome
    Handedness CalibratingHand = Handedness::Left; // hand that touched the points
    double CalibratingRadiusM = std::nan("");      // fingertip radius used for the origin
    bool CalibratingRadiusWasDefault = false;      // that radius was the default 0.007 m
    double TriangleAreaM2 = std::nan("");
    double MinAngleDegrees = std::nan("");
    double TiltDegrees = std::nan(""); // between table normal and world up
    double UsableWidthM = std::nan("");
    double UsableDepthM = std::nan("");
    std::shared_ptr<const TableFrame> Frame;
    std::shared_ptr<BoardLayout> Layout;
    std::shared_ptr<SurfaceCalibration> Calibration;
    int32_t ScreenInches = 0;          // fitted screen picture's diagonal; 0 for none
    bool ScreenSizeOverridden = false; // the size was chosen, not fitted
    TableRect DeckRect;                // deck placed by the clear-area fit
    bool UsesCompactDeck = false;
    std::vector<TablePoint> ValidationTargets; // touch-accuracy targets on the board

    // --- Derived ----------------------------------------------------------------------------
    // The error is None. A new result reports success although it holds no frame: check the
    // members before using them.
    bool Success() const noexcept { return Error == CalibrationError::None; }
    bool IsV3Screen() const noexcept { return ScreenInches > 0; }
    bool HasDeckPlacement() const noexcept { return DeckRect.SizeU() > 0.0 && DeckRect.SizeV() > 0.0; }
    double DeckWidthM() const noexcept { return HasDeckPlacement() ? DeckRect.SizeU() : 0.0; }
    double DeckDepthM() const noexcept { return HasDeckPlacement() ? DeckRect.SizeV() : 0.0; }

    // --- Text and stored form ---------------------------------------------------------------
    // "Calibration OK: " + Message, or "Calibration " + error name + ": " + Message.
    std::string ToString() const;
    // "[Calibration] v3 size=37in w=0.818 d=0.460 mode=auto"; none when the result failed, has
    // no screen size or no layout.
    std::optional<std::string> ScreenLogLine() const;
    // The calibration's stored form. Raises InvalidOperationError "calibration failed: " + the
    // error's name on a failed result, and "calibration holds no surface calibration" on a
    // successful one without it (a new result).
    SurfaceCalibrationData CreateData(std::string_view id, std::string_view referenceSpaceId,
                                      std::string_view createdAtUtc) const;
};

} // namespace Duskvane::Interaction
