/*
 * Decides how a box is drawn by comparing rectangles on the board plane. ClassifyModelBox runs the
 * chain: ForwardUnion covers the box both standing and flattened, then Classify tests that cover
 * against the window scaled by growth. The clip flag and growth are inputs there; ClipState
 * derives such a pair from the frame's dive. VisibleLogicalRect builds the same scaled window but
 * maps it back to logical metres, and CurtainLogicalRect feeds it the growth from ClipState.
 */
#include "View/ViewCulling.h"

#include "Contracts/Text.h"
#include "View/DivePose.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Zero, negative, NaN and infinite growth read as 1, so the window can neither vanish nor turn
// inside out.
double PositiveOr1(double growth) noexcept
{
    return (growth > 0.0 && std::isfinite(growth)) ? growth : 1.0;
}

} // namespace

std::string ToString(ViewCullState value)
{
    switch (value)
    {
    case ViewCullState::Inside:
        return "Inside";
    case ViewCullState::Boundary:
        return "Boundary";
    case ViewCullState::Outside:
        return "Outside";
    }
    return IntegerText(static_cast<int>(value));
}

double ViewCulling::Finite(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

bool ViewCulling::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

// The tests are separate, not else-if, because the first point put into an inverted rectangle must
// set both its minimum and its maximum. A NaN coordinate fails its comparisons and changes
// nothing.
void ViewCulling::Grow(double& minX, double& minZ, double& maxX, double& maxZ, double x, double z) noexcept
{
    if (x < minX)
    {
        minX = x;
    }
    if (x > maxX)
    {
        maxX = x;
    }
    if (z < minZ)
    {
        minZ = z;
    }
    if (z > maxZ)
    {
        maxZ = z;
    }
}

void ViewCulling::ClipState(const ViewFrame& frame, bool& clipOn, double& growth) noexcept
{
    // A NaN Dive fails this test and reads as no dive: clipping on, growth 1.
    if (frame.Dive > 0.0)
    {
        const DiveCurves curves = DivePose::Curves(frame.Dive, DiveStyle::Swoop);
        clipOn = curves.ClipOn;
        growth = PositiveOr1(curves.WindowGrowth);
        return;
    }
    clipOn = true;
    growth = 1.0;
}

double ViewCulling::ImageReach(const ViewFrame& frame) noexcept
{
    const double y0 = Finite(frame.Y0);
    // The lean grows with distance from y0 either way: y0 0.1 with heights from 0.05 to 0.3 gives
    // a spread of 0.2.
    const double spread = std::fmax(std::fmax(Finite(frame.YMax) - y0, y0 - Finite(frame.YMin)), 0.0);
    return std::fmax(spread * frame.Cot(), frame.BoundsMargin());
}

void ViewCulling::ForwardUnion(const ViewFrame& frame, const ViewMat4& flatten, double minX, double minY,
                               double minZ, double maxX, double maxY, double maxZ, double& unionMinX,
                               double& unionMinZ, double& unionMaxX, double& unionMaxZ) noexcept
{
    // Starts inverted so that the first corner sets every side. If NaN corners leave a side
    // untouched, its infinity makes Classify answer Boundary.
    unionMinX = Infinity;
    unionMinZ = Infinity;
    unionMaxX = -Infinity;
    unionMaxZ = -Infinity;
    // ModelToBoard, its safe readings taken once for the eight corners.
    const ViewVec3 origin = frame.ModelToBoard(ViewVec3::Zero);
    // This shortcut holds only while ModelToBoard is a uniform scale by SafeZeta plus a shift; a
    // change there must be repeated here.
    const double zeta = frame.SafeZeta();
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i pick the corner: i = 5 takes maxX, minY and maxZ.
        const ViewVec3 p(((i & 1) != 0 ? maxX : minX) * zeta + origin.X, ((i & 2) != 0 ? maxY : minY) * zeta + origin.Y,
                         ((i & 4) != 0 ? maxZ : minZ) * zeta + origin.Z);
        const ViewVec3 q = flatten.TransformPoint(p);
        // Both the standing and the flattened corner go in, so the rectangle also covers any
        // straight blend between the two.
        Grow(unionMinX, unionMinZ, unionMaxX, unionMaxZ, p.X, p.Z);
        Grow(unionMinX, unionMinZ, unionMaxX, unionMaxZ, q.X, q.Z);
    }
}

ViewCullState ViewCulling::Classify(const ViewFrame& frame, double unionMinX, double unionMinZ, double unionMaxX,
                                    double unionMaxZ, bool clipOn, double growth) noexcept
{
    if (!clipOn)
    {
        return ViewCullState::Inside;
    }
    // An unknown extent must neither hide the box nor skip clipping, so it gets the clipped
    // drawing.
    if (!IsFinite(unionMinX) || !IsFinite(unionMinZ) || !IsFinite(unionMaxX) || !IsFinite(unionMaxZ))
    {
        return ViewCullState::Boundary;
    }
    const double g = PositiveOr1(growth);
    const double cx = frame.WindowCentreX();
    const double cz = frame.WindowCentreZ();
    // Half the grown width; fabs accepts window edges given in swapped order. A window 1.0 wide at
    // growth 1.2 gives 0.6.
    const double hx = g * std::fabs(Finite(frame.WindowMaxX) - Finite(frame.WindowMinX)) / 2.0;
    const double hz = g * std::fabs(Finite(frame.WindowMaxZ) - Finite(frame.WindowMinZ)) / 2.0;
    const double m = SafetyMarginM;
    const double b = frame.BoundsMargin();
    // The near side alone gets the picture's lean on top of the safety margin.
    if (unionMaxX < cx - hx - m || unionMinX > cx + hx + m || unionMaxZ < cz - hz - (b + m) ||
        unionMinZ > cz + hz + m)
    {
        return ViewCullState::Outside;
    }
    // No margin here, so a box just over the edge is clipped rather than dropped: with cx 0 and hx
    // 0.5, x from -0.6 to -0.503 is not below -0.504, hence not Outside, and not within -0.5,
    // hence Boundary.
    if (unionMinX >= cx - hx && unionMaxX <= cx + hx && unionMinZ >= cz - hz && unionMaxZ <= cz + hz)
    {
        return ViewCullState::Inside;
    }
    return ViewCullState::Boundary;
}

ViewCullState ViewCulling::ClassifyModelBox(const ViewFrame& frame, const ViewMat4& flatten, double minX,
                                            double minY, double minZ, double maxX, double maxY, double maxZ,
                                            bool clipOn, double growth) noexcept
{
    if (!clipOn)
    {
        return ViewCullState::Inside;
    }
    double uMinX = 0.0;
    double uMinZ = 0.0;
    double uMaxX = 0.0;
    double uMaxZ = 0.0;
    ForwardUnion(frame, flatten, minX, minY, minZ, maxX, maxY, maxZ, uMinX, uMinZ, uMaxX, uMaxZ);
    return Classify(frame, uMinX, uMinZ, uMaxX, uMaxZ, true, growth);
}

void ViewCulling::VisibleLogicalRect(const ViewFrame& frame, double growth, double& minXL, double& minZL,
                                     double& maxXL, double& maxZL) noexcept
{
    const double g = PositiveOr1(growth);
    const double cx = frame.WindowCentreX();
    const double cz = frame.WindowCentreZ();
    const double hx = g * std::fabs(Finite(frame.WindowMaxX) - Finite(frame.WindowMinX)) / 2.0;
    const double hz = g * std::fabs(Finite(frame.WindowMaxZ) - Finite(frame.WindowMinZ)) / 2.0;
    // Two opposite corners are enough only while BoardToLogical keeps the axes aligned; the fmin
    // and fmax below order them.
    const ViewVec3 a = frame.BoardToLogical(ViewVec3(cx - hx, 0.0, cz - hz));
    const ViewVec3 b = frame.BoardToLogical(ViewVec3(cx + hx, 0.0, cz + hz));
    minXL = std::fmin(a.X, b.X);
    maxXL = std::fmax(a.X, b.X);
    minZL = std::fmin(a.Z, b.Z);
    maxZL = std::fmax(a.Z, b.Z);
}

void ViewCulling::VisibleLogicalRect(const ViewFrame& frame, double& minXL, double& minZL, double& maxXL,
                                     double& maxZL) noexcept
{
    VisibleLogicalRect(frame, 1.0, minXL, minZL, maxXL, maxZL);
}

bool ViewCulling::CurtainLogicalRect(const ViewFrame& frame, double& minXL, double& minZL, double& maxXL,
                                     double& maxZL) noexcept
{
    bool clipOn = true;
    double growth = 1.0;
    ClipState(frame, clipOn, growth);
    // With clipping off the growth is dropped and the rectangle is the window at its own size, so
    // it is filled in even when the answer is false.
    VisibleLogicalRect(frame, clipOn ? growth : 1.0, minXL, minZL, maxXL, maxZL);
    return clipOn;
}

double ViewCulling::FitZeta(double mapWidthL, double mapDepthL, double windowWidthM, double windowDepthM) noexcept
{
    const auto good = [](double v) { return v > 0.0 && std::isfinite(v); };
    if (!good(mapWidthL) || !good(mapDepthL) || !good(windowWidthM) || !good(windowDepthM))
    {
        return ViewFrame::DefaultZeta;
    }
    // The tighter axis decides: a 24 x 16 map in a 1.2 x 0.6 window gives 2 and 1.5, so 1.5. The
    // result is not clamped to the zoom range of MapViewport, and 0.025 must stay equal to its
    // KBase.
    return std::fmin(windowWidthM / (mapWidthL * 0.025), windowDepthM / (mapDepthL * 0.025));
}

} // namespace Duskvane::View
