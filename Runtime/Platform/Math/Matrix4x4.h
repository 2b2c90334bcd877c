#pragma once
// A single-precision 4x4 matrix acting on column vectors (p' = M * p, translation in the last
// column): object-to-world transforms, instance matrices and shader matrix values.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"

#include <array>

namespace Duskvane::Platform
{

struct Matrix4x4
{
    // Column-major storage: element (row r, column c) is m[c * 4 + r], the layout the
    // shaders upload as is.
    std::array<float, 16> m{};

    // --- construction ------------------------------------------------------------------
    static constexpr Matrix4x4 Zero() noexcept { return {}; }
    static constexpr Matrix4x4 Identity() noexcept
    {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    // Translate * Rotate * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) noexcept;
    static Matrix4x4 Translate(Vector3 offset) noexcept;
    static Matrix4x4 Rotate(Quaternion rotation) noexcept;
    static Matrix4x4 Scale(Vector3 scale) noexcept;
    // From four columns.
    static constexpr Matrix4x4 FromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) noexcept
    {
        return {
            {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w}};
    }

    // --- elements ----------------------------------------------------------------------
    constexpr float At(int row, int column) const noexcept
    {
        return m[static_cast<size_t>(column * 4 + row)];
    }
    constexpr float& At(int row, int column) noexcept { return m[static_cast<size_t>(column * 4 + row)]; }
    constexpr Vector4 Column(int c) const noexcept { return {At(0, c), At(1, c), At(2, c), At(3, c)}; }
    constexpr Vector4 Row(int r) const noexcept { return {At(r, 0), At(r, 1), At(r, 2), At(r, 3)}; }
    constexpr void SetColumn(int c, Vector4 v) noexcept
    {
        At(0, c) = v.x;
        At(1, c) = v.y;
        At(2, c) = v.z;
        At(3, c) = v.w;
    }
    // The translation part (last column).
    constexpr Vector3 Translation() const noexcept { return {m[12], m[13], m[14]}; }

    // --- algebra -----------------------------------------------------------------------
    Matrix4x4 Transposed() const noexcept;
    float Determinant() const noexcept;
    // The general inverse; the zero matrix when this one is singular (determinant 0 or not
    // finite), so callers can test for it instead of carrying infinities.
    Matrix4x4 Inverse() const noexcept;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept;
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v) noexcept;

    // --- transforms --------------------------------------------------------------------
    // An affine point: the upper 3x4 part applied, no perspective divide.
    Vector3 TransformPoint(Vector3 p) const noexcept;
    // A direction: the upper 3x3 part only (no translation).
    Vector3 TransformDirection(Vector3 d) const noexcept;

    // Exact member-wise equality.
    friend bool operator==(const Matrix4x4&, const Matrix4x4&) noexcept = default;
};

} // namespace Duskvane::Platform
