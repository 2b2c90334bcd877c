// The state digest: the battle's whole mechanical state folded into one 64-bit FNV-1a value, so
// that two runs of the same inputs can be compared tick by tick. The stream is fixed field by
// field; each fold below lists its fields in stream order and names the fields it leaves out on
// purpose, so a field added to the state without a place in the digest shows at a glance.
//
// Two encodings: 4 for "r2" battles, 5 for every later rule set, which adds the builders' worker,
// the v3 AI and a tail of the later mechanics, each folded only while its rule is on. Previous
// poses, view caches and diagnostics counters are presentation and never enter the digest. The
// digest allocates nothing and reads each field once: the replay computes it after every tick.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Determinism/StateHasher.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace Duskvane
{

namespace
{

// One-byte enumerations fold as their value.
template <typename Enum>
constexpr uint8_t ByteOf(Enum value) noexcept
{
    return static_cast<uint8_t>(value);
}

} // namespace

uint64_t Simulation::ComputeStateHash() const
{
    const bool v5 = HashesV3State();
    StateHasher h = StateHasher::Create();

    // 1. The encoding.
    h.AddInt(HashEncodingVersion());

    // 2. Identity. (Scenario, seed and difficulty are the battle's inputs: the generator's state
    // and everything they set up are folded instead.)
    h.AddInt(_tick);
    h.AddByte(ByteOf(_phase));
    h.AddByte(ByteOf(_result));
    h.AddInt(static_cast<int32_t>(_entities.size()));

    // 3. Every entity in list order.
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        HashEntity(h, *e, v5);
    }

    // 4. Sides. (The Core flags follow under 10.)
    h.AddInt(_alloy[SideIndex(Side::Player)]);
    h.AddInt(_alloy[SideIndex(Side::Opponent)]);

    // 5. The ledgers, player first.
    for (const int side : {SideIndex(Side::Player), SideIndex(Side::Opponent)})
    {
        h.AddLong(_incomeMilli[static_cast<size_t>(side)]);
        h.AddLong(_spentMilli[static_cast<size_t>(side)]);
        h.AddLong(_refundedMilli[static_cast<size_t>(side)]);
    }

    // 6. Every reservation ever made, in creation order.
    h.AddInt(static_cast<int32_t>(_reservations.size()));
    for (const std::unique_ptr<Reservation>& r : _reservations)
    {
        HashReservation(h, *r);
    }

    // 7. Commands and randomness. Queued commands are not folded: a submission changes nothing
    // until it executes, and then the log count and the executed-ids digest change.
    h.AddInt(static_cast<int32_t>(_activeReservations.size()));
    h.AddInt(static_cast<int32_t>(_executedLog.size()));
    h.AddULong(_executedIdsHash);
    h.AddULong(_rng.State0());
    h.AddULong(_rng.State1());

    // 8-9. The opponent AI.
    HashOpponentAi(h, v5);

    // 10. The relay, navigation, the id counters and the Cores.
    h.AddInt(_relayTicks);
    h.AddBool(_relayContested);
    h.AddBool(_relayCaptured);
    h.AddInt(_grid.Version());
    h.AddInt(_nextEntityId);
    h.AddInt(_nextReservationId);
    h.AddBool(_coreDestroyed[SideIndex(Side::Player)]);
    h.AddBool(_coreDestroyed[SideIndex(Side::Opponent)]);

    // 11. Path requests waiting.
    HashPathQueue(h);

    // 12. The later rule sets' mechanics, in this order.
    if (v5)
    {
        HashRulesV3(h);
        HashRalliesV3(h);
        HashVeterancyV3(h);
        HashObjectivesV3(h);
        HashArtilleryV3(h);
        HashPowersV3(h);
        HashGuardV3(h);
    }
    return h.Value;
}

void Simulation::HashEntity(StateHasher& h, const Entity& e, bool v5) const
{
    // Not folded: IsUnit (follows from Type); PreviousPosition, PreviousFacing (presentation);
    // MaxHealthMilli, RadiusMm, SpeedMmPerTick, RangeMm (stats copied from the rule set);
    // OrderCommandId (folded as OrderCommandHash); the Path array's capacity and the waypoints
    // already passed.

    // Identity, pose, health and construction.
    h.AddInt(e.Id);
    h.AddByte(ByteOf(e.Side));
    h.AddByte(ByteOf(e.Type));
    h.AddInt(e.Position.X);
    h.AddInt(e.Position.Z);
    h.AddInt(e.Facing);
    h.AddInt(e.HealthMilli);
    h.AddBool(e.UnderConstruction);
    h.AddInt(e.BuildProgressPermille);
    h.AddInt(e.LastAttackerId);

    // Order and fire.
    h.AddByte(ByteOf(e.Order));
    h.AddInt(e.OrderDestination.X);
    h.AddInt(e.OrderDestination.Z);
    h.AddInt(e.OrderTargetId);
    h.AddULong(e.OrderCommandHash);
    h.AddInt(e.CurrentTargetId);
    h.AddInt(e.NextAttackTick);
    h.AddInt(e.NextRetargetTick);

    // The waypoints still ahead.
    h.AddInt(e.RemainingWaypoints());
    for (int32_t i = e.PathIndex; i < e.PathCount; ++i)
    {
        const LogicalPoint& waypoint = e.Path[static_cast<size_t>(i)];
        h.AddInt(waypoint.X);
        h.AddInt(waypoint.Z);
    }

    // Path request, watchdog and the leg being travelled.
    h.AddBool(e.PathPending);
    h.AddInt(e.PathNavVersion);
    h.AddInt(e.StuckTicks);
    h.AddInt(e.ProgressWaypoint);
    h.AddInt(e.BestWaypointDistance);
    h.AddInt(e.RepathCount);
    h.AddInt(e.LegPathIndex);
    h.AddInt(e.LegAnchor.X);
    h.AddInt(e.LegAnchor.Z);
    h.AddInt(e.LegTravelledMm);
    h.AddInt(e.LegPosition.X);
    h.AddInt(e.LegPosition.Z);

    // Footprint and site, structures only.
    if (e.IsUnit)
    {
        return;
    }
    h.AddInt(e.FootprintCell.X);
    h.AddInt(e.FootprintCell.Z);
    h.AddInt(e.FootprintCells);
    h.AddInt(e.ReservationId);
    if (v5)
    {
        h.AddInt(e.WorkerId);
    }
}

void Simulation::HashReservation(StateHasher& h, const Reservation& r)
{
    // Every field, in declaration order.
    h.AddInt(r.Id);
    h.AddByte(ByteOf(r.Side));
    h.AddInt(r.ProducerId);
    h.AddByte(ByteOf(r.ItemType));
    h.AddInt(r.AlloyMilli);
    h.AddInt(r.ReservedUnitSlots);
    h.AddInt(r.StartTick);
    h.AddInt(r.FinishTick);
    h.AddByte(ByteOf(r.State));
    h.AddInt(r.QueueIndex);
    h.AddBool(r.IsConstruction);
    h.AddBool(r.SpawnBlockedReported);
    h.AddInt(r.RefundedMilli);
    h.AddInt(r.SpawnedEntityId);
    h.AddInt(r.EndTick);
}

void Simulation::HashOpponentAi(StateHasher& h, bool v5) const
{
    // 8.
    h.AddBool(HasOpponentAi());

    // 9. The first-generation AI, in both encodings. Not folded: RejectedSubmissions (a
    // diagnostic), the settings fixed at construction and the scan rebuilt at every decision.
    if (const OpponentAi* ai = _ai.get())
    {
        h.AddByte(ByteOf(ai->Mode()));
        h.AddInt(ai->NextDecisionTick());
        h.AddInt(ai->TargetId());
        h.AddInt(ai->CommandCounter());
        h.AddInt(ai->DecisionCount());
        h.AddInt(ai->DefenderId());
        h.AddInt(ai->RaidTargetId());
        h.AddInt(ai->NextRaidTick());
        h.AddInt(ai->ContestUntilTick());
        h.AddBool(ai->Assaulting());
        return;
    }

    // Otherwise, in encoding 5 only, the v3 AI folds its own state in its fixed order: its side,
    // Mode, TargetId, NextDecisionTick, CommandCounter, DecisionCount, WavesLaunched,
    // ContestWaves, NextWaveTick, PlacementCursor, DefendTargetId, the roster count with each
    // entry's unit id and wave, then each of the 8 wave slots' number, stage, launch health and
    // target id.
    if (v5 && _aiV3)
    {
        _aiV3->HashInto(h);
    }
}

void Simulation::HashPathQueue(StateHasher& h) const
{
    // From the head of the ring on, in serving order. (The ring's length is capacity.)
    h.AddInt(_pathQueueCount);
    const size_t length = _pathQueue.size();
    for (int32_t i = 0; i < _pathQueueCount; ++i)
    {
        h.AddInt(_pathQueue[(static_cast<size_t>(_pathQueueHead) + static_cast<size_t>(i)) % length]);
    }
}

// =================================================================================================
// The tail of encoding 5
// =================================================================================================

void Simulation::HashRulesV3(StateHasher& h) const
{
    // 12.1: the rule set and both build modes (the scenario may override the opponent's).
    h.AddString(std::optional<std::string_view>(_rules->Id()));
    h.AddByte(ByteOf(_buildMode[SideIndex(Side::Player)]));
    h.AddByte(ByteOf(_buildMode[SideIndex(Side::Opponent)]));
}

void Simulation::HashRalliesV3(StateHasher& h) const
{
    // 12.2: the entries in use, in their (producer id) order.
    if (!_rules->Rally())
    {
        return;
    }
    h.AddInt(_rallyCount);
    for (int32_t i = 0; i < _rallyCount; ++i)
    {
        const RallyEntry& rally = _rallies[static_cast<size_t>(i)];
        h.AddInt(rally.ProducerId);
        h.AddInt(rally.Point.X);
        h.AddInt(rally.Point.Z);
    }
}

void Simulation::HashVeterancyV3(StateHasher& h) const
{
    // 12.3: every unit's experience. The table grows with the ids, so it is read through XpOf,
    // which answers 0 only beyond its current length: a unit with an id past the table's first
    // size still folds what it has earned.
    if (!_rules->Veterancy())
    {
        return;
    }
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (e->IsUnit)
        {
            h.AddInt(XpOf(e->Id));
        }
    }
}

void Simulation::HashObjectivesV3(StateHasher& h) const
{
    // 12.4. Not folded: the kinds, positions, radii and capture ticks (the scenario's).
    if (_rules->Objectives())
    {
        h.AddByte(ByteOf(_uplinkSide));
    }
    if (_rules->Derricks())
    {
        h.AddInt(ObjectiveCount());
        for (size_t i = 0; i < _objectiveKind.size(); ++i)
        {
            // The owner's low eight bits: no owner (-1) folds as 0xFF.
            h.AddByte(static_cast<uint8_t>(_objectiveOwner[i]));
            h.AddByte(ByteOf(_objectiveCapturingSide[i]));
            h.AddInt(_objectiveProgressTicks[i]);
        }
        h.AddBool(_derrickBonusPaid[SideIndex(Side::Player)]);
        h.AddBool(_derrickBonusPaid[SideIndex(Side::Opponent)]);
    }
    // The finite fields whenever they exist, whatever the rule flags.
    if (_fieldRemainingMilli)
    {
        h.AddInt(static_cast<int32_t>(_fieldRemainingMilli->size()));
        for (const int32_t remaining : *_fieldRemainingMilli)
        {
            h.AddInt(remaining);
        }
    }
}

void Simulation::HashArtilleryV3(StateHasher& h) const
{
    // 12.5: the shells in flight, in launch order; the free slots behind them are not folded.
    if (!_rules->Artillery())
    {
        return;
    }
    h.AddInt(_impactCount);
    for (int32_t i = 0; i < _impactCount; ++i)
    {
        // Every field, in declaration order.
        const ImpactSlot& slot = _impacts[static_cast<size_t>(i)];
        h.AddInt(slot.LaunchTick);
        h.AddInt(slot.LandTick);
        h.AddInt(slot.Point.X);
        h.AddInt(slot.Point.Z);
        h.AddByte(ByteOf(slot.Side));
        h.AddInt(slot.SourceId);
        h.AddByte(ByteOf(slot.SourceType));
        h.AddInt(slot.TargetId);
        h.AddByte(ByteOf(slot.Power));
        h.AddByte(ByteOf(slot.Class));
        h.AddInt(slot.DamageMilli);
        h.AddInt(slot.SplashRadiusMm);
        h.AddByte(ByteOf(slot.SourceRank));
        h.AddBool(slot.FriendlyFire);
    }
}

void Simulation::HashPowersV3(StateHasher& h) const
{
    // 12.6: both sides' experience (player first), then the four ready ticks in slot order.
    if (_rules->CommandStars())
    {
        h.AddInt(_sideXpMilli[SideIndex(Side::Player)]);
        h.AddInt(_sideXpMilli[SideIndex(Side::Opponent)]);
    }
    if (_rules->Powers())
    {
        for (const int32_t readyTick : _powerReadyTick)
        {
            h.AddInt(readyTick);
        }
    }
}

void Simulation::HashGuardV3(StateHasher& h) const
{
    // 12.7: every unit's guard state and, while it guards, its guard point. Read through the
    // growing tables' accessors, like the experience above, so no unit folds a false None.
    if (!_rules->Guard())
    {
        return;
    }
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (!e->IsUnit)
        {
            continue;
        }
        const GuardState state = GuardStateOf(e->Id);
        h.AddByte(ByteOf(state));
        if (state != GuardState::None)
        {
            const LogicalPoint point = GuardPointOf(e->Id);
            h.AddInt(point.X);
            h.AddInt(point.Z);
        }
    }
}

} // namespace Duskvane
