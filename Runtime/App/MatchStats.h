#pragma once
// What the player did in one match, counted from the battle's events, and the results card
// composed from it when the match is over.

#include "Contracts/Enums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Duskvane
{
struct SimEvent;
}

namespace Duskvane::App
{

class MatchStats
{
public:
    static constexpr int32_t TicksPerSecond = 20;

    int32_t UnitsBuilt = 0;
    int32_t UnitsLost = 0;
    int32_t EnemiesDestroyed = 0;
    int32_t StructuresBuilt = 0;
    // -1 until the match ends.
    int32_t EndTick = -1;

    void Reset() noexcept;
    void Consume(const SimEvent& event) noexcept;

    // Outcome and reason, the match time with what was built, lost and destroyed, and how to
    // play again, on three lines.
    std::string Summary(bool won, MatchResult result) const;

    // Why the match ended, in the player's words; none for a result without one.
    static std::optional<std::string_view> Reason(MatchResult result) noexcept;
};

} // namespace Duskvane::App
