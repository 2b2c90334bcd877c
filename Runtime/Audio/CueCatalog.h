#pragma once
// The fixed table of the game's cues with their cooldown, volume and priority, and the tuning
// an id outside the table gets. Built once, before first use; read-only afterwards.

#include "Audio/CueSpec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Duskvane::Audio
{

class CueCatalog
{
public:
    static constexpr int32_t Count = 38;
    static constexpr float DefaultCooldownSeconds = 0.03f;
    static constexpr float DefaultVolume = 1.0f;
    static constexpr int32_t DefaultPriority = 50;

    // The tuning at a table index; an index outside 0..Count - 1 is an ArgumentOutOfRangeError
    // ("index").
    static const CueSpec& Get(int32_t index);
    // The first index whose id equals `cueId` exactly (case-sensitive); -1 for none or an id
    // outside the table.
    static int32_t IndexOf(std::optional<std::string_view> cueId) noexcept;
    // The table's tuning, or for any other id that id with the default tuning.
    static CueSpec GetOrDefault(std::string_view cueId);

private:
    static const std::array<CueSpec, Count>& Specs();
};

} // namespace Duskvane::Audio
