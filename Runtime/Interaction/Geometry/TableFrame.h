#pragma once
// The calibrated table frame: a world origin on the table surface, two unit in-plane axes U
// and V and the unit normal N. It converts between world space and table space and never
// changes after construction, so one instance is shared by every user of a calibration;
// operations that move it return a new frame.

#include "Interaction/Geometry/AxisConvention.h"
#include "Interaction/Geometry/TableCoord.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/Vec3d.h"

#include <memory>
#include <string>

namespace Duskvane::Interaction
{

class TableFrame
{
public:
    static constexpr double DefaultOrthonormalTolerance = 1e-6;

    // --- Construction -----------------------------------------------------------------------
    // Raises ArgumentError "origin must be finite" (naming origin) for a non-finite origin,
    // then "table axes must be finite and orthonormal (tolerance 1E-06)" when the axes fail
    // IsOrthonormal. The axes are stored as given: neither normalised nor re-orthogonalised.
    TableFrame(const Vec3d& origin, const Vec3d& u, const Vec3d& v, const Vec3d& n);

    // The same tests without raising: false and no frame when they fail.
    static bool TryCreate(const Vec3d& origin, const Vec3d& u, const Vec3d& v, const Vec3d& n,
                          std::shared_ptr<const TableFrame>& frame);

    // A frame from rough directions: N along up, U the right hint in the plane, V the in-plane
    // perpendicular on the away hint's side. False and no frame when a hint is not finite, up
    // or the projected right hint is zero, or the away hint gives no side.
    static bool TryCreateFromHints(const Vec3d& origin, const Vec3d& up, const Vec3d& rightHint,
                                   const Vec3d& awayHint, std::shared_ptr<const TableFrame>& frame);

    // --- Axes -------------------------------------------------------------------------------
    const Vec3d& Origin() const noexcept { return _origin; }
    const Vec3d& U() const noexcept { return _u; }
    const Vec3d& V() const noexcept { return _v; }
    const Vec3d& N() const noexcept { return _n; }

    // --- Conversions ------------------------------------------------------------------------
    TableCoord ToTable(const Vec3d& world) const noexcept;
    Vec3d FromTable(double u, double v, double n) const noexcept;
    Vec3d FromTable(const TableCoord& coord) const noexcept;
    Vec3d FromTable(const TablePoint& point, double n) const noexcept;
    TableCoord DirectionToTable(const Vec3d& direction) const noexcept;
    Vec3d DirectionFromTable(const TableCoord& direction) const noexcept;

    // --- Shape ------------------------------------------------------------------------------
    bool IsOrthonormal(double tolerance) const noexcept;
    // Every axis finite and of length 1, and every pair perpendicular, within the tolerance.
    static bool IsOrthonormal(const Vec3d& u, const Vec3d& v, const Vec3d& n, double tolerance) noexcept;

    // (U x V) . N: +1 for a right-handed frame, -1 for a left-handed one.
    double TripleProduct() const noexcept;
    // RightHanded wants a positive triple product, EngineLeftHanded a negative one; Any and
    // every other value accept both.
    bool MatchesConvention(AxisConvention convention) const noexcept;

    // A new frame whose origin lies the given metres along N; the same axes.
    std::shared_ptr<const TableFrame> OffsetAlongNormal(double metres) const;

    // "TableFrame(o (..), u (..), v (..), n (..))".
    std::string ToString() const;

private:
    Vec3d _origin;
    Vec3d _u;
    Vec3d _v;
    Vec3d _n;
};

} // namespace Duskvane::Interaction
