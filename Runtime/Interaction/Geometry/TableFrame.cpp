/*
 * Builds an orthonormal table frame and uses it to convert positions and directions. Construction
 * carries the one rule everything else rests on: with unit, mutually perpendicular axes, three dot
 * products undo the weighted sum of the axes, so no matrix inverse is needed. The hint path
 * derives such axes and then goes through the same test as given ones. Frames may be right-handed
 * or left-handed; a caller that needs one kind asks MatchesConvention.
 */
#include "Interaction/Geometry/TableFrame.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// Share of the away hint's length below which its sideways part counts as rounding noise.
constexpr double NoSideFactor = 1e-9;

} // namespace

TableFrame::TableFrame(const Vec3d& origin, const Vec3d& u, const Vec3d& v, const Vec3d& n)
    : _origin(origin), _u(u), _v(v), _n(n)
{
    if (!origin.IsFinite())
    {
        throw ArgumentError("origin must be finite", "origin");
    }
    if (!IsOrthonormal(u, v, n, DefaultOrthonormalTolerance))
    {
        throw ArgumentError("table axes must be finite and orthonormal (tolerance " +
                            General(DefaultOrthonormalTolerance) + ")");
    }
}

bool TableFrame::TryCreate(const Vec3d& origin, const Vec3d& u, const Vec3d& v, const Vec3d& n,
                           std::shared_ptr<const TableFrame>& frame)
{
    // Cleared first, so a failed call never leaves the caller holding an earlier frame.
    frame.reset();
    if (!origin.IsFinite() || !IsOrthonormal(u, v, n, DefaultOrthonormalTolerance))
    {
        return false;
    }
    frame = std::make_shared<const TableFrame>(origin, u, v, n);
    return true;
}

bool TableFrame::TryCreateFromHints(const Vec3d& origin, const Vec3d& up, const Vec3d& rightHint,
                                    const Vec3d& awayHint, std::shared_ptr<const TableFrame>& frame)
{
    frame.reset();
    if (!origin.IsFinite() || !up.IsFinite() || !rightHint.IsFinite() || !awayHint.IsFinite())
    {
        return false;
    }
    const Vec3d n = up.Normalized();
    // A zero vector here means that up has no usable direction, so there is no plane to build on.
    if (n == Vec3d::Zero)
    {
        return false;
    }
    const Vec3d u = Vec3d::ProjectOnPlane(rightHint, n).Normalized();
    // A right hint parallel to the normal leaves nothing in the plane and ends here.
    if (u == Vec3d::Zero)
    {
        return false;
    }
    // One of the two in-plane perpendiculars to U; the away hint only chooses between them. With u
    // (1,0,0) and n (0,1,0), w is (0,0,1): an away hint of (0,0,2) gives side 2 and keeps w, while
    // (0,0,-2) gives v (0,0,-1). Keeping w yields a left-handed frame and negating it a
    // right-handed one, so the hint also decides the handedness.
    const Vec3d w = Vec3d::Cross(u, n);
    const double side = Vec3d::Dot(awayHint, w);
    // The limit grows with hints longer than 1 and stays at 1e-9 for shorter ones: a hint of
    // length 5 needs a side above 5e-9.
    if (std::abs(side) <= NoSideFactor * std::max(1.0, awayHint.Length()))
    {
        return false;
    }
    const Vec3d v = side > 0.0 ? w : -w;
    return TryCreate(origin, u, v, n, frame);
}

TableCoord TableFrame::ToTable(const Vec3d& world) const noexcept
{
    // The origin is subtracted first because this is a position; DirectionToTable skips that step,
    // so the two are not interchangeable.
    const Vec3d d = world - _origin;
    return {Vec3d::Dot(d, _u), Vec3d::Dot(d, _v), Vec3d::Dot(d, _n)};
}

Vec3d TableFrame::FromTable(double u, double v, double n) const noexcept
{
    return _origin + _u * u + _v * v + _n * n;
}

Vec3d TableFrame::FromTable(const TableCoord& coord) const noexcept
{
    return FromTable(coord.U, coord.V, coord.N);
}

Vec3d TableFrame::FromTable(const TablePoint& point, double n) const noexcept
{
    return FromTable(point.U, point.V, n);
}

TableCoord TableFrame::DirectionToTable(const Vec3d& direction) const noexcept
{
    return {Vec3d::Dot(direction, _u), Vec3d::Dot(direction, _v), Vec3d::Dot(direction, _n)};
}

Vec3d TableFrame::DirectionFromTable(const TableCoord& direction) const noexcept
{
    // No origin is added, so a direction keeps its length within the tolerance of the axes.
    return _u * direction.U + _v * direction.V + _n * direction.N;
}

bool TableFrame::IsOrthonormal(double tolerance) const noexcept
{
    return IsOrthonormal(_u, _v, _n, tolerance);
}

bool TableFrame::IsOrthonormal(const Vec3d& u, const Vec3d& v, const Vec3d& n, double tolerance) noexcept
{
    if (!u.IsFinite() || !v.IsFinite() || !n.IsFinite())
    {
        return false;
    }
    // Each test written as the accepting condition, so that a NaN tolerance refuses.
    const auto unit = [tolerance](const Vec3d& axis) { return std::abs(axis.Length() - 1.0) <= tolerance; };
    const auto perpendicular = [tolerance](const Vec3d& a, const Vec3d& b)
    { return std::abs(Vec3d::Dot(a, b)) <= tolerance; };
    return unit(u) && unit(v) && unit(n) && perpendicular(u, v) && perpendicular(u, n) && perpendicular(v, n);
}

double TableFrame::TripleProduct() const noexcept
{
    return Vec3d::Dot(Vec3d::Cross(_u, _v), _n);
}

bool TableFrame::MatchesConvention(AxisConvention convention) const noexcept
{
    switch (convention)
    {
    case AxisConvention::RightHanded:
        return TripleProduct() > 0.0;
    case AxisConvention::EngineLeftHanded:
        return TripleProduct() < 0.0;
    default:
        // A convention without a required sign accepts either handedness.
        return true;
    }
}

std::shared_ptr<const TableFrame> TableFrame::OffsetAlongNormal(double metres) const
{
    // Goes through the checking constructor, so a NaN or infinite distance raises the origin
    // error.
    return std::make_shared<const TableFrame>(_origin + _n * metres, _u, _v, _n);
}

std::string TableFrame::ToString() const
{
    return "TableFrame(o " + _origin.ToString() + ", u " + _u.ToString() + ", v " + _v.ToString() + ", n " +
           _n.ToString() + ")";
}

} // namespace Duskvane::Interaction
