#pragma once
// A 4x4 double matrix of the view maths, stored row by row: the element in row r and column c
// is M<r><c>. Points are column vectors, so the translation lies in M03, M13, M23.

#include "View/ViewVec3.h"

#include <cstdint>
#include <string>

namespace Duskvane::View
{

struct ViewMat4
{
    double M00 = 0.0, M01 = 0.0, M02 = 0.0, M03 = 0.0;
    double M10 = 0.0, M11 = 0.0, M12 = 0.0, M13 = 0.0;
    double M20 = 0.0, M21 = 0.0, M22 = 0.0, M23 = 0.0;
    double M30 = 0.0, M31 = 0.0, M32 = 0.0, M33 = 0.0;

    static const ViewMat4 Identity;

    constexpr ViewMat4() noexcept = default;
    // Sixteen values in row order.
    constexpr ViewMat4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                       double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                       double m32, double m33) noexcept
        : M00(m00), M01(m01), M02(m02), M03(m03), M10(m10), M11(m11), M12(m12), M13(m13), M20(m20), M21(m21),
          M22(m22), M23(m23), M30(m30), M31(m31), M32(m32), M33(m33)
    {
    }

    // The element with index row * 4 + col; NaN when that index lies outside 0..15 (the row
    // and column are not checked apart, so (0, 5) is M11).
    double Get(int row, int col) const noexcept;

    // --- Construction and products ----------------------------------------------------------
    static ViewMat4 Translation(const ViewVec3& t) noexcept;
    // The ordinary product a * b, so that (a * b) * p applies b first.
    static ViewMat4 Multiply(const ViewMat4& a, const ViewMat4& b) noexcept;
    friend ViewMat4 operator*(const ViewMat4& a, const ViewMat4& b) noexcept { return Multiply(a, b); }

    // --- Transforms -------------------------------------------------------------------------
    // The product with (x, y, z, 1), divided by w unless w is 1, 0 or NaN.
    ViewVec3 TransformPoint(const ViewVec3& p) const noexcept
    {
        const double x = M00 * p.X + M01 * p.Y + M02 * p.Z + M03;
        const double y = M10 * p.X + M11 * p.Y + M12 * p.Z + M13;
        const double z = M20 * p.X + M21 * p.Y + M22 * p.Z + M23;
        const double w = M30 * p.X + M31 * p.Y + M32 * p.Z + M33;
        // w != w: NaN, without a library call on the per-vertex path.
        if (w == 1.0 || w == 0.0 || w != w)
        {
            return {x, y, z};
        }
        return {x / w, y / w, z / w};
    }
    // The upper-left 3x3 part only.
    ViewVec3 TransformVector(const ViewVec3& v) const noexcept
    {
        return {M00 * v.X + M01 * v.Y + M02 * v.Z, M10 * v.X + M11 * v.Y + M12 * v.Z,
                M20 * v.X + M21 * v.Y + M22 * v.Z};
    }
    double Determinant3x3() const noexcept;
    // The affine inverse when |det3x3| > 1e-300 and finite; otherwise Identity and false.
    bool TryInverseAffine(ViewMat4& inverse) const noexcept;

    // --- Equality and text ------------------------------------------------------------------
    // All sixteen elements under NaN-equals-NaN and +0-equals--0; the hash agrees.
    bool Equals(const ViewMat4& other) const noexcept;
    // Combines M00, M11, M22, M33, M03, M13, M23 in that order, each step * 397 ^ next.
    int32_t GetHashCode() const noexcept;
    // "[a b c d; e f g h; ...]" with at most four decimals each.
    std::string ToString() const;
};

inline constexpr ViewMat4 ViewMat4::Identity{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                             0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

} // namespace Duskvane::View
