#pragma once
// A single-precision rotation quaternion in the engine frame (Y up, left-handed): a positive
// angle about an axis turns clockwise when looking along the axis, so a positive yaw about
// Up turns +X toward -Z.

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() noexcept = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}

    // --- construction ------------------------------------------------------------------
    static constexpr Quaternion Identity() noexcept { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // A turn of `degrees` about `axis` (normalised here); a zero axis gives the identity.
    static Quaternion AngleAxis(float degrees, Vector3 axis) noexcept;

    // Euler angles in degrees, applied about Z first, then X, then Y (all about the parent's
    // axes), i.e. AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) noexcept;
    static Quaternion Euler(Vector3 degrees) noexcept { return Euler(degrees.x, degrees.y, degrees.z); }

    // The rotation that turns +Z onto `forward` and +Y as close to `up` as it can go. A zero
    // forward gives the identity; an up parallel to forward gives the shortest turn from +Z.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) noexcept;

    // The shortest turn that carries direction `from` onto direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to) noexcept;

    // --- interpolation and measures ----------------------------------------------------

    // Spherical interpolation along the shorter arc, t clamped to [0, 1]; the result is unit
    // length and equals a at t = 0 and b (or -b, the same rotation) at t = 1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) noexcept;

    static constexpr float Dot(Quaternion a, Quaternion b) noexcept
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // The angle in degrees between two rotations (0..180).
    static float Angle(Quaternion a, Quaternion b) noexcept;

    constexpr float LengthSquared() const noexcept { return x * x + y * y + z * z + w * w; }

    // Unit-length copy; the identity for a zero (or NaN) quaternion.
    Quaternion Normalized() const noexcept;

    // The inverse rotation (conjugate over the squared length); identity for a zero value.
    Quaternion Inverse() const noexcept;

    // --- application -------------------------------------------------------------------

    // a * b rotates by b first, then by a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) noexcept
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }

    // The vector rotated by this (unit) quaternion.
    Vector3 Rotate(Vector3 v) const noexcept;
    friend Vector3 operator*(Quaternion q, Vector3 v) noexcept { return q.Rotate(v); }

    // Exact member-wise equality (q and -q are the same rotation but compare unequal).
    friend constexpr bool operator==(Quaternion, Quaternion) noexcept = default;
};

} // namespace Duskvane::Platform
