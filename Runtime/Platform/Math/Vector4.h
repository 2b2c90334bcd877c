#pragma once
// A single-precision 4-component vector: shader vector properties, tangents and homogeneous
// points.

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() noexcept = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    // A 3D value with the given fourth component (1 for a point, 0 for a direction).
    constexpr Vector4(Vector3 v, float w_) noexcept : x(v.x), y(v.y), z(v.z), w(w_) {}

    static constexpr Vector4 Zero() noexcept { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // The first three components.
    constexpr Vector3 Xyz() const noexcept { return {x, y, z}; }

    static constexpr float Dot(Vector4 a, Vector4 b) noexcept
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    constexpr Vector4 operator-() const noexcept { return {-x, -y, -z, -w}; }
    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) noexcept
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) noexcept
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator*(Vector4 a, float s) noexcept
    {
        return {a.x * s, a.y * s, a.z * s, a.w * s};
    }
    friend constexpr Vector4 operator*(float s, Vector4 a) noexcept
    {
        return {a.x * s, a.y * s, a.z * s, a.w * s};
    }

    // Exact member-wise equality.
    friend constexpr bool operator==(Vector4, Vector4) noexcept = default;
};

} // namespace Duskvane::Platform
