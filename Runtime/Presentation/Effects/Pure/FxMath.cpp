#include "Presentation/Effects/Pure/FxMath.h"

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// A double's integer value, or the most negative integer for anything outside the int range
// (infinities and NaN included): converting those directly would be undefined behaviour.
int32_t ToFrameIndex(double m) noexcept
{
    if (!(m >= -2147483648.0 && m < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(m);
}

} // namespace

int32_t FxMath::TruncateToInt(double v) noexcept
{
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t FxMath::FlipbookFrame(float age, int32_t frames, float fps, bool loop) noexcept
{
    if (!(age > 0.0f) || frames < 2 || !(fps > 0.0f))
        return 0;
    const double f = std::floor(static_cast<double>(age) * static_cast<double>(fps));
    if (!loop)
    {
        if (f >= static_cast<double>(frames - 1))
            return frames - 1;
        return static_cast<int32_t>(f);
    }
    const double count = static_cast<double>(frames);
    const double m = f - std::floor(f / count) * count;
    const int32_t i = ToFrameIndex(m);
    if (i < 0)
        return 0;
    return i < frames ? i : frames - 1;
}

} // namespace Duskvane::Presentation
