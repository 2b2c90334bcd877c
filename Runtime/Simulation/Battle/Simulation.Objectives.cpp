// The map objectives of the larger rule sets: derricks that pay their owner every tick, the
// Uplink that either side can capture to win, and finite deposits that Extractors draw dry. The
// relay step of the tick runs the derricks first, then the Uplink; the income step asks
// DrawFromField for what each Extractor may take.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

// =================================================================================================
// Set-up
// =================================================================================================

void Simulation::InitObjectivesV3(const ScenarioDef& scenario)
{
    if (_rules->Derricks() && scenario.Objectives)
    {
        const auto& objectives = *scenario.Objectives;
        const size_t count = objectives.size();
        _objectiveKind.assign(count, ObjectiveKind::Derrick);
        _objectivePosition.assign(count, LogicalPoint{});
        _objectiveRadiusMm.assign(count, 0);
        _objectiveCaptureTicks.assign(count, 0);
        _objectiveOwner.assign(count, NoOwner);
        _objectiveCapturingSide.assign(count, Side::Player);
        _objectiveProgressTicks.assign(count, 0);
        for (size_t i = 0; i < count; ++i)
        {
            // The validator refuses absent entries; one that slipped through stays a disc
            // nobody can stand in rather than shifting the indices of the others.
            const ObjectiveDef def = objectives[i].value_or(ObjectiveDef{});
            _objectiveKind[i] = def.Kind;
            _objectivePosition[i] = def.Position;
            _objectiveRadiusMm[i] = def.RadiusMm;
            _objectiveCaptureTicks[i] = def.CaptureTicks;
        }
    }

    if (_rules->FiniteFields() && scenario.DepositAmountsMilli && scenario.Deposits)
    {
        const std::vector<int32_t>& amounts = *scenario.DepositAmountsMilli;
        // An amounts list that does not match the deposits one for one leaves every deposit
        // unlimited rather than pairing amounts with the wrong cells.
        if (!amounts.empty() && amounts.size() == scenario.Deposits->size())
        {
            _fieldRemainingMilli = amounts;
        }
    }
}

// =================================================================================================
// Shared look-ups
// =================================================================================================

void Simulation::CountPresence(LogicalPoint centre, int64_t radiusSq, int32_t& player,
                               int32_t& opponent) const noexcept
{
    player = 0;
    opponent = 0;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (!e->IsUnit || e->HealthMilli <= 0 || e->Position.DistanceSquared(centre) > radiusSq)
        {
            continue;
        }
        if (e->Side == Side::Opponent)
        {
            ++opponent;
        }
        else
        {
            ++player;
        }
    }
}

int32_t Simulation::DepositIndexOf(GridCell cell) const noexcept
{
    for (size_t i = 0; i < _deposits.size(); ++i)
    {
        if (_deposits[i] == cell)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// =================================================================================================
// Derricks
// =================================================================================================

void Simulation::UpdateDerricks(int32_t t)
{
    // 1. Income before captures: a derrick taken this tick pays its new owner from the next.
    const int32_t income = _rules->DerrickIncomeMilliPerTick();
    for (size_t i = 0; i < _objectiveKind.size() && income > 0; ++i)
    {
        if (_objectiveKind[i] == ObjectiveKind::Derrick && _objectiveOwner[i] != NoOwner)
        {
            AddAlloy(_objectiveOwner[i], income, _incomeMilli);
        }
    }

    // 2. Captures, in index order.
    for (size_t i = 0; i < _objectiveKind.size(); ++i)
    {
        if (_objectiveKind[i] != ObjectiveKind::Derrick)
        {
            continue;
        }
        const int64_t radius = _objectiveRadiusMm[i];
        int32_t player = 0;
        int32_t opponent = 0;
        CountPresence(_objectivePosition[i], radius * radius, player, opponent);
        if (player == 0 && opponent == 0)
        {
            continue; // an empty disc freezes the progress
        }
        const Side present = player > 0 ? Side::Player : Side::Opponent;
        const int8_t presentIndex = static_cast<int8_t>(SideIndex(present));
        if ((player > 0 && opponent > 0) || _objectiveOwner[i] == presentIndex)
        {
            _objectiveProgressTicks[i] = 0;
            continue;
        }

        if (_objectiveCapturingSide[i] != present)
        {
            _objectiveCapturingSide[i] = present;
            _objectiveProgressTicks[i] = 0;
        }
        ++_objectiveProgressTicks[i];
        if (_objectiveProgressTicks[i] < _objectiveCaptureTicks[i])
        {
            continue;
        }

        // Owner to owner directly: a held derrick is never neutral in between.
        _objectiveOwner[i] = presentIndex;
        _objectiveProgressTicks[i] = 0;
        bool& bonusPaid = _derrickBonusPaid[static_cast<size_t>(presentIndex)];
        if (!bonusPaid)
        {
            bonusPaid = true;
            AddAlloy(presentIndex, DerrickFirstCaptureBonusMilli, _incomeMilli);
        }
        SimEvent& captured = Emit(SimEventType::ObjectiveCaptured, t);
        captured.Side = present;
        captured.Position = _objectivePosition[i];
        captured.Value = static_cast<int32_t>(i);
    }
}

// =================================================================================================
// The Uplink
// =================================================================================================

void Simulation::UpdateUplink(int32_t t)
{
    if (t < _relayActiveFromTicks || _relayCaptured)
    {
        return;
    }

    int32_t player = 0;
    int32_t opponent = 0;
    CountPresence(_relay, _relayRadiusSq, player, opponent);
    _relayContested = player > 0 && opponent > 0;

    if (_relayContested)
    {
        // One event when the progress is lost; none while it stays at 0.
        if (_relayTicks > 0)
        {
            _relayTicks = 0;
            SimEvent& contested = Emit(SimEventType::RelayContested, t);
            contested.Side = Enemy(_uplinkSide);
            contested.Position = _relay;
        }
        return;
    }
    if (player == 0 && opponent == 0)
    {
        return;
    }

    const Side present = player > 0 ? Side::Player : Side::Opponent;
    if (present != _uplinkSide)
    {
        if (_relayTicks > 0)
        {
            _relayTicks = 0;
            SimEvent& contested = Emit(SimEventType::RelayContested, t);
            contested.Side = present;
            contested.Position = _relay;
        }
        _uplinkSide = present;
    }

    ++_relayTicks;
    if (_relayTicks % RelayProgressPeriodTicks == 0)
    {
        SimEvent& progress = Emit(SimEventType::RelayProgress, t);
        progress.Side = present;
        progress.Position = _relay;
        progress.Value = _relayTicks;
    }
    if (_relayTicks >= _relayCaptureTicks)
    {
        _relayCaptured = true;
        SimEvent& captured = Emit(SimEventType::RelayCaptured, t);
        captured.Side = present;
        captured.Position = _relay;
        captured.Value = _relayTicks;
    }
}

// =================================================================================================
// Finite deposits
// =================================================================================================

int32_t Simulation::DrawFromField(const Entity& extractor, int32_t incomeMilli)
{
    if (!_fieldRemainingMilli)
    {
        return incomeMilli;
    }
    const int32_t index = DepositIndexOf(extractor.FootprintCell);
    if (index < 0)
    {
        return incomeMilli; // not on a listed deposit: no limit
    }
    int32_t& left = (*_fieldRemainingMilli)[static_cast<size_t>(index)];
    if (left <= 0 || incomeMilli <= 0)
    {
        return 0; // a dry deposit gives nothing; a non-positive income takes nothing from it
    }

    const int32_t taken = std::min(incomeMilli, left);
    const bool runsDry = incomeMilli >= left;
    left -= taken;
    if (runsDry)
    {
        // The deposit is now at 0 and gives nothing again, so this comes once per deposit.
        SimEvent& depleted = Emit(SimEventType::DepositDepleted, _tick);
        depleted.EntityId = extractor.Id;
        depleted.EntityType = extractor.Type;
        depleted.Side = extractor.Side;
        depleted.Position = extractor.Position;
        depleted.Value = index;
    }
    return taken;
}

} // namespace Duskvane
