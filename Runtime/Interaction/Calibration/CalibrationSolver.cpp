/*
 * Solve runs its checks in a fixed order (input, separation, shape, tilt, corner order, fit) and
 * stops at the first refusal, because later steps use values the earlier ones have vetted.
 * FitBoard then picks the board size, and CreateLayout turns that size into a placed layout. The
 * two are linked through the result object: FitClearArea stores the deck placement there and
 * CreateLayout branches on it, so the fit must come first. Resize joins at the fit, reusing the
 * stored usable width and depth instead of the touched points. Refusals go through Fail, which
 * keeps the measurements written so far.
 */
#include "Interaction/Calibration/CalibrationSolver.h"

#include "Interaction/Deck/DeckLayout.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

using Tuning = CalibrationTuning;

// Slack for the size comparisons, so that rounding in the measured extents does not refuse a board
// that fits exactly.
constexpr double Eps = Tuning::FitEpsilonM;
// The deck depths are in metres from the near edge outwards. FitClearArea tries the full depth
// first, and falling back to the compact one frees 0.05 m for the picture.
constexpr double FullDeckDepthM = 0.12;
constexpr double CompactDeckDepthM = 0.07;
constexpr double CompactDeckMinWidthM = 0.261;
// Taken off the depth available to the picture; the gap handed back in railGap is the bezel alone.
constexpr double DeckScreenGapM = 0.012;
constexpr double PictureSideClearanceM = 0.024;
// Caps the deck width as well as the automatic picture width.
constexpr double MaxScreenWidthM = Tuning::Screen50WidthM;

std::string Mode(bool overridden)
{
    return overridden ? "override" : "auto";
}

// Restores the two tuning fields a resize overrides, also when the fit raises.
class TuningOverride
{
public:
    // The initialisers read the old values before the body overwrites them; assigning first would
    // save the new values and restore nothing.
    TuningOverride(CalibrationTuning& tuning, int32_t inches, bool allowCompact)
        : _tuning(tuning), _inches(tuning.ScreenSizeOverrideInches), _allowCompact(tuning.AllowCompactV3)
    {
        tuning.ScreenSizeOverrideInches = inches;
        tuning.AllowCompactV3 = allowCompact;
    }
    ~TuningOverride()
    {
        _tuning.ScreenSizeOverrideInches = _inches;
        _tuning.AllowCompactV3 = _allowCompact;
    }
    // A copy would write the saved values back a second time, at the end of its own lifetime.
    TuningOverride(const TuningOverride&) = delete;
    TuningOverride& operator=(const TuningOverride&) = delete;

private:
    // Held by reference, so the tuning must outlive this object.
    CalibrationTuning& _tuning;
    int32_t _inches;
    bool _allowCompact;
};

} // namespace

std::shared_ptr<CalibrationResult>
CalibrationSolver::Solve(const Vec3d& nearLeft, const Vec3d& nearRight, const Vec3d& farCentre,
                         const Vec3d& worldUp, Handedness calibratingHand, double calibratingTipRadiusM,
                         double otherHandTipRadiusM, const CalibrationTuning* tuning)
{
    // Checked before anything is built, since the hand later decides which side of the surface
    // calibration receives the measured radius.
    if (!IsDefined(calibratingHand))
    {
        throw ArgumentOutOfRangeError("calibratingHand", "hand must be Left or Right");
    }
    CalibrationTuning defaults;
    const CalibrationTuning& t = tuning != nullptr ? *tuning : defaults;
    auto result = std::make_shared<CalibrationResult>();
    result->CalibratingHand = calibratingHand;

    // Input.
    const Vec3d up = worldUp.Normalized();
    // This has to precede the geometry: a NaN distance would slip past the "less than" test for
    // separation, and a zero up gives no direction to measure tilt against.
    if (!nearLeft.IsFinite() || !nearRight.IsFinite() || !farCentre.IsFinite() || !worldUp.IsFinite() ||
        up == Vec3d::Zero)
    {
        return Fail(result, CalibrationError::InvalidInput,
                    "calibration points and world up must be finite and non-zero");
    }

    // Separation. A marked clear area may be small: its points only need to be apart.
    const bool compact = t.V3ScreenSizes && t.AllowCompactV3;
    // In compact mode the fixed compact limits replace the tuning's own separation and area
    // limits. The minimum angle below still comes from the tuning in both modes.
    const double separationThreshold = compact ? Tuning::CompactMinPointSeparationM : t.MinPointSeparationM;
    const double areaThreshold = compact ? Tuning::CompactMinTriangleAreaM2 : t.MinTriangleAreaM2;
    const double separation =
        std::min({Vec3d::Distance(nearLeft, nearRight), Vec3d::Distance(nearLeft, farCentre),
                  Vec3d::Distance(nearRight, farCentre)});
    if (separation < separationThreshold)
    {
        return Fail(result, CalibrationError::PointsTooClose,
                    "points " + Padded(separation, 3) + " m apart; need at least " +
                        Padded(separationThreshold, 2) + " m");
    }

    // Shape.
    const Vec3d toRight = nearRight - nearLeft;
    const Vec3d toFar = farCentre - nearLeft;
    const Vec3d cross = Vec3d::Cross(toRight, toFar);
    // Half the cross product's length is the triangle's area. The angle is tested as well because
    // a sliver can have plenty of area: a 2 m near edge with the far point 0.1 m behind its middle
    // spans 0.1 m^2, yet its near corners are only about 5.7 degrees.
    result->TriangleAreaM2 = cross.Length() / 2.0;
    result->MinAngleDegrees = MinInteriorAngleDegrees(nearLeft, nearRight, farCentre);
    // Written as a negated "at least" so that a NaN area is refused too.
    if (!(result->TriangleAreaM2 >= areaThreshold && result->MinAngleDegrees >= t.MinTriangleAngleDeg))
    {
        return Fail(result, CalibrationError::Degenerate,
                    "triangle area " + Padded(result->TriangleAreaM2, 4) + " m^2, min angle " +
                        Padded(result->MinAngleDegrees, 1) + " deg (need " + Padded(areaThreshold, 2) +
                        " m^2, " + Padded(t.MinTriangleAngleDeg, 0) + " deg)");
    }

    // Level.
    Vec3d n = cross.Normalized();
    // The cross product's sign depends on the order of the touches. Turning the normal towards up
    // keeps the tilt within 0 to 90 degrees and leaves swapped corners to be caught by the order
    // check below.
    if (Vec3d::Dot(n, up) < 0.0)
    {
        n = -n;
    }
    result->TiltDegrees = Vec3d::AngleDegrees(n, up);
    if (!(result->TiltDegrees <= t.MaxTiltDeg))
    {
        return Fail(result, CalibrationError::Tilted,
                    "plane tilted " + Padded(result->TiltDegrees, 1) + " deg from up (max " +
                        Padded(t.MaxTiltDeg, 1) + ")");
    }

    // Axes.
    const Vec3d u = Vec3d::ProjectOnPlane(toRight, n).Normalized();
    // v lies in the table plane at right angles to the near edge, and is flipped if needed to
    // point towards the far touch. That flip is what the order check reads afterwards.
    Vec3d v = Vec3d::Cross(u, n);
    if (!(Vec3d::Dot(v, toFar) >= 0.0))
    {
        v = -v;
    }

    // Order: v not negated makes a left-handed frame.
    const double order = Vec3d::Dot(Vec3d::Cross(u, n), v);
    const bool mirrored = (t.Convention == AxisConvention::EngineLeftHanded && !(order > 0.0)) ||
                          (t.Convention == AxisConvention::RightHanded && !(order <= 0.0));
    if (mirrored)
    {
        return Fail(result, CalibrationError::Mirrored,
                    "corners mirrored: touch near-LEFT first, then near-RIGHT, then the far centre");
    }

    // Extent and fit.
    const double width = Vec3d::Dot(toRight, u);
    const double depth = Vec3d::Dot(toFar, v);
    result->UsableWidthM = width;
    result->UsableDepthM = depth;
    double boardW = 0.0;
    double boardD = 0.0;
    double railGap = 0.0;
    std::string fitError;
    if (!FitBoard(width, depth, t, *result, boardW, boardD, railGap, fitError))
    {
        return Fail(result, CalibrationError::TableTooSmall, std::move(fitError));
    }

    // Radius and frame: the origin lies on the surface, a fingertip radius below the touch.
    double radius = calibratingTipRadiusM;
    // A NaN radius fails this test as well, so a hand without a usable radius gets the default and
    // the result records it.
    if (!Tuning::IsPlausibleTipRadius(radius))
    {
        radius = Tuning::DefaultTipRadiusM;
        result->CalibratingRadiusWasDefault = true;
    }
    result->CalibratingRadiusM = radius;
    // The shift follows the table normal rather than world up, so it is a full radius on a tilted
    // table too.
    result->Frame = std::make_shared<const TableFrame>(nearLeft - n * radius, u, v, n);

    // Layout and surface.
    result->Layout = CreateLayout(width, boardW, boardD, railGap, t, *result);
    // An implausible radius for the other hand becomes NaN rather than the default, and that hand
    // is passed as not measured either way.
    const double other =
        Tuning::IsPlausibleTipRadius(otherHandTipRadiusM) ? otherHandTipRadiusM : std::nan("");
    // The constructor takes the left hand's bias and flag first, then the right's, so the branches
    // differ only in which pair holds the calibrating radius.
    if (calibratingHand == Handedness::Left)
    {
        result->Calibration =
            std::make_shared<SurfaceCalibration>(result->Frame, result->Layout, radius, true, other, false);
    }
    else
    {
        result->Calibration =
            std::make_shared<SurfaceCalibration>(result->Frame, result->Layout, other, false, radius, true);
    }

    result->ValidationTargets = result->Layout->CreateValidationTargets();
    result->Error = CalibrationError::None;
    result->Message = "board " + Padded(boardW, 2) + " x " + Padded(boardD, 2) + " m in usable " +
                      Padded(width, 3) + " x " + Padded(depth, 3) + " m, tilt " +
                      Padded(result->TiltDegrees, 1) + " deg, radius " + Padded(radius * 1000.0, 1) + " mm" +
                      (result->CalibratingRadiusWasDefault ? " (default)" : "");
    return result;
}

std::shared_ptr<CalibrationResult> CalibrationSolver::Resize(const CalibrationResult* solved, int32_t inches,
                                                             CalibrationTuning* tuning)
{
    // Stands in when no tuning is passed. The reference is not const because the fit below changes
    // two fields for a moment.
    CalibrationTuning defaults;
    CalibrationTuning& t = tuning != nullptr ? *tuning : defaults;
    auto result = std::make_shared<CalibrationResult>();
    if (solved == nullptr || !solved->Success() || !solved->Calibration)
    {
        return Fail(result, CalibrationError::InvalidInput, "nothing to resize: no successful calibration");
    }
    const SurfaceCalibration& old = *solved->Calibration;

    // Copied before the remaining checks so that a refused resize still reports the table's
    // measurements. The solved result itself is not written to, so the caller can keep using it
    // after a refusal.
    result->CalibratingHand = solved->CalibratingHand;
    result->CalibratingRadiusM = solved->CalibratingRadiusM;
    result->CalibratingRadiusWasDefault = solved->CalibratingRadiusWasDefault;
    result->TriangleAreaM2 = solved->TriangleAreaM2;
    result->MinAngleDegrees = solved->MinAngleDegrees;
    result->TiltDegrees = solved->TiltDegrees;
    result->UsableWidthM = solved->UsableWidthM;
    result->UsableDepthM = solved->UsableDepthM;

    if (!t.V3ScreenSizes)
    {
        return Fail(result, CalibrationError::InvalidInput,
                    "screen sizes are v3 only (CalibrationTuning.V3ScreenSizes)");
    }

    const double width = solved->UsableWidthM;
    const double depth = solved->UsableDepthM;
    double boardW = 0.0;
    double boardD = 0.0;
    double gap = 0.0;
    std::string fitError;
    bool fitted = false;
    {
        // A calibration that already has a placed deck is refitted as a clear area even if the
        // tuning's flag is now off, which keeps its deck. The inner block ends the override as
        // soon as the fit returns.
        const TuningOverride scoped(t, inches, t.AllowCompactV3 || solved->HasDeckPlacement());
        fitted = FitBoard(width, depth, t, *result, boardW, boardD, gap, fitError);
    }
    if (!fitted)
    {
        return Fail(result, CalibrationError::TableTooSmall, std::move(fitError));
    }

    // The same frame object: a resize moves the board, never the table.
    const std::shared_ptr<const TableFrame> frame = solved->Frame ? solved->Frame : old.Frame();
    auto layout = CreateLayout(width, boardW, boardD, gap, t, *result);
    // A new object is made around the new layout. Each hand's bias travels with its measured flag,
    // so the resize does not turn an unmeasured hand into a measured one.
    auto calibration = std::make_shared<SurfaceCalibration>(
        frame, layout, old.GetContactBias(Handedness::Left), old.IsBiasMeasured(Handedness::Left),
        old.GetContactBias(Handedness::Right), old.IsBiasMeasured(Handedness::Right));
    // Not part of the constructor call above, so it has to be carried over separately or the
    // user's adjustment would be lost.
    calibration->HeightAdjust(old.HeightAdjustMm());

    result->Frame = frame;
    result->Layout = layout;
    result->Calibration = calibration;
    result->ValidationTargets = layout->CreateValidationTargets();
    result->Error = CalibrationError::None;
    result->Message = "screen " + IntegerText(result->ScreenInches) + " in (" + Padded(boardW, 3) + " x " +
                      Padded(boardD, 3) + " m, " + Mode(result->ScreenSizeOverridden) + ") in usable " +
                      Padded(width, 3) + " x " + Padded(depth, 3) + " m";
    return result;
}

bool CalibrationSolver::FitBoard(double width, double depth, const CalibrationTuning& tuning,
                                 CalibrationResult& result, double& boardW, double& boardD, double& railGap,
                                 std::string& error)
{
    // The deck fields of the result are not cleared here. Solve and Resize both pass a newly made
    // result, so no placement from an earlier fit can reach CreateLayout.
    result.ScreenInches = 0;
    result.ScreenSizeOverridden = false;
    boardW = 0.0;
    boardD = 0.0;
    railGap = 0.0;
    error.clear();

    // Fixed boards: the large one is tried first, then the small one, each with the rail and its
    // gap reserved in front.
    if (!tuning.V3ScreenSizes)
    {
        railGap = tuning.RailGapM;
        const double reserve = tuning.RailDepthM + tuning.RailGapM;
        if (Fits(width, depth, Tuning::LargeBoardWidthM, Tuning::LargeBoardDepthM, reserve))
        {
            boardW = Tuning::LargeBoardWidthM;
            boardD = Tuning::LargeBoardDepthM;
            return true;
        }
        if (Fits(width, depth, Tuning::SmallBoardWidthM, Tuning::SmallBoardDepthM, reserve))
        {
            boardW = Tuning::SmallBoardWidthM;
            boardD = Tuning::SmallBoardDepthM;
            return true;
        }
        error = "usable " + Padded(width, 3) + " x " + Padded(depth, 3) + " m; need at least " +
                Padded(Tuning::SmallBoardWidthM, 2) + " x " + Padded(reserve + Tuning::SmallBoardDepthM, 2) +
                " m (board + " + Padded(reserve, 2) + " m rail)";
        return false;
    }

    // The clear-area fit handles both automatic and chosen sizes, so nothing below applies in that
    // mode.
    if (tuning.AllowCompactV3)
    {
        return FitClearArea(width, depth, tuning, result, boardW, boardD, railGap, error);
    }

    railGap = tuning.ScreenDeckGapM;
    const double reserve = tuning.RailDepthM + tuning.ScreenDeckGapM;
    const double side = tuning.ScreenSideMarginM;
    const double far = tuning.ScreenFarMarginM;
    const int32_t inches = tuning.ScreenSizeOverrideInches;

    if (inches == 0)
    {
        // Depth beyond the reach cap is ignored for an automatic size only; a size chosen
        // explicitly is tested against the full depth.
        const double reach = std::min(depth, tuning.ReachCapM);
        // The tighter of the two limits sets the width. With 0.7 m left across and 0.45 m left in
        // depth, the depth would allow 0.8 m, so the width becomes 0.7 m and the depth 0.394 m.
        const double w = std::min(width - side, (reach - reserve - far) * 16.0 / 9.0);
        if (w >= Tuning::Screen30WidthM - Eps)
        {
            // The test above lets w fall short by the slack, and the clamp lifts it back to the
            // exact minimum as well as capping it at the largest screen.
            boardW = std::clamp(w, Tuning::Screen30WidthM, Tuning::Screen50WidthM);
            boardD = boardW * 9.0 / 16.0;
            result.ScreenInches = Tuning::DiagonalInches(boardW, boardD);
            return true;
        }
        error = "usable " + Padded(width, 3) + " x " + Padded(depth, 3) +
                " m; a 30 inch screen needs at least " + Padded(side + Tuning::Screen30WidthM, 3) + " x " +
                Padded(reserve + Tuning::Screen30DepthM + far, 3) + " m (deck " + Padded(reserve, 2) + " m)";
        return false;
    }

    double screenW = 0.0;
    double screenD = 0.0;
    if (!Tuning::TryGetScreenSize(inches, screenW, screenD))
    {
        error = "no " + IntegerText(inches) + " inch screen size (30, 40 or 50)";
        return false;
    }
    if (width - side >= screenW - Eps && depth - reserve - far >= screenD - Eps)
    {
        boardW = screenW;
        boardD = screenD;
        result.ScreenInches = inches;
        result.ScreenSizeOverridden = true;
        return true;
    }
    error = "a " + IntegerText(inches) + " inch screen (" + Padded(screenW, 3) + " x " + Padded(screenD, 3) +
            " m) needs usable " + Padded(screenW + side, 3) + " x " + Padded(reserve + screenD + far, 3) +
            " m; have " + Padded(width, 3) + " x " + Padded(depth, 3) + " m";
    return false;
}

bool CalibrationSolver::FitClearArea(double width, double depth, const CalibrationTuning& tuning,
                                     CalibrationResult& result, double& boardW, double& boardD,
                                     double& railGap, std::string& error)
{
    boardW = 0.0;
    boardD = 0.0;
    railGap = 0.0;
    error.clear();

    const double gap = Tuning::ScreenBezelM;
    // The deck keeps an edge margin on both sides, while the picture has its own side clearance
    // further down.
    const double deckW = std::min(width - 2.0 * Tuning::ClearEdgeMarginM, MaxScreenWidthM);

    const int32_t inches = tuning.ScreenSizeOverrideInches;
    const bool chosen = inches != 0;
    double minImageDepth = Tuning::CompactMinImageDepthM;
    if (chosen)
    {
        if (!Tuning::TryGetScreenSize(inches, boardW, boardD))
        {
            error = "unknown explicit screen size (30, 40 or 50)";
            return false;
        }
        // A chosen size must keep its whole depth, so the full deck is used only if the complete
        // picture still fits behind it. An automatic picture only has to keep the smallest usable
        // depth.
        minImageDepth = boardD - Eps;
    }
    else
    {
        depth = std::min(depth, tuning.ReachCapM);
    }

    const bool fullDeckLaysOut = FullDeckFits(deckW);
    const double d = depth - Tuning::ClearEdgeMarginM;
    // The full deck needs both a valid layout at this width and enough depth left for the picture;
    // failing either selects the compact one.
    const bool compact = !(fullDeckLaysOut && d - FullDeckDepthM - gap - DeckScreenGapM >= minImageDepth);
    const double deckDepth = compact ? CompactDeckDepthM : FullDeckDepthM;

    if (compact && !(deckW >= CompactDeckMinWidthM - Eps))
    {
        error = "clear width " + Padded(width, 3) + " m cannot hold the " + Padded(CompactDeckMinWidthM, 3) +
                " m compact controls plus edge margins; mark a wider clear area";
        return false;
    }

    // The clearance is the total for both sides. As the board is centred, a 0.9 m area allows a
    // picture up to 0.876 m wide, with 0.012 m free on each side.
    const double availW = width - PictureSideClearanceM;
    const double availD = d - deckDepth - gap - DeckScreenGapM;
    if (!chosen)
    {
        boardW = std::min({MaxScreenWidthM, availW, availD * 16.0 / 9.0});
        boardD = boardW * 9.0 / 16.0;
    }
    else if (boardW > availW + Eps || boardD > availD + Eps)
    {
        // boardW and boardD still hold the requested size here, so callers must check the return
        // value before using them.
        error = "requested screen and controls do not fit inside the marked clear area; choose automatic fit";
        return false;
    }

    // Applies to both modes. An area too shallow for the deck gives a negative automatic size,
    // which is refused here.
    if (std::isfinite(boardW) && std::isfinite(boardD) && boardD >= Tuning::CompactMinImageDepthM)
    {
        result.DeckRect =
            TableRect::FromMinSize((width - deckW) / 2.0, Tuning::ClearEdgeMarginM, deckW, deckDepth);
        result.UsesCompactDeck = compact;
        result.ScreenInches = Tuning::DiagonalInches(boardW, boardD);
        result.ScreenSizeOverridden = chosen;
        railGap = gap;
        return true;
    }
    error = "clear area cannot contain the controls and a usable map window; mark a deeper clear area";
    return false;
}

std::shared_ptr<BoardLayout> CalibrationSolver::CreateLayout(double width, double boardW, double boardD,
                                                             double gap, const CalibrationTuning& tuning,
                                                             const CalibrationResult& result)
{
    // Equal margins left and right: a 0.8 m board on 1 m of usable width starts at 0.1 m.
    const double boardMinU = (width - boardW) / 2.0;
    if (result.HasDeckPlacement())
    {
        // The placed deck takes the rail's place along the near edge.
        return std::make_shared<BoardLayout>(boardMinU, result.DeckRect.MaxV + gap, boardW, boardD,
                                             result.DeckDepthM(), gap, result.DeckRect);
    }
    return std::make_shared<BoardLayout>(boardMinU, tuning.RailDepthM + gap, boardW, boardD,
                                         tuning.RailDepthM, gap);
}

double CalibrationSolver::MinInteriorAngleDegrees(const Vec3d& a, const Vec3d& b, const Vec3d& c) noexcept
{
    const double atA = Vec3d::AngleDegrees(b - a, c - a);
    const double atB = Vec3d::AngleDegrees(a - b, c - b);
    const double atC = Vec3d::AngleDegrees(a - c, b - c);
    // std::min compares with "less than", which is false for NaN, so it could return one of the
    // other angles and hide the bad one. Returning 0 makes the triangle fail a positive minimum
    // angle instead.
    if (std::isnan(atA) || std::isnan(atB) || std::isnan(atC))
    {
        return 0.0;
    }
    return std::min({atA, atB, atC});
}

bool CalibrationSolver::Fits(double width, double depth, double boardW, double boardD,
                             double reserve) noexcept
{
    return depth >= boardD + reserve - Eps && width >= boardW - Eps;
}

// Changes the object it is given and returns the same one. Angles, tilt and extents already stored
// stay readable beside the message.
std::shared_ptr<CalibrationResult> CalibrationSolver::Fail(const std::shared_ptr<CalibrationResult>& result,
                                                           CalibrationError error, std::string message)
{
    if (!result)
    {
        throw ArgumentNullError("result");
    }
    result->Error = error;
    result->Message = std::move(message);
    result->Frame.reset();
    result->Layout.reset();
    result->Calibration.reset();
    return result;
}

bool CalibrationSolver::FullDeckFits(double deckWidthM)
{
    // Asks the deck's own layout code instead of comparing with a width constant, so a change to
    // the deck's rules also changes which deck is chosen here.
    return DeckLayout::ForScreenWidth(deckWidthM, Handedness::Right, DeckTuning::CreateDefault(), 0.0, 0.0)
        .IsValid();
}

} // namespace Duskvane::Interaction
