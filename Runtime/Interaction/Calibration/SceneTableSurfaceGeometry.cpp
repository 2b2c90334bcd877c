/*
 * Turns anchored planes and boxes into table tops, finds the top at a point, and fits a rectangle
 * onto a top. The two converters rotate the anchor's local axes into the world, choose right and
 * forward so that the top faces up, and end in MakeSurface, which lets only an IsValid result out.
 * The search and the fit work in horizontal coordinates along a table's own axes; these divide by
 * the axes' determinant and so need a nearly level table. On failure the output is left at the
 * all-zero value.
 */
#include "Interaction/Calibration/SceneTableSurfaceGeometry.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// Unit length and perpendicularity of a table's axes, in squared length and dot product.
constexpr float AxisTolerance = 0.001f;
// Applied to a quaternion's squared length, so the length itself may be off by about 0.00005.
constexpr float PoseTolerance = 1e-4f;
// A point this far beyond a table's edge is still over it.
constexpr float EdgeSlackM = 0.01f;
// A table whose axes' horizontal determinant is smaller is too steep to search or fit on.
constexpr double MinHorizontalDeterminant = 0.9;
// With coordinates and sizes up to 5 m the margin comes to 0.01 + 5 * 0.000002 = 0.01001 m.
constexpr double PreviewMarginM = 0.01;
constexpr double PreviewMarginPerMetre = 2e-6;

SampleVector3 Add(const SampleVector3& a, const SampleVector3& b) noexcept
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
SampleVector3 Scale(const SampleVector3& a, float s) noexcept
{
    return {a.X * s, a.Y * s, a.Z * s};
}
SampleVector3 Negate(const SampleVector3& a) noexcept
{
    return {-a.X, -a.Y, -a.Z};
}
float Dot(const SampleVector3& a, const SampleVector3& b) noexcept
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
SampleVector3 Cross(const SampleVector3& a, const SampleVector3& b) noexcept
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
// The vertical component of cross(forward, right): how squarely the top faces up.
float UpOf(const SampleVector3& right, const SampleVector3& forward) noexcept
{
    // Gives 1 for right (1, 0, 0) with forward (0, 0, 1), -1 when one of them is reversed, and 0
    // for an upright plane.
    return forward.Z * right.X - forward.X * right.Z;
}

// The rotation applied to a vector: v + 2w (q x v) + 2 q x (q x v).
SampleVector3 Rotate(const SampleRotation& q, const SampleVector3& v) noexcept
{
    // This short form holds only for a unit quaternion, which is why both converters call
    // ValidPose first.
    const SampleVector3 axis{q.X, q.Y, q.Z};
    const SampleVector3 t = Scale(Cross(axis, v), 2.0f);
    return Add(Add(v, Scale(t, q.W)), Cross(axis, t));
}

// The horizontal coordinates of a point on a table, along Right and Forward (double).
void TableCoordinates(const SceneTableSurface& s, double px, double pz, double& u, double& v) noexcept
{
    const double rx = s.Right.X;
    const double rz = s.Right.Z;
    const double fx = s.Forward.X;
    const double fz = s.Forward.Z;
    // Cramer's rule for the two horizontal equations. The determinant must not be zero, which
    // TryFitPreview checks before calling; for level perpendicular axes facing up it is 1 and u
    // and v are plain dot products.
    const double d = rx * fz - rz * fx;
    const double dx = px - s.Center.X;
    const double dz = pz - s.Center.Z;
    u = (dx * fz - dz * fx) / d;
    v = (rx * dz - rz * dx) / d;
}

} // namespace

// --- Table tops ---------------------------------------------------------------------------------

bool SceneTableSurfaceGeometry::MakeSurface(const SampleVector3& center, const SampleVector3& right,
                                            const SampleVector3& forward, float width, float depth,
                                            SceneTableSurface& surface) noexcept
{
    // The output is cleared before the arguments are read, so they must not refer to parts of it.
    surface = SceneTableSurface{};
    const SceneTableSurface candidate{center, right, forward, width, depth};
    if (!IsValid(candidate))
    {
        return false;
    }
    surface = candidate;
    return true;
}

bool SceneTableSurfaceGeometry::IsValid(const SceneTableSurface& s) noexcept
{
    if (!Finite(s.Center) || !Finite(s.Right) || !Finite(s.Forward) || !Finite(s.Width) || !Finite(s.Depth))
    {
        return false;
    }
    if (!(s.Width > 0.0f && s.Depth > 0.0f))
    {
        return false;
    }
    // On squared lengths, 0.001 lets an axis be about 0.0005 too long or short.
    if (!(std::fabs(Dot(s.Right, s.Right) - 1.0f) <= AxisTolerance &&
          std::fabs(Dot(s.Forward, s.Forward) - 1.0f) <= AxisTolerance))
    {
        return false;
    }
    if (!(std::fabs(Dot(s.Right, s.Forward)) <= AxisTolerance))
    {
        return false;
    }
    // Swapping right and forward flips the sign of this value, so the order of the two axes is
    // tested too.
    return UpOf(s.Right, s.Forward) >= MinimumUpDot;
}

bool SceneTableSurfaceGeometry::TryFromPlane(const SceneAnchorPose& pose, const ScenePlaneBounds& bounds,
                                             SceneTableSurface& surface) noexcept
{
    surface = SceneTableSurface{};
    if (!ValidPose(pose))
    {
        return false;
    }
    const SampleVector3 right = Rotate(pose.Rotation, {1.0f, 0.0f, 0.0f});
    // With local Z straight up and local X along world X, local minus Y becomes world +Z and UpOf
    // gives 1.
    SampleVector3 forward = Rotate(pose.Rotation, {0.0f, -1.0f, 0.0f});
    // A plane whose normal points down still describes the top: turn forward so that it faces up.
    if (UpOf(right, forward) < 0.0f)
    {
        forward = Negate(forward);
    }
    // The bounds give a corner and a size: XMin -0.6 with Width 1.2 puts the centre at 0. Bad
    // bounds are not tested here but fail in MakeSurface.
    const SampleVector3 local{bounds.XMin + bounds.Width / 2.0f, bounds.YMin + bounds.Height / 2.0f, 0.0f};
    const SampleVector3 centre = Add(pose.Position, Rotate(pose.Rotation, local));
    return MakeSurface(centre, right, forward, bounds.Width, bounds.Height, surface);
}

bool SceneTableSurfaceGeometry::TryFromVolume(const SceneAnchorPose& pose, const SceneVolumeBounds& box,
                                              SceneTableSurface& surface) noexcept
{
    surface = SceneTableSurface{};
    if (!ValidPose(pose))
    {
        return false;
    }
    const SampleVector3 size = Scale(box.Extents, 2.0f);
    if (!(Finite(size) && size.X > 0.0f && size.Y > 0.0f && size.Z > 0.0f))
    {
        return false;
    }

    const SampleVector3 axisX = Rotate(pose.Rotation, {1.0f, 0.0f, 0.0f});
    const SampleVector3 axisY = Rotate(pose.Rotation, {0.0f, 1.0f, 0.0f});
    const SampleVector3 axisZ = Rotate(pose.Rotation, {0.0f, 0.0f, 1.0f});
    SampleVector3 up;
    SampleVector3 right;
    SampleVector3 forward;
    float height = 0.0f;
    float width = 0.0f;
    float depth = 0.0f;
    // The most nearly vertical axis is the box's up; a tie keeps the earlier axis.
    if (std::fabs(axisX.Y) >= std::fabs(axisY.Y) && std::fabs(axisX.Y) >= std::fabs(axisZ.Y))
    {
        // Right and forward take the two remaining axes, each paired with the size along that same
        // axis; change them together.
        up = axisX;
        height = size.X;
        right = axisY;
        width = size.Y;
        forward = axisZ;
        depth = size.Z;
    }
    else if (std::fabs(axisY.Y) >= std::fabs(axisZ.Y))
    {
        up = axisY;
        height = size.Y;
        right = axisX;
        width = size.X;
        forward = axisZ;
        depth = size.Z;
    }
    else
    {
        up = axisZ;
        height = size.Z;
        right = axisX;
        width = size.X;
        forward = Negate(axisY);
        depth = size.Y;
    }
    if (up.Y < 0.0f)
    {
        up = Negate(up);
    }
    // Settles the handedness whichever axis and sign became up: with local X up, cross(Z, Y) is
    // minus X, so forward turns round.
    if (Dot(Cross(forward, right), up) < 0.0f)
    {
        forward = Negate(forward);
    }
    // Goes from the middle of the box to its top: for an upright box, a middle at 0.375 m and a
    // height of 0.75 m give 0.75 m.
    const SampleVector3 centre =
        Add(Add(pose.Position, Rotate(pose.Rotation, box.Center)), Scale(up, height / 2.0f));
    return MakeSurface(centre, right, forward, width, depth, surface);
}

// --- Searches -----------------------------------------------------------------------------------

bool SceneTableSurfaceGeometry::TryFindSurfaceAt(std::span<const SceneTableSurface> surfaces,
                                                 const SampleVector3& point, float maximumHeightError,
                                                 SceneTableSurface& surface) noexcept
{
    surface = SceneTableSurface{};
    if (!Finite(point) || !Finite(maximumHeightError) || maximumHeightError < 0.0f)
    {
        return false;
    }
    float bound = maximumHeightError;
    bool found = false;
    for (const SceneTableSurface& s : surfaces)
    {
        if (!IsValid(s))
        {
            continue;
        }
        const float d = s.Right.X * s.Forward.Z - s.Right.Z * s.Forward.X;
        if (d < static_cast<float>(MinHorizontalDeterminant))
        {
            continue;
        }
        const float dx = point.X - s.Center.X;
        const float dz = point.Z - s.Center.Z;
        const float u = (dx * s.Forward.Z - dz * s.Forward.X) / d;
        const float v = (s.Right.X * dz - s.Right.Z * dx) / d;
        // A table 1.2 m wide accepts u from -0.61 to 0.61 m.
        if (std::fabs(u) > s.Width / 2.0f + EdgeSlackM || std::fabs(v) > s.Depth / 2.0f + EdgeSlackM)
        {
            continue;
        }
        // The bound starts at the allowed error and shrinks with each match: with 0.05 allowed and
        // a point at 0.76, tops at 0.73 and then 0.75 both match and the second stays.
        const float e = std::fabs(point.Y - s.Center.Y);
        if (e > bound)
        {
            continue;
        }
        // Not above the best so far: on equal errors the later table wins.
        surface = s;
        bound = e;
        found = true;
    }
    return found;
}

bool SceneTableSurfaceGeometry::TryFitPreview(const SceneTableSurface& table,
                                              const SampleVector3& surfacePoint,
                                              const SampleVector3& handForward, float requestedWidth,
                                              float requestedDepth, SceneTableSurface& preview) noexcept
{
    preview = SceneTableSurface{};
    if (!IsValid(table) || !Finite(surfacePoint) || !Finite(handForward) || !Finite(requestedWidth) ||
        !Finite(requestedDepth) || !(requestedWidth > 0.0f && requestedDepth > 0.0f))
    {
        return false;
    }
    const double hx = handForward.X;
    const double hz = handForward.Z;
    const double h = std::sqrt(hx * hx + hz * hz);
    // A hand pointing straight up or down has no heading to align the preview with.
    if (!(h > 1e-6))
    {
        return false;
    }
    const double rx = table.Right.X;
    const double rz = table.Right.Z;
    const double fx = table.Forward.X;
    const double fz = table.Forward.Z;
    const double d = rx * fz - rz * fx;
    if (!(d > MinHorizontalDeterminant))
    {
        return false;
    }

    // Rows of the inverse of the table's horizontal axes: u = au . (dx, dz), v = av . (dx, dz).
    const double auX = fz / d;
    const double auZ = -fx / d;
    const double avX = -rz / d;
    const double avZ = rx / d;

    // The margin grows a little with the coordinates and sizes, for the float rounding there.
    const float largest =
        std::max({1.0f, std::fabs(table.Center.X), std::fabs(table.Center.Z), table.Width, table.Depth});
    const double margin = PreviewMarginM + PreviewMarginPerMetre * static_cast<double>(largest);
    // The row length turns a margin in world metres into table units. A width of 1.2 m near the
    // origin leaves about 0.59 m on each side of the centre; one of 0.02 m leaves nothing and
    // fails.
    const double hu = table.Width / 2.0 - std::sqrt(auX * auX + auZ * auZ) * margin;
    const double hv = table.Depth / 2.0 - std::sqrt(avX * avX + avZ * avZ) * margin;
    if (!(hu > 0.0 && hv > 0.0))
    {
        return false;
    }

    // Neither axis has a Y part, so the preview is level even on a slightly tilted table. Forward
    // (0, 0, 1) gives right (1, 0, 0), which keeps UpOf at 1.
    const SampleVector3 forward{static_cast<float>(hx / h), 0.0f, static_cast<float>(hz / h)};
    const SampleVector3 right{static_cast<float>(hz / h), 0.0f, static_cast<float>(-hx / h)};

    const double width = requestedWidth;
    const double depth = requestedDepth;
    // Half the reach of the turned rectangle along each table axis: on a level table, 0.6 by 0.4 m
    // turned by 90 degrees gives eu 0.2 and ev 0.3.
    const double eu = (std::fabs(auX * right.X + auZ * right.Z) * width +
                       std::fabs(auX * forward.X + auZ * forward.Z) * depth) /
                      2.0;
    const double ev = (std::fabs(avX * right.X + avZ * right.Z) * width +
                       std::fabs(avX * forward.X + avZ * forward.Z) * depth) /
                      2.0;
    if (!(eu > 0.0 && ev > 0.0))
    {
        return false;
    }

    // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. With eu
    // 0.3, ev 0.2, hu 0.24 and hv 0.3 it is 0.8, so 0.6 by 0.4 m becomes 0.48 by 0.32 m.
    const double scale = std::min({1.0, hu / eu, hv / ev});
    // How far the centre may move, 0 and 0.14 with those numbers. Rounding could leave a tiny
    // negative value, and std::clamp is undefined when its lower limit exceeds its upper.
    const double su = std::max(0.0, hu - eu * scale);
    const double sv = std::max(0.0, hv - ev * scale);
    double u = 0.0;
    double v = 0.0;
    TableCoordinates(table, surfacePoint.X, surfacePoint.Z, u, v);
    // A point near or beyond the edge is pulled in until the whole preview fits: v 0.5 becomes
    // 0.14 in that example.
    u = std::clamp(u, -su, su);
    v = std::clamp(v, -sv, sv);

    // The height comes from the given point, not from the table.
    const SampleVector3 centre{static_cast<float>(table.Center.X + u * rx + v * fx), surfacePoint.Y,
                               static_cast<float>(table.Center.Z + u * rz + v * fz)};
    return MakeSurface(centre, right, forward, static_cast<float>(scale * width),
                       static_cast<float>(scale * depth), preview);
}

// --- Tests --------------------------------------------------------------------------------------

bool SceneTableSurfaceGeometry::ValidPose(const SceneAnchorPose& pose) noexcept
{
    const SampleRotation& q = pose.Rotation;
    // A NaN or infinite component carries into this sum, so one finite test covers all four.
    const float lengthSquared = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    return Finite(pose.Position) && Finite(lengthSquared) && std::fabs(lengthSquared - 1.0f) <= PoseTolerance;
}

bool SceneTableSurfaceGeometry::Finite(float value) noexcept
{
    return std::isfinite(value);
}

bool SceneTableSurfaceGeometry::Finite(const SampleVector3& value) noexcept
{
    return std::isfinite(value.X) && std::isfinite(value.Y) && std::isfinite(value.Z);
}

} // namespace Duskvane::Interaction
