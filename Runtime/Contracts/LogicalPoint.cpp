#include "Contracts/LogicalPoint.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane
{

namespace
{

// Rounds metres to millimetres (halves away from zero) and answers false when the result does
// not fit 32 bits; the range test is made on the double because converting an out-of-range
// double to an integer is undefined.
bool TryMillimetres(double meters, int32_t& millimetres) noexcept
{
    const double rounded = std::round(meters * 1000.0);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
    {
        return false;
    }
    millimetres = static_cast<int32_t>(rounded);
    return true;
}

} // namespace

bool LogicalPoint::TryFromMeters(double xMeters, double zMeters, LogicalPoint& point) noexcept
{
    point = Zero;
    if (!std::isfinite(xMeters) || !std::isfinite(zMeters))
    {
        return false;
    }
    int32_t x = 0;
    int32_t z = 0;
    if (!TryMillimetres(xMeters, x) || !TryMillimetres(zMeters, z))
    {
        return false;
    }
    point = LogicalPoint(x, z);
    return true;
}

std::string LogicalPoint::ToString() const
{
    return "(" + IntegerText(X) + "mm, " + IntegerText(Z) + "mm)";
}

} // namespace Duskvane
