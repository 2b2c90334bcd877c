#pragma once
// The WCAG 2 contrast ratio of two relative luminances.

#include "Presentation/Terrain/Srgb.h"

#include <algorithm>

namespace Duskvane::Presentation
{

class Wcag
{
public:
    Wcag() = delete;

    // (max + 0.05) / (min + 0.05): 1 to 21 for luminances in [0, 1].
    static double ContrastRatio(double luminanceA, double luminanceB) noexcept
    {
        return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
    }
    static double ContrastRatio(const Srgb& a, const Srgb& b) noexcept
    {
        return ContrastRatio(a.Luminance(), b.Luminance());
    }
};

} // namespace Duskvane::Presentation
