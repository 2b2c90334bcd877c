#pragma once
// The numbers the HUD plaque shows, read from the battle once per frame: the player's alloy
// and its rate, the unit slots, the time left, the relay's capture progress and whether it is
// contested, and whether there is an opponent to beat.

#include <cstdint>
#include <string_view>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::App
{

struct HudModel
{
    static constexpr int32_t UnitCapValue = 12;
    static constexpr int32_t TicksPerSecond = 20;
    static constexpr int32_t AlloyPerExtractorPerMinute = 120;
    static constexpr int32_t AlloyFromCorePerMinute = 60;
    // Used when the scenario gives no positive capture time, or there is no scenario.
    static constexpr int32_t DefaultCaptureTicks = 900;

    static constexpr std::string_view CaptureObjective = "Capture the relay";
    static constexpr std::string_view ContestedObjective = "Relay contested - clear it";
    static constexpr std::string_view RivalObjective = "Hold the relay 45 s or destroy the rival Core";

    int32_t Alloy = 0;
    int32_t AlloyPerMinute = 0;
    int32_t UnitsUsed = 0;
    int32_t UnitCap = 0;
    int32_t SecondsLeft = 0;
    float RelayProgress01 = 0.0f;
    bool RelayContested = false;
    bool HasOpponent = false;

    // All zero without a battle.
    static HudModel From(const ISimulationView* sim);

    // The objective line; the tutorial always asks for the relay.
    std::string_view Objective(bool tutorial) const noexcept;
};

} // namespace Duskvane::App
