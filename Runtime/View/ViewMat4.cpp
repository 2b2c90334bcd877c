/*
 * Builds, combines, inverts and compares 4 x 4 double matrices whose translation sits in the
 * fourth column. Elements flattens the named members row by row, and the indexed operations rely
 * on that order, with element (row, col) at row x 4 + col. Nothing is cached, so each result
 * reflects the members as they are at the call.
 */
#include "View/ViewMat4.h"

#include "Contracts/DoubleHash.h"
#include "Contracts/Text.h"

#include <array>
#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

std::array<double, 16> Elements(const ViewMat4& m) noexcept
{
    return {m.M00, m.M01, m.M02, m.M03, m.M10, m.M11, m.M12, m.M13,
            m.M20, m.M21, m.M22, m.M23, m.M30, m.M31, m.M32, m.M33};
}

} // namespace

// Row 1, column 3 is index 7, which is M13; an index outside 0..15 answers NaN instead of reading
// past the array.
double ViewMat4::Get(int row, int col) const noexcept
{
    const long index = static_cast<long>(row) * 4 + static_cast<long>(col);
    if (index < 0 || index > 15)
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return Elements(*this)[static_cast<size_t>(index)];
}

ViewMat4 ViewMat4::Translation(const ViewVec3& t) noexcept
{
    ViewMat4 m = Identity;
    m.M03 = t.X;
    m.M13 = t.Y;
    m.M23 = t.Z;
    return m;
}

// For column vectors the product applies b first and then a, so the order of the arguments
// matters.
ViewMat4 ViewMat4::Multiply(const ViewMat4& a, const ViewMat4& b) noexcept
{
    const std::array<double, 16> x = Elements(a);
    const std::array<double, 16> y = Elements(b);
    std::array<double, 16> r{};
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                sum += x[static_cast<size_t>(row * 4 + k)] * y[static_cast<size_t>(k * 4 + col)];
            }
            r[static_cast<size_t>(row * 4 + col)] = sum;
        }
    }
    return {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]};
}

double ViewMat4::Determinant3x3() const noexcept
{
    return M00 * (M11 * M22 - M12 * M21) - M01 * (M10 * M22 - M12 * M20) + M02 * (M10 * M21 - M11 * M20);
}

// Divides the cofactors of the 3 x 3 part by its determinant, then carries the translation back
// through the result. A uniform scale of 2 with an x offset of 6 inverts to a scale of 0.5 and an
// offset of -3. The bottom row is taken to be 0, 0, 0, 1 without a check.
bool ViewMat4::TryInverseAffine(ViewMat4& inverse) const noexcept
{
    const double det = Determinant3x3();
    // Rejects NaN, infinite and vanishing determinants; the caller then gets Identity and must
    // look at the return value to tell.
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-300))
    {
        inverse = Identity;
        return false;
    }
    const double inv = 1.0 / det;
    const double r00 = (M11 * M22 - M12 * M21) * inv;
    const double r01 = (M02 * M21 - M01 * M22) * inv;
    const double r02 = (M01 * M12 - M02 * M11) * inv;
    const double r10 = (M12 * M20 - M10 * M22) * inv;
    const double r11 = (M00 * M22 - M02 * M20) * inv;
    const double r12 = (M02 * M10 - M00 * M12) * inv;
    const double r20 = (M10 * M21 - M11 * M20) * inv;
    const double r21 = (M01 * M20 - M00 * M21) * inv;
    const double r22 = (M00 * M11 - M01 * M10) * inv;
    // The new matrix is complete before it is assigned, so a matrix may be inverted into itself.
    inverse = ViewMat4(r00, r01, r02, -(r00 * M03 + r01 * M13 + r02 * M23), r10, r11, r12,
                       -(r10 * M03 + r11 * M13 + r12 * M23), r20, r21, r22, -(r20 * M03 + r21 * M13 + r22 * M23),
                       0.0, 0.0, 0.0, 1.0);
    return true;
}

bool ViewMat4::Equals(const ViewMat4& other) const noexcept
{
    const std::array<double, 16> a = Elements(*this);
    const std::array<double, 16> b = Elements(other);
    for (size_t i = 0; i < 16; ++i)
    {
        if (!SameDouble(a[i], b[i]))
        {
            return false;
        }
    }
    return true;
}

// Mixes only three diagonal elements and the translation. Matrices that differ just in M00 usually
// differ in hash, but those that differ just in M01 share one, and Equals has to tell them apart.
int32_t ViewMat4::GetHashCode() const noexcept
{
    uint32_t hash = static_cast<uint32_t>(HashDouble(M00));
    for (const double next : {M11, M22, M33, M03, M13, M23})
    {
        hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(next));
    }
    return static_cast<int32_t>(hash);
}

std::string ViewMat4::ToString() const
{
    const std::array<double, 16> e = Elements(*this);
    std::string text = "[";
    for (size_t i = 0; i < 16; ++i)
    {
        if (i > 0)
        {
            // A semicolon comes before elements 4, 8 and 12, marking the start of each new row.
            text += (i % 4 == 0) ? "; " : " ";
        }
        text += Trimmed(e[i], 4);
    }
    text += "]";
    return text;
}

} // namespace Duskvane::View
