#pragma once
// Names one start of a cue: the voice it got and the start's serial, so a later stop or query
// cannot touch a newer cue that has since taken the same voice. The default handle (0, 0) is
// no start at all.

#include <cstdint>
#include <string>

namespace Duskvane::Audio
{

struct CueHandle
{
    int32_t Voice = 0;
    // 1 or more for a real start.
    int32_t Serial = 0;

    constexpr CueHandle() noexcept = default;
    constexpr CueHandle(int32_t voice, int32_t serial) noexcept : Voice(voice), Serial(serial) {}

    constexpr bool IsValid() const noexcept { return Serial > 0; }
    constexpr bool Equals(const CueHandle& other) const noexcept
    {
        return Voice == other.Voice && Serial == other.Serial;
    }
    friend constexpr bool operator==(const CueHandle&, const CueHandle&) = default;

    // (Voice * 397) ^ Serial, wrapping.
    int32_t GetHashCode() const noexcept;
    // "cue#none" for no start, else "cue#<serial>@voice<voice>".
    std::string ToString() const;
};

} // namespace Duskvane::Audio
