// Production: structures that produce units hold a queue of paid items, build the front one for
// its unit type's production time, place the finished unit on a free cell next to the producer
// and send it to the producer's rally point or a little way toward the relay. Also the ring of
// cells around a footprint that spawning, rallying and builders share, and the queue views.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Duskvane
{

namespace
{

// The upper bound is extent - 1 because positions run from 0 up to but not including the extent,
// so 100000 yields at most 99999. The value arrives as 64 bits so that it is clamped before it is
// narrowed. The extent must be at least 1, or the clamp's bounds would cross.
int32_t ClampToExtent(int64_t v, int32_t extent) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(extent) - 1));
}

// The 64-bit parameter widens a 32-bit length before the multiplication, so the product is not cut
// to 32 bits.
constexpr int64_t Squared(int64_t v) noexcept
{
    return v * v;
}

} // namespace

// =================================================================================================
// Commands
// =================================================================================================

RejectReason Simulation::ExecuteProduce(const GameCommand& command, int32_t t)
{
    // The checks run in a fixed order and the first that fails gives the reason. No alloy, queue
    // or event is touched until Accept, so a rejected command leaves the producer as it was.
    Entity* producer = EntityById(command.FoundryId());
    if (producer == nullptr)
    {
        return RejectReason::UnknownEntity;
    }
    if (producer->Side != command.ActingSide())
    {
        return RejectReason::NotOwned;
    }
    if (producer->IsUnit || !IsProducer(*producer) || !_rules->Produces(producer->Type, command.UnitType()))
    {
        return RejectReason::MalformedCommand;
    }
    if (producer->UnderConstruction)
    {
        return RejectReason::FoundryNotReady;
    }
    // Counted before the new item joins, so the same number serves as the item's zero-based place
    // in the queue, and 0 means the producer was idle.
    const int32_t queued = QueueLength(producer->Id);
    if (queued >= _rules->ProductionQueueMax())
    {
        return RejectReason::QueueFull;
    }
    const Side side = command.ActingSide();
    // Tests whether one more unit would pass the cap: with a cap of 40 and 40 slots used, 41 > 40
    // rejects. Widening keeps the + 1 from overflowing.
    if (static_cast<int64_t>(GetUnitSlotsUsed(side)) + 1 > _rules->UnitCapPerSide())
    {
        return RejectReason::UnitCapReached;
    }
    const int32_t cost = _rules->Unit(command.UnitType()).CostMilli;
    if (_alloy[SideIndex(side)] < cost)
    {
        return RejectReason::InsufficientAlloy;
    }

    Accept(command, t);
    Charge(SideIndex(side), cost);
    Reservation& r = NewReservation(side, producer->Id, command.UnitType(), cost, 1, false);
    r.QueueIndex = queued;

    SimEvent& event = Emit(SimEventType::ProductionQueued, t);
    event.CommandId = command.Id();
    event.OtherEntityId = producer->Id;
    event.ReservationId = r.Id;
    event.EntityType = r.ItemType;
    event.Side = side;
    event.Position = producer->Position;
    event.Value = cost;

    // An item that joins an empty queue starts in the tick of the command, so its finish tick
    // counts from t. Later items wait for AdvanceQueue.
    if (queued == 0)
    {
        StartProduction(r, t);
    }
    return RejectReason::None;
}

// Any active unit item can be cancelled, whether it waits in the queue, is being built or is
// finished but blocked. Construction reservations are answered as not found, since they do not
// belong to a production queue.
RejectReason Simulation::ExecuteCancelProduction(const GameCommand& command, int32_t t)
{
    Reservation* r = FindReservation(command.ReservationId());
    if (r == nullptr || r->IsConstruction)
    {
        return RejectReason::ReservationNotFound;
    }
    if (r->Side != command.ActingSide())
    {
        return RejectReason::NotOwned;
    }
    if (!r->IsActive())
    {
        return RejectReason::ReservationNotCancellable;
    }

    Accept(command, t);
    // Must be read before EndReservation overwrites the state, because the refund rate depends on
    // whether work had begun. An item in WaitingForSpawn counts as started.
    const bool wasQueued = r->State == ReservationState::Queued;
    EndReservation(*r, ReservationState::Cancelled, t);
    const int32_t permille =
        wasQueued ? _rules->RefundBeforeStartPermille() : _rules->RefundAfterStartPermille();
    PayRefund(*r, Share(r->AlloyMilli, permille), t);

    // The position is only decoration for the event, so a producer that can no longer be found
    // gives a default point instead of failing the cancellation.
    const Entity* producer = EntityById(r->ProducerId);
    SimEvent& event = Emit(SimEventType::ProductionCancelled, t);
    event.CommandId = command.Id();
    event.OtherEntityId = r->ProducerId;
    event.ReservationId = r->Id;
    event.EntityType = r->ItemType;
    event.Side = r->Side;
    event.Position = producer != nullptr ? producer->Position : LogicalPoint{};

    // Runs after the item has ended, so the renumbering closes the gap. If the front was
    // cancelled, the next item starts in this same tick; if a later one was, the front's timer is
    // left alone.
    AdvanceQueue(r->ProducerId, t);
    return RejectReason::None;
}

RejectReason Simulation::ExecuteSetRally(const GameCommand& command, int32_t t)
{
    const Entity* producer = EntityById(command.FoundryId());
    if (producer == nullptr)
    {
        return RejectReason::UnknownEntity;
    }
    if (producer->Side != command.ActingSide())
    {
        return RejectReason::NotOwned;
    }
    // There is no check for UnderConstruction here, unlike in ExecuteProduce, so a rally point can
    // be set while the structure is still being built.
    if (producer->IsUnit || !_rules->ProducesUnits(producer->Type))
    {
        return RejectReason::MalformedCommand;
    }
    const LogicalPoint destination = command.Destination();
    // Comes before the cell lookup below, which needs a point on the map.
    if (!_grid.InMap(destination.X, destination.Z))
    {
        return RejectReason::OutOfBounds;
    }

    // A point on the producer's own footprint clears its rally point.
    const int32_t cell = _grid.CellIndexOf(destination);
    // Offsets from the footprint's lowest corner. A footprint of 3 cells starting at X 10 covers
    // 10 to 12, so dx must be 0, 1 or 2 to count as on it.
    const int32_t dx = _grid.CellX(cell) - producer->FootprintCell.X;
    const int32_t dz = _grid.CellZ(cell) - producer->FootprintCell.Z;
    const bool onFootprint =
        dx >= 0 && dx < producer->FootprintCells && dz >= 0 && dz < producer->FootprintCells;
    LogicalPoint snapped;
    // The snap is skipped for a point on the footprint, since clearing a rally point needs no
    // reachable destination. In that case snapped stays unset and must not be read.
    if (!onFootprint && !TrySnapReachable(destination, snapped))
    {
        return RejectReason::Unreachable;
    }

    Accept(command, t);
    SimEvent& event = Emit(SimEventType::RallySet, t);
    event.CommandId = command.Id();
    event.EntityId = producer->Id;
    event.EntityType = producer->Type;
    event.Side = producer->Side;
    // Clearing returns before Position and Value are written. Setting fills in the snapped point
    // and a Value of 1, which is how a reader of the event tells the two apart.
    if (onFootprint)
    {
        RemoveRallyEntry(producer->Id);
        return RejectReason::None;
    }
    SetRallyEntry(producer->Id, snapped);
    event.Position = snapped;
    event.Value = 1;
    return RejectReason::None;
}

// =================================================================================================
// The production phase
// =================================================================================================

void Simulation::UpdateProduction(int32_t t)
{
    // Units spawned during the phase are appended; only the entities present at its start are
    // producers this tick.
    const size_t present = _entities.size();
    // Walks by index because a spawn appends to _entities and may move its storage, which would
    // break an iterator. References to the entities themselves hold, as each one sits behind its
    // own unique_ptr.
    for (size_t i = 0; i < present; ++i)
    {
        Entity& producer = *_entities[i];
        if (producer.IsUnit || producer.UnderConstruction || producer.HealthMilli <= 0 ||
            !IsProducer(producer))
        {
            continue;
        }
        Reservation* front = FrontOfQueue(producer.Id);
        if (front == nullptr)
        {
            continue;
        }
        // Whatever brought a waiting item to the front, it is started here, and this has to come
        // first because StartProduction sets the FinishTick compared below.
        if (front->State == ReservationState::Queued)
        {
            StartProduction(*front, t);
        }
        // At or after, not equal: a blocked item keeps its old FinishTick, so the test stays true
        // and the spawn is retried. Each producer gets one attempt per tick, even if the next item
        // starts during it.
        if (t >= front->FinishTick)
        {
            TrySpawn(producer, *front, t);
        }
    }
}

// Sets the timer once, from the moment work begins: an item of 60 ticks started at tick 100
// finishes at 160. Callers pass only Queued items, since a second call would restart the clock.
void Simulation::StartProduction(Reservation& r, int32_t t)
{
    r.StartTick = t;
    r.State = ReservationState::Building;
    r.FinishTick = t + _rules->Unit(r.ItemType).ProductionTicks;

    SimEvent& event = Emit(SimEventType::ProductionStarted, t);
    event.OtherEntityId = r.ProducerId;
    event.ReservationId = r.Id;
    event.EntityType = r.ItemType;
    event.Side = r.Side;
}

// Renumbers the producer's items in one pass and starts the first if it is still waiting. The
// order of _activeReservations is the queue order, so whoever removes an item must end it before
// calling this. With items 0, 1 and 2, ending item 1 turns 2 into 1.
void Simulation::AdvanceQueue(int32_t producerId, int32_t t)
{
    Reservation* front = nullptr;
    int32_t index = 0;
    for (Reservation* r : _activeReservations)
    {
        if (r->IsConstruction || r->ProducerId != producerId)
        {
            continue;
        }
        if (index == 0)
        {
            front = r;
        }
        r->QueueIndex = index++;
    }
    // A front that is Building or WaitingForSpawn is left alone; starting it again would throw
    // away its progress.
    if (front != nullptr && front->State == ReservationState::Queued)
    {
        StartProduction(*front, t);
    }
}

void Simulation::TrySpawn(Entity& producer, Reservation& r, int32_t t)
{
    // 1. No free cell: the item waits and is tried again every tick, reported once.
    const int32_t cell = FindSpawnCell(producer);
    if (cell < 0)
    {
        // Leaving the Building state makes ItemView report full progress and no time left. As the
        // state is not Queued either, AdvanceQueue does not restart the item, and a cancellation
        // pays the after-start refund.
        r.State = ReservationState::WaitingForSpawn;
        if (!r.SpawnBlockedReported)
        {
            r.SpawnBlockedReported = true;
            SimEvent& blocked = Emit(SimEventType::SpawnBlocked, t);
            blocked.OtherEntityId = producer.Id;
            blocked.ReservationId = r.Id;
            blocked.EntityType = r.ItemType;
            blocked.Side = r.Side;
            blocked.Position = producer.Position;
        }
        return;
    }

    // 2.
    Entity& unit = SpawnUnit(r.Side, r.ItemType, _grid.CellCenter(cell));
    r.SpawnedEntityId = unit.Id;
    EndReservation(r, ReservationState::Complete, t);
    for (const SimEventType type : {SimEventType::UnitSpawned, SimEventType::ProductionCompleted})
    {
        SimEvent& event = Emit(type, t);
        event.EntityId = unit.Id;
        event.OtherEntityId = producer.Id;
        event.ReservationId = r.Id;
        event.EntityType = unit.Type;
        event.Side = unit.Side;
        event.Position = unit.Position;
    }

    // 3-4.
    if (!TrySendToSetRally(unit, producer))
    {
        SendToRally(unit, producer);
    }
    // The finished item has been ended above, so the next one becomes the front and starts at t,
    // losing no tick between units.
    AdvanceQueue(producer.Id, t);
}

// Builds the ring, finds its cell nearest the relay, then walks once round from there and returns
// the first cell that is walkable, in the relay's region and clear of units. Returns -1 when the
// ring is empty or no cell passes.
int32_t Simulation::FindSpawnCell(const Entity& producer) const
{
    const int32_t ringCells = BuildRing(producer.FootprintCell, producer.FootprintCells);
    if (ringCells == 0)
    {
        return -1;
    }

    // Start at the ring cell nearest the relay, the first in ring order on a tie.
    int32_t start = 0;
    int64_t nearest = 0;
    for (int32_t k = 0; k < ringCells; ++k)
    {
        const int64_t d = _grid.CellCenter(_ringScratch[static_cast<size_t>(k)]).DistanceSquared(_relay);
        if (k == 0 || d < nearest)
        {
            start = k;
            nearest = d;
        }
    }

    // A negative component means the relay's own cell belongs to no region. The region test is
    // then skipped, as otherwise no cell could match and nothing would spawn.
    const int32_t relayComponent = _grid.ComponentOf(_grid.CellIndexOf(_relay));
    const int64_t clearanceSq = Squared(SpawnClearanceMm);
    for (int32_t k = 0; k < ringCells; ++k)
    {
        // The modulo wraps the walk past the end of the ring: with 16 cells and a start of 14, the
        // order is 14, 15, 0, 1 and so on.
        const int32_t cell = _ringScratch[static_cast<size_t>((start + k) % ringCells)];
        if (!_grid.IsWalkable(cell))
        {
            continue;
        }
        if (relayComponent >= 0 && _grid.ComponentOf(cell) != relayComponent)
        {
            continue;
        }
        if (AnyUnitWithin(_grid.CellCenter(cell), clearanceSq))
        {
            continue;
        }
        return cell;
    }
    return -1;
}

// =================================================================================================
// Rally
// =================================================================================================

bool Simulation::TrySendToSetRally(Entity& unit, const Entity& producer)
{
    // Returning false, for no entry or an unreachable one, makes TrySpawn fall back to
    // SendToRally. An unreachable entry is kept, so it takes effect again if the point can be
    // reached later.
    const int32_t index = RallyIndexOf(producer.Id);
    if (index < 0)
    {
        return false;
    }
    // A point that no longer snaps into the relay's region is ignored.
    LogicalPoint snapped;
    if (!TrySnapReachable(_rallies[static_cast<size_t>(index)].Point, snapped))
    {
        return false;
    }

    // The first free slot of the formation around the point; the point itself when none is.
    const int32_t component = _grid.ComponentOf(_grid.CellIndexOf(snapped));
    LogicalPoint slot = snapped;
    for (int32_t k = 0; k < FormationOffsetCount; ++k)
    {
        const int64_t x =
            static_cast<int64_t>(snapped.X) + static_cast<int64_t>(FormationSpacingMm) * FormationOffsetX[k];
        const int64_t z =
            static_cast<int64_t>(snapped.Z) + static_cast<int64_t>(FormationSpacingMm) * FormationOffsetZ[k];
        // Checked in 64 bits before the values are narrowed and looked up, because offsets around
        // a point near the edge can fall off the map.
        if (x < 0 || x >= _grid.WidthMm() || z < 0 || z >= _grid.DepthMm())
        {
            continue;
        }
        const LogicalPoint candidate(static_cast<int32_t>(x), static_cast<int32_t>(z));
        const int32_t cell = _grid.CellIndexOf(candidate);
        // Comparing components rejects a slot that is near in distance but cut off from the rally
        // point, for instance on the far side of a wall.
        if (!_grid.IsWalkable(cell) || _grid.ComponentOf(cell) != component ||
            RallySlotTaken(candidate, unit))
        {
            continue;
        }
        slot = candidate;
        break;
    }
    // No command id: rally moves never share group paths.
    SetOrder(unit, std::nullopt, OrderKind::Move, slot, 0);
    return true;
}

// A slot is taken if a unit stands too near it or is already on its way there. The second test
// keeps units spawned in quick succession from being given the same slot while the first is still
// walking. Units of both sides count.
bool Simulation::RallySlotTaken(LogicalPoint slot, const Entity& except) const noexcept
{
    const int64_t clearanceSq = Squared(RallySlotClearanceMm) - 1; // strictly closer than the clearance
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        // The new unit is left out, since it may have spawned close enough to the slot to block
        // itself.
        if (!e.IsUnit || &e == &except)
        {
            continue;
        }
        // A Move order without a command id is what the rally code issues. The exact comparison
        // works because slots around the same snapped point are computed to identical coordinates.
        const bool headingThere =
            e.Order == OrderKind::Move && !e.OrderCommandId.has_value() && e.OrderDestination == slot;
        if (headingThere || e.Position.DistanceSquared(slot) <= clearanceSq)
        {
            return true;
        }
    }
    return false;
}

// Used when no set rally point applies: aims at a point a short way from the producer toward the
// relay, then lets FindRallyCell pick a real cell near it. If none is found, the unit stays where
// it spawned.
void Simulation::SendToRally(Entity& unit, const Entity& producer)
{
    // 1. With the relay on the producer's centre there is no direction to go.
    const int64_t vx = static_cast<int64_t>(_relay.X) - producer.Position.X;
    const int64_t vz = static_cast<int64_t>(_relay.Z) - producer.Position.Z;
    const int64_t length = IntMath::Length(vx, vz);
    // Also guards the divisions by length below.
    if (length == 0)
    {
        return;
    }

    // 2.
    const int64_t reach = std::min<int64_t>(
        static_cast<int64_t>(producer.FootprintCells) * _grid.CellMm() / 2 + RallyDistanceMm, length);
    // Multiplies before dividing to keep precision. With vx 3000, vz 4000, length 5000 and a reach
    // of 2000, the offset is 1200 and 1600. Reach is capped at length, so the point does not
    // overshoot the relay.
    const LogicalPoint ideal(ClampToExtent(producer.Position.X + vx * reach / length, _grid.WidthMm()),
                             ClampToExtent(producer.Position.Z + vz * reach / length, _grid.DepthMm()));

    // 3.
    const int32_t start = _grid.CellIndexOf(unit.Position);
    const int32_t cell = FindRallyCell(start, producer, ideal);
    if (cell < 0 || cell == start)
    {
        return;
    }
    SetOrder(unit, std::nullopt, OrderKind::Move, _grid.CellCenter(cell), 0);
}

// Searches outward from the spawn cell in two passes: a short flood that accepts only cells near
// the footprint, then, if that finds none, an unlimited one. Both rank candidates with
// IsBetterRally. Returns -1 if neither finds a cell.
int32_t Simulation::FindRallyCell(int32_t start, const Entity& producer, LogicalPoint ideal) const
{
    // Fills the shared _ringScratch that BlocksSpawnCell reads through consider. Building another
    // ring before this method ends would make it judge against the wrong footprint.
    const int32_t ringCells = BuildRing(producer.FootprintCell, producer.FootprintCells);
    const int32_t idealCell = _grid.CellIndexOf(ideal);

    int32_t best = -1;
    bool bestBlocks = false;
    int64_t bestDistance = 0;
    int32_t bestSteps = 0;
    // The flood order stays intact while candidates are judged: nothing below relabels regions.
    const auto consider = [&](int32_t cell)
    {
        const bool blocks = BlocksSpawnCell(cell, ringCells);
        // The -1 lies below any squared distance, so the cell holding the ideal point wins over a
        // neighbour whose centre is just as near. Blocking a spawn cell still outweighs it.
        const int64_t distance = cell == idealCell ? -1 : _grid.CellCenter(cell).DistanceSquared(ideal);
        const int32_t steps = _grid.FloodStepsTo(cell);
        if (best < 0 ||
            IsBetterRally(blocks, distance, steps, cell, bestBlocks, bestDistance, bestSteps, best))
        {
            best = cell;
            bestBlocks = blocks;
            bestDistance = distance;
            bestSteps = steps;
        }
    };

    // 2-4. Near cells two or three cells off the footprint.
    const int32_t nearReached = _grid.FloodSteps(start, RallyMaxSteps);
    for (int32_t order = 0; order < nearReached; ++order)
    {
        const int32_t cell = _grid.FloodOrder(order);
        const int32_t ring = RingDistance(cell, producer);
        // Distance 1 is the spawn ring itself, which has to stay free for the next unit.
        if (ring == 2 || ring == 3)
        {
            consider(cell);
        }
    }
    if (best >= 0)
    {
        return best;
    }

    // 5. Anywhere at least two cells off the footprint, no further out than the best so far.
    const int32_t reached = _grid.FloodSteps(start, std::numeric_limits<int32_t>::max());
    for (int32_t order = 0; order < reached; ++order)
    {
        const int32_t cell = _grid.FloodOrder(order);
        // Relies on the flood order listing cells by rising step count. If the first candidate
        // lies 9 steps away, the other cells at 9 steps are still compared, and the first at 10
        // ends the search.
        if (best >= 0 && _grid.FloodStepsTo(cell) > bestSteps)
        {
            break;
        }
        if (RingDistance(cell, producer) < 2)
        {
            continue;
        }
        consider(cell);
    }
    return best;
}

// Compares in strict order: not blocking a spawn cell, then distance to the ideal point, then
// steps, then the lower cell index. A free cell at distance 900 beats a blocking one at 100. The
// index settles full ties, so the choice does not depend on visiting order.
bool Simulation::IsBetterRally(bool blocks, int64_t distance, int32_t steps, int32_t cell, bool bestBlocks,
                               int64_t bestDistance, int32_t bestSteps, int32_t best) noexcept
{
    if (blocks != bestBlocks)
    {
        return !blocks;
    }
    if (distance != bestDistance)
    {
        return distance < bestDistance;
    }
    if (steps != bestSteps)
    {
        return steps < bestSteps;
    }
    return cell < best;
}

// Only the first _rallyCount entries are live; the rest of _rallies is spare room and may hold
// stale ids, so the scan must not run to its size.
int32_t Simulation::RallyIndexOf(int32_t producerId) const noexcept
{
    for (int32_t i = 0; i < _rallyCount; ++i)
    {
        if (_rallies[static_cast<size_t>(i)].ProducerId == producerId)
        {
            return i;
        }
    }
    return -1;
}

void Simulation::SetRallyEntry(int32_t producerId, LogicalPoint point)
{
    const int32_t existing = RallyIndexOf(producerId);
    if (existing >= 0)
    {
        _rallies[static_cast<size_t>(existing)].Point = point;
        return;
    }
    // Room is made before the shift below, which writes to index _rallyCount.
    if (static_cast<size_t>(_rallyCount) == _rallies.size())
    {
        _rallies.resize(_rallies.empty() ? 32 : _rallies.size() * 2, RallyEntry{});
    }
    // Entries stay sorted by producer id.
    int32_t at = _rallyCount;
    // Moves larger ids one place up until the gap fits. Adding 5 to 3, 7, 9 shifts 9 and then 7,
    // and 5 lands at index 1.
    while (at > 0 && _rallies[static_cast<size_t>(at - 1)].ProducerId > producerId)
    {
        _rallies[static_cast<size_t>(at)] = _rallies[static_cast<size_t>(at - 1)];
        --at;
    }
    _rallies[static_cast<size_t>(at)] = RallyEntry{producerId, point};
    ++_rallyCount;
}

// =================================================================================================
// The ring around a footprint
// =================================================================================================

int32_t Simulation::BuildRing(GridCell min, int32_t size) const noexcept
{
    // Returns how many cells were written; only that many entries of _ringScratch are valid, and
    // each call overwrites the last ring. A footprint of 3 cells a side gives 5 + 4 + 4 + 3 = 16
    // when fully on the grid.
    int32_t count = 0;
    const int32_t capacity = static_cast<int32_t>(_ringScratch.size());
    const auto add = [&](int32_t x, int32_t z)
    {
        // Cells off the grid are skipped, so a structure at the map's edge has a shorter ring, and
        // callers must use the returned count.
        if (count < capacity && _grid.InGrid(x, z))
        {
            _ringScratch[static_cast<size_t>(count++)] = _grid.IndexOf(x, z);
        }
    };
    // Once around, corners included: the far row, the far column, the near row, the near column.
    for (int32_t x = min.X - 1; x <= min.X + size; ++x)
    {
        add(x, min.Z + size);
    }
    // Starts one below the far row, whose corner is already in. Each side leaves out the corner
    // before it, so no cell is listed twice.
    for (int32_t z = min.Z + size - 1; z >= min.Z - 1; --z)
    {
        add(min.X + size, z);
    }
    for (int32_t x = min.X + size - 1; x >= min.X - 1; --x)
    {
        add(x, min.Z - 1);
    }
    for (int32_t z = min.Z; z <= min.Z + size - 1; ++z)
    {
        add(min.X - 1, z);
    }
    return count;
}

// Counts cells off the footprint with diagonals as one step: 0 is on it, 1 is the ring BuildRing
// lists. For a footprint spanning X 10 to 12, a cell at X 15 level with it has dx = 3 and dz = 0,
// giving 3.
int32_t Simulation::RingDistance(int32_t cell, const Entity& structure) const noexcept
{
    const int32_t x = _grid.CellX(cell);
    const int32_t z = _grid.CellZ(cell);
    const int32_t x0 = structure.FootprintCell.X;
    const int32_t z0 = structure.FootprintCell.Z;
    const int32_t x1 = x0 + structure.FootprintCells - 1;
    const int32_t z1 = z0 + structure.FootprintCells - 1;
    const int32_t dx = std::max({x0 - x, 0, x - x1});
    const int32_t dz = std::max({z0 - z, 0, z - z1});
    return std::max(dx, dz);
}

// Asks whether a unit parked on this cell would make FindSpawnCell refuse a ring cell. It must
// therefore use the same clearance and the same inclusive comparison as AnyUnitWithin. The ring
// has to be built first; its unwalkable cells cannot be spawned on, so they are ignored.
bool Simulation::BlocksSpawnCell(int32_t cell, int32_t ringCells) const noexcept
{
    const LogicalPoint centre = _grid.CellCenter(cell);
    const int64_t clearanceSq = Squared(SpawnClearanceMm);
    for (int32_t k = 0; k < ringCells; ++k)
    {
        const int32_t ring = _ringScratch[static_cast<size_t>(k)];
        if (_grid.IsWalkable(ring) && _grid.CellCenter(ring).DistanceSquared(centre) <= clearanceSq)
        {
            return true;
        }
    }
    return false;
}

// Units of both sides count, and one exactly at the given distance is within it.
bool Simulation::AnyUnitWithin(LogicalPoint p, int64_t distanceSquared) const noexcept
{
    return std::any_of(_entities.begin(), _entities.end(),
                       [&](const std::unique_ptr<Entity>& e)
                       { return e->IsUnit && e->Position.DistanceSquared(p) <= distanceSquared; });
}

// =================================================================================================
// Queues and their views
// =================================================================================================

bool Simulation::IsProducer(const Entity& structure) const noexcept
{
    // A Foundry is a producer under any ruleset; other structures need both the Producers switch
    // and a type that produces units.
    return !structure.IsUnit && (structure.Type == EntityType::Foundry ||
                                 (_rules->Producers() && _rules->ProducesUnits(structure.Type)));
}

bool Simulation::IsProducerOf(const Entity& structure, EntityType unitType) const noexcept
{
    return IsProducer(structure) && _rules->Produces(structure.Type, unitType);
}

// Includes the item being built or waiting to spawn, so the queue limit covers it as well as those
// behind it.
int32_t Simulation::QueueLength(int32_t producerId) const noexcept
{
    int32_t length = 0;
    for (const Reservation* r : _activeReservations)
    {
        if (!r->IsConstruction && r->ProducerId == producerId)
        {
            ++length;
        }
    }
    return length;
}

Reservation* Simulation::FrontOfQueue(int32_t producerId) const noexcept
{
    for (Reservation* r : _activeReservations)
    {
        if (!r->IsConstruction && r->ProducerId == producerId)
        {
            return r;
        }
    }
    return nullptr;
}

// Sums the ticks still to run: the full time for a queued item, the rest for one being built, and
// 0 for one waiting to spawn.
int64_t Simulation::QueueWorkLeft(int32_t producerId) const
{
    int64_t work = 0;
    for (const Reservation* r : _activeReservations)
    {
        if (!r->IsConstruction && r->ProducerId == producerId)
        {
            work += ItemView(*r).RemainingTicks;
        }
    }
    return work;
}

// Derives progress from the current tick, so nothing has to be updated while an item is built.
// Started at 100 and finishing at 160, at tick 115 it shows 15 * 1000 / 60 = 250 permille and 45
// ticks left.
ProductionItemView Simulation::ItemView(const Reservation& r) const
{
    int32_t progress = 0;
    int32_t remaining = 0;
    switch (r.State)
    {
    case ReservationState::WaitingForSpawn:
        progress = 1000;
        remaining = 0;
        break;
    case ReservationState::Building:
    {
        const int64_t total = static_cast<int64_t>(r.FinishTick) - r.StartTick;
        const int64_t elapsed =
            std::clamp<int64_t>(static_cast<int64_t>(_tick) - r.StartTick, 0, std::max<int64_t>(total, 0));
        // A production time of zero counts as done, which also avoids dividing by zero.
        progress = total <= 0 ? 1000 : static_cast<int32_t>(elapsed * 1000 / total);
        remaining = static_cast<int32_t>(total - elapsed);
        break;
    }
    default:
        progress = 0;
        remaining = _rules->Unit(r.ItemType).ProductionTicks;
        break;
    }
    // Chooses the rate as ExecuteCancelProduction does, so the refund shown is the one paid.
    // Change both together.
    const int32_t permille = r.State == ReservationState::Queued ? _rules->RefundBeforeStartPermille()
                                                                 : _rules->RefundAfterStartPermille();
    return ProductionItemView(r.Id, r.ProducerId, r.ItemType, r.State, r.QueueIndex, progress, remaining,
                              r.AlloyMilli, Share(r.AlloyMilli, permille));
}

int32_t Simulation::GetProducerQueueLength(int32_t producerId) const
{
    return QueueLength(producerId);
}

// Finds the item by counting through the active list, not by its stored QueueIndex. An index that
// is negative or past the end returns false and resets item to a default view.
bool Simulation::TryGetProducerQueueItem(int32_t producerId, int32_t queueIndex,
                                         ProductionItemView& item) const
{
    int32_t index = 0;
    for (const Reservation* r : _activeReservations)
    {
        if (r->IsConstruction || r->ProducerId != producerId)
        {
            continue;
        }
        if (index++ == queueIndex)
        {
            item = ItemView(*r);
            return true;
        }
    }
    item = ProductionItemView{};
    return false;
}

// A producer with a full queue is still returned if no other has room, so the caller may yet be
// told QueueFull. Returns 0 when the side has no finished, living producer of this unit type.
int32_t Simulation::FindLeastBusyProducer(Side side, EntityType unitType) const
{
    const Entity* best = nullptr;
    bool bestFull = false;
    int32_t bestLength = 0;
    int64_t bestWork = 0;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        if (e.IsUnit || e.Side != side || e.UnderConstruction || e.HealthMilli <= 0 ||
            !IsProducerOf(e, unitType))
        {
            continue;
        }
        const int32_t length = QueueLength(e.Id);
        const bool full = length >= _rules->ProductionQueueMax();
        const int64_t work = QueueWorkLeft(e.Id);
        // A non-full queue, then the shorter one, then less work left; the earlier on a full tie.
        const bool better = best == nullptr || (full != bestFull       ? !full
                                                : length != bestLength ? length < bestLength
                                                                       : work < bestWork);
        if (better)
        {
            best = &e;
            bestFull = full;
            bestLength = length;
            bestWork = work;
        }
    }
    return best != nullptr ? best->Id : 0;
}

} // namespace Duskvane
