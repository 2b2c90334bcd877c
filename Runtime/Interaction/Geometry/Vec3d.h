#pragma once
// A double-precision 3-vector for world positions and directions (metres, Y up), in which every
// table and hand computation is done; the engine's single-precision vectors are converted at
// the edges.

#include <cstdint>
#include <string>
#include <type_traits>

namespace Duskvane::Interaction
{

struct Vec3d
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    static const Vec3d Zero;
    static const Vec3d UnitX;
    static const Vec3d UnitY; // world up
    static const Vec3d UnitZ;

    constexpr Vec3d() noexcept = default;
    constexpr Vec3d(double x, double y, double z) noexcept : X(x), Y(y), Z(z) {}

    // --- Measures ---------------------------------------------------------------------------
    double Length() const noexcept;
    constexpr double LengthSquared() const noexcept { return X * X + Y * Y + Z * Z; }

    // The unit vector, or Zero when the length is not finite or not above 1e-12 (NaN included).
    Vec3d Normalized() const noexcept;

    bool IsFinite() const noexcept;
    static bool IsFiniteNumber(double value) noexcept;

    // --- Static operations ------------------------------------------------------------------
    static constexpr double Dot(const Vec3d& a, const Vec3d& b) noexcept
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
    }
    // One formula in every space, whatever its handedness.
    static constexpr Vec3d Cross(const Vec3d& a, const Vec3d& b) noexcept
    {
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    static double Distance(const Vec3d& a, const Vec3d& b) noexcept;
    // a + (b - a) * t, t not clamped.
    static constexpr Vec3d Lerp(const Vec3d& a, const Vec3d& b, double t) noexcept { return a + (b - a) * t; }
    // v less its part along unitNormal; the normal is taken as unit length as given.
    static constexpr Vec3d ProjectOnPlane(const Vec3d& v, const Vec3d& unitNormal) noexcept
    {
        return v - unitNormal * Dot(v, unitNormal);
    }
    // Angle between the two in degrees; NaN when either length is not above 1e-12.
    static double AngleDegrees(const Vec3d& a, const Vec3d& b) noexcept;

    // --- Arithmetic -------------------------------------------------------------------------
    friend constexpr Vec3d operator+(const Vec3d& a, const Vec3d& b) noexcept
    {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
    }
    friend constexpr Vec3d operator-(const Vec3d& a, const Vec3d& b) noexcept
    {
        return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
    }
    friend constexpr Vec3d operator-(const Vec3d& a) noexcept { return {-a.X, -a.Y, -a.Z}; }
    friend constexpr Vec3d operator*(const Vec3d& a, double s) noexcept
    {
        return {a.X * s, a.Y * s, a.Z * s};
    }
    friend constexpr Vec3d operator*(double s, const Vec3d& a) noexcept
    {
        return {a.X * s, a.Y * s, a.Z * s};
    }
    friend constexpr Vec3d operator/(const Vec3d& a, double s) noexcept
    {
        return {a.X / s, a.Y / s, a.Z / s};
    }

    // --- Equality ---------------------------------------------------------------------------
    // Exact IEEE comparison: a NaN component is never equal.
    friend constexpr bool operator==(const Vec3d& a, const Vec3d& b) noexcept
    {
        return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }

    // Component-wise equality under which NaN equals NaN and +0 equals -0 (the hash agrees).
    bool Equals(const Vec3d& other) const noexcept;
    // Equality with a value of any type: only another Vec3d can be equal.
    template <typename T>
    bool Equals(const T& other) const noexcept
    {
        if constexpr (std::is_same_v<T, Vec3d>)
        {
            return Equals(static_cast<const Vec3d&>(other));
        }
        else
        {
            return false;
        }
    }

    // Every component differs by at most the tolerance.
    bool ApproximatelyEquals(const Vec3d& other, double tolerance) const noexcept;

    // ((h(X) * 397) ^ h(Y)) * 397 ^ h(Z), wrapping.
    int32_t GetHashCode() const noexcept;

    // "(x, y, z)" with at most six decimals each.
    std::string ToString() const;
};

inline constexpr Vec3d Vec3d::Zero{0.0, 0.0, 0.0};
inline constexpr Vec3d Vec3d::UnitX{1.0, 0.0, 0.0};
inline constexpr Vec3d Vec3d::UnitY{0.0, 1.0, 0.0};
inline constexpr Vec3d Vec3d::UnitZ{0.0, 0.0, 1.0};

} // namespace Duskvane::Interaction
