#pragma once
// The tuning a cue starts with: how soon it may repeat, how loud it is and how it ranks when the
// voices run out.

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::Audio
{

struct CueSpec
{
    std::string Id;
    // A start sooner than this after the cue's last start is refused.
    float CooldownSeconds = 0.0f;
    // Factor on the requested volume.
    float Volume = 1.0f;
    // Higher wins a voice.
    int32_t Priority = 0;

    CueSpec() = default;
    CueSpec(std::string_view id, float cooldownSeconds, float volume, int32_t priority)
        : Id(id), CooldownSeconds(cooldownSeconds), Volume(volume), Priority(priority)
    {
    }

    friend bool operator==(const CueSpec&, const CueSpec&) = default;
};

} // namespace Duskvane::Audio
