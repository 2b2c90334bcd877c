/*
 * Builds, combines, inverts and applies 4x4 transforms. The builders put the axes in the first
 * three columns and the translation in the fourth, and the multiply and transform functions read
 * elements by that same row and column convention. Determinant and Inverse share one set of 2x2
 * minors, so both work from the same double-precision determinant.
 */
#include "Platform/Math/Matrix4x4.h"

#include <cmath>

namespace Duskvane::Platform
{

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) noexcept
{
    // Each column is where a unit axis ends up, already scaled. A 90 degree yaw with scale.x = 2
    // sends +X to (0, 0, -2). The rotation must be unit length, or its own size leaks into the
    // columns.
    const Vector3 r = rotation.Rotate(Vector3::Right()) * scale.x;
    const Vector3 u = rotation.Rotate(Vector3::Up()) * scale.y;
    const Vector3 f = rotation.Rotate(Vector3::Forward()) * scale.z;
    // The w of 0 keeps axes unaffected by translation, while the 1 lets position move points.
    return FromColumns({r, 0.0f}, {u, 0.0f}, {f, 0.0f}, {position, 1.0f});
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) noexcept
{
    Matrix4x4 r = Identity();
    // Column 3 starts at index 3 * 4 = 12, so these are its rows 0 to 2.
    r.m[12] = offset.x;
    r.m[13] = offset.y;
    r.m[14] = offset.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion rotation) noexcept
{
    return TRS(Vector3::Zero(), rotation, Vector3::One());
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) noexcept
{
    Matrix4x4 r = Identity();
    // Diagonal elements lie five apart in column-major storage: 0, 5, 10 and 15.
    r.m[0] = scale.x;
    r.m[5] = scale.y;
    r.m[10] = scale.z;
    return r;
}

Matrix4x4 Matrix4x4::Transposed() const noexcept
{
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            t.At(c, r) = At(r, c);
        }
    }
    return t;
}

namespace
{

// The cofactor matrix pieces shared by Determinant and Inverse (the 2x2 minors of the lower
// and upper row pairs), computed in double so a near-singular transform keeps its digits.
struct Minors
{
    double s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
};

Minors MinorsOf(const Matrix4x4& a) noexcept
{
    auto e = [&a](int r, int c) { return static_cast<double>(a.At(r, c)); };
    Minors n{};
    // The s values come from rows 0 and 1, over the column pairs 01, 02, 03, 12, 13, 23 in that
    // order.
    n.s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    n.s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    n.s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    n.s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    n.s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    n.s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    // The c values use the same column pairs on rows 2 and 3, so c5 covers columns 2 and 3.
    n.c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    n.c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    n.c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    n.c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    n.c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    n.c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    return n;
}

double DeterminantOf(const Minors& n) noexcept
{
    // Each upper minor is paired with the lower one over the two other columns, s0 with c5 for
    // instance. For Scale(2, 4, 5), s0 = 8 and c5 = 5 give 40.
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

} // namespace

float Matrix4x4::Determinant() const noexcept
{
    // Narrowing to float can give 0 for a matrix that Inverse still inverts: a uniform scale of
    // 1e-16 has determinant 1e-48.
    return static_cast<float>(DeterminantOf(MinorsOf(*this)));
}

Matrix4x4 Matrix4x4::Inverse() const noexcept
{
    const Minors n = MinorsOf(*this);
    const double det = DeterminantOf(n);
    // The test is for exact zero, without tolerance, so nearly singular matrices are still
    // inverted and may yield very large elements.
    if (det == 0.0 || !std::isfinite(det))
    {
        return Zero();
    }
    const double k = 1.0 / det;
    auto e = [this](int r, int c) { return static_cast<double>(At(r, c)); };
    Matrix4x4 r;
    // Each element is a signed cofactor, taken from the transposed position, over the determinant.
    // For Scale(2, 4, 5) this one is 4 * 5 / 40 = 0.5.
    r.At(0, 0) = static_cast<float>((e(1, 1) * n.c5 - e(1, 2) * n.c4 + e(1, 3) * n.c3) * k);
    r.At(0, 1) = static_cast<float>((-e(0, 1) * n.c5 + e(0, 2) * n.c4 - e(0, 3) * n.c3) * k);
    r.At(0, 2) = static_cast<float>((e(3, 1) * n.s5 - e(3, 2) * n.s4 + e(3, 3) * n.s3) * k);
    r.At(0, 3) = static_cast<float>((-e(2, 1) * n.s5 + e(2, 2) * n.s4 - e(2, 3) * n.s3) * k);
    r.At(1, 0) = static_cast<float>((-e(1, 0) * n.c5 + e(1, 2) * n.c2 - e(1, 3) * n.c1) * k);
    r.At(1, 1) = static_cast<float>((e(0, 0) * n.c5 - e(0, 2) * n.c2 + e(0, 3) * n.c1) * k);
    r.At(1, 2) = static_cast<float>((-e(3, 0) * n.s5 + e(3, 2) * n.s2 - e(3, 3) * n.s1) * k);
    r.At(1, 3) = static_cast<float>((e(2, 0) * n.s5 - e(2, 2) * n.s2 + e(2, 3) * n.s1) * k);
    r.At(2, 0) = static_cast<float>((e(1, 0) * n.c4 - e(1, 1) * n.c2 + e(1, 3) * n.c0) * k);
    r.At(2, 1) = static_cast<float>((-e(0, 0) * n.c4 + e(0, 1) * n.c2 - e(0, 3) * n.c0) * k);
    r.At(2, 2) = static_cast<float>((e(3, 0) * n.s4 - e(3, 1) * n.s2 + e(3, 3) * n.s0) * k);
    r.At(2, 3) = static_cast<float>((-e(2, 0) * n.s4 + e(2, 1) * n.s2 - e(2, 3) * n.s0) * k);
    r.At(3, 0) = static_cast<float>((-e(1, 0) * n.c3 + e(1, 1) * n.c1 - e(1, 2) * n.c0) * k);
    r.At(3, 1) = static_cast<float>((e(0, 0) * n.c3 - e(0, 1) * n.c1 + e(0, 2) * n.c0) * k);
    r.At(3, 2) = static_cast<float>((-e(3, 0) * n.s3 + e(3, 1) * n.s1 - e(3, 2) * n.s0) * k);
    r.At(3, 3) = static_cast<float>((e(2, 0) * n.s3 - e(2, 1) * n.s1 + e(2, 2) * n.s0) * k);
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept
{
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
    {
        for (int row = 0; row < 4; ++row)
        {
            // Row of a times column of b, so the product applies b to a vector first and a second;
            // swapping the operands changes the result.
            r.At(row, c) = a.At(row, 0) * b.At(0, c) + a.At(row, 1) * b.At(1, c) + a.At(row, 2) * b.At(2, c) +
                           a.At(row, 3) * b.At(3, c);
        }
    }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) noexcept
{
    return {a.At(0, 0) * v.x + a.At(0, 1) * v.y + a.At(0, 2) * v.z + a.At(0, 3) * v.w,
            a.At(1, 0) * v.x + a.At(1, 1) * v.y + a.At(1, 2) * v.z + a.At(1, 3) * v.w,
            a.At(2, 0) * v.x + a.At(2, 1) * v.y + a.At(2, 2) * v.z + a.At(2, 3) * v.w,
            a.At(3, 0) * v.x + a.At(3, 1) * v.y + a.At(3, 2) * v.z + a.At(3, 3) * v.w};
}

Vector3 Matrix4x4::TransformPoint(Vector3 p) const noexcept
{
    // Equals the Vector4 product with w = 1, except that the bottom row is ignored, so a
    // projection matrix needs that product and a divide by w.
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vector3 Matrix4x4::TransformDirection(Vector3 d) const noexcept
{
    // The result is not normalised: any scale in the matrix also changes the direction's length.
    return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
            At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
            At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

} // namespace Duskvane::Platform
