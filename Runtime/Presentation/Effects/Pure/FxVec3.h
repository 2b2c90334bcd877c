#pragma once
// The effects' single-precision 3-vector: a plain value with the handful of operations the
// effect timelines need. Y is up; the horizontal plane is X-Z. Everything is inline and
// allocation-free because every puff, chunk and streak evaluates several per frame.

#include <cmath>
#include <cstdint>
#include <string>

namespace Duskvane::Presentation
{

struct FxVec3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    // --- Named directions: the fallbacks and the lift direction of the timelines ----------
    static const FxVec3 Zero;
    static const FxVec3 Up;
    static const FxVec3 Right;

    constexpr FxVec3() noexcept = default;
    constexpr FxVec3(float x, float y, float z) noexcept : X(x), Y(y), Z(z) {}

    // --- Arithmetic ------------------------------------------------------------------------
    constexpr FxVec3 operator+(const FxVec3& o) const noexcept { return {X + o.X, Y + o.Y, Z + o.Z}; }
    constexpr FxVec3 operator-(const FxVec3& o) const noexcept { return {X - o.X, Y - o.Y, Z - o.Z}; }
    constexpr FxVec3 operator-() const noexcept { return {-X, -Y, -Z}; }
    constexpr FxVec3 operator*(float s) const noexcept { return {X * s, Y * s, Z * s}; }
    friend constexpr FxVec3 operator*(float s, const FxVec3& v) noexcept
    {
        return {s * v.X, s * v.Y, s * v.Z};
    }

    // --- Lengths and direction -------------------------------------------------------------
    float Length() const noexcept { return std::sqrt(X * X + Y * Y + Z * Z); }
    // Ignores Y.
    float HorizontalLength() const noexcept { return std::sqrt(X * X + Z * Z); }
    // The unit vector, or fallback unchanged when the length is 1e-9 or less.
    FxVec3 NormalizedOr(const FxVec3& fallback) const noexcept
    {
        const float length = Length();
        if (!(length > 1e-9f))
            return fallback;
        return {X / length, Y / length, Z / length};
    }

    static constexpr float Dot(const FxVec3& a, const FxVec3& b) noexcept
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
    }
    static constexpr FxVec3 Cross(const FxVec3& a, const FxVec3& b) noexcept
    {
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    // t is not clamped: values outside 0..1 extrapolate.
    static constexpr FxVec3 Lerp(const FxVec3& a, const FxVec3& b, float t) noexcept
    {
        return a + (b - a) * t;
    }

    // --- Identity and text -----------------------------------------------------------------
    // Component-wise float comparison (so a NaN component never compares equal).
    friend constexpr bool operator==(const FxVec3&, const FxVec3&) noexcept = default;
    // Combines the components' bit patterns (with -0 read as 0); for in-memory look-ups only.
    int32_t GetHashCode() const noexcept;
    // "(x, y, z)", each component with at most five decimals and no trailing zeros.
    std::string ToString() const;
};

inline constexpr FxVec3 FxVec3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr FxVec3 FxVec3::Up{0.0f, 1.0f, 0.0f};
inline constexpr FxVec3 FxVec3::Right{1.0f, 0.0f, 0.0f};

} // namespace Duskvane::Presentation
