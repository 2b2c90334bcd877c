#include "UI/UiSurface.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

uint8_t UiSurface::Byte(float v) noexcept
{
    // NaN fails both comparisons of the clamp and would survive it: it reads as 0.
    const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    // nearbyint rounds half to even under the default rounding mode.
    return static_cast<uint8_t>(std::nearbyint(clamped * 255.0f));
}

} // namespace Duskvane::UI
