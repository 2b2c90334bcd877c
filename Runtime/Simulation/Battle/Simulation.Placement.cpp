// Placement of structures: the check that decides whether a side may put a structure on a cell,
// the route-blocking test behind it (with or without the cached relay baseline), the placing of
// a construction site, and what units and paths do when a footprint is placed or removed.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Content/ScenarioValidator.h"

#include <cstddef>
#include <limits>

namespace Duskvane
{

// =================================================================================================
// The placement check
// =================================================================================================

RejectReason Simulation::CheckPlacement(Side side, EntityType structure, GridCell cell) const
{
    // Passes 0 as the builder id, which means "no builder". Outside builder mode 0 is the only id
    // accepted; in builder mode CheckBuilder judges it like any other id.
    return CheckPlacement(side, structure, cell, 0);
}

// The first failing step decides the reason reported, so reordering steps changes what a player is
// told. Later steps also lean on earlier ones: the cell loops and route tests index the grid
// without their own guard because step 5 has already bounded the square.
RejectReason Simulation::CheckPlacement(Side side, EntityType structure, GridCell cell,
                                        int32_t builderId) const
{
    // 1. An ended match places nothing, whatever the cell.
    if (_phase != MatchPhase::Running)
    {
        return RejectReason::MatchOver;
    }
    // 2. A buildable type always has stats in its rule set; the second test only keeps a rule
    // table without them from raising here.
    if (!_rules->IsBuildable(structure) || !_rules->DefinesStructure(structure))
    {
        return RejectReason::MalformedCommand;
    }
    // Must stay below the DefinesStructure test, which keeps this lookup from raising.
    const StructureStats& stats = _rules->Structure(structure);
    const int32_t size = stats.FootprintCells;

    // 3. Caps, sites under construction included.
    int32_t ofType = 0;
    int32_t structures = 0;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (e->IsUnit || e->Side != side)
        {
            continue;
        }
        ++structures;
        if (e->Type == structure)
        {
            ++ofType;
        }
    }
    // The candidate itself is not in the counts, hence >=: with MaxPerSide at 2 and two already
    // standing, a third is refused, while with one standing the second passes.
    if (ofType >= stats.MaxPerSide || structures >= _rules->StructureCapPerSide())
    {
        return RejectReason::BuildingCapReached;
    }

    // 4. Who builds.
    const bool builderMode = BuildModeOf(side) == BuildMode::Builder;
    if (builderMode)
    {
        const RejectReason builder = CheckBuilder(side, structure, builderId);
        if (builder != RejectReason::None)
        {
            return builder;
        }
    }
    else
    {
        if (builderId != 0)
        {
            return RejectReason::MalformedCommand;
        }
        if (IsConstructorBusy(side))
        {
            return RejectReason::ConstructorBusy;
        }
    }

    // 5. The square fits on the grid (64-bit, so that no size can wrap the bound).
    if (cell.X < 0 || cell.Z < 0 ||
        static_cast<int64_t>(cell.X) > static_cast<int64_t>(_grid.Width()) - size ||
        static_cast<int64_t>(cell.Z) > static_cast<int64_t>(_grid.Depth()) - size)
    {
        // With a grid 64 cells wide and a size of 3, X = 61 still fits (cells 61 to 63) and X = 62
        // does not.
        return RejectReason::OutOfBounds;
    }

    // 6-7. Terrain first over the whole square, then occupants.
    for (int32_t z = cell.Z; z < cell.Z + size; ++z)
    {
        for (int32_t x = cell.X; x < cell.X + size; ++x)
        {
            if (!_grid.IsTerrainWalkable(_grid.IndexOf(x, z)))
            {
                return RejectReason::InvalidPlacement;
            }
        }
    }
    for (int32_t z = cell.Z; z < cell.Z + size; ++z)
    {
        for (int32_t x = cell.X; x < cell.X + size; ++x)
        {
            // Occupant 0 marks a free cell. Units are not looked up here; step 8 tests them by
            // position.
            if (_grid.OccupantAt(_grid.IndexOf(x, z)) != 0)
            {
                return RejectReason::PlacementOverlaps;
            }
        }
    }

    // 8. No unit of either side stands inside the half-open millimetre square.
    const int64_t cellMm = _grid.CellMm();
    // cellMm is 64-bit, so these products are too. With 1000 mm cells, X = 4 and size 2, the
    // square runs from 4000 to 6000: a unit at 5999 blocks it, one at 6000 stands in the next cell
    // and does not.
    const int64_t x0 = cell.X * cellMm;
    const int64_t z0 = cell.Z * cellMm;
    const int64_t x1 = (static_cast<int64_t>(cell.X) + size) * cellMm;
    const int64_t z1 = (static_cast<int64_t>(cell.Z) + size) * cellMm;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (e->IsUnit && e->Position.X >= x0 && e->Position.X < x1 && e->Position.Z >= z0 &&
            e->Position.Z < z1)
        {
            return RejectReason::PlacementOverlaps;
        }
    }

    // 9. A Foundry keeps off every deposit's square.
    if (structure == EntityType::Foundry)
    {
        for (const GridCell deposit : _deposits)
        {
            if (ScenarioValidator::FootprintsOverlap(cell, size, deposit,
                                                     ScenarioValidator::DepositFootprintCells))
            {
                return RejectReason::PlacementOverlaps;
            }
        }
    }

    // 10. Nothing is built into the relay disc.
    if (ScenarioValidator::FootprintInRelayDisc(cell, size, _grid.CellMm(), _relay, _relayRadiusSq))
    {
        return RejectReason::PlacementOverlaps;
    }

    // 11. An Extractor needs a deposit of its own.
    if (structure == EntityType::Extractor && !IsFreeDeposit(cell))
    {
        return RejectReason::PlacementNotOnDeposit;
    }

    // 12. Routes and reach: builders must be able to walk to the site; a range build needs a
    // finished Core or Extractor near it.
    const bool foundry = structure == EntityType::Foundry;
    if (builderMode)
    {
        // BlocksRoutes has to run before SiteRingReachable with the same cell and size: with the
        // cached baseline, the ring test reads the flood or the flag this call leaves behind.
        if (BlocksRoutes(cell, size, foundry))
        {
            return RejectReason::PlacementBlocksRoute;
        }
        if (!SiteRingReachable(cell, size))
        {
            return RejectReason::Unreachable;
        }
    }
    else
    {
        // The middle of the square in millimetres: x0 = 4000 with 3 cells of 1000 gives (8000 +
        // 3000) / 2 = 5500. The narrowing casts come after the 64-bit arithmetic.
        const LogicalPoint centre(static_cast<int32_t>((2 * x0 + size * cellMm) / 2),
                                  static_cast<int32_t>((2 * z0 + size * cellMm) / 2));
        if (!InBuildRange(side, centre))
        {
            return RejectReason::PlacementOutOfBuildRange;
        }
        if (BlocksRoutes(cell, size, foundry))
        {
            return RejectReason::PlacementBlocksRoute;
        }
    }

    // 13. The price.
    if (_alloy[SideIndex(side)] < stats.CostMilli)
    {
        // Tested last, so a shortage is reported only for a spot that is otherwise valid. Having
        // exactly the price is enough.
        return RejectReason::InsufficientAlloy;
    }
    return RejectReason::None;
}

// The cell must equal a deposit's cell exactly; one cell beside it does not count. An Extractor of
// either side takes the deposit, even while still under construction.
bool Simulation::IsFreeDeposit(GridCell cell) const noexcept
{
    bool isDeposit = false;
    for (const GridCell deposit : _deposits)
    {
        if (deposit == cell)
        {
            isDeposit = true;
            break;
        }
    }
    if (!isDeposit)
    {
        return false;
    }
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (!e->IsUnit && e->Type == EntityType::Extractor && e->FootprintCell == cell)
        {
            return false;
        }
    }
    return true;
}

bool Simulation::InBuildRange(Side side, LogicalPoint centre) const noexcept
{
    // Compares squared 64-bit distances, so no root is needed, and a centre at exactly the range
    // still counts. Unfinished structures are skipped, so a side cannot extend its range by
    // chaining sites.
    const int64_t range = _rules->BuildRangeMm();
    const int64_t rangeSq = range * range;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (e->IsUnit || e->Side != side || e->UnderConstruction)
        {
            continue;
        }
        if ((e->Type == EntityType::Core || e->Type == EntityType::Extractor) &&
            e->Position.DistanceSquared(centre) <= rangeSq)
        {
            return true;
        }
    }
    return false;
}

// =================================================================================================
// The route-blocking test
// =================================================================================================

bool Simulation::BlocksRoutes(GridCell cell, int32_t size, bool candidateIsFoundry) const
{
    // Both variants apply the same rules, but only the cached one sets _routeCheckFlooded, and
    // SiteRingReachable reads that flag only when the cache is on.
    return _rules->CachedRouteBaseline() ? BlocksRoutesCached(cell, size, candidateIsFoundry)
                                         : BlocksRoutesUncached(cell, size, candidateIsFoundry);
}

// Floods twice and compares. The first result has to be copied into _routeBaseline before the
// second flood, because ReachesRelay reads only the grid's latest marks. Entries match entities by
// index, so _entities must not change between the loops.
bool Simulation::BlocksRoutesUncached(GridCell cell, int32_t size, bool candidateIsFoundry) const
{
    // Who reaches the relay now...
    FloodFromRelay(cell, 0);
    EnsureRouteBaselineLength();
    for (size_t i = 0; i < _entities.size(); ++i)
    {
        _routeBaseline[i] = ReachesRelay(*_entities[i]) ? 1 : 0;
    }
    // ...and who still would with the footprint in place. Whoever was cut off before does not
    // count.
    FloodFromRelay(cell, size);
    for (size_t i = 0; i < _entities.size(); ++i)
    {
        if (_routeBaseline[i] != 0 && !ReachesRelay(*_entities[i]))
        {
            return true;
        }
    }
    // The candidate is not in _entities yet, so its own exits are tested separately, against the
    // flood that already treats its footprint as blocked.
    if (candidateIsFoundry && !ScenarioValidator::AnyExitReached(_grid, cell, size))
    {
        return true;
    }
    return WouldSealBridge(cell, size);
}

// Saves the second flood when it cannot matter. As soon as one footprint cell lies in the relay's
// reached region, the full comparison runs and the function returns from inside the loop; only a
// footprint wholly outside that region gets to the end.
bool Simulation::BlocksRoutesCached(GridCell cell, int32_t size, bool candidateIsFoundry) const
{
    // Has to come before the flood with the footprint: a rebuild runs its own flood and would
    // overwrite those marks.
    EnsureRouteBaseline();
    for (int32_t z = cell.Z; z < cell.Z + size; ++z)
    {
        for (int32_t x = cell.X; x < cell.X + size; ++x)
        {
            if (!_grid.InGrid(x, z) || _baselineReached[static_cast<size_t>(_grid.IndexOf(x, z))] == 0)
            {
                continue;
            }
            // The footprint lies in the relay's region: only a flood without it can tell.
            _routeCheckFlooded = true;
            ++_diagRouteFloods;
            FloodFromRelay(cell, size);
            for (const std::unique_ptr<Entity>& e : _entities)
            {
                // "Before" comes from the saved baseline and "after" from the flood just made, so
                // an entity that was already cut off does not block the placement.
                if (ReachesRelayIn(*e, _baselineReached) && !ReachesRelay(*e))
                {
                    return true;
                }
            }
            if (candidateIsFoundry && !ScenarioValidator::AnyExitReached(_grid, cell, size))
            {
                return true;
            }
            return WouldSealBridge(cell, size);
        }
    }
    // Outside the relay's region a footprint cannot cut any route to it.
    _routeCheckFlooded = false;
    // No flood was run for this footprint, so the grid's marks may belong to some earlier
    // question; the exits are read from the baseline instead.
    if (candidateIsFoundry && !AnyExitIn(cell, size, _baselineReached))
    {
        return true;
    }
    return WouldSealBridge(cell, size);
}

// Looks for one reached cell on the ring around the site, corners included, unlike the exit tests.
// For cell (4, 4) and size 2 the ring spans 3 to 6 on both axes: 16 cells less the 4 of the
// footprint leaves 12. Parts of the ring off the grid are skipped.
bool Simulation::SiteRingReachable(GridCell cell, int32_t size) const
{
    // Which cells count as reached: the new flood of the route test just run, the baseline when
    // that test needed none, or a flood of its own without the cache.
    const bool fromBaseline = _rules->CachedRouteBaseline() && !_routeCheckFlooded;
    if (fromBaseline)
    {
        EnsureRouteBaseline();
    }
    else if (!_rules->CachedRouteBaseline())
    {
        FloodFromRelay(cell, size);
    }
    const int64_t xEnd = static_cast<int64_t>(cell.X) + size;
    const int64_t zEnd = static_cast<int64_t>(cell.Z) + size;
    for (int64_t z = static_cast<int64_t>(cell.Z) - 1; z <= zEnd; ++z)
    {
        for (int64_t x = static_cast<int64_t>(cell.X) - 1; x <= xEnd; ++x)
        {
            const bool onRing = x == cell.X - 1 || x == xEnd || z == cell.Z - 1 || z == zEnd;
            if (!onRing || x < 0 || z < 0 || x >= _grid.Width() || z >= _grid.Depth())
            {
                continue;
            }
            const int32_t index = _grid.IndexOf(static_cast<int32_t>(x), static_cast<int32_t>(z));
            const bool reached =
                fromBaseline ? _baselineReached[static_cast<size_t>(index)] != 0 : _grid.Reached(index);
            if (reached)
            {
                return true;
            }
        }
    }
    return false;
}

// The baseline holds as long as the grid's version does; any version change forces a new flood at
// the next use. A rebuild replaces the grid's current flood marks, so callers must not expect an
// earlier flood to survive this call.
void Simulation::EnsureRouteBaseline() const
{
    if (!_baselineReached.empty() && _baselineVersion == _grid.Version())
    {
        return;
    }
    ++_diagRouteFloods;
    FloodFromRelay(GridCell{}, 0);
    // Sized once, at first use; the grid never changes size.
    _baselineReached.resize(static_cast<size_t>(_grid.CellCount()));
    for (int32_t i = 0; i < _grid.CellCount(); ++i)
    {
        _baselineReached[static_cast<size_t>(i)] = _grid.Reached(i) ? 1 : 0;
    }
    _baselineVersion = _grid.Version();
}

void Simulation::EnsureRouteBaselineLength() const
{
    // Grows to twice the need, so 10 entities give 20 entries and the next few spawns cost no
    // allocation. assign drops the old values, which is fine because the caller rewrites each
    // entry it later reads.
    if (_routeBaseline.size() < _entities.size())
    {
        _routeBaseline.assign(_entities.size() * 2, 0);
    }
}

void Simulation::FloodFromRelay(GridCell cell, int32_t size) const
{
    if (size <= 0)
    {
        // The rectangle from (1, 1) to (0, 0) ends before it starts, so it covers no cell and
        // nothing extra is blocked. The cell argument is ignored in this case.
        _grid.Flood(_routeSeed, 1, 1, 1, 0, 0);
        return;
    }
    // The footprint's inclusive rectangle, clamped so that no far corner can wrap.
    const auto last = [](int32_t from, int32_t length)
    {
        // The last cell is inclusive: from 10 with length 3 gives 12.
        const int64_t v = static_cast<int64_t>(from) + length - 1;
        return static_cast<int32_t>(
            v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : v);
    };
    _grid.Flood(_routeSeed, 1, cell.X, cell.Z, last(cell.X, size), last(cell.Z, size));
}

// Reads the marks of the latest flood, so FloodFromRelay must run first. Structures other than a
// Core or Foundry give false, and so can never count as cut off by a placement.
bool Simulation::ReachesRelay(const Entity& e) const noexcept
{
    if (e.IsUnit)
    {
        return _grid.Reached(_grid.CellIndexOf(e.Position));
    }
    if (e.Type == EntityType::Core || e.Type == EntityType::Foundry)
    {
        return ScenarioValidator::AnyExitReached(_grid, e.FootprintCell, e.FootprintCells);
    }
    return false;
}

// The same rule as ReachesRelay, read from a saved copy instead of the grid. The two must stay in
// step, or the cached and uncached tests would disagree.
bool Simulation::ReachesRelayIn(const Entity& e, const std::vector<uint8_t>& reached) const noexcept
{
    if (e.IsUnit)
    {
        return reached[static_cast<size_t>(_grid.CellIndexOf(e.Position))] != 0;
    }
    if (e.Type == EntityType::Core || e.Type == EntityType::Foundry)
    {
        return AnyExitIn(e.FootprintCell, e.FootprintCells, reached);
    }
    return false;
}

bool Simulation::AnyExitIn(GridCell min, int32_t size, const std::vector<uint8_t>& reached) const noexcept
{
    if (size <= 0)
    {
        return false;
    }
    const int64_t width = _grid.Width();
    const int64_t depth = _grid.Depth();
    const int64_t x0 = min.X;
    const int64_t z0 = min.Z;
    const int64_t x1 = x0 + size; // one past the footprint
    const int64_t z1 = z0 + size;
    const auto at = [&](int64_t x, int64_t z) {
        // The bounds are tested before the index is formed. The layout x + z * width has to match
        // the grid's own cell index, by which the baseline was filled.
        return x >= 0 && x < width && z >= 0 && z < depth && reached[static_cast<size_t>(x + z * width)] != 0;
    };
    // The edge-adjacent ring without its corners, as AnyExitReached reads it from a flood.
    for (int64_t x = x0; x < x1; ++x)
    {
        if (at(x, z0 - 1) || at(x, z1))
        {
            return true;
        }
    }
    for (int64_t z = z0; z < z1; ++z)
    {
        if (at(x0 - 1, z) || at(x1, z))
        {
            return true;
        }
    }
    return false;
}

bool Simulation::WouldSealBridge(GridCell cell, int32_t size) const noexcept
{
    // Without bridge data there is nothing to seal, so the test passes.
    return _bridges != nullptr && _bridges->WouldSeal(_grid, cell.X, cell.Z, size);
}

// =================================================================================================
// Placing a site
// =================================================================================================

RejectReason Simulation::ExecuteBuild(const GameCommand& command, int32_t t)
{
    const Side side = command.ActingSide();
    const EntityType type = command.Structure();
    // Nothing is changed until this check passes, so a rejected command leaves no charge, site or
    // reservation behind.
    const RejectReason reason = CheckPlacement(side, type, command.Cell(), command.BuilderId());
    if (reason != RejectReason::None)
    {
        return reason;
    }

    Accept(command, t);
    const StructureStats& stats = _rules->Structure(type);
    Charge(SideIndex(side), stats.CostMilli);
    Entity& site = SpawnStructure(side, type, command.Cell(), true);

    // The site is spawned first because the reservation needs its id; the reservation's id is then
    // written back, so each refers to the other.
    Reservation& r = NewReservation(side, site.Id, type, stats.CostMilli, 0, true);
    r.State = ReservationState::Building;
    r.StartTick = t;
    // With t = 100 and BuildTicks = 50 the finish tick is 150.
    r.FinishTick = t + stats.BuildTicks;
    site.ReservationId = r.Id;

    SimEvent& placed = Emit(SimEventType::StructurePlaced, t);
    placed.CommandId = command.Id();
    placed.EntityId = site.Id;
    placed.OtherEntityId = command.BuilderId();
    placed.ReservationId = r.Id;
    placed.EntityType = type;
    placed.Side = side;
    placed.Position = site.Position;
    placed.Value = stats.CostMilli;

    // CheckPlacement has just refused squares with a unit inside, so here the call matters chiefly
    // for revalidating paths that cross the new footprint.
    OnFootprintBlocked(site.FootprintCell, site.FootprintCells);
    if (command.BuilderId() != 0)
    {
        AssignBuilder(command, site, t);
    }
    return RejectReason::None;
}

// =================================================================================================
// Footprint reactions
// =================================================================================================

void Simulation::OnFootprintBlocked(GridCell min, int32_t size)
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit)
        {
            continue;
        }
        const int32_t index = _grid.CellIndexOf(e.Position);
        if (ScenarioValidator::InFootprint(GridCell(_grid.CellX(index), _grid.CellZ(index)), min, size))
        {
            PushToNearestFreeCell(e);
        }
    }
    // Runs after the pushes so that paths are tested from the units' new positions. A pushed unit
    // may already have asked for a path; RequestPath ignores a second wish while one is pending.
    RevalidatePaths();
}

// Scans the whole grid for the nearest walkable cell centre; the strict comparison keeps the lower
// index on ties. Distance is straight-line and ignores regions, so a unit can land cut off from
// its goal, in which case ComputePath sets it idle.
void Simulation::PushToNearestFreeCell(Entity& e)
{
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < _grid.CellCount(); ++i)
    {
        if (!_grid.IsWalkable(i))
        {
            continue;
        }
        const int64_t distance = _grid.CellCenter(i).DistanceSquared(e.Position);
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0)
    {
        // With no walkable cell anywhere the unit stays where it is and keeps its order and path.
        return;
    }
    e.Position = _grid.CellCenter(best);
    e.ResetPathTracking();
    // The old path started from the old position, so a unit with an order needs a new one; an idle
    // unit has no goal to plan for.
    if (e.Order != OrderKind::Idle)
    {
        RequestPath(e);
    }
}

void Simulation::RemoveStructureNow(Entity& structure, int32_t t)
{
    // The record is freed below: keep what is needed of it first.
    const int32_t id = structure.Id;
    // Releases the cells while the record still exists, since the footprint is read from it.
    _grid.Release(structure.FootprintCell, structure.FootprintCells, id);
    for (auto it = _entities.begin(); it != _entities.end(); ++it)
    {
        if (it->get() == &structure)
        {
            // Destroys the entity, so the structure reference is dead from here on. Later elements
            // shift down and iterators are invalidated, hence the break; a caller looping over
            // _entities must allow for this too.
            _entities.erase(it);
            break;
        }
    }
    _byId[static_cast<size_t>(id)] = nullptr;
    RemoveRallyEntry(id);
    ClearReferencesToRemoved(t);
    // Comes last, once the cells are free and the entity is gone. Freed ground cannot break a path
    // but may offer a shorter one, so units following a path ask for a new plan.
    OnFootprintReleased();
}

} // namespace Duskvane
