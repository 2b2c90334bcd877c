// The read-only views of a battle: snapshot records copied out on every call.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/CommandPowers.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Ai/OpponentAiV3.h"

#include <algorithm>

namespace Duskvane
{

// =================================================================================================
// Entities and events
// =================================================================================================

EntityView Simulation::View(const Entity& e)
{
    // A unit's record keeps a footprint field, but its view has none.
    const GridCell footprintCell = e.IsUnit ? GridCell{} : e.FootprintCell;
    const int32_t footprintCells = e.IsUnit ? 0 : e.FootprintCells;
    return EntityView(e.Id, e.Side, e.Type, e.Position, e.PreviousPosition, e.Facing, e.PreviousFacing,
                      e.HealthMilli, e.MaxHealthMilli, e.UnderConstruction, e.BuildProgressPermille, e.Order,
                      e.OrderCommandId, e.OrderDestination, e.OrderTargetId, e.CurrentTargetId, footprintCell,
                      footprintCells, e.WorkerId);
}

// The index is a place in the entity list, not an id. Removing destroyed entities compacts that
// list, so the same index can name a different entity after the next tick.
EntityView Simulation::GetEntityByIndex(int32_t index) const
{
    if (index < 0 || index >= EntityCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return View(*_entities[static_cast<size_t>(index)]);
}

// A miss resets the view to its default, so a caller that reuses one record cannot read a former
// entity's data. An entity with no health left is still found until the removal phase clears its
// table slot.
bool Simulation::TryGetEntity(int32_t id, EntityView& view) const
{
    const Entity* e = FindEntity(id);
    if (e == nullptr)
    {
        view = EntityView{};
        return false;
    }
    view = View(*e);
    return true;
}

// Structures still under construction are counted too, since only kind, side and type are
// compared.
int32_t Simulation::GetStructureCount(Side side, EntityType type) const
{
    int32_t count = 0;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (!e->IsUnit && e->Side == side && e->Type == type)
        {
            ++count;
        }
    }
    return count;
}

// Copies the part of the path still to be walked, not the whole path. With PathIndex 2, PathCount
// 5 and a buffer of two, it copies waypoints 2 and 3 and returns 2. An unknown id, a structure or
// an empty buffer gives 0.
int32_t Simulation::GetPathWaypoints(int32_t entityId, std::span<LogicalPoint> buffer) const
{
    const Entity* e = FindEntity(entityId);
    if (buffer.empty() || e == nullptr || !e->IsUnit)
    {
        return 0;
    }
    int32_t copied = 0;
    for (int32_t i = e->PathIndex; i < e->PathCount && static_cast<size_t>(copied) < buffer.size(); ++i)
    {
        buffer[static_cast<size_t>(copied++)] = e->Path[static_cast<size_t>(i)];
    }
    return copied;
}

// Step empties the event list as it begins, so an index is good only until the next Step. The
// event is returned by value and outlives that.
SimEvent Simulation::GetLastTickEvent(int32_t index) const
{
    if (index < 0 || index >= LastTickEventCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _events[static_cast<size_t>(index)];
}

// =================================================================================================
// Rules, relay and the opponent
// =================================================================================================

std::string Simulation::RulesetId() const
{
    return std::string(_rules->Id());
}

bool Simulation::PlayerThreatensRelay() const noexcept
{
    // Capture progress already counts as a threat without a unit present: UpdateRelay keeps the
    // count when the player's units walk away.
    if (_relayTicks > 0)
    {
        return true;
    }
    // Both sides of the comparison are squared, which avoids a square root. A unit exactly on the
    // radius is inside, as in UpdateRelay.
    return std::any_of(_entities.begin(), _entities.end(),
                       [&](const std::unique_ptr<Entity>& e)
                       {
                           return e->IsUnit && e->Side == Side::Player && e->HealthMilli > 0 &&
                                  e->Position.DistanceSquared(_relay) <= _relayRadiusSq;
                       });
}

bool Simulation::TrySnapReachable(LogicalPoint point, LogicalPoint& snapped) const
{
    if (!TrySnapToWalkable(point, snapped))
    {
        return false;
    }
    // Walkable ground may still be cut off from the relay, so the snapped cell must share the
    // relay's component. A negative relay component leaves nothing to compare with, and any
    // snapped point is then accepted. On a mismatch the result is false although snapped already
    // holds a point.
    const int32_t relayComponent = _grid.ComponentOf(_grid.CellIndexOf(_relay));
    return relayComponent < 0 || _grid.ComponentOf(_grid.CellIndexOf(snapped)) == relayComponent;
}

// The hosted AI's own state, from whichever AI the rule set hosts (the home point and defender
// are the smaller product's AI's only).
AiMode Simulation::OpponentMode() const
{
    // Expand is also the answer when no AI is hosted, so it does not prove that one is running.
    return _ai ? _ai->Mode() : _aiV3 ? _aiV3->Mode() : AiMode::Expand;
}

int32_t Simulation::OpponentNextDecisionTick() const noexcept
{
    return _ai ? _ai->NextDecisionTick() : _aiV3 ? _aiV3->NextDecisionTick() : 0;
}

int32_t Simulation::OpponentTargetId() const noexcept
{
    // Entity ids start at 1, so 0 cannot be mistaken for a real target.
    return _ai ? _ai->TargetId() : _aiV3 ? _aiV3->TargetId() : 0;
}

int32_t Simulation::OpponentDecisionCount() const noexcept
{
    return _ai ? _ai->DecisionCount() : _aiV3 ? _aiV3->DecisionCount() : 0;
}

int32_t Simulation::AiRejectedSubmissions() const noexcept
{
    return _ai ? _ai->RejectedSubmissions() : _aiV3 ? _aiV3->RejectedSubmissions() : 0;
}

std::optional<std::string> Simulation::OpponentAiV3ProfileName() const
{
    // Empty both for a battle without an AI and for one that hosts the other AI type.
    if (!_aiV3)
    {
        return std::nullopt;
    }
    return _aiV3->Profile().Name();
}

LogicalPoint Simulation::AiHomePoint() const noexcept
{
    return _ai ? _ai->HomePoint() : LogicalPoint{};
}

int32_t Simulation::AiDefenderId() const noexcept
{
    return _ai ? _ai->DefenderId() : 0;
}

// =================================================================================================
// Economy, production and builders
// =================================================================================================

bool Simulation::TryGetRallyPoint(int32_t producerId, LogicalPoint& point) const
{
    // Only the first _rallyCount entries are live. The vector is longer, and its tail holds blank
    // entries that must not be matched.
    for (int32_t i = 0; i < _rallyCount; ++i)
    {
        const RallyEntry& entry = _rallies[static_cast<size_t>(i)];
        if (entry.ProducerId == producerId)
        {
            point = entry.Point;
            return true;
        }
    }
    point = LogicalPoint{};
    return false;
}

// =================================================================================================
// Combat, objectives and powers
// =================================================================================================

ObjectiveView Simulation::GetObjective(int32_t index) const
{
    if (index < 0 || index >= ObjectiveCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    const size_t i = static_cast<size_t>(index);
    // The owner is stored as a side index, with a negative number for nobody. The view then
    // carries Player merely as a filler, so callers must test the owner flag before reading the
    // side.
    const bool hasOwner = _objectiveOwner[i] >= 0;
    const Side owner = hasOwner ? static_cast<Side>(_objectiveOwner[i]) : Side::Player;
    return ObjectiveView(index, _objectiveKind[i], _objectivePosition[i], _objectiveRadiusMm[i],
                         _objectiveCaptureTicks[i], hasOwner, owner, _objectiveProgressTicks[i],
                         _objectiveCapturingSide[i]);
}

// Income is the number of derricks held times the rule set's rate: three derricks at 50 give 150.
// Other kinds of objective add nothing here.
int32_t Simulation::GetObjectiveIncomeMilliPerTick(Side side) const
{
    int32_t owned = 0;
    for (size_t i = 0; i < _objectiveKind.size(); ++i)
    {
        if (_objectiveKind[i] == ObjectiveKind::Derrick && _objectiveOwner[i] == SideIndex(side))
        {
            ++owned;
        }
    }
    return owned * _rules->DerrickIncomeMilliPerTick();
}

int32_t Simulation::GetDepositRemainingMilli(int32_t depositIndex) const
{
    // The result -1 means there is no figure to give, which keeps it apart from a deposit with 0
    // left.
    if (!_fieldRemainingMilli || depositIndex < 0 ||
        static_cast<size_t>(depositIndex) >= _fieldRemainingMilli->size())
    {
        return -1;
    }
    return (*_fieldRemainingMilli)[static_cast<size_t>(depositIndex)];
}

int32_t Simulation::GetCommandStars(Side side) const
{
    if (!_rules->CommandStars())
    {
        return 0;
    }
    return CommandPowers::StarsForXp(_sideXpMilli[SideIndex(side)]);
}

int32_t Simulation::GetPowerReadyTick(Side side, PowerKind power) const
{
    // This test also protects the index below: side index 0 with a power value of 0 would give -1.
    if (!CommandPowers::IsPower(power))
    {
        return 0;
    }
    // Each side has two neighbouring slots, in the order the constructor fills them. Side index 1
    // with power value 2 gives 1 * 2 + 2 - 1 = 3, the last of the four.
    return _powerReadyTick[static_cast<size_t>(SideIndex(side) * 2 + static_cast<int>(power) - 1)];
}

} // namespace Duskvane
