/*
 * Hashes and prints handles; the hash multiplies as unsigned so that it wraps, for example voice 2
 * with serial 5 gives 794 ^ 5 = 799.
 */
#include "Audio/CueHandle.h"

namespace Duskvane::Audio
{

int32_t CueHandle::GetHashCode() const noexcept
{
    const uint32_t voice = static_cast<uint32_t>(Voice) * 397u;
    return static_cast<int32_t>(voice ^ static_cast<uint32_t>(Serial));
}

std::string CueHandle::ToString() const
{
    if (Serial <= 0)
    {
        return "cue#none";
    }
    return "cue#" + std::to_string(Serial) + "@voice" + std::to_string(Voice);
}

} // namespace Duskvane::Audio
