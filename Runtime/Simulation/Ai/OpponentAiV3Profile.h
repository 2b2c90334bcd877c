#pragma once
// The numbers that make the Novice and the Standard v3 opponent differ: builders kept, wave timing
// and size, decision period, army cap, queue target, Foundry count, home guard and the army needed
// before expanding. Immutable; two shared instances, one per difficulty.

#include "Contracts/Enums.h"

#include <cstdint>
#include <string>

namespace Duskvane
{

class OpponentAiV3Profile
{
public:
    // Ticks per second; the tick values of a profile are in ticks of 50 ms.
    static constexpr int32_t Tps = 20;

    // The settings in declaration order.
    OpponentAiV3Profile(std::string name, int32_t wrightsKept, int32_t firstWaveTick, int32_t waveMinUnits,
                        int32_t waveCapUnits, int32_t waveTimerTicks, bool escalateOnePerWave, bool raids,
                        int32_t raidsFromTick, int32_t barrageFromTick, int32_t uplinkAttemptArmyPermille,
                        int32_t decisionPeriodMultiplier, int32_t armyCap, int32_t queueTarget,
                        int32_t foundries, int32_t homeGuard, int32_t expandMinArmy);

    // --- The shared instances ---------------------------------------------------------------------
    static const OpponentAiV3Profile& Novice();
    static const OpponentAiV3Profile& Standard();
    // Standard for the Standard difficulty, Novice for every other value.
    static const OpponentAiV3Profile& For(Duskvane::Difficulty difficulty);

    // --- Settings -------------------------------------------------------------------------------------
    const std::string& Name() const noexcept { return _name; }
    // Builder units kept, built plus queued.
    int32_t WrightsKept() const noexcept { return _wrightsKept; }
    // Earliest tick of the first regular wave.
    int32_t FirstWaveTick() const noexcept { return _firstWaveTick; }
    // Fewest and most units of one regular wave.
    int32_t WaveMinUnits() const noexcept { return _waveMinUnits; }
    int32_t WaveCapUnits() const noexcept { return _waveCapUnits; }
    // Ticks between regular waves.
    int32_t WaveTimerTicks() const noexcept { return _waveTimerTicks; }
    // An Expansions wave does not turn on the Core by itself.
    bool EscalateOnePerWave() const noexcept { return _escalateOnePerWave; }
    // Carried for the tables; no mechanic reads them.
    bool Raids() const noexcept { return _raids; }
    int32_t RaidsFromTick() const noexcept { return _raidsFromTick; }
    int32_t BarrageFromTick() const noexcept { return _barrageFromTick; }
    // Own armed units to enemy units, permille, from which waves take the uplink; 0 = never.
    int32_t UplinkAttemptArmyPermille() const noexcept { return _uplinkAttemptArmyPermille; }
    // The decision period in multiples of the rule set's AI decision period.
    int32_t DecisionPeriodMultiplier() const noexcept { return _decisionPeriodMultiplier; }
    // Production stops at this many armed units, built plus queued.
    int32_t ArmyCap() const noexcept { return _armyCap; }
    // Items each Foundry keeps queued.
    int32_t QueueTarget() const noexcept { return _queueTarget; }
    // Foundries in the build order.
    int32_t Foundries() const noexcept { return _foundries; }
    // Units always left behind when a wave leaves.
    int32_t HomeGuard() const noexcept { return _homeGuard; }
    // Armed units needed before the Extractor goals that wait for an army.
    int32_t ExpandMinArmy() const noexcept { return _expandMinArmy; }

    // The name.
    std::string ToString() const { return _name; }

private:
    std::string _name;
    int32_t _wrightsKept = 0;
    int32_t _firstWaveTick = 0;
    int32_t _waveMinUnits = 0;
    int32_t _waveCapUnits = 0;
    int32_t _waveTimerTicks = 0;
    bool _escalateOnePerWave = false;
    bool _raids = false;
    int32_t _raidsFromTick = 0;
    int32_t _barrageFromTick = 0;
    int32_t _uplinkAttemptArmyPermille = 0;
    int32_t _decisionPeriodMultiplier = 0;
    int32_t _armyCap = 0;
    int32_t _queueTarget = 0;
    int32_t _foundries = 0;
    int32_t _homeGuard = 0;
    int32_t _expandMinArmy = 0;
};

} // namespace Duskvane
