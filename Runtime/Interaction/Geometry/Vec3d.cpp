/*
 * Implements the parts of the vector that need the maths library, hashing or text. Lengths all
 * come from LengthSquared, and the normalising and angle code share one threshold below which a
 * vector has no usable direction.
 */
#include "Interaction/Geometry/Vec3d.h"

#include "Contracts/DoubleHash.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

constexpr double MinLength = 1e-12;
constexpr double DegreesPerRadian = 57.29577951308232;

} // namespace

double Vec3d::Length() const noexcept
{
    return std::sqrt(LengthSquared());
}

Vec3d Vec3d::Normalized() const noexcept
{
    // Squaring can overflow: a component of 1e200 gives an infinite length, so that finite vector
    // also yields Zero.
    const double length = Length();
    // Written as the positive condition so that a NaN length also gives Zero.
    if (!(length > MinLength && std::isfinite(length)))
    {
        return Zero;
    }
    return *this / length;
}

bool Vec3d::IsFinite() const noexcept
{
    return IsFiniteNumber(X) && IsFiniteNumber(Y) && IsFiniteNumber(Z);
}

bool Vec3d::IsFiniteNumber(double value) noexcept
{
    return std::isfinite(value);
}

double Vec3d::Distance(const Vec3d& a, const Vec3d& b) noexcept
{
    return (a - b).Length();
}

double Vec3d::AngleDegrees(const Vec3d& a, const Vec3d& b) noexcept
{
    const double lengthA = a.Length();
    const double lengthB = b.Length();
    if (!(lengthA > MinLength) || !(lengthB > MinLength))
    {
        return std::nan("");
    }
    // Clamped: rounding can push the quotient of two equal unit vectors just above 1.
    const double cosine = std::clamp(Dot(a, b) / (lengthA * lengthB), -1.0, 1.0);
    // For (1, 0, 0) and (0, 2, 0) the cosine is 0 / (1 * 2) = 0, which gives 90 degrees.
    return std::acos(cosine) * DegreesPerRadian;
}

bool Vec3d::Equals(const Vec3d& other) const noexcept
{
    return SameDouble(X, other.X) && SameDouble(Y, other.Y) && SameDouble(Z, other.Z);
}

bool Vec3d::ApproximatelyEquals(const Vec3d& other, double tolerance) const noexcept
{
    // A NaN difference fails the test, so two equal infinities do not match either, since their
    // difference is NaN.
    return std::abs(X - other.X) <= tolerance && std::abs(Y - other.Y) <= tolerance &&
           std::abs(Z - other.Z) <= tolerance;
}

int32_t Vec3d::GetHashCode() const noexcept
{
    uint32_t hash = static_cast<uint32_t>(HashDouble(X));
    // Multiplying between the steps makes the order of the components count, and unsigned
    // arithmetic lets it wrap.
    hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(Y));
    hash = (hash * 397u) ^ static_cast<uint32_t>(HashDouble(Z));
    return static_cast<int32_t>(hash);
}

std::string Vec3d::ToString() const
{
    return "(" + Trimmed(X, 6) + ", " + Trimmed(Y, 6) + ", " + Trimmed(Z, 6) + ")";
}

} // namespace Duskvane::Interaction
