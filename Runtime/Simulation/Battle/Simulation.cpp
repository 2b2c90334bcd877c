/*
 * Builds a battle from a checked scenario and advances it tick by tick until a result is reached.
 * Creation validates the input, then sets up the buffers, the map and the relay before it spawns
 * the sides, because spawning reads them. Each tick runs its phases in a fixed order on shared
 * state, with removal after combat and the end check last, so a Core lost in a tick decides the
 * match in that same tick. One list owns the entities, while a table of raw pointers finds them by
 * id, and adding or removing must update both. Phases report through an event list that lasts
 * until the next tick begins.
 */
#include "Simulation/Battle/Simulation.h"

#include "Contracts/CommandPowers.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Ai/OpponentAiV3Profile.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Determinism/IntMath.h"
#include "Simulation/Determinism/StateHasher.h"

#include <cstddef>
#include <utility>

namespace Duskvane
{

namespace
{

// First sizes of the growable lists and scratch arrays: the tick reuses them and allocates
// nothing while they suffice.
constexpr size_t InitialEntityCapacity = 64;
constexpr size_t InitialEventCapacity = 512;
constexpr size_t InitialQueueCapacity = 32;
constexpr size_t InitialExecutedLogCapacity = 256;
constexpr size_t InitialReservationCapacity = 64;
constexpr size_t InitialActiveReservationCapacity = 16;
constexpr size_t InitialRouteBaselineLength = 64;
constexpr size_t RingScratchLength = 64;
constexpr size_t InitialRallyLength = 32;
constexpr size_t InitialPathQueueLength = 64;
constexpr size_t MovementScratchLength = 64;
constexpr size_t InitialShooterCapacity = 32;
constexpr size_t InitialByIdTableLength = 512;

// Puts the separator between entries only, so "a" and "b" become "a; b" and an empty list gives an
// empty string.
std::string JoinProblems(const std::vector<std::string>& problems)
{
    std::string text;
    for (size_t i = 0; i < problems.size(); ++i)
    {
        if (i > 0)
        {
            text += "; ";
        }
        text += problems[i];
    }
    return text;
}

} // namespace

// =================================================================================================
// Creation
// =================================================================================================

std::unique_ptr<Simulation> Simulation::Create(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                               Duskvane::Difficulty difficulty)
{
    if (!scenario)
    {
        throw ArgumentNullError("scenario");
    }
    // Standard is the highest difficulty accepted; a larger number cast to the enum is refused
    // here.
    if (static_cast<int>(difficulty) > static_cast<int>(Duskvane::Difficulty::Standard))
    {
        throw ArgumentOutOfRangeError("difficulty");
    }
    // The constructor dereferences parts of the scenario, such as its deposits and the player's
    // start, without testing them. Validation therefore has to come before construction.
    const std::vector<std::string> problems = ScenarioValidator::ValidateStructure(*scenario);
    if (!problems.empty())
    {
        throw ArgumentError("Invalid scenario '" + scenario->Id + "': " + JoinProblems(problems), "scenario");
    }
    // The rule set is looked up in its own statement because the next one moves the scenario
    // pointer away. The battle keeps the address of this rule set, so it must outlive the battle.
    const Ruleset& rules = Ruleset::ForId(scenario->RulesetId);
    return std::unique_ptr<Simulation>(new Simulation(std::move(scenario), seed, difficulty, rules));
}

// The grid reads *_scenario and the planner takes the grid, so the class must declare these
// members in that order. C++ initialises members in order of declaration, whatever the order of
// this list.
Simulation::Simulation(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                       Duskvane::Difficulty difficulty, const Ruleset& rules)
    // 1-3: identity, the rule set, the grid with its planner, and the generator from the seed.
    : _scenario(std::move(scenario)), _seed(seed), _difficulty(difficulty), _rules(&rules), _grid(*_scenario),
      _planner(_grid), _rng(seed)
{
    const ScenarioDef& s = *_scenario;

    // 1. Capacities, so that the tick reuses what it has.
    _entities.reserve(InitialEntityCapacity);
    _byId.reserve(InitialByIdTableLength);
    _byId.push_back(nullptr); // ids start at 1
    _events.reserve(InitialEventCapacity);
    _queue.reserve(InitialQueueCapacity);
    _queuedIds.reserve(InitialQueueCapacity);
    _executedIds.reserve(InitialExecutedLogCapacity);
    _executedLog.reserve(InitialExecutedLogCapacity);
    // The hash of executed ids starts from the hasher's basis, which stands for an empty log.
    _executedIdsHash = StateHasher::OffsetBasis;
    _reservations.reserve(InitialReservationCapacity);
    _activeReservations.reserve(InitialActiveReservationCapacity);
    _routeSeed.assign(1, 0);
    _routeBaseline.assign(InitialRouteBaselineLength, 0);
    _ringScratch.assign(RingScratchLength, 0);
    _rallies.assign(InitialRallyLength, RallyEntry{});
    _pathQueue.assign(InitialPathQueueLength, 0);
    _slotScratch.assign(MovementScratchLength, LogicalPoint{});
    _unitScratch.reserve(MovementScratchLength);
    _pushX.assign(MovementScratchLength, 0);
    _pushZ.assign(MovementScratchLength, 0);
    _impacts.assign(static_cast<size_t>(ImpactQueueCapacity), ImpactSlot{});
    _shooters.reserve(InitialShooterCapacity);
    _guardState.assign(InitialByIdTableLength, GuardState::None);
    _guardPoint.assign(InitialByIdTableLength, LogicalPoint{});
    _veterancyXpMilli.assign(InitialByIdTableLength, 0);
    // Two slots per side, Barrage before FieldRepair. GetPowerReadyTick computes its index from
    // this layout, so the two must change together.
    _powerReadyTick = {CommandPowers::FirstReadyTick(PowerKind::Barrage),
                       CommandPowers::FirstReadyTick(PowerKind::FieldRepair),
                       CommandPowers::FirstReadyTick(PowerKind::Barrage),
                       CommandPowers::FirstReadyTick(PowerKind::FieldRepair)};

    // 4. Deposits and the relay.
    _deposits = *s.Deposits;
    // The relay must be known before anything spawns, because new units and structures are turned
    // to face it.
    _relay = s.Relay;
    // One factor is widened first so that the product is computed in 64 bits. A radius of 50,000
    // mm squares to 2,500,000,000, which a signed 32-bit integer cannot hold.
    _relayRadiusSq = static_cast<int64_t>(s.RelayRadiusMm) * s.RelayRadiusMm;
    _relayCaptureTicks = s.RelayCaptureTicks;
    _timeoutTicks = s.TimeoutTicks;
    _relayActiveFromTicks = s.RelayActiveFromTicks;
    _routeSeed[0] = _grid.CellIndexOf(_relay);

    // 5. Bridges, and the hill mask under high ground.
    _bridges = BridgeMap::Build(s);
    if (_rules->HighGround())
    {
        BuildHillMask(s);
    }

    // 6. Build modes: the scenario may override the opponent's.
    _buildMode[SideIndex(Side::Player)] = _rules->PlayerBuildMode();
    // This is only a place for the parsed value. It is used when parsing succeeds; otherwise the
    // rule set's own mode applies.
    BuildMode opponentMode = BuildMode::Range;
    _buildMode[SideIndex(Side::Opponent)] = Ruleset::TryParseBuildMode(s.OpponentBuildMode, opponentMode)
                                                ? opponentMode
                                                : _rules->OpponentBuildMode();

    // 7. Objectives.
    InitObjectivesV3(s);

    // 8-9. The sides, then the extra structures, so ids run: player Core, player units, opponent
    // Core, opponent units, extras.
    SpawnSide(Side::Player, *s.Player);
    if (s.Opponent)
    {
        SpawnSide(Side::Opponent, *s.Opponent);
        // CheckEndConditions asks for this flag before it grants a win by Core, so a battle
        // without an opponent cannot be won that way.
        _hasOpponentCore = true;
    }
    for (const std::optional<ExtraEntityDef>& extra : *s.ExtraEntities)
    {
        // Extras are placed as finished structures, with full health.
        SpawnStructure(extra->Side, extra->Type, extra->Cell, false);
    }

    // 10. The start footprints are the map: navigation version 0 counts changes in the battle.
    _grid.ResetVersion();

    // 11. The opponent AI.
    HostOpponentAi(s);

    // 12.
    _phase = MatchPhase::Running;
    _result = MatchResult::None;
}

Simulation::~Simulation() = default;

// Types and positions are parallel lists, paired by index. The loop runs over the types, so there
// must be at least as many positions. The Core is spawned first and so takes the side's lowest id
// of this call.
void Simulation::SpawnSide(Side side, const SideStart& start)
{
    _alloy[SideIndex(side)] = start.StartAlloyMilli;
    SpawnStructure(side, EntityType::Core, start.CoreCell, false);
    const std::vector<EntityType>& types = *start.UnitTypes;
    const std::vector<LogicalPoint>& positions = *start.UnitPositions;
    for (size_t i = 0; i < types.size(); ++i)
    {
        SpawnUnit(side, types[i], positions[i]);
    }
}

Entity& Simulation::SpawnUnit(Side side, EntityType type, LogicalPoint position)
{
    const UnitStats& stats = _rules->Unit(type);
    auto e = std::make_unique<Entity>();
    // Units and structures draw ids from the same counter, so an id alone identifies an entity and
    // the order of spawning fixes the numbers.
    e->Id = _nextEntityId++;
    e->Side = side;
    e->Type = type;
    e->IsUnit = true;
    e->Position = position;
    e->HealthMilli = stats.MaxHealthMilli;
    e->MaxHealthMilli = stats.MaxHealthMilli;
    e->BuildProgressPermille = 1000;
    e->RadiusMm = stats.RadiusMm;
    e->SpeedMmPerTick = stats.SpeedMmPerTick;
    e->RangeMm = _rules->Weapon(type).RangeMm;
    e->Order = OrderKind::Idle;
    e->Facing = FacingToward(position, _relay);
    // The previous pose starts equal to the current one, so a new unit does not appear to have
    // moved from a default point.
    e->PreviousPosition = e->Position;
    e->PreviousFacing = e->Facing;
    return AddEntity(std::move(e));
}

// The cell is the footprint's corner with the lowest X and Z, while Position is the centre of the
// footprint.
Entity& Simulation::SpawnStructure(Side side, EntityType type, GridCell cell, bool underConstruction)
{
    const StructureStats& stats = _rules->Structure(type);
    const int64_t cellMm = _grid.CellMm();
    // Multiplying before halving keeps the half cell of an odd footprint. Three cells of 1000 mm
    // give 1500, so a structure at cell X 4 is centred on 4000 + 1500 = 5500.
    const int64_t half = static_cast<int64_t>(stats.FootprintCells) * cellMm / 2;
    auto e = std::make_unique<Entity>();
    e->Id = _nextEntityId++;
    e->Side = side;
    e->Type = type;
    e->IsUnit = false;
    e->FootprintCell = cell;
    e->FootprintCells = stats.FootprintCells;
    e->Position = LogicalPoint(static_cast<int32_t>(cell.X * cellMm + half),
                               static_cast<int32_t>(cell.Z * cellMm + half));
    e->MaxHealthMilli = stats.MaxHealthMilli;
    // A building site starts with a quarter of its full health, by integer division: 1,000,000
    // becomes 250,000.
    e->HealthMilli = underConstruction ? stats.MaxHealthMilli / 4 : stats.MaxHealthMilli;
    e->UnderConstruction = underConstruction;
    e->BuildProgressPermille = underConstruction ? 0 : 1000;
    e->Facing = FacingToward(e->Position, _relay);
    e->PreviousPosition = e->Position;
    e->PreviousFacing = e->Facing;
    // The cells are claimed under this id. Removal releases them with the same cell, size and id,
    // so the entity must keep its footprint fields unchanged.
    _grid.Occupy(cell, stats.FootprintCells, e->Id);
    return AddEntity(std::move(e));
}

// Takes ownership and enters the entity in both the list and the id table. The entity lives on the
// heap, so the returned reference and the table's pointer stay valid when the list grows and moves
// its owning pointers.
Entity& Simulation::AddEntity(std::unique_ptr<Entity> entity)
{
    Entity& e = *entity;
    if (static_cast<size_t>(e.Id) >= _byId.size())
    {
        // The table is indexed directly by id and needs id + 1 slots. The first entity, id 1,
        // grows it from one slot to two.
        _byId.resize(static_cast<size_t>(e.Id) + 1, nullptr);
    }
    _byId[static_cast<size_t>(e.Id)] = &e;
    _entities.push_back(std::move(entity));
    return e;
}

void Simulation::BuildHillMask(const ScenarioDef& scenario)
{
    // The mask has one byte per terrain cell under the same index. It is created only when the
    // rule set has high ground, so its presence depends on that rule.
    std::vector<uint8_t>& hill = _hill.emplace(scenario.Terrain.size(), 0);
    for (size_t i = 0; i < scenario.Terrain.size(); ++i)
    {
        hill[i] = scenario.Terrain[i] == TerrainKind::Hill ? 1 : 0;
    }
}

void Simulation::HostOpponentAi(const ScenarioDef& scenario)
{
    if (!scenario.Opponent || !scenario.OpponentAiEnabled)
    {
        return;
    }
    // The rule set's own opponent build mode decides, not the scenario's override: a v3-lite
    // battle keeps the first-generation AI even when its opponent builds with builders.
    _opponentAiKind = HostsOpponentAiV3(_rules) ? Duskvane::OpponentAiKind::V3 : Duskvane::OpponentAiKind::R2;
    if (_opponentAiKind == Duskvane::OpponentAiKind::R2)
    {
        _ai = std::make_unique<OpponentAi>(scenario, _difficulty, _rules);
    }
    else
    {
        // The scenario passed in is the one the battle holds through its shared pointer, so this
        // address stays valid while the battle runs.
        _aiV3 = std::make_unique<OpponentAiV3>(&scenario, _rules, Side::Opponent,
                                               &OpponentAiV3Profile::For(_difficulty));
    }
}

// The angle runs from the X axis towards Z, in milliradians: a target straight along positive Z
// lies at about 1571. Equal points have no direction and give 0. The operands are widened so that
// the subtraction cannot overflow.
int32_t Simulation::FacingToward(LogicalPoint from, LogicalPoint to) noexcept
{
    if (from == to)
    {
        return 0;
    }
    return IntMath::Atan2MilliRad(static_cast<int64_t>(to.Z) - from.Z, static_cast<int64_t>(to.X) - from.X);
}

bool Simulation::HostsOpponentAiV3(const Ruleset* rules) noexcept
{
    return rules != nullptr && rules->OpponentBuildMode() == BuildMode::Builder;
}

// =================================================================================================
// The tick
// =================================================================================================

void Simulation::Step()
{
    // Clearing comes before the phase test, so a Step after the match has ended leaves no stale
    // events and does not advance the tick.
    _events.clear();
    if (_phase != MatchPhase::Running)
    {
        return;
    }
    const int32_t t = _tick;
    // Must run before any phase that can move or turn an entity; otherwise the previous pose would
    // already hold this tick's changes.
    SavePreviousPoses();
    ExecuteDueCommands(t);
    UpdateOpponentAi(t);
    ApplyIncome();
    UpdateConstruction(t);
    UpdateRepairs(t);
    UpdateProduction(t);
    UpdateMovement(t);
    UpdateCombat(t);
    // Removal waits until combat is over, so entities brought to zero health can still be looked
    // up during it. The objectives then count survivors, and the end check sees the Core flags set
    // here.
    RemoveDestroyedEntities(t);
    UpdateObjectives(t);
    CheckEndConditions(t);
    // The tick that ends the match is counted too, since this line runs whatever the end check
    // decides.
    _tick = t + 1;
}

void Simulation::SavePreviousPoses() noexcept
{
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        e->PreviousPosition = e->Position;
        e->PreviousFacing = e->Facing;
    }
}

void Simulation::UpdateOpponentAi(int32_t t)
{
    if (_ai)
    {
        _ai->Update(*this, t);
        return;
    }
    if (_aiV3)
    {
        _aiV3->Update(*this, t);
    }
}

// =================================================================================================
// Removal of destroyed entities
// =================================================================================================

void Simulation::RemoveDestroyedEntities(int32_t t)
{
    // Looking for a loss first lets a tick without one skip the compaction and the pass over
    // references.
    bool anyDestroyed = false;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        if (e->HealthMilli <= 0)
        {
            anyDestroyed = true;
            break;
        }
    }
    if (!anyDestroyed)
    {
        return;
    }

    // Compacted in place, survivors keeping their order. A removed entity lives on in its slot
    // until a later survivor moves over it, so the reactions below can still read it.
    bool structureRemoved = false;
    // This is the next slot to fill. With A, B and C where B is destroyed, A stays in slot 0, C
    // moves from slot 2 to slot 1, and the erase below drops everything from slot 2 on.
    size_t kept = 0;
    for (size_t i = 0; i < _entities.size(); ++i)
    {
        Entity& e = *_entities[i];
        if (e.HealthMilli > 0)
        {
            if (kept != i)
            {
                _entities[kept] = std::move(_entities[i]);
            }
            ++kept;
            continue;
        }

        SimEvent& destroyed = Emit(SimEventType::EntityDestroyed, t);
        destroyed.EntityId = e.Id;
        destroyed.OtherEntityId = e.LastAttackerId;
        destroyed.EntityType = e.Type;
        destroyed.Side = e.Side;
        destroyed.Position = e.Position;

        if (!e.IsUnit)
        {
            _grid.Release(e.FootprintCell, e.FootprintCells, e.Id);
            if (e.Type == EntityType::Core)
            {
                // The Core will be gone from the list when the end conditions are checked, so its
                // loss is recorded in a flag.
                _coreDestroyed[SideIndex(e.Side)] = true;
            }
            EndReservationsOf(e, t);
            structureRemoved = true;
        }
        // Without this the table would keep a pointer to freed memory. The later look-ups depend
        // on a removed id giving null.
        _byId[static_cast<size_t>(e.Id)] = nullptr;
        if (!e.IsUnit)
        {
            RemoveRallyEntry(e.Id);
        }
    }
    _entities.erase(_entities.begin() + static_cast<std::ptrdiff_t>(kept), _entities.end());

    // Runs after all table slots of removed entities are cleared, so one pass deals with several
    // losses at once.
    ClearReferencesToRemoved(t);
    if (structureRemoved)
    {
        // Called once after the loop, however many structures fell, when all their cells are free.
        OnFootprintReleased();
    }
}

void Simulation::ClearReferencesToRemoved(int32_t t)
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        const bool aimsAtTarget =
            e.Order == OrderKind::Attack || e.Order == OrderKind::Build || e.Order == OrderKind::Repair;
        // Only units are tested for a targeted order, but the combat target below is cleared for
        // structures as well. A target with no health left counts as gone.
        if (e.IsUnit && aimsAtTarget && LivingById(e.OrderTargetId) == nullptr)
        {
            CompleteTargetedOrder(e, t);
        }
        if (e.CurrentTargetId != 0 && LivingById(e.CurrentTargetId) == nullptr)
        {
            e.CurrentTargetId = 0;
        }
    }
}

// Closes the gap by shifting later entries down, which keeps their order. Removing 7 from
// producers 4, 7 and 9 leaves 4 and 9 and blanks the third slot. It stops at the first match, so
// it relies on one entry per producer.
void Simulation::RemoveRallyEntry(int32_t producerId) noexcept
{
    for (int32_t i = 0; i < _rallyCount; ++i)
    {
        if (_rallies[static_cast<size_t>(i)].ProducerId != producerId)
        {
            continue;
        }
        for (int32_t j = i + 1; j < _rallyCount; ++j)
        {
            _rallies[static_cast<size_t>(j - 1)] = _rallies[static_cast<size_t>(j)];
        }
        --_rallyCount;
        _rallies[static_cast<size_t>(_rallyCount)] = RallyEntry{};
        return;
    }
}

// =================================================================================================
// Objectives and the r2 relay
// =================================================================================================

void Simulation::UpdateObjectives(int32_t t)
{
    // The relay rule applies only when the rule set has neither derricks nor objectives. With
    // both, derricks are updated first.
    if (!_rules->Derricks() && !_rules->Objectives())
    {
        UpdateRelay(t);
        return;
    }
    if (_rules->Derricks())
    {
        UpdateDerricks(t);
    }
    if (_rules->Objectives())
    {
        UpdateUplink(t);
    }
}

void Simulation::UpdateRelay(int32_t t)
{
    if (t < _relayActiveFromTicks)
    {
        return;
    }

    int32_t playerInside = 0;
    int32_t opponentInside = 0;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        // A distance equal to the radius counts as inside, because only a greater one is skipped.
        if (!e->IsUnit || e->HealthMilli <= 0 || e->Position.DistanceSquared(_relay) > _relayRadiusSq)
        {
            continue;
        }
        if (e->Side == Side::Opponent)
        {
            ++opponentInside;
        }
        else
        {
            ++playerInside;
        }
    }

    // In r2 only the player captures; the opponent can only contest.
    _relayContested = opponentInside > 0;
    if (opponentInside > 0)
    {
        // The event is sent only when there is progress to lose, so an opponent that stays inside
        // causes one event and not one per tick.
        if (_relayTicks > 0)
        {
            _relayTicks = 0;
            SimEvent& contested = Emit(SimEventType::RelayContested, t);
            contested.Side = Side::Opponent;
            contested.Position = _relay;
        }
        return;
    }
    // With nobody inside, the count stands still instead of falling, and the player can resume
    // later. After the capture it stops for good.
    if (playerInside == 0 || _relayCaptured)
    {
        return;
    }

    // Progress rises by one per tick, however many player units are inside.
    ++_relayTicks;
    if (_relayTicks % RelayProgressPeriodTicks == 0)
    {
        SimEvent& progress = Emit(SimEventType::RelayProgress, t);
        progress.Side = Side::Player;
        progress.Position = _relay;
        progress.Value = _relayTicks;
    }
    if (_relayTicks >= _relayCaptureTicks)
    {
        _relayCaptured = true;
        SimEvent& captured = Emit(SimEventType::RelayCaptured, t);
        captured.Side = Side::Player;
        captured.Position = _relay;
        captured.Value = _relayTicks;
    }
}

// =================================================================================================
// The end of the match
// =================================================================================================

void Simulation::CheckEndConditions(int32_t t)
{
    // The order of the tests settles ties. If both Cores fall in one tick the player loses, and a
    // capture in the last tick beats the timeout.
    MatchResult result = MatchResult::None;
    if (_coreDestroyed[SideIndex(Side::Player)])
    {
        result = MatchResult::PlayerLostCore;
    }
    else if (_hasOpponentCore && _coreDestroyed[SideIndex(Side::Opponent)])
    {
        result = MatchResult::PlayerWonCore;
    }
    else if (_relayCaptured)
    {
        result = UplinkCaptureResult();
    }
    else if (static_cast<int64_t>(t) + 1 >= _timeoutTicks)
    {
        result = TimeoutResult();
    }
    else
    {
        return;
    }

    _result = result;
    switch (result)
    {
    case MatchResult::PlayerWonRelay:
    case MatchResult::PlayerWonCore:
        _phase = MatchPhase::Won;
        break;
    case MatchResult::Draw:
        _phase = MatchPhase::Drawn;
        break;
    // The remaining results all count as a loss. A new winning result needs its own case above, or
    // it would end up here.
    default:
        _phase = MatchPhase::Lost;
        break;
    }
    Emit(SimEventType::MatchEnded, t).Value = static_cast<int32_t>(result);
}

MatchResult Simulation::UplinkCaptureResult() const noexcept
{
    // Any value other than Opponent counts as the player's win. That also fits UpdateRelay, where
    // only the player can capture and no side is stored.
    return _uplinkSide == Side::Opponent ? MatchResult::PlayerLostRelay : MatchResult::PlayerWonRelay;
}

MatchResult Simulation::TimeoutResult() const noexcept
{
    return _rules->TimeoutIsDraw() ? MatchResult::Draw : MatchResult::PlayerLostTimeout;
}

// =================================================================================================
// Events and look-ups
// =================================================================================================

SimEvent& Simulation::Emit(SimEventType type, int32_t t)
{
    // The reference points into a vector, and another Emit may reallocate it. Callers must fill in
    // their fields before anything else can emit.
    SimEvent& e = _events.emplace_back();
    e.Type = type;
    e.Tick = t;
    return e;
}

const Entity* Simulation::FindEntity(int32_t id) const noexcept
{
    // Zero is used for "no entity", so it is refused along with negative ids and ids beyond the
    // table. A removed entity's slot holds null and gives the same answer.
    if (id <= 0 || static_cast<size_t>(id) >= _byId.size())
    {
        return nullptr;
    }
    return _byId[static_cast<size_t>(id)];
}

Entity* Simulation::EntityById(int32_t id) noexcept
{
    // Reuses the const look-up so that the bounds rules exist once. Casting const away is valid
    // because the entities are created as non-const objects.
    return const_cast<Entity*>(std::as_const(*this).FindEntity(id));
}

// Between losing its last health and the removal phase, an entity is still in the table. This
// look-up hides it, while EntityById still returns it.
Entity* Simulation::LivingById(int32_t id) noexcept
{
    Entity* e = EntityById(id);
    return e != nullptr && e->HealthMilli > 0 ? e : nullptr;
}

} // namespace Duskvane
