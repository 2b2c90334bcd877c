/*
 * Sets up the opponent from the scenario and then makes one decision per period. The constructor
 * fixes the home point, the ranked Foundry sites and the ranked deposits, which do not change
 * afterwards. Each decision starts with Scan, which refills lists of borrowed entity pointers that
 * the later steps rely on. It then looks for a threat, spends alloy in Economy and hands over to
 * Military. _mode and _targetId carry over between decisions and keep the defence on one enemy.
 * Orders leave through Submit as commands stamped for the next tick.
 */
#include "Simulation/Ai/OpponentAi.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Reservation.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace Duskvane
{

namespace
{

// First sizes of the scan lists; they grow by doubling when the army outgrows them.
constexpr size_t InitialScanCapacity = 32;

// A deposit is a square of this many cells at its cell.
constexpr int32_t DepositCells = ScenarioValidator::DepositFootprintCells;

// Squared thresholds of the set-up: home at least 1000 mm from the Core's footprint and 1500 mm
// from every deposit; a Foundry more than 2500 mm from home.
constexpr int64_t HomeCoreClearanceSq = 999999;
// Compared with a strict less-than, so a cell centre exactly 1500 mm from a deposit is accepted.
constexpr int64_t HomeDepositClearanceSq = 2250000;
// Compared with <=, so a squared distance of 6250000, which is exactly 2500 mm, already passes.
constexpr int64_t FoundryHomeClearanceSq = 6249999;
// The home point keeps this far beyond the relay's radius.
constexpr int64_t HomeRelayMarginMm = 4000;

// Squared reaches of the threat: 7000 mm of the Core (NearCore is "below 49000001"), 9000 mm of
// any own structure while already defending.
constexpr int64_t DefenseRadiusSq =
    static_cast<int64_t>(OpponentAi::DefenseRadiusMm) * OpponentAi::DefenseRadiusMm;
// Wider than the radius that starts a defence, so that a unit hovering at the edge does not switch
// it on and off. A player unit 8000 mm from the nearest structure is kept as the threat once
// fought, but would not become one.
constexpr int64_t DefenseHoldRadiusSq =
    static_cast<int64_t>(OpponentAi::DefenseHoldRadiusMm) * OpponentAi::DefenseHoldRadiusMm;

// The r2 unit types in type order, and the type each one answers.
constexpr std::array<EntityType, OpponentAi::R2UnitTypeCount> UnitChoices{
    EntityType::Skimmer, EntityType::Bulwark, EntityType::Lancer};
// Runs parallel to UnitChoices and must keep its order: Skimmer answers Lancer, Bulwark answers
// Skimmer, and Lancer answers Bulwark.
constexpr std::array<EntityType, OpponentAi::R2UnitTypeCount> Answers{EntityType::Lancer, EntityType::Skimmer,
                                                                      EntityType::Bulwark};

constexpr size_t TypeIndex(EntityType type) noexcept
{
    return static_cast<size_t>(type);
}

// Returns a reference in both cases, so the empty list has to be static to outlive the call.
// Callers can then loop over it without testing whether the scenario lists deposits.
const std::vector<GridCell>& DepositsOf(const ScenarioDef& scenario)
{
    static const std::vector<GridCell> none;
    return scenario.Deposits ? *scenario.Deposits : none;
}

} // namespace

// =================================================================================================
// Creation
// =================================================================================================

OpponentAi::OpponentAi(const ScenarioDef& scenario, Duskvane::Difficulty difficulty, const Ruleset* rules)
{
    if (rules == nullptr)
    {
        throw ArgumentNullError("rules");
    }
    if (!scenario.Opponent)
    {
        throw ArgumentError("the scenario has no Opponent side", "scenario");
    }
    // Only the pointer is kept, so the ruleset must outlive this object.
    _rules = rules;
    _difficulty = difficulty;

    // Settings of the difficulty; any value but Standard plays as a Novice.
    const bool standard = difficulty == Duskvane::Difficulty::Standard;
    // A Novice decides half as often: with a rules period of 10 ticks, Standard decides every 10
    // ticks and a Novice every 20.
    _period = (standard ? 1 : 2) * rules->AiDecisionPeriodTicks();
    _firstAttackTick = standard ? StandardFirstAttackTick : NoviceFirstAttackTick;
    _assaultTick = standard ? StandardAssaultTick : NoviceAssaultTick;
    _maxGroup = standard ? StandardMaxAttackGroup : NoviceMaxAttackGroup;
    _relayHolders = standard ? StandardRelayHolders : NoviceRelayHolders;
    _efficient = standard;
    _forwardExtractorMinArmy = standard ? StandardForwardExtractorMinArmy : NoviceForwardExtractorMinArmy;
    _minAttackArmy = standard ? StandardMinAttackArmy : NoviceMinAttackArmy;
    _assaultMinGroup = standard ? StandardAssaultMinGroup : NoviceAssaultMinGroup;
    _queueTarget = standard ? StandardQueueTarget : NoviceQueueTarget;
    _raids = standard;

    // Fixed from the scenario.
    _cellMm = scenario.CellMm;
    _coreCell = scenario.Opponent->CoreCell;
    _coreCells = rules->Structure(EntityType::Core).FootprintCells;
    _coreCentre = scenario.FootprintCenter(_coreCell, _coreCells);
    _relay = scenario.Relay;
    _relayRadiusMm = scenario.RelayRadiusMm;
    _relayRadiusSq = static_cast<int64_t>(scenario.RelayRadiusMm) * scenario.RelayRadiusMm;
    // The order matters. ComputeHome needs the Core and relay fields set above, and
    // ComputeFoundryCandidates measures its sites against the resulting _home.
    ComputeHome(scenario);
    ComputeFoundryCandidates(scenario);
    SortDepositsBySafety(scenario);

    _mine.reserve(InitialScanCapacity);
    _role.reserve(InitialScanCapacity);
    _enemies.reserve(InitialScanCapacity);
    _ownStructures.reserve(InitialScanCapacity);
    _playerExtractors.reserve(InitialScanCapacity);
    // These two are given a real size rather than reserved capacity because they are written by
    // index. The size must also not be zero, or the doubling loop in Scan would never end.
    _pick.assign(InitialScanCapacity, 0);
    _key.assign(InitialScanCapacity, 0);
}

// =================================================================================================
// Helpers
// =================================================================================================

LogicalPoint OpponentAi::Toward(LogicalPoint from, LogicalPoint to, int64_t distance) noexcept
{
    // Widened before subtracting, so that coordinates of opposite sign cannot overflow.
    const int64_t dx = static_cast<int64_t>(to.X) - from.X;
    const int64_t dz = static_cast<int64_t>(to.Z) - from.Z;
    const int64_t length = IntMath::Length(dx, dz);
    // When both points coincide there is no direction, and the division below would be by zero.
    if (length == 0)
    {
        return from;
    }
    // Capped so that the result never passes the destination. From (0, 0) toward (3000, 4000) the
    // length is 5000, so a distance of 2500 gives (1500, 2000), and a distance of 9000 gives the
    // destination itself.
    const int64_t d = std::min(distance, length);
    return LogicalPoint(static_cast<int32_t>(from.X + dx * d / length),
                        static_cast<int32_t>(from.Z + dz * d / length));
}

// Both corners are inclusive. A block reaching outside the grid fails as a whole, so callers may
// pass coordinates such as -1 without clipping them first.
bool OpponentAi::BlockWalkable(const ScenarioDef& scenario, int32_t x0, int32_t z0, int32_t x1,
                               int32_t z1) noexcept
{
    for (int32_t z = z0; z <= z1; ++z)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            const GridCell cell{x, z};
            if (!scenario.InGrid(cell))
            {
                return false;
            }
            // A terrain list shorter than the grid holds nothing walkable beyond its end.
            const size_t index = static_cast<size_t>(static_cast<int64_t>(scenario.GridWidth) * z + x);
            if (index >= scenario.Terrain.size() || !ScenarioDef::IsWalkable(scenario.TerrainAt(cell)))
            {
                return false;
            }
        }
    }
    return true;
}

// The footprint itself must be walkable, and a border one cell wide around it must be free of the
// Core and the deposits. For a size of 3 at cell (10, 10), cells 10 to 12 must be walkable, and
// the square from 9 to 13 may not touch either. The relay disc is tested against the footprint
// without the border.
bool OpponentAi::SiteClear(const ScenarioDef& scenario, GridCell cell, int32_t size, GridCell coreCell,
                           int32_t coreCells, LogicalPoint relay, int64_t relayRadiusSq)
{
    if (!BlockWalkable(scenario, cell.X, cell.Z, cell.X + size - 1, cell.Z + size - 1))
    {
        return false;
    }
    const GridCell grown{cell.X - 1, cell.Z - 1};
    if (ScenarioValidator::FootprintsOverlap(grown, size + 2, coreCell, coreCells))
    {
        return false;
    }
    const std::vector<GridCell>& deposits = DepositsOf(scenario);
    const bool onDeposit = std::any_of(
        deposits.begin(), deposits.end(),
        [&](GridCell d) { return ScenarioValidator::FootprintsOverlap(grown, size + 2, d, DepositCells); });
    return !onDeposit &&
           !ScenarioValidator::FootprintInRelayDisc(cell, size, scenario.CellMm, relay, relayRadiusSq);
}

// Clamping the point to the rectangle gives the nearest point of it, so a point inside has
// distance 0. With 1000 mm cells, a square of size 2 at cell (0, 0) spans 0 to 2000. The point
// (3000, 1000) is then 1000 mm away and the result is 1000000.
int64_t OpponentAi::RectDistanceSq(LogicalPoint p, GridCell cell, int32_t size, int32_t cellMm) noexcept
{
    const int64_t x0 = static_cast<int64_t>(cell.X) * cellMm;
    const int64_t z0 = static_cast<int64_t>(cell.Z) * cellMm;
    const int64_t x1 = x0 + static_cast<int64_t>(size) * cellMm;
    const int64_t z1 = z0 + static_cast<int64_t>(size) * cellMm;
    const int64_t dx = std::clamp<int64_t>(p.X, x0, x1) - p.X;
    const int64_t dz = std::clamp<int64_t>(p.Z, z0, z1) - p.Z;
    return dx * dx + dz * dz;
}

// =================================================================================================
// Set-up
// =================================================================================================

void OpponentAi::ComputeHome(const ScenarioDef& scenario)
{
    // The ideal home lies on the line from the Core to the relay. The scan below settles for the
    // acceptable cell centre closest to it.
    const LogicalPoint aim = Toward(_coreCentre, _relay, HomeDistanceMm);
    const int64_t relayClearance = static_cast<int64_t>(scenario.RelayRadiusMm) + HomeRelayMarginMm;
    const int64_t relayClearanceSq = relayClearance * relayClearance;
    const std::vector<GridCell>& deposits = DepositsOf(scenario);

    bool found = false;
    int64_t bestSq = 0;
    LogicalPoint best;
    for (int32_t z = 0; z < scenario.GridDepth; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth; ++x)
        {
            // Asks for the whole 3 by 3 block around the cell, which leaves room around the home
            // point and excludes the outermost cells of the grid.
            if (!BlockWalkable(scenario, x - 1, z - 1, x + 1, z + 1))
            {
                continue;
            }
            const LogicalPoint centre = scenario.CellCenter(GridCell{x, z});
            if (RectDistanceSq(centre, _coreCell, _coreCells, _cellMm) <= HomeCoreClearanceSq ||
                centre.DistanceSquared(_relay) < relayClearanceSq)
            {
                continue;
            }
            const bool nearDeposit = std::any_of(
                deposits.begin(), deposits.end(),
                [&](GridCell d)
                { return RectDistanceSq(centre, d, DepositCells, _cellMm) < HomeDepositClearanceSq; });
            if (nearDeposit)
            {
                continue;
            }
            const int64_t d = centre.DistanceSquared(aim);
            // Because equal distances do not replace the best, ties go to the lower row and then
            // to the lower column, which keeps the choice repeatable.
            if (!found || d < bestSq)
            {
                found = true;
                bestSq = d;
                best = centre;
            }
        }
    }
    // If no cell qualifies, the aim itself is used without having passed any of the tests above.
    _home = found ? best : aim;
}

void OpponentAi::ComputeFoundryCandidates(const ScenarioDef& scenario)
{
    if (!_rules->DefinesStructure(EntityType::Foundry))
    {
        // Leaves the candidate lists empty, and TryPickFoundryCell then finds nothing.
        return;
    }
    const int32_t size = _rules->Structure(EntityType::Foundry).FootprintCells;
    const LogicalPoint ideal = Toward(_coreCentre, _relay, FoundryIdealDistanceMm);
    const int64_t rangeSq = static_cast<int64_t>(_rules->BuildRangeMm()) * _rules->BuildRangeMm();

    // Whole metres from the ideal point in the high half, the cell index in the low: the best
    // band first, and within a band the lower cell index.
    std::vector<int64_t> keys;
    // The upper bounds keep the whole footprint inside the grid. If the footprint is larger than
    // the grid, the loops do not run.
    for (int32_t z = 0; z <= scenario.GridDepth - size; ++z)
    {
        for (int32_t x = 0; x <= scenario.GridWidth - size; ++x)
        {
            const GridCell cell{x, z};
            const LogicalPoint centre = scenario.FootprintCenter(cell, size);
            if (centre.DistanceSquared(_coreCentre) > rangeSq ||
                !SiteClear(scenario, cell, size, _coreCell, _coreCells, _relay, _relayRadiusSq) ||
                RectDistanceSq(_home, cell, size, _cellMm) <= FoundryHomeClearanceSq)
            {
                continue;
            }
            // Rounding down to whole metres makes near-equal sites equal. Sites 3400 mm and 3900
            // mm from the ideal point both land in band 3, and the seed can later choose among
            // them.
            const int64_t metres = IntMath::Sqrt(centre.DistanceSquared(ideal)) / 1000;
            const int64_t index = static_cast<int64_t>(z) * scenario.GridWidth + x;
            keys.push_back((metres << 32) + index);
        }
    }
    std::sort(keys.begin(), keys.end());

    _foundryCandidates.reserve(keys.size());
    _foundryBuckets.reserve(keys.size());
    for (const int64_t key : keys)
    {
        // Undoes the packing. In a grid 64 cells wide, a low half of 130 gives column 130 % 64 = 2
        // and row 130 / 64 = 2. The two lists stay parallel, with entry i of the buckets belonging
        // to entry i of the candidates.
        const int32_t index = static_cast<int32_t>(key & 0xFFFFFFFF);
        _foundryCandidates.push_back(GridCell{index % scenario.GridWidth, index / scenario.GridWidth});
        _foundryBuckets.push_back(static_cast<int32_t>(key >> 32));
    }
}

// Safety here means closeness to the own Core: the nearest deposit comes first.
void OpponentAi::SortDepositsBySafety(const ScenarioDef& scenario)
{
    const std::vector<GridCell>& deposits = DepositsOf(scenario);
    std::vector<std::pair<int64_t, GridCell>> keyed;
    keyed.reserve(deposits.size());
    for (size_t i = 0; i < deposits.size(); ++i)
    {
        const LogicalPoint centre = scenario.FootprintCenter(deposits[i], DepositCells);
        // The index in the low part breaks ties by scenario order. A squared distance of 100 at
        // index 3 gives 25603, ahead of 25604 for the same distance at index 4. This holds while
        // indices stay below 256.
        keyed.emplace_back(centre.DistanceSquared(_coreCentre) * 256 + static_cast<int64_t>(i), deposits[i]);
    }
    // Compares the keys alone, so GridCell needs no ordering of its own.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    _depositsBySafety.reserve(keyed.size());
    for (const auto& entry : keyed)
    {
        _depositsBySafety.push_back(entry.second);
    }
}

// =================================================================================================
// The decision
// =================================================================================================

void OpponentAi::Update(Simulation& sim, int32_t tick)
{
    if (tick < _nextDecisionTick)
    {
        return;
    }
    // Counted from the tick that actually ran, so a late call shifts the following decisions
    // instead of causing several in a row.
    _nextDecisionTick = tick + _period;
    ++_decisionCount;

    Scan(sim);
    // Without a living Core the opponent gives no more orders. FindThreat and PickDefender
    // dereference _core without a check and depend on this return.
    if (_core == nullptr)
    {
        return;
    }
    const Entity* threat = FindThreat(sim);
    const bool threatNearCore = threat != nullptr && NearCore(sim, threat->Position);
    // Economy and Military are given the same threat, so both halves of the decision act on one
    // view of the battle.
    Economy(sim, tick, threatNearCore);
    Military(sim, tick, threat);
}

// Clears every list and count before refilling them, since the old pointers may refer to entities
// that are gone. Nothing from a previous decision may be read through these lists.
void OpponentAi::Scan(const Simulation& sim)
{
    _mine.clear();
    _role.clear();
    _enemies.clear();
    _ownStructures.clear();
    _playerExtractors.clear();
    _core = nullptr;
    _foundry = nullptr;
    _playerCore = nullptr;
    _extractors = 0;
    _structures = 0;
    _ownTypes.fill(0);
    _queuedTypes.fill(0);
    _playerTypes.fill(0);

    for (const std::unique_ptr<Entity>& entity : sim.Entities())
    {
        const Entity& e = *entity;
        // The dead are dropped here, so later steps can treat each listed entity as alive.
        if (e.HealthMilli <= 0)
        {
            continue;
        }
        const size_t type = TypeIndex(e.Type);
        if (e.Side == Side::Opponent)
        {
            if (e.IsUnit)
            {
                _mine.push_back(&e);
                // Grows in step with _mine, so that one index serves both. RoleArmy is only a
                // starting value until AssignRoles runs.
                _role.push_back(RoleArmy);
                if (type < _ownTypes.size())
                {
                    ++_ownTypes[type];
                }
                continue;
            }
            _ownStructures.push_back(&e);
            // Includes the Core and unfinished buildings, and Economy compares this total with the
            // structure cap.
            ++_structures;
            // The last of each type in list order is the one remembered.
            if (e.Type == EntityType::Extractor)
            {
                ++_extractors;
            }
            else if (e.Type == EntityType::Foundry)
            {
                _foundry = &e;
            }
            else if (e.Type == EntityType::Core)
            {
                _core = &e;
            }
        }
        else if (e.Side == Side::Player)
        {
            if (e.IsUnit)
            {
                _enemies.push_back(&e);
                if (type < _playerTypes.size())
                {
                    ++_playerTypes[type];
                }
            }
            else if (e.Type == EntityType::Extractor)
            {
                _playerExtractors.push_back(&e);
            }
            else if (e.Type == EntityType::Core)
            {
                _playerCore = &e;
            }
        }
    }
    for (const Reservation* r : sim.ActiveReservations())
    {
        const size_t type = TypeIndex(r->ItemType);
        // Constructions are left out, so _queuedTypes covers only units on order. The size check
        // keeps an unexpected type from indexing past the array.
        if (r->Side == Side::Opponent && !r->IsConstruction && type < _queuedTypes.size())
        {
            ++_queuedTypes[type];
        }
    }

    _mineCount = static_cast<int32_t>(_mine.size());
    _enemyCount = static_cast<int32_t>(_enemies.size());
    // The sort buffers follow the army, doubling.
    size_t capacity = _pick.size();
    // Both buffers need at least one slot per unit, because picks and keys are written by index
    // without a check. An army of 70 takes them from 32 through 64 to 128, and they are not shrunk
    // afterwards.
    while (capacity < _mine.size())
    {
        capacity *= 2;
    }
    if (capacity != _pick.size())
    {
        _pick.resize(capacity, 0);
        _key.resize(capacity, 0);
    }
}

bool OpponentAi::NearCore(const Simulation& sim, LogicalPoint p) const noexcept
{
    return _core != nullptr && sim.DistanceSquaredTo(p, *_core) <= DefenseRadiusSq;
}

// Works through three rules in order of urgency and returns null when none applies. Update
// guarantees a non-null _core. The mode and target read here are those left by the previous
// decision.
const Entity* OpponentAi::FindThreat(const Simulation& sim) const
{
    const bool defending = _mode == AiMode::Defend && _targetId != 0;

    // 1. Player units near the Core: the one already fought stays, else the nearest.
    const Entity* nearest = nullptr;
    int64_t nearestSq = 0;
    for (const Entity* u : _enemies)
    {
        const int64_t d = sim.DistanceSquaredTo(u->Position, *_core);
        if (d > DefenseRadiusSq)
        {
            continue;
        }
        // Returns at once even if another unit is nearer, so the defenders do not keep changing
        // targets.
        if (defending && u->Id == _targetId)
        {
            return u;
        }
        if (nearest == nullptr || d < nearestSq)
        {
            nearest = u;
            nearestSq = d;
        }
    }
    if (nearest != nullptr)
    {
        return nearest;
    }

    // 2. The one already fought stays while it keeps near the base and off the relay.
    if (defending)
    {
        for (const Entity* u : _enemies)
        {
            if (u->Id == _targetId && u->Position.DistanceSquared(_relay) > _relayRadiusSq &&
                NearestOwnStructureSq(sim, u->Position) <= DefenseHoldRadiusSq)
            {
                return u;
            }
        }
    }

    // 3. The player unit off the relay that comes nearest any own structure, within 7000 mm.
    const Entity* best = nullptr;
    int64_t bestSq = 0;
    for (const Entity* u : _enemies)
    {
        // A unit inside the relay's radius is not treated as an attack on the base, unless the
        // first rule has already caught it near the Core.
        if (u->Position.DistanceSquared(_relay) <= _relayRadiusSq)
        {
            continue;
        }
        const int64_t d = NearestOwnStructureSq(sim, u->Position);
        if (d > DefenseRadiusSq)
        {
            continue;
        }
        if (best == nullptr || d < bestSq)
        {
            best = u;
            bestSq = d;
        }
    }
    return best;
}

// =================================================================================================
// Economy
// =================================================================================================

void OpponentAi::Economy(Simulation& sim, int32_t tick, bool threatNearCore)
{
    // A running purse for this decision: the cost of each order submitted below is taken off here,
    // so that later orders are measured against what remains.
    int32_t alloy = sim.GetAlloyMilli(Side::Opponent);
    int32_t heldBack = 0;
    const bool busy = sim.IsConstructorBusy(Side::Opponent);
    const bool mayOrder = !busy && _structures < _rules->StructureCapPerSide();

    // 1-2. The Foundry comes first; without one nothing else is ordered.
    if (_foundry == nullptr)
    {
        if (mayOrder && _rules->DefinesStructure(EntityType::Foundry))
        {
            GridCell cell;
            if (alloy >= _rules->Structure(EntityType::Foundry).CostMilli && TryPickFoundryCell(sim, cell))
            {
                SubmitBuild(sim, tick, EntityType::Foundry, cell);
            }
        }
        return;
    }

    // 3. A second and forward Extractor wait for an army, and none is started while the base is
    // under attack with too little to answer it.
    if (mayOrder && _extractors <= 1 && _rules->DefinesStructure(EntityType::Extractor))
    {
        // Units still on order count as army. A Standard opponent with one unit standing and one
        // queued reaches 2 and may build even while its Core is threatened.
        const int32_t army = _mineCount + _queuedTypes[TypeIndex(EntityType::Skimmer)] +
                             _queuedTypes[TypeIndex(EntityType::Bulwark)] +
                             _queuedTypes[TypeIndex(EntityType::Lancer)];
        const bool novice = _difficulty != Duskvane::Difficulty::Standard;
        bool wanted = true;
        if (threatNearCore && (novice || army < 2))
        {
            wanted = false;
        }
        else if (_extractors == 1 && army < _forwardExtractorMinArmy)
        {
            wanted = false;
        }
        GridCell cell;
        RejectReason reason = RejectReason::None;
        // The deposit is searched only if an Extractor is wanted. On success, reason tells whether
        // it can be ordered now or only saved for.
        if (wanted && TryPickDeposit(sim, cell, reason))
        {
            const int32_t cost = _rules->Structure(EntityType::Extractor).CostMilli;
            if (reason == RejectReason::None)
            {
                SubmitBuild(sim, tick, EntityType::Extractor, cell);
                alloy -= cost;
            }
            else
            {
                // Saving for it: production this decision leaves its cost untouched.
                heldBack = cost;
            }
        }
    }

    // 4. Production at the finished Foundry.
    if (_foundry->UnderConstruction)
    {
        return;
    }
    const int32_t queued = sim.GetQueueLength(_foundry->Id);
    const int32_t slots = sim.GetUnitSlotsUsed(Side::Opponent);
    // The queue length and the slots used are read once, so items stands in for the orders
    // submitted since. With a queue target of 3 and one unit queued, at most two are added, fewer
    // if the per-decision limit, the unit cap or the alloy stops the loop first.
    for (int32_t items = 0; items < MaxProducePerDecision && queued + items < _queueTarget &&
                            slots + items < _rules->UnitCapPerSide();
         ++items)
    {
        const EntityType type = ChooseUnitType(sim);
        const int32_t cost = _rules->Unit(type).CostMilli;
        // Widened because the difference may be negative. With 150 in hand and 200 held back it is
        // -50, and no unit with a positive cost is ordered.
        if (static_cast<int64_t>(alloy) - heldBack < cost)
        {
            // Stops rather than trying a cheaper type, so the alloy is saved for the type the mix
            // calls for.
            break;
        }
        SubmitProduce(sim, tick, _foundry->Id, type);
        // Lets the next pass of ChooseUnitType see this order, which steers the mix away from
        // repeating one type.
        ++_queuedTypes[TypeIndex(type)];
        alloy -= cost;
    }
}

// Returns false without touching cell when no site passes. Candidates are tried best first,
// starting from the front at each decision, and failed checks count toward the limit, which bounds
// the work per call.
bool OpponentAi::TryPickFoundryCell(Simulation& sim, GridCell& cell)
{
    int32_t checks = 0;
    int32_t picks = 0;
    int32_t bucket = 0;
    for (size_t i = 0; i < _foundryCandidates.size(); ++i)
    {
        // After the first site that passes, only its metre band is taken.
        if ((picks > 0 && _foundryBuckets[i] != bucket) || checks >= MaxFoundryChecksPerDecision)
        {
            break;
        }
        ++checks;
        // The candidates were filtered against the fixed scenario only, so the current state of
        // the battle still has to be asked.
        if (sim.CheckPlacement(Side::Opponent, EntityType::Foundry, _foundryCandidates[i]) !=
            RejectReason::None)
        {
            continue;
        }
        if (picks == 0)
        {
            bucket = _foundryBuckets[i];
        }
        _cellPick[static_cast<size_t>(picks++)] = _foundryCandidates[i];
        // Keeps picks within the number of sites one decision may collect in _cellPick.
        if (picks >= MaxFoundryChecksPerDecision)
        {
            break;
        }
    }
    if (picks == 0)
    {
        return false;
    }
    // Equally good sites: the seed decides (no draw for a single one).
    cell = _cellPick[static_cast<size_t>(picks == 1 ? 0 : sim.Rng().NextInt(picks))];
    return true;
}

// Takes the first acceptable deposit in order of closeness to the Core, skipping those with a
// player unit within 7000 mm of their square. A lack of alloy also counts as success, which lets
// Economy save for the site. On false, cell and reason are left as they were.
bool OpponentAi::TryPickDeposit(const Simulation& sim, GridCell& cell, RejectReason& reason) const
{
    for (const GridCell deposit : _depositsBySafety)
    {
        const bool watched = std::any_of(
            _enemies.begin(), _enemies.end(),
            [&](const Entity* u)
            { return RectDistanceSq(u->Position, deposit, DepositCells, _cellMm) <= DefenseRadiusSq; });
        if (watched)
        {
            continue;
        }
        const RejectReason answer = sim.CheckPlacement(Side::Opponent, EntityType::Extractor, deposit);
        if (answer == RejectReason::None || answer == RejectReason::InsufficientAlloy)
        {
            cell = deposit;
            reason = answer;
            return true;
        }
    }
    return false;
}

// Favours types that answer what the player fields and that the opponent has few of. Against two
// Lancers with two own Skimmers, Skimmer gets 8 / 3 and the other two 2 / 1, so Skimmer wins. With
// a third Skimmer queued, all three stand at 2 and the seed decides.
EntityType OpponentAi::ChooseUnitType(Simulation& sim)
{
    // Weight / (1 + Have), compared by cross-multiplication.
    int32_t ties = 0;
    int64_t bestWeight = 0;
    int64_t bestShare = 1;
    for (size_t i = 0; i < UnitChoices.size(); ++i)
    {
        const EntityType type = UnitChoices[i];
        // The constant 2 keeps each weight above zero, so a type with nothing to answer is still
        // built once the others are plentiful.
        const int64_t weight = 3 * static_cast<int64_t>(_playerTypes[TypeIndex(Answers[i])]) + 2;
        const int64_t share =
            1 + static_cast<int64_t>(_ownTypes[TypeIndex(type)]) + _queuedTypes[TypeIndex(type)];
        const int64_t lhs = weight * bestShare;
        const int64_t rhs = bestWeight * share;
        // The first type is taken unconditionally. A strictly better one restarts the tie list, so
        // that it holds only types equal to the current best.
        if (ties == 0 || lhs > rhs)
        {
            ties = 0;
            bestWeight = weight;
            bestShare = share;
            _typeTies[static_cast<size_t>(ties++)] = type;
        }
        else if (lhs == rhs)
        {
            _typeTies[static_cast<size_t>(ties++)] = type;
        }
    }
    return _typeTies[static_cast<size_t>(ties == 1 ? 0 : sim.Rng().NextInt(ties))];
}

// =================================================================================================
// Commands
// =================================================================================================

std::string OpponentAi::NextId() const
{
    // Reads the counter without advancing it. The Submit wrappers build the whole command first,
    // so its id and its sequence number come from the same value.
    return std::string(Simulation::ReservedAiCommandIdPrefix) + std::to_string(_commandCounter);
}

void OpponentAi::SubmitBuild(Simulation& sim, int32_t tick, EntityType structure, GridCell cell)
{
    // The command is stamped one tick ahead, as in the other wrappers, so it is due after the tick
    // on which it was decided.
    Submit(sim, GameCommand::Build(NextId(), Issuer::Opponent, _commandCounter, tick + 1, structure, cell));
}

void OpponentAi::SubmitProduce(Simulation& sim, int32_t tick, int32_t foundryId, EntityType unitType)
{
    Submit(sim,
           GameCommand::Produce(NextId(), Issuer::Opponent, _commandCounter, tick + 1, foundryId, unitType));
}

void OpponentAi::SubmitMove(Simulation& sim, int32_t tick, std::span<const int32_t> unitIds,
                            LogicalPoint destination)
{
    Submit(sim,
           GameCommand::Move(NextId(), Issuer::Opponent, _commandCounter, tick + 1, unitIds, destination));
}

void OpponentAi::SubmitAttack(Simulation& sim, int32_t tick, std::span<const int32_t> unitIds,
                              int32_t targetId)
{
    Submit(sim,
           GameCommand::Attack(NextId(), Issuer::Opponent, _commandCounter, tick + 1, unitIds, targetId));
}

void OpponentAi::Submit(Simulation& sim, std::shared_ptr<const GameCommand> command)
{
    // Advances even if the command is refused, so an id is not used twice.
    ++_commandCounter;
    // A refusal is only counted. Nothing is retried here, since the next decision plans again from
    // a new Scan.
    if (sim.SubmitFromAi(std::move(command)) != RejectReason::None)
    {
        ++_rejectedSubmissions;
    }
}

} // namespace Duskvane
