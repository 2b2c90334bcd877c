/*
 * Stores a pair of floats and works on it by value, with no shared state. Operations that need a
 * square root call std::sqrt and are plain inline functions; the others are constexpr and can be
 * used in constant expressions. Normalized is the one that guards its divisor, so scalar division
 * by zero follows the ordinary float rules.
 */
#pragma once
// A single-precision 2D vector: screen points, texture coordinates and table-plane values.

#include <cmath>

namespace Duskvane::Platform
{

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() noexcept = default;
    constexpr Vector2(float x_, float y_) noexcept : x(x_), y(y_) {}

    // --- constants ---------------------------------------------------------------------
    static constexpr Vector2 Zero() noexcept { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() noexcept { return {1.0f, 1.0f}; }

    // --- measures ----------------------------------------------------------------------
    float Length() const noexcept { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths, but the limit must be squared too: (3, 4)
    // gives 25, to be tested against 5 * 5.
    constexpr float LengthSquared() const noexcept { return x * x + y * y; }

    // Unit vector in the same direction; zero for a vector too short to have one.
    Vector2 Normalized() const noexcept
    {
        const float length = Length();
        // Written as a negated test so that a NaN length also returns zero instead of spreading.
        // Above the limit, (3, 4) has length 5 and becomes (0.6, 0.8).
        if (!(length > 1e-5f))
        {
            return Zero();
        }
        return {x / length, y / length};
    }

    static constexpr float Dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) noexcept
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    // a + (b - a) * t, t clamped to [0, 1].
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) noexcept
    {
        // A t of 1.5 becomes 1 and gives b; a NaN t fails both comparisons and passes through into
        // the result.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }

    // --- arithmetic --------------------------------------------------------------------
    constexpr Vector2 operator-() const noexcept { return {-x, -y}; }
    // The operand is a copy, so v -= v still subtracts the old y after x has changed.
    constexpr Vector2& operator+=(Vector2 o) noexcept { return x += o.x, y += o.y, *this; }
    constexpr Vector2& operator-=(Vector2 o) noexcept { return x -= o.x, y -= o.y, *this; }
    constexpr Vector2& operator*=(float s) noexcept { return x *= s, y *= s, *this; }
    constexpr Vector2& operator/=(float s) noexcept { return x /= s, y /= s, *this; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) noexcept { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 a) noexcept { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator/(Vector2 a, float s) noexcept { return {a.x / s, a.y / s}; }

    // Exact member-wise equality; use Approximately-style tests where rounding matters.
    friend constexpr bool operator==(Vector2, Vector2) noexcept = default;
};

} // namespace Duskvane::Platform
