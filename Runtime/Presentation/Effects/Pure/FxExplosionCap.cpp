/*
 * Tracks busy slots purely by end time, so slots come free as the caller's clock advances, without
 * a release call. If that clock restarts lower, old end times keep slots busy until Clear.
 */
#include "Presentation/Effects/Pure/FxExplosionCap.h"

#include <algorithm>
#include <limits>

namespace Duskvane::Presentation
{

FxExplosionCap::FxExplosionCap(int32_t limit) : _endTimes(static_cast<size_t>(std::max(limit, 1)))
{
    Clear();
}

void FxExplosionCap::Clear() noexcept
{
    std::fill(_endTimes.begin(), _endTimes.end(), -std::numeric_limits<float>::infinity());
}

int32_t FxExplosionCap::ActiveAt(float now) const noexcept
{
    return static_cast<int32_t>(
        std::count_if(_endTimes.begin(), _endTimes.end(), [now](float end) { return end > now; }));
}

bool FxExplosionCap::TryAcquire(float now, float seconds) noexcept
{
    for (float& end : _endTimes)
    {
        // An end equal to now counts as free, matching ActiveAt.
        if (end > now)
            continue;
        end = now + std::max(seconds, 0.0f);
        return true;
    }
    return false;
}

} // namespace Duskvane::Presentation
