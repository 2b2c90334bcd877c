/*
 * Stores three floats by value and supplies the axes, products and interpolation that 3D code
 * builds on, with no shared state. Distance goes through subtraction and Length, and Lerp clamps
 * before handing over to LerpUnclamped, so a change to one of those helpers reaches its callers
 * too. Functions that end in std::sqrt are plain inline ones, and the others are constexpr.
 */
#pragma once
// A single-precision 3D vector in the engine frame: Y up, left-handed, X right, Z forward.

#include <cmath>

namespace Duskvane::Platform
{

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() noexcept = default;
    constexpr Vector3(float x_, float y_, float z_) noexcept : x(x_), y(y_), z(z_) {}

    // --- constants (the axes of the engine frame) --------------------------------------
    static constexpr Vector3 Zero() noexcept { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() noexcept { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Right() noexcept { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Left() noexcept { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Up() noexcept { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() noexcept { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Forward() noexcept { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() noexcept { return {0.0f, 0.0f, -1.0f}; }

    // --- measures ----------------------------------------------------------------------
    float Length() const noexcept { return std::sqrt(x * x + y * y + z * z); }
    // Orders vectors the same way as Length without the root; (1, 2, 2) gives 9 where Length gives
    // 3.
    constexpr float LengthSquared() const noexcept { return x * x + y * y + z * z; }

    // Unit vector in the same direction; zero for a vector too short to have one (or NaN).
    Vector3 Normalized() const noexcept
    {
        const float length = Length();
        // The negation matters: NaN > 1e-5f is false, so the test succeeds and zero is returned. A
        // plain length <= 1e-5f would let NaN through to the division.
        if (!(length > 1e-5f))
        {
            return Zero();
        }
        return {x / length, y / length, z / length};
    }

    // Positive when the two point to the same side, 0 when perpendicular; for unit vectors it is
    // the cosine of the angle between them.
    static constexpr float Dot(Vector3 a, Vector3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // The usual component formula; in this left-handed frame Cross(Up, Forward) is Right.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) noexcept
    {
        // For a = (0, 1, 0) and b = (0, 0, 1) only a.y * b.z is non-zero, giving (1, 0, 0).
        // Swapping the arguments negates the result, so their order matters.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    static float Distance(Vector3 a, Vector3 b) noexcept { return (a - b).Length(); }

    // Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) noexcept
    {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) noexcept
    {
        // Each component is chosen separately, so the result may equal neither input: (1, 5, 2)
        // and (3, 4, 2) give (1, 4, 2). A failed comparison picks b, so a NaN in a is dropped
        // while one in b is kept.
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) noexcept
    {
        // Together with Min this gives the corners of the box around two points. Ties and NaN
        // comparisons pick b here as well.
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    // a + (b - a) * t, t clamped to [0, 1].
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) noexcept
    {
        // Clamping first keeps the result between a and b; a NaN t is not caught by either
        // comparison.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return LerpUnclamped(a, b, t);
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) noexcept
    {
        // A t outside 0..1 extrapolates: from 2 to 6, t = 1.5 gives 8. Rounding can leave the
        // result at t = 1 slightly off b.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }

    // --- arithmetic --------------------------------------------------------------------
    constexpr Vector3 operator-() const noexcept { return {-x, -y, -z}; }
    // The comma chain updates the components in order and yields *this, so calls can be chained;
    // the by-value operand keeps v -= v correct.
    constexpr Vector3& operator+=(Vector3 o) noexcept { return x += o.x, y += o.y, z += o.z, *this; }
    constexpr Vector3& operator-=(Vector3 o) noexcept { return x -= o.x, y -= o.y, z -= o.z, *this; }
    constexpr Vector3& operator*=(float s) noexcept { return x *= s, y *= s, z *= s, *this; }
    constexpr Vector3& operator/=(float s) noexcept { return x /= s, y /= s, z /= s, *this; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) noexcept
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) noexcept
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3 operator*(Vector3 a, float s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 a) noexcept { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator/(Vector3 a, float s) noexcept { return {a.x / s, a.y / s, a.z / s}; }

    // Exact member-wise equality.
    friend constexpr bool operator==(Vector3, Vector3) noexcept = default;
};

} // namespace Duskvane::Platform
