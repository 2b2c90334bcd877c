/*
 * Maps points between logical, model and board space and places them as the current view shows
 * them. A model point is scaled and shifted to its true board position, then blended with its
 * flattened picture by the rise wave at its own or its pivot's depth. Zoom, centres, window and
 * offset are read through the same safe helpers in the transforms, so a damaged field falls back
 * alike in each. Building a frame fills zoom and offset first, because the board heights are
 * derived from them.
 */
#include "View/ViewFrame.h"

#include "Contracts/DoubleHash.h"
#include "View/IHeightField.h"
#include "View/MapViewport.h"
#include "View/RiseWave.h"
#include "View/ScreenFlatten.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Duskvane::View
{
namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Non-finite reads as 0.
double Safe(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

// Positive and not +infinity, else the fallback (NaN included).
double Positive(double v, double fallback) noexcept
{
    return (v > 0.0 && v != Infinity) ? v : fallback;
}

double Clamp01(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

} // namespace

// The single list behind both equality and hash. A new field must be added here and the array size
// raised, or two frames that differ only in it compare equal.
std::array<double, 18> ViewFrame::Fields() const noexcept
{
    return {ThetaDeg,   L0Mm,       LrMm,       Y0,         YMin, YMax,    Zeta,    KBase,   WindowMinX, WindowMinZ,
            WindowMaxX, WindowMaxZ, Rise,       Dive,       CentreX, CentreZ, YOffset, WaveWidth};
}

bool ViewFrame::Equals(const ViewFrame& other) const noexcept
{
    const std::array<double, 18> a = Fields();
    const std::array<double, 18> b = other.Fields();
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!SameDouble(a[i], b[i]))
        {
            return false;
        }
    }
    return true;
}

int32_t ViewFrame::GetHashCode() const noexcept
{
    uint32_t hash = 0;
    for (const double field : Fields())
    {
        // Unsigned arithmetic lets the product wrap with defined behaviour; the signed cast waits
        // until the end.
        hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(field));
    }
    return static_cast<int32_t>(hash);
}

double ViewFrame::SafeThetaDeg() const noexcept
{
    // NaN fails both comparisons and so also takes the default.
    return (ThetaDeg > 0.0 && ThetaDeg <= 90.0) ? ThetaDeg : DefaultThetaDeg;
}

double ViewFrame::Cot() const noexcept
{
    const double theta = SafeThetaDeg();
    // Pi / 2 is not exact in double, so the tangent would be huge but finite and the cotangent a
    // tiny nonzero value. The shortcut keeps a straight-down picture free of any shear.
    if (theta == 90.0)
    {
        return 0.0;
    }
    return 1.0 / std::tan(theta * std::numbers::pi / 180.0);
}

double ViewFrame::SinTheta() const noexcept
{
    return std::sin(SafeThetaDeg() * std::numbers::pi / 180.0);
}

double ViewFrame::CosTheta() const noexcept
{
    const double theta = SafeThetaDeg();
    if (theta == 90.0)
    {
        return 0.0;
    }
    return std::cos(theta * std::numbers::pi / 180.0);
}

ViewVec3 ViewFrame::VcDirection() const noexcept
{
    return {0.0, -SinTheta(), CosTheta()};
}

double ViewFrame::SafeZeta() const noexcept
{
    return Positive(Zeta, DefaultZeta);
}

double ViewFrame::SafeKBase() const noexcept
{
    return Positive(KBase, DefaultKBase);
}

double ViewFrame::BoardPerLogical() const noexcept
{
    return SafeZeta() * SafeKBase();
}

double ViewFrame::WindowCentreX() const noexcept
{
    return (Safe(WindowMinX) + Safe(WindowMaxX)) * 0.5;
}

double ViewFrame::WindowCentreZ() const noexcept
{
    return (Safe(WindowMinZ) + Safe(WindowMaxZ)) * 0.5;
}

// With an angle of 55 degrees and a top 0.1 m above the plain, the margin is about 0.7 x 0.1 =
// 0.07 m.
double ViewFrame::BoundsMargin() const noexcept
{
    return std::fmax(0.0, Cot() * (Safe(YMax) - Safe(Y0)));
}

// The viewport centre lands on the window centre. With the default scales k is 1.44 x 0.025 =
// 0.036, so a point 10 logical metres right of the centre lies 0.36 m right of it on the board.
ViewVec3 ViewFrame::LogicalToBoard(double xL, double heightL, double zL) const noexcept
{
    const double k = BoardPerLogical();
    return {WindowCentreX() + (xL - Safe(CentreX)) * k, heightL * k + Safe(YOffset),
            WindowCentreZ() + (zL - Safe(CentreZ)) * k};
}

// Model points already contain KBase, so they are scaled by zeta alone, while the centre is
// logical and needs the full k.
ViewVec3 ViewFrame::ModelToBoard(const ViewVec3& modelPoint) const noexcept
{
    // Grouped as the world matrix applies it: scale, then one offset per axis.
    const double zeta = SafeZeta();
    const double k = BoardPerLogical();
    return {modelPoint.X * zeta + (WindowCentreX() - Safe(CentreX) * k), modelPoint.Y * zeta + Safe(YOffset),
            modelPoint.Z * zeta + (WindowCentreZ() - Safe(CentreZ) * k)};
}

// Undoes LogicalToBoard. A stored zoom or base scale of 0 reads as its default, so it does not
// become a zero divisor here.
ViewVec3 ViewFrame::BoardToLogical(const ViewVec3& board) const noexcept
{
    const double k = BoardPerLogical();
    return {Safe(CentreX) + (board.X - WindowCentreX()) / k, (board.Y - Safe(YOffset)) / k,
            Safe(CentreZ) + (board.Z - WindowCentreZ()) / k};
}

// Row by row, with the offsets in the fourth column. These must stay the same expressions as in
// ModelToBoard, or matrix-drawn geometry drifts from points placed on the CPU.
ViewMat4 ViewFrame::WorldMatrix() const noexcept
{
    const double zeta = SafeZeta();
    const double k = BoardPerLogical();
    return {zeta, 0.0, 0.0, WindowCentreX() - k * Safe(CentreX), 0.0, zeta, 0.0, Safe(YOffset),
            0.0,  0.0, zeta, WindowCentreZ() - k * Safe(CentreZ), 0.0, 0.0, 0.0, 1.0};
}

// The dot product with VcDirection, heights counted from the plain: raising a point lowers its
// depth, moving it along +z raises it.
double ViewFrame::VcDepth(const ViewVec3& boardTrue) const noexcept
{
    return boardTrue.Z * CosTheta() - SinTheta() * (boardTrue.Y - Safe(Y0));
}

// A growth of 1.5 on a window 1 m wide accepts points up to 0.75 m from the centre. Reversed
// bounds give a negative half size, which no point satisfies.
bool ViewFrame::InWindow(const ViewVec3& board, double growth) const noexcept
{
    const double g = Positive(growth, 1.0);
    const double halfX = g * (Safe(WindowMaxX) - Safe(WindowMinX)) / 2.0;
    const double halfZ = g * (Safe(WindowMaxZ) - Safe(WindowMinZ)) / 2.0;
    return std::fabs(board.X - WindowCentreX()) <= halfX && std::fabs(board.Z - WindowCentreZ()) <= halfZ;
}

double ViewFrame::WaveS(double boardZ) const noexcept
{
    const double minZ = Safe(WindowMinZ);
    const double maxZ = Safe(WindowMaxZ);
    // The share of the window depth, 0 at the minimum z edge and 1 at the maximum. The floor on
    // the divisor keeps an empty or reversed window from dividing by zero or flipping the sweep.
    double q = (boardZ - minZ) / std::fmax(maxZ - minZ, RiseWave::MinSweepDepth);
    // NaN is tested first because Clamp01 would pass it through.
    q = std::isnan(q) ? 0.0 : Clamp01(q);
    return RiseWave::S(Rise, q, WaveWidth);
}

ViewVec3 ViewFrame::ForwardBoardFromBoard(const ViewMat4& flatten, const ViewVec3& boardTrue,
                                          double pivotBoardZ) const noexcept
{
    const double s = WaveS(pivotBoardZ);
    // A fully risen point is returned untouched, without rounding from the blend and without the
    // matrix product.
    if (s >= 1.0)
    {
        return boardTrue;
    }
    const ViewVec3 p = flatten.TransformPoint(boardTrue);
    if (s <= 0.0)
    {
        return p;
    }
    // At s = 0.25 the point has gone a quarter of the way from its flattened place to its true
    // one.
    return p + (boardTrue - p) * s;
}

ViewVec3 ViewFrame::ForwardBoard(const ViewVec3& modelPoint) const noexcept
{
    return ForwardBoard(ScreenFlatten::ToMatrix(*this), modelPoint);
}

// The point acts as its own pivot. Callers placing many points can build the flatten matrix once
// and pass it in, instead of having it rebuilt for each point.
ViewVec3 ViewFrame::ForwardBoard(const ViewMat4& flatten, const ViewVec3& modelPoint) const noexcept
{
    const ViewVec3 board = ModelToBoard(modelPoint);
    return ForwardBoardFromBoard(flatten, board, board.Z);
}

ViewVec3 ViewFrame::ForwardBoard(const ViewVec3& modelPoint, const ViewVec3& modelPivot) const noexcept
{
    return ForwardBoard(ScreenFlatten::ToMatrix(*this), modelPoint, modelPivot);
}

ViewVec3 ViewFrame::ForwardBoard(const ViewMat4& flatten, const ViewVec3& modelPoint,
                                 const ViewVec3& modelPivot) const noexcept
{
    // Only the pivot's z matters to the wave, so the other two axes are not computed.
    const double pivotBoardZ = WindowCentreZ() + modelPivot.Z * SafeZeta() - Safe(CentreZ) * BoardPerLogical();
    return ForwardBoardFromBoard(flatten, ModelToBoard(modelPoint), pivotBoardZ);
}

// Without a viewport the default zoom, a centre of 0 and an empty window at the origin remain.
ViewFrame ViewFrame::FromViewport(const MapViewport* viewport, double lambda, double yOffset, double plainHeightL,
                                  double minHeightL, double maxHeightL, double tallestModelM) noexcept
{
    ViewFrame frame;
    if (viewport != nullptr)
    {
        frame.Zeta = viewport->Zeta();
        frame.CentreX = viewport->CentreX();
        frame.CentreZ = viewport->CentreZ();
        frame.WindowMinX = 0.0;
        frame.WindowMinZ = 0.0;
        frame.WindowMaxX = viewport->WindowWidthM();
        frame.WindowMaxZ = viewport->WindowDepthM();
    }
    frame.YOffset = Safe(yOffset);
    // Must follow the zoom and the offset, since SetHeights reads both; set later, they would
    // leave Y0, YMin and YMax stale.
    frame.SetHeights(plainHeightL, minHeightL, maxHeightL, tallestModelM);
    frame.SetLambda(lambda);
    return frame;
}

ViewFrame ViewFrame::FromViewport(const MapViewport* viewport, double lambda, double yOffset,
                                  const IHeightField* field, double plainHeightL, double tallestModelM)
{
    const double minHeight = field != nullptr ? field->MinHeight() : plainHeightL;
    const double maxHeight = field != nullptr ? field->MaxHeight() : plainHeightL;
    return FromViewport(viewport, lambda, yOffset, plainHeightL, minHeight, maxHeight, tallestModelM);
}

void ViewFrame::SetHeights(double plainHeightL, double minHeightL, double maxHeightL, double tallestModelM) noexcept
{
    const double b = Safe(YOffset);
    const double k = BoardPerLogical();
    const double tallest = Positive(tallestModelM, 0.0);
    Y0 = b + Safe(plainHeightL) * k;
    YMin = std::fmin(Y0, b + Safe(minHeightL) * k);
    // The tallest piece is assumed to stand on the highest ground. At default scales a 0.05 m
    // piece on a height of 2 gives 0.05 x 1.44 + 2 x 0.036 = 0.144 m above the offset. Taking the
    // larger of this and Y0, and the smaller for YMin, keeps the plain inside the range.
    YMax = std::fmax(Y0, tallest * SafeZeta() + b + Safe(maxHeightL) * k);
}

// Lambda 1.25 gives Rise 1 and Dive 0.25: the dive starts only once the rise is complete.
void ViewFrame::SetLambda(double lambda) noexcept
{
    const double l = std::isnan(lambda) ? 0.0 : lambda;
    Rise = Clamp01(l);
    Dive = Clamp01(l - 1.0);
}

double ViewFrame::GroundedYOffset(double zeta, double minHeightL) noexcept
{
    // The factor equals DefaultKBase, so the lowest terrain reaches board height 0 in a frame with
    // that base scale. At zoom 1.44 and a minimum of -2 the offset is 0.072 m.
    const double offset = -Positive(zeta, DefaultZeta) * 0.025 * Safe(minHeightL);
    // Negative zero compares equal to 0, so this test replaces it with +0.
    return offset == 0.0 ? 0.0 : offset;
}

} // namespace Duskvane::View
