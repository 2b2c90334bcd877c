#pragma once
// The short lessons of a first match, one at a time and in order: grow alloy with an
// Extractor, build a Foundry, produce units, then go for the relay. Each hint stays until the
// player has done what it asks; a two-second gap of silence follows each step so that one
// hint does not replace the next under the player's eyes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::App
{

class MatchHints
{
public:
    enum class Hint : uint8_t
    {
        Extractor = 0,
        Foundry = 1,
        Produce = 2,
        Relay = 3,
        Done = 4,
    };

    static constexpr float GapSeconds = 2.0f;
    static constexpr float RelayHintSeconds = 25.0f;

    Hint Current = Hint::Extractor;

    void Reset() noexcept;
    // Remembers how many combat units the player starts with (none recorded without a battle).
    void BeginMatch(const ISimulationView* sim);
    // The hint to show now, or none: without a battle, before BeginMatch, during a gap and
    // once every hint was taught.
    std::optional<std::string_view> Update(const ISimulationView* sim, float now);

    // None for Done (and values outside the list).
    static std::optional<std::string_view> Text(Hint hint) noexcept;

    // The player's Skimmers, Bulwarks and Lancers.
    static int32_t CountUnits(const ISimulationView& sim);
    // A player reservation that is not a construction site.
    static bool HasProduction(const ISimulationView& sim);
    // A player Foundry that is finished.
    static bool HasReadyFoundry(const ISimulationView& sim);

private:
    std::optional<std::string_view> Advance(float now) noexcept;

    float _gapUntil = -1.0f;
    float _relayShownAt = -1.0f;
    int32_t _unitsAtStart = -1;
};

// The member's name, or its decimal number for a value outside the list.
std::string ToString(MatchHints::Hint hint);

} // namespace Duskvane::App
