// The military half of a decision of the v3 opponent: launching regular and uplink-contest waves,
// steering each active wave by its stage, gathering the rest at the staging point and setting the
// AI's mode.

#include "Simulation/Ai/OpponentAiV3.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

namespace
{

constexpr size_t At(int32_t i) noexcept
{
    return static_cast<size_t>(i);
}

// The 64-bit parameter widens a 32-bit radius before the multiplication: 46341 mm squared is
// 2147488281, already past the int32 range.
constexpr int64_t Squared(int64_t mm) noexcept
{
    return mm * mm;
}

constexpr int64_t DefendRadiusSq = Squared(OpponentAiV3::DefendRadiusMm);

} // namespace

// =================================================================================================
// The military step
// =================================================================================================

void OpponentAiV3::Military(Simulation& sim, int32_t tick, const Entity* threat)
{
    // 1. The threat is answered first; only one close to the Core keeps the waves home.
    bool mayLaunch = true;
    if (threat != nullptr)
    {
        Respond(sim, *threat);
        // The comparison is strict, so a threat exactly at the defend radius from the Core still
        // holds back new waves. Active waves are steered below either way.
        mayLaunch = sim.DistanceSquaredTo(threat->Position, *_core) > DefendRadiusSq;
    }
    if (mayLaunch)
    {
        // The regular wave enlists first, so the contest wave can draw only on units it left
        // without a slot.
        TryLaunchWave(sim, tick);
        TryContestUplink(sim, tick);
    }

    // 2. Every active wave, in slot order.
    for (int32_t slot = 0; slot < MaxWaves; ++slot)
    {
        // Slots filled a moment ago are included, so a new wave gets its first orders in the
        // decision that launched it.
        if (_waveNumber[At(slot)] != 0)
        {
            UpdateWave(sim, tick, slot);
        }
    }

    // 3. The rest gather at the staging point.
    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        // Members released by a retreat in the loop above already count as free here.
        if (_mineWave[At(i)] == NoWave && !_tasked[At(i)])
        {
            _pick[At(count++)] = i;
        }
    }
    MoveGroup(sim, count, _staging, MoveToleranceMm, StagingRestToleranceMm);

    // 4. The roster remembers the waves.
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        // SyncRoster stored this scan's ids at the same indices, so only the wave column is
        // rewritten. Without this the next decision would miss the launches and retreats made
        // above.
        _rosterWave[At(i)] = _mineWave[At(i)];
    }

    // 5.
    SetModeAndTarget(threat);
}

// Reduces all activity to one mode and one target by priority: a threat, then a wave at the Core
// stage, then a raid on an Extractor, then contesting, and Expand when no wave sets any of these.
// Among waves of equal rank the highest slot wins, because later slots overwrite earlier ones.
void OpponentAiV3::SetModeAndTarget(const Entity* threat)
{
    if (threat != nullptr)
    {
        _mode = AiMode::Defend;
        _targetId = threat->Id;
        return;
    }
    bool anyCore = false;
    int32_t coreTarget = 0;
    int32_t raidTarget = 0;
    bool contest = false;
    for (size_t s = 0; s < MaxWaves; ++s)
    {
        if (_waveNumber[s] == 0)
        {
            continue;
        }
        switch (_waveStage[s])
        {
        case StageCore:
            anyCore = true;
            coreTarget = _waveTargetId[s];
            break;
        case StageExpansions:
            if (_waveTargetId[s] != 0)
            {
                raidTarget = _waveTargetId[s];
            }
            else
            {
                contest = true;
            }
            break;
        default:
            contest = true;
            break;
        }
    }
    if (anyCore)
    {
        // A Core-stage wave may hold target 0 when no enemy Core was scanned. If the scan has none
        // either, the choice falls through to the raid target.
        const int32_t target = coreTarget != 0 ? coreTarget : (_enemyCore != nullptr ? _enemyCore->Id : 0);
        if (target != 0)
        {
            _mode = AiMode::Contest;
            _targetId = target;
            return;
        }
    }
    if (raidTarget != 0)
    {
        _mode = AiMode::Raid;
        _targetId = raidTarget;
        return;
    }
    _mode = contest ? AiMode::Contest : AiMode::Expand;
    _targetId = 0;
}

// =================================================================================================
// Launching waves
// =================================================================================================

int32_t OpponentAiV3::FreeWaveSlot() const noexcept
{
    for (int32_t slot = 0; slot < MaxWaves; ++slot)
    {
        if (_waveNumber[At(slot)] == 0)
        {
            return slot;
        }
    }
    return -1;
}

// Zeroes all four fields, not just the number, because HashInto digests free slots too. It does
// not touch the members, so a caller must release them itself.
void OpponentAiV3::FreeWave(int32_t slot) noexcept
{
    _waveNumber[At(slot)] = 0;
    _waveStage[At(slot)] = 0;
    _waveLaunchHealth[At(slot)] = 0;
    _waveTargetId[At(slot)] = 0;
}

// Collects units with neither wave nor task into _pick, with squared distances to the staging
// point in _key under the unit's index. A negative radius means no distance limit. _pick is shared
// scratch, so Enlist must follow before anything else refills it.
int32_t OpponentAiV3::PickFreeUnits(int32_t radiusMm)
{
    const int64_t radiusSq = Squared(radiusMm);
    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        if (_mineWave[At(i)] != NoWave || _tasked[At(i)])
        {
            continue;
        }
        const int64_t d = _mine[At(i)]->Position.DistanceSquared(_staging);
        if (radiusMm >= 0 && d > radiusSq)
        {
            continue;
        }
        _key[At(i)] = d;
        _pick[At(count++)] = i;
    }
    SortPickByDistance(count);
    return count;
}

// Puts the first count entries of _pick into the slot and returns their summed health, the base
// for the later retreat test.
int64_t OpponentAiV3::Enlist(int32_t count, int32_t slot)
{
    int64_t health = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i = _pick[At(k)];
        _mineWave[At(i)] = slot;
        health += _mine[At(i)]->HealthMilli;
    }
    return health;
}

namespace
{
// A wave holds at most WaveCapUnits members, so its health fits; kept in range all the same.
int32_t ClampHealth(int64_t health) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(health, 0, INT32_MAX));
}
} // namespace

void OpponentAiV3::TryLaunchWave(const Simulation& /*sim*/, int32_t tick)
{
    // The timer moves on only when a wave really leaves, so a launch that lacks units or a slot is
    // tried again at the next decision.
    if (tick < _nextWaveTick)
    {
        return;
    }
    const int32_t slot = FreeWaveSlot();
    if (slot < 0)
    {
        return;
    }
    const int32_t candidates = PickFreeUnits(GatherRadiusMm);
    const int32_t leaving = candidates - _profile->HomeGuard();
    // The home guard is taken off before the minimum is tested. With 9 candidates, a guard of 2
    // and a cap of 5, 7 may leave and 5 are enlisted.
    if (leaving < _profile->WaveMinUnits() || leaving <= 0)
    {
        return;
    }
    const int32_t count = std::min(leaving, _profile->WaveCapUnits());
    const int64_t health = Enlist(count, slot);
    // Both kinds of wave share one numbering that starts at 1, because 0 marks a free slot. After
    // 2 regular and 1 contest wave the next number is 4.
    _waveNumber[At(slot)] = _contestWaves + _wavesLaunched + 1;
    // The count is read before its increment and excludes contest waves: each regular launch
    // starts one stage further on, until StageCore caps it.
    _waveStage[At(slot)] = std::min(_wavesLaunched, StageCore);
    _waveLaunchHealth[At(slot)] = ClampHealth(health);
    _waveTargetId[At(slot)] = 0;
    ++_wavesLaunched;
    _nextWaveTick = tick + _profile->WaveTimerTicks();
}

void OpponentAiV3::TryContestUplink(const Simulation& sim, int32_t tick)
{
    if (!EnemyCapturing(sim, tick))
    {
        return;
    }
    // A regular wave still at the uplink stage counts as well, so no second one is sent there.
    for (size_t s = 0; s < MaxWaves; ++s)
    {
        if (_waveNumber[s] != 0 && _waveStage[s] == StageUplink)
        {
            return;
        }
    }
    const int32_t slot = FreeWaveSlot();
    if (slot < 0)
    {
        return;
    }
    // Units anywhere on the map qualify, and one beyond the home guard is enough; the regular
    // wave's minimum and timer do not apply.
    const int32_t candidates = PickFreeUnits(-1);
    const int32_t leaving = candidates - _profile->HomeGuard();
    if (leaving < 1)
    {
        return;
    }
    const int32_t count = std::min(leaving, _profile->WaveCapUnits());
    const int64_t health = Enlist(count, slot);
    _waveNumber[At(slot)] = _wavesLaunched + _contestWaves + 1;
    _waveStage[At(slot)] = StageUplink;
    _waveLaunchHealth[At(slot)] = ClampHealth(health);
    _waveTargetId[At(slot)] = 0;
    ++_contestWaves;
}

bool OpponentAiV3::EnemyCapturing(const Simulation& sim, int32_t tick) const
{
    if (tick < _uplinkOnlineTick)
    {
        return false;
    }
    // The simulation's uncontested counter is consulted only for the Opponent seat under rules
    // without objectives. Otherwise an enemy unit on or inside the uplink radius decides.
    if (_side == Duskvane::Side::Opponent && !_rules->Objectives() && sim.RelayUncontestedTicks() > 0)
    {
        return true;
    }
    for (int32_t i = 0; i < _enemyCount; ++i)
    {
        if (_enemies[At(i)]->Position.DistanceSquared(_relay) <= _relayRadiusSq)
        {
            return true;
        }
    }
    return false;
}

bool OpponentAiV3::AttemptsCapture() const noexcept
{
    const int64_t permille = _profile->UplinkAttemptArmyPermille();
    // Multiplying avoids a division: at 1500 permille against 4 enemy units, 6 armed units are
    // needed (6000 >= 6000). The count covers the whole army, not just the wave.
    return permille > 0 && 1000 * static_cast<int64_t>(_armedCount) >= permille * _enemyUnitCount;
}

// =================================================================================================
// Steering a wave
// =================================================================================================

void OpponentAiV3::UpdateWave(Simulation& sim, int32_t tick, int32_t slot)
{
    // 1. The members; a wave without any is over.
    int32_t count = 0;
    int64_t health = 0;
    int64_t sumX = 0;
    int64_t sumZ = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        if (_mineWave[At(i)] != slot)
        {
            continue;
        }
        const Entity& u = *_mine[At(i)];
        _pick[At(count++)] = i;
        health += u.HealthMilli;
        sumX += u.Position.X;
        sumZ += u.Position.Z;
    }
    // This exit also guards the divisions by count that give the centre below.
    if (count == 0)
    {
        FreeWave(slot);
        return;
    }

    // 2. Below 40 % of its launch health it comes back; its units join later waves. Widened: a
    // dozen heavy units times 1000 passes the 32-bit range.
    if (health * 1000 < static_cast<int64_t>(RetreatBelowPermille) * _waveLaunchHealth[At(slot)])
    {
        for (int32_t k = 0; k < count; ++k)
        {
            // Members must be released before the slot is freed; a unit still carrying the slot
            // would be counted in the next wave that reuses it.
            _mineWave[At(_pick[At(k)])] = NoWave;
        }
        MoveGroup(sim, count, _staging, MoveToleranceMm, StagingRestToleranceMm);
        FreeWave(slot);
        return;
    }

    // 3. Its target by stage.
    const LogicalPoint centre(static_cast<int32_t>(sumX / count), static_cast<int32_t>(sumZ / count));
    int32_t target = _waveTargetId[At(slot)];
    if (_waveStage[At(slot)] == StageExpansions)
    {
        const Entity* extractor = NearestEnemyExtractor(centre);
        target = extractor != nullptr ? extractor->Id : 0;
        // With no Extractor left the wave moves on to the Core in this same pass, since the next
        // stage test is a separate if. Under one-per-wave escalation it keeps its stage with
        // target 0 and goes to the uplink instead.
        if (extractor == nullptr && !_profile->EscalateOnePerWave())
        {
            _waveStage[At(slot)] = StageCore;
        }
    }
    if (_waveStage[At(slot)] == StageCore)
    {
        target = _enemyCore != nullptr ? _enemyCore->Id : 0;
    }
    if (_waveStage[At(slot)] == StageUplink)
    {
        target = 0;
    }
    _waveTargetId[At(slot)] = target;

    if (target != 0)
    {
        // Nearby enemies are fought first, but _waveTargetId keeps the real goal, so the wave
        // resumes it once they are gone.
        const Entity* near = NearestEnemyUnit(centre, EngageRadiusMm, centre, 0);
        AttackGroup(sim, count, near != nullptr ? near->Id : target);
        return;
    }

    // The uplink: onto it when taking it, else at enemies around it, else wait beside it.
    if (EnemyCapturing(sim, tick) || AttemptsCapture())
    {
        // Staying 250 mm under the radius keeps a unit at that distance inside the circle: a
        // radius of 6000 gives 5750.
        MoveGroup(sim, count, _relay, MoveToleranceMm, _relayRadiusMm - 250);
        return;
    }
    const Entity* near =
        NearestEnemyUnit(_relay, _relayRadiusMm + UplinkHoldMarginMm, centre, EngageRadiusMm);
    if (near != nullptr)
    {
        AttackGroup(sim, count, near->Id);
        return;
    }
    HoldGroup(sim, count);
}

const Entity* OpponentAiV3::NearestEnemyExtractor(LogicalPoint p) const noexcept
{
    const Entity* nearest = nullptr;
    int64_t nearestSq = 0;
    for (const Entity* e : _enemyExtractors)
    {
        const int64_t d = e->Position.DistanceSquared(p);
        // The strict comparison keeps the earlier Extractor in scan order on equal distances, so
        // the choice is repeatable.
        if (nearest == nullptr || d < nearestSq)
        {
            nearest = e;
            nearestSq = d;
        }
    }
    return nearest;
}

} // namespace Duskvane
