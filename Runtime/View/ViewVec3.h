#pragma once
// A double-precision 3-vector of the view maths: a point or direction in logical, model or
// board metres, whichever space the caller works in.

#include <cstdint>
#include <string>

namespace Duskvane::View
{

struct ViewVec3
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    static const ViewVec3 Zero;

    constexpr ViewVec3() noexcept = default;
    constexpr ViewVec3(double x, double y, double z) noexcept : X(x), Y(y), Z(z) {}

    // All three components finite.
    bool IsFinite() const noexcept;
    static bool IsFiniteNumber(double v) noexcept;

    friend constexpr ViewVec3 operator+(const ViewVec3& a, const ViewVec3& b) noexcept
    {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
    }
    friend constexpr ViewVec3 operator-(const ViewVec3& a, const ViewVec3& b) noexcept
    {
        return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
    }
    friend constexpr ViewVec3 operator*(const ViewVec3& v, double s) noexcept
    {
        return {v.X * s, v.Y * s, v.Z * s};
    }

    // Plain floating comparison: a NaN component is never equal.
    friend constexpr bool operator==(const ViewVec3& a, const ViewVec3& b) noexcept
    {
        return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }

    // Equality under which NaN equals NaN and +0 equals -0; the hash agrees with it.
    bool Equals(const ViewVec3& other) const noexcept;
    // ((h(X) * 397) ^ h(Y)) * 397 ^ h(Z), wrapping.
    int32_t GetHashCode() const noexcept;

    // "(x, y, z)" with at most five decimals each.
    std::string ToString() const;
};

inline constexpr ViewVec3 ViewVec3::Zero{0.0, 0.0, 0.0};

} // namespace Duskvane::View
