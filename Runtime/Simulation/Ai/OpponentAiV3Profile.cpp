/*
 * Holds the two fixed tunings of the computer player and picks one by difficulty. Each is a
 * function-local static handed out by reference, so every caller shares one object and an AI can
 * keep a pointer to it.
 */
#include "Simulation/Ai/OpponentAiV3Profile.h"

#include <utility>

namespace Duskvane
{

// Stores the arguments unchanged. They are matched by position and nearly all are int32_t, so two
// swapped values still compile; a new parameter means updating both calls below.
OpponentAiV3Profile::OpponentAiV3Profile(std::string name, int32_t wrightsKept, int32_t firstWaveTick,
                                         int32_t waveMinUnits, int32_t waveCapUnits, int32_t waveTimerTicks,
                                         bool escalateOnePerWave, bool raids, int32_t raidsFromTick,
                                         int32_t barrageFromTick, int32_t uplinkAttemptArmyPermille,
                                         int32_t decisionPeriodMultiplier, int32_t armyCap,
                                         int32_t queueTarget, int32_t foundries, int32_t homeGuard,
                                         int32_t expandMinArmy)
    : _name(std::move(name)), _wrightsKept(wrightsKept), _firstWaveTick(firstWaveTick),
      _waveMinUnits(waveMinUnits), _waveCapUnits(waveCapUnits), _waveTimerTicks(waveTimerTicks),
      _escalateOnePerWave(escalateOnePerWave), _raids(raids), _raidsFromTick(raidsFromTick),
      _barrageFromTick(barrageFromTick), _uplinkAttemptArmyPermille(uplinkAttemptArmyPermille),
      _decisionPeriodMultiplier(decisionPeriodMultiplier), _armyCap(armyCap), _queueTarget(queueTarget),
      _foundries(foundries), _homeGuard(homeGuard), _expandMinArmy(expandMinArmy)
{
}

// Decision period multiplier 6, with waves of 4 to 6 units from tick 6000.
const OpponentAiV3Profile& OpponentAiV3Profile::Novice()
{
    // Built on first use, so no other static's initialisation can see it half made.
    static const OpponentAiV3Profile novice("Novice", 1, 6000, 4, 6, 2400, true, false, -1, 9600, 0, 6, 20, 1,
                                            1, 1, 4);
    return novice;
}

const OpponentAiV3Profile& OpponentAiV3Profile::Standard()
{
    // Raids are on from tick 4800, the barrage tick is -1, and the uplink army threshold of 1200
    // permille means 1.2 times.
    static const OpponentAiV3Profile standard("Standard", 2, 3600, 6, 12, 1800, false, true, 4800, -1, 1200,
                                              1, 30, 2, 2, 2, 2);
    return standard;
}

const OpponentAiV3Profile& OpponentAiV3Profile::For(Duskvane::Difficulty difficulty)
{
    // Any value other than Standard, even one outside the enum, falls back to Novice.
    return difficulty == Duskvane::Difficulty::Standard ? Standard() : Novice();
}

} // namespace Duskvane
