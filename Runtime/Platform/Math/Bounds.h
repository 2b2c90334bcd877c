#pragma once
// An axis-aligned box by centre and extents (half sizes): mesh bounds, draw bounds and the
// box bounds of room data.

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

struct Bounds
{
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() noexcept = default;
    // From the centre and the full size (extents are half of it).
    constexpr Bounds(Vector3 center_, Vector3 size) noexcept : center(center_), extents(size * 0.5f) {}

    static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) noexcept
    {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    // --- measures ----------------------------------------------------------------------
    constexpr Vector3 Size() const noexcept { return extents * 2.0f; }
    constexpr Vector3 Min() const noexcept { return center - extents; }
    constexpr Vector3 Max() const noexcept { return center + extents; }
    constexpr void SetMinMax(Vector3 min, Vector3 max) noexcept
    {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // --- growth and tests --------------------------------------------------------------
    // Grown (never shrunk) to hold the point or the other box.
    constexpr void Encapsulate(Vector3 point) noexcept
    {
        SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    constexpr void Encapsulate(const Bounds& other) noexcept
    {
        SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
    }
    // Inside or on the surface.
    constexpr bool Contains(Vector3 p) const noexcept
    {
        const Vector3 lo = Min();
        const Vector3 hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Overlapping or touching.
    constexpr bool Intersects(const Bounds& o) const noexcept
    {
        const Vector3 lo = Min();
        const Vector3 hi = Max();
        const Vector3 olo = o.Min();
        const Vector3 ohi = o.Max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
               hi.z >= olo.z;
    }

    friend constexpr bool operator==(const Bounds&, const Bounds&) noexcept = default;
};

} // namespace Duskvane::Platform
