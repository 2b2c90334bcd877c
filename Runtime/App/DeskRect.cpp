/*
 * Builds, merges and tests axis-aligned desk rectangles, with IsUsable deciding which ones may
 * shape a union.
 */
#include "App/DeskRect.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::App
{

DeskRect DeskRect::Centred(double u, double v, double sizeU, double sizeV) noexcept
{
    return {u - sizeU / 2.0, v - sizeV / 2.0, u + sizeU / 2.0, v + sizeV / 2.0};
}

DeskRect DeskRect::Union(const DeskRect& a, const DeskRect& b) noexcept
{
    // Without this test a default, all-zero rectangle would stretch the bounds to the origin. When
    // neither is usable, the result is b and stays unusable.
    if (!a.IsUsable())
    {
        return b;
    }
    if (!b.IsUsable())
    {
        return a;
    }
    return {std::fmin(a.MinU, b.MinU), std::fmin(a.MinV, b.MinV), std::fmax(a.MaxU, b.MaxU),
            std::fmax(a.MaxV, b.MaxV)};
}

bool DeskRect::IsUsable() const noexcept
{
    // An infinite bound can pass the size comparisons, so it needs its own test.
    return MaxU > MinU && MaxV > MinV && !std::isinf(MinU) && !std::isinf(MinV) && !std::isinf(MaxU) &&
           !std::isinf(MaxV);
}

bool DeskRect::Contains(const DeskRect& other, double eps) const noexcept
{
    return other.MinU >= MinU - eps && other.MinV >= MinV - eps && other.MaxU <= MaxU + eps &&
           other.MaxV <= MaxV + eps;
}

std::string DeskRect::ToString() const
{
    return Fixed(MinU, 4) + "," + Fixed(MinV, 4) + "," + Fixed(MaxU, 4) + "," + Fixed(MaxV, 4);
}

} // namespace Duskvane::App
