/*
 * Makes the computer player's periodic decisions and turns them into simulation commands. The
 * constructor derives the lasting plan from the scenario: staging and hold points, Foundry sites,
 * an ordered goal list and the unit types worth producing. Each decision then rescans the
 * entities, restores wave membership by unit id, looks for a threat, spends alloy and finally runs
 * the military step, in that order, because later steps read what earlier ones filled in. Scan
 * pointers are gathered anew each time, while the roster, wave slots, counters and cursor carry
 * over and go into the digest. Commands leave through a single submit method that advances the
 * shared sequence counter.
 */
#include "Simulation/Ai/OpponentAiV3.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Ai/AiBuildSteps.h"
#include "Simulation/Ai/IAiBuildStep.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Reservation.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Determinism/StateHasher.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace Duskvane
{

namespace
{

// A deposit is a square of this many cells at its cell.
constexpr int32_t DepositCells = ScenarioValidator::DepositFootprintCells;
// The Foundry's footprint when the rule set defines no Foundry.
constexpr int32_t DefaultFoundryCells = 3;

constexpr int64_t Squared(int64_t mm) noexcept
{
    return mm * mm;
}

// Squared reaches of the threat: a unit defended against stays the threat while it keeps "below
// 144000001" of an own structure; a new one is taken within 10000 mm.
constexpr int64_t DefendHoldLimitSq = Squared(OpponentAiV3::DefendHoldRadiusMm) + 1;
constexpr int64_t DefendRadiusSq = Squared(OpponentAiV3::DefendRadiusMm);
constexpr int64_t FallbackSiteRadiusSq = Squared(OpponentAiV3::FallbackSiteRadiusMm);

constexpr size_t Index(EntityType type) noexcept
{
    return static_cast<size_t>(type);
}

constexpr size_t At(int32_t i) noexcept
{
    return static_cast<size_t>(i);
}

const std::vector<GridCell>& DepositsOf(const ScenarioDef& scenario)
{
    // The static empty list gives the returned reference something lasting to bind to when the
    // scenario has no deposits.
    static const std::vector<GridCell> none;
    return scenario.Deposits ? *scenario.Deposits : none;
}

// The cell lies on the grid and its terrain is walkable (a terrain list shorter than the grid
// holds nothing walkable beyond its end).
bool WalkableTerrain(const ScenarioDef& scenario, int32_t x, int32_t z, bool allowBridge) noexcept
{
    if (!scenario.InGrid(GridCell{x, z}))
    {
        return false;
    }
    // The grid test above rules out negative coordinates, so the conversion to size_t cannot wrap.
    // Cells are stored row by row: on a grid 100 wide, x 3 and z 2 give index 203.
    const size_t index = static_cast<size_t>(static_cast<int64_t>(scenario.GridWidth) * z + x);
    if (index >= scenario.Terrain.size())
    {
        return false;
    }
    const TerrainKind kind = scenario.Terrain[index];
    return ScenarioDef::IsWalkable(kind) && (allowBridge || kind != TerrainKind::Bridge);
}

} // namespace

// =================================================================================================
// Creation
// =================================================================================================

OpponentAiV3::OpponentAiV3(const ScenarioDef* scenario, const Ruleset* rules, Duskvane::Side side,
                           const OpponentAiV3Profile* profile, const IAiBuildStep* build)
{
    // The pointers are checked before anything is read through them, so a bad argument fails with
    // its own name.
    if (scenario == nullptr)
    {
        throw ArgumentNullError("scenario");
    }
    if (rules == nullptr)
    {
        throw ArgumentNullError("rules");
    }
    if (profile == nullptr)
    {
        throw ArgumentNullError("profile");
    }
    // A value outside the two sides names no seat of any scenario.
    const bool opponentSeat = side == Duskvane::Side::Opponent;
    // An undefined side value also binds to the Player start here, but the next test throws before
    // that start is used.
    const std::optional<SideStart>& start = opponentSeat ? scenario->Opponent : scenario->Player;
    if (!IsDefined(side) || !start)
    {
        throw ArgumentError("the scenario has no " + ToString(side) + " side", "side");
    }

    _side = opponentSeat ? Duskvane::Side::Opponent : Duskvane::Side::Player;
    _enemySide = opponentSeat ? Duskvane::Side::Player : Duskvane::Side::Opponent;
    _issuer = opponentSeat ? Issuer::Opponent : Issuer::Player;
    _idPrefix = std::string(opponentSeat ? OpponentSeatIdPrefix : PlayerSeatIdPrefix);
    // The rules, profile and build step are kept as plain pointers and never freed here, so they
    // must outlive this object.
    _rules = rules;
    _profile = profile;
    if (build == nullptr)
    {
        // The Player seat takes the rule set's mode directly. The Opponent seat prefers the
        // scenario's own mode and falls back to the rule set when that does not parse.
        BuildMode mode = rules->PlayerBuildMode();
        if (opponentSeat && !Ruleset::TryParseBuildMode(scenario->OpponentBuildMode, mode))
        {
            mode = rules->OpponentBuildMode();
        }
        build = &AiBuildSteps::For(mode);
    }
    _build = build;
    _period = _profile->DecisionPeriodMultiplier() * rules->AiDecisionPeriodTicks();
    _cellMm = scenario->CellMm;

    // 1. The seat's Core and the uplink.
    const int32_t coreCells = rules->DefinesStructure(EntityType::Core)
                                  ? rules->Structure(EntityType::Core).FootprintCells
                                  : ScenarioValidator::CoreFootprintCells;
    // The start cell belongs to this side already, so unlike the hints it is not mirrored.
    _coreCentre = scenario->FootprintCenter(start->CoreCell, coreCells);
    _relay = scenario->Relay;
    _relayRadiusMm = scenario->RelayRadiusMm;
    _relayRadiusSq = Squared(scenario->RelayRadiusMm);
    _uplinkOnlineTick = scenario->RelayActiveFromTicks;

    // 2-3. Staging and the hinted Foundry sites.
    const int32_t foundryCells = rules->DefinesStructure(EntityType::Foundry)
                                     ? rules->Structure(EntityType::Foundry).FootprintCells
                                     : DefaultFoundryCells;
    const AiHintsDef* hints = scenario->AiHints ? &*scenario->AiHints : nullptr;
    // Only the first staging hint is used. Without one, the point is derived from the Core, the
    // uplink and the default staging distance.
    if (hints != nullptr && hints->Staging && !hints->Staging->empty())
    {
        _staging = Seat(hints->Staging->front(), *scenario);
    }
    else
    {
        _staging = OpponentAi::Toward(_coreCentre, _relay, DefaultStagingDistanceMm);
    }
    if (hints != nullptr && hints->BuildSpots)
    {
        _buildSpots.reserve(hints->BuildSpots->size());
        for (const GridCell spot : *hints->BuildSpots)
        {
            // The spot is mirrored with the Foundry's footprint, since the mirrored cell depends
            // on the size of what stands there.
            _buildSpots.push_back(SeatCell(spot, foundryCells, *scenario));
        }
    }

    // 4-7. The hold point near the uplink, the computed sites, the build order, the unit types.
    ComputeUplinkHold(*scenario);
    // The set-up steps read the Core centre, the uplink and the staging point, and the build order
    // is where the goals are made, so they must stay below the assignments above.
    ComputeFallbackSites(*scenario, foundryCells);
    ComputeBuildOrder(*scenario);
    ComputeUnitChoices();

    // 8.
    _mode = AiMode::Expand;
    _nextWaveTick = _profile->FirstWaveTick();
    // A zero entry would mean membership of wave slot 0, so the array needs an explicit NoWave.
    _mineWave.fill(NoWave);
    _ownStructures.reserve(ScanCapacity);
    _foundries.reserve(ScanCapacity);
    _enemyExtractors.reserve(ScanCapacity);
}

OpponentAiV3::~OpponentAiV3() = default;

// =================================================================================================
// Seat and mirroring
// =================================================================================================

LogicalPoint OpponentAiV3::MirrorPoint(LogicalPoint p, int32_t widthMm, int32_t depthMm) noexcept
{
    // A hint on the near edge (0) would mirror to exactly the far edge, which lies off the map.
    const int64_t x = std::clamp<int64_t>(static_cast<int64_t>(widthMm) - p.X, 0,
                                          std::max<int64_t>(0, static_cast<int64_t>(widthMm) - 1));
    // Depth follows the same rule as width: on a map 80000 mm deep, Z 30000 becomes 50000, while Z
    // 0 would give 80000 and is clamped to 79999. The 64-bit arithmetic keeps extreme hints from
    // overflowing.
    const int64_t z = std::clamp<int64_t>(static_cast<int64_t>(depthMm) - p.Z, 0,
                                          std::max<int64_t>(0, static_cast<int64_t>(depthMm) - 1));
    return LogicalPoint(static_cast<int32_t>(x), static_cast<int32_t>(z));
}

// Cells name a footprint's low corner, so its size is subtracted as well. On a grid 64 wide, size
// 3 at X 10 covers 10 to 12 and mirrors to 51, covering 51 to 53.
GridCell OpponentAiV3::MirrorCell(GridCell c, int32_t size, int32_t gridWidth, int32_t gridDepth) noexcept
{
    return GridCell{gridWidth - size - c.X, gridDepth - size - c.Z};
}

LogicalPoint OpponentAiV3::Seat(LogicalPoint hinted, const ScenarioDef& scenario) const noexcept
{
    // Hints are taken as written for the Player seat; the Opponent reads them mirrored on both
    // axes, which amounts to a half turn of the map.
    return _side == Duskvane::Side::Opponent ? MirrorPoint(hinted, scenario.WidthMm(), scenario.DepthMm())
                                             : hinted;
}

GridCell OpponentAiV3::SeatCell(GridCell hinted, int32_t size, const ScenarioDef& scenario) const noexcept
{
    return _side == Duskvane::Side::Opponent
               ? MirrorCell(hinted, size, scenario.GridWidth, scenario.GridDepth)
               : hinted;
}

// =================================================================================================
// Set-up
// =================================================================================================

void OpponentAiV3::ComputeUplinkHold(const ScenarioDef& scenario)
{
    // The hold point is sought in a ring around the uplink, from UplinkHoldOutsideMm beyond its
    // radius to 3000 mm further out, as near as possible to the point facing the staging area. The
    // sums are 64-bit because both are squared below.
    const int64_t inner = static_cast<int64_t>(_relayRadiusMm) + UplinkHoldOutsideMm;
    const int64_t outer = static_cast<int64_t>(_relayRadiusMm) + UplinkHoldOutsideMm + 3000;
    const LogicalPoint aim = OpponentAi::Toward(_relay, _staging, inner);
    const int64_t innerSq = inner * inner;
    const int64_t outerSq = outer * outer;

    bool found = false;
    int64_t bestSq = 0;
    LogicalPoint best;
    for (int32_t z = 0; z < scenario.GridDepth; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth; ++x)
        {
            const LogicalPoint centre = scenario.CellCenter(GridCell{x, z});
            const int64_t fromRelay = centre.DistanceSquared(_relay);
            // Both ring edges are included. Bridges are refused although they are walkable, so the
            // waiting group is not sent to stand on one.
            if (fromRelay < innerSq || fromRelay > outerSq || !WalkableTerrain(scenario, x, z, false))
            {
                continue;
            }
            const int64_t d = centre.DistanceSquared(aim);
            // On equal distances the first cell in row order wins, which keeps the result the same
            // on each run.
            if (!found || d < bestSq)
            {
                found = true;
                bestSq = d;
                best = centre;
            }
        }
    }
    // When no cell of the ring qualifies, the raw aim point is used without any terrain check.
    _uplinkHold = found ? best : aim;
}

void OpponentAiV3::ComputeFallbackSites(const ScenarioDef& scenario, int32_t foundryCells)
{
    const int32_t size = foundryCells;
    const std::optional<SideStart>& start =
        _side == Duskvane::Side::Opponent ? scenario.Opponent : scenario.Player;
    const GridCell coreCell = start->CoreCell;
    const int32_t coreCells = _rules->DefinesStructure(EntityType::Core)
                                  ? _rules->Structure(EntityType::Core).FootprintCells
                                  : ScenarioValidator::CoreFootprintCells;
    // Sites are ranked around the midpoint between the Core and the staging point. The sums are
    // widened so that two large coordinates cannot overflow.
    const LogicalPoint mid(static_cast<int32_t>((static_cast<int64_t>(_coreCentre.X) + _staging.X) / 2),
                           static_cast<int32_t>((static_cast<int64_t>(_coreCentre.Z) + _staging.Z) / 2));

    // Nearer the midpoint first, equal distances by cell index.
    std::vector<int64_t> keys;
    // The bounds keep the whole footprint on the grid; on a grid smaller than the footprint the
    // loop does not run and the list stays empty.
    for (int32_t z = 0; z <= scenario.GridDepth - size; ++z)
    {
        for (int32_t x = 0; x <= scenario.GridWidth - size; ++x)
        {
            const GridCell cell{x, z};
            const LogicalPoint centre = scenario.FootprintCenter(cell, size);
            if (centre.DistanceSquared(_coreCentre) > FallbackSiteRadiusSq ||
                !OpponentAi::SiteClear(scenario, cell, size, coreCell, coreCells, _relay, _relayRadiusSq))
            {
                continue;
            }
            const int64_t index = static_cast<int64_t>(z) * scenario.GridWidth + x;
            // Distance and cell index share one integer, so a plain sort orders by distance, then
            // by index. This holds while the index stays below 1048576. With distance 5 and index
            // 203 the key is 5243083.
            keys.push_back(centre.DistanceSquared(mid) * (int64_t{1} << 20) + index);
        }
    }
    std::sort(keys.begin(), keys.end());
    _fallbackSites.reserve(keys.size());
    for (const int64_t key : keys)
    {
        // The low 20 bits give the index back: 5243083 yields 203, which on a grid 100 wide is x
        // 3, z 2.
        const int32_t index = static_cast<int32_t>(key & ((int64_t{1} << 20) - 1));
        _fallbackSites.push_back(GridCell{index % scenario.GridWidth, index / scenario.GridWidth});
    }
}

void OpponentAiV3::ComputeBuildOrder(const ScenarioDef& scenario)
{
    const std::vector<GridCell>& deposits = DepositsOf(scenario);
    const AiHintsDef* hints = scenario.AiHints ? &*scenario.AiHints : nullptr;
    const bool hinted = hints != nullptr && hints->ExpansionOrder && !hints->ExpansionOrder->empty();
    if (hinted)
    {
        for (const int32_t index : *hints->ExpansionOrder)
        {
            // Hint entries that point outside the deposit list are skipped rather than rejected.
            if (index < 0 || At(index) >= deposits.size())
            {
                continue;
            }
            const GridCell seat = SeatCell(deposits[At(index)], DepositCells, scenario);
            // On a map that is not symmetric the mirrored cell may hold no deposit, and an
            // Extractor goal there could not be met. Repeated hints are dropped by the test after
            // it.
            const bool isDeposit = std::find(deposits.begin(), deposits.end(), seat) != deposits.end();
            const bool listed = std::find(_expansions.begin(), _expansions.end(), seat) != _expansions.end();
            if (isDeposit && !listed)
            {
                _expansions.push_back(seat);
            }
        }
    }
    else
    {
        std::vector<std::pair<int64_t, GridCell>> keyed;
        keyed.reserve(deposits.size());
        for (size_t i = 0; i < deposits.size(); ++i)
        {
            const LogicalPoint centre = scenario.FootprintCenter(deposits[i], DepositCells);
            // The list index in the low part breaks ties between equal distances: distance 9 at
            // index 2 gives 2306. It relies on fewer than 257 deposits.
            keyed.emplace_back(centre.DistanceSquared(_coreCentre) * 256 + static_cast<int64_t>(i),
                               deposits[i]);
        }
        // Only the key is compared; the list index makes it unique, so the order of equal elements
        // does not matter.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : keyed)
        {
            _expansions.push_back(entry.second);
        }
    }

    // The list order is the priority. With 3 Foundries in the profile and 4 expansions it reads:
    // Foundry 1, expansions 0 and 1, Foundries 2 and 3, then expansions 2 and 3. A Foundry goal's
    // count is the total to own, not a number to add.
    _goals.push_back(Goal{EntityType::Foundry, GridCell{}, 1, false});
    for (size_t i = 0; i < _expansions.size() && i < 2; ++i)
    {
        _goals.push_back(Goal{EntityType::Extractor, _expansions[i], 0, false});
    }
    for (int32_t count = 2; count <= _profile->Foundries(); ++count)
    {
        _goals.push_back(Goal{EntityType::Foundry, GridCell{}, count, false});
    }
    for (size_t i = 2; i < _expansions.size(); ++i)
    {
        // The late expansions carry the army condition. They must stay last, because Economy stops
        // at the first one the army is too small for.
        _goals.push_back(Goal{EntityType::Extractor, _expansions[i], 0, true});
    }
}

void OpponentAiV3::ComputeUnitChoices()
{
    // Types are gathered in enum order. ChooseUnitType lists its ties in this order, so a change
    // here would change which type a given random draw selects.
    for (int32_t t = 0; t < EntityTypeCount; ++t)
    {
        const auto type = static_cast<EntityType>(t);
        if (_rules->DefinesUnit(type) && _rules->Weapon(type).IsArmed() && _rules->IsProducible(type))
        {
            _unitChoices.push_back(type);
        }
    }
}

// =================================================================================================
// Read access
// =================================================================================================

BuildMode OpponentAiV3::BuildStepMode() const noexcept
{
    return _build->Mode();
}

GridCell OpponentAiV3::GetBuildSpot(int32_t index) const
{
    if (index < 0 || index >= BuildSpotCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _buildSpots[At(index)];
}

EntityType OpponentAiV3::GoalType(int32_t index) const
{
    if (index < 0 || index >= GoalCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _goals[At(index)].Type;
}

GridCell OpponentAiV3::GoalDeposit(int32_t index) const
{
    if (index < 0 || index >= GoalCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    // For a Foundry goal this is a default GridCell that carries no position.
    return _goals[At(index)].Deposit;
}

int32_t OpponentAiV3::ActiveWaveCount() const noexcept
{
    return static_cast<int32_t>(
        std::count_if(_waveNumber.begin(), _waveNumber.end(), [](int32_t n) { return n != 0; }));
}

namespace
{
void CheckSlot(int32_t slot)
{
    if (slot < 0 || slot >= OpponentAiV3::MaxWaves)
    {
        throw ArgumentOutOfRangeError("slot");
    }
}
} // namespace

int32_t OpponentAiV3::WaveStageOfSlot(int32_t slot) const
{
    CheckSlot(slot);
    // A free slot stores stage 0 as well, so -1 is needed to tell it from a wave whose stage field
    // is 0.
    return _waveNumber[At(slot)] == 0 ? -1 : _waveStage[At(slot)];
}

int32_t OpponentAiV3::WaveNumberOfSlot(int32_t slot) const
{
    CheckSlot(slot);
    return _waveNumber[At(slot)];
}

int32_t OpponentAiV3::WaveLaunchHealthOfSlot(int32_t slot) const
{
    CheckSlot(slot);
    return _waveLaunchHealth[At(slot)];
}

int32_t OpponentAiV3::WaveTargetOfSlot(int32_t slot) const
{
    CheckSlot(slot);
    return _waveTargetId[At(slot)];
}

// Answers from the roster as the last decision left it: a unit produced since then reports NoWave,
// and one that died since may still be listed.
int32_t OpponentAiV3::WaveOf(int32_t unitId) const noexcept
{
    for (int32_t i = 0; i < _rosterCount; ++i)
    {
        if (_rosterIds[At(i)] == unitId)
        {
            return _rosterWave[At(i)];
        }
    }
    return NoWave;
}

// =================================================================================================
// Digest
// =================================================================================================

void OpponentAiV3::HashInto(StateHasher& hasher) const
{
    // The digest depends on field order and width, so adding, dropping or moving a line changes
    // the hash of otherwise equal states. State that outlives a decision and steers later ones
    // belongs here.
    hasher.AddByte(static_cast<uint8_t>(_side));
    hasher.AddByte(static_cast<uint8_t>(_mode));
    hasher.AddInt(_targetId);
    hasher.AddInt(_nextDecisionTick);
    hasher.AddInt(_commandCounter);
    hasher.AddInt(_decisionCount);
    hasher.AddInt(_wavesLaunched);
    hasher.AddInt(_contestWaves);
    hasher.AddInt(_nextWaveTick);
    hasher.AddInt(_placementCursor);
    hasher.AddInt(_defendTargetId);
    // The count goes in before the entries, so rosters of different length cannot run into the
    // fields that follow.
    hasher.AddInt(_rosterCount);
    for (int32_t i = 0; i < _rosterCount; ++i)
    {
        hasher.AddInt(_rosterIds[At(i)]);
        hasher.AddInt(_rosterWave[At(i)]);
    }
    for (size_t s = 0; s < MaxWaves; ++s)
    {
        hasher.AddInt(_waveNumber[s]);
        hasher.AddInt(_waveStage[s]);
        hasher.AddInt(_waveLaunchHealth[s]);
        hasher.AddInt(_waveTargetId[s]);
    }
}

uint64_t OpponentAiV3::ComputeHash() const
{
    StateHasher hasher;
    HashInto(hasher);
    return hasher.Value;
}

// =================================================================================================
// The decision
// =================================================================================================

void OpponentAiV3::Update(Simulation& sim, int32_t tick)
{
    // Commands are stamped for the next tick here, whereas UpdateBeforeStep stamps them for the
    // current one.
    Decide(sim, tick, tick + 1);
}

void OpponentAiV3::UpdateBeforeStep(Simulation& sim)
{
    Decide(sim, sim.Tick(), sim.Tick());
}

void OpponentAiV3::Decide(Simulation& sim, int32_t tick, int32_t targetTick)
{
    if (sim.Phase() != MatchPhase::Running || tick < _nextDecisionTick)
    {
        return;
    }
    _targetTick = targetTick;
    // The next decision counts from this tick, not from the planned one, so a late call shifts the
    // rhythm instead of causing several decisions in a row.
    _nextDecisionTick = tick + _period;
    ++_decisionCount;
    _lastDecisionPlacementChecks = 0;

    Scan(sim);
    // FindThreat and Military dereference _core, so nothing may run without it. The decision still
    // counts, and the roster keeps its previous content.
    if (_core == nullptr)
    {
        return;
    }
    // This must come before the military step, which relies on the wave and task marks being set
    // for the units of this scan.
    SyncRoster();
    const Entity* threat = FindThreat(sim);
    Economy(sim);
    Military(sim, tick, threat);
}

void OpponentAiV3::Scan(const Simulation& sim)
{
    _mineCount = 0;
    _wrightCount = 0;
    _enemyCount = 0;
    _ownStructures.clear();
    _foundries.clear();
    _enemyExtractors.clear();
    _core = nullptr;
    _enemyCore = nullptr;
    _ownTypes.fill(0);
    _queuedTypes.fill(0);
    _enemyTypes.fill(0);
    _armedCount = 0;
    _enemyUnitCount = 0;
    _queuedCombat = 0;

    for (const std::unique_ptr<Entity>& entity : sim.Entities())
    {
        const Entity& e = *entity;
        // Dead entities can still be in the list; skipping them here keeps them out of every count
        // and group below.
        if (e.HealthMilli <= 0)
        {
            continue;
        }
        const size_t type = Index(e.Type);
        if (e.Side == _side)
        {
            if (e.IsUnit)
            {
                const bool armed = _rules->Weapon(e.Type).IsArmed();
                if (armed)
                {
                    // Counted before the capacity test: armed units beyond ScanCapacity still
                    // weigh in the army size but receive no orders. An armed builder lands here
                    // too and is not listed among the Wrights.
                    ++_armedCount;
                    if (_mineCount < ScanCapacity)
                    {
                        _mine[At(_mineCount++)] = &e;
                    }
                }
                else if (_rules->IsBuilder(e.Type))
                {
                    if (_wrightCount < ScanCapacity)
                    {
                        _wrights[At(_wrightCount++)] = &e;
                    }
                }
                if ((armed || _rules->IsBuilder(e.Type)) && type < _ownTypes.size())
                {
                    ++_ownTypes[type];
                }
                continue;
            }
            // Structures under construction are included, so a goal counts as met as soon as its
            // site exists.
            _ownStructures.push_back(&e);
            if (e.Type == EntityType::Foundry)
            {
                _foundries.push_back(&e);
            }
            else if (e.Type == EntityType::Core)
            {
                _core = &e;
            }
            continue;
        }
        // Everything not on this side arrives here, and structures are counted by type just like
        // units.
        if (type < _enemyTypes.size())
        {
            ++_enemyTypes[type];
        }
        if (e.IsUnit)
        {
            ++_enemyUnitCount;
            if (_enemyCount < ScanCapacity)
            {
                _enemies[At(_enemyCount++)] = &e;
            }
        }
        else if (e.Type == EntityType::Extractor)
        {
            _enemyExtractors.push_back(&e);
        }
        else if (e.Type == EntityType::Core)
        {
            _enemyCore = &e;
        }
    }
    for (const Reservation* r : sim.ActiveReservations())
    {
        const size_t type = Index(r->ItemType);
        // Construction reservations are left out, so what remains are the units this side has in
        // production. The type is checked against the array size before it is used as an index.
        if (r->Side != _side || r->IsConstruction || type >= _queuedTypes.size())
        {
            continue;
        }
        ++_queuedTypes[type];
        if (_rules->Weapon(r->ItemType).IsArmed())
        {
            ++_queuedCombat;
        }
    }
}

void OpponentAiV3::SyncRoster()
{
    // Both id lists ascend (entity-list order), so one merge pairs them.
    int32_t r = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        const int32_t id = _mine[At(i)]->Id;
        while (r < _rosterCount && _rosterIds[At(r)] < id)
        {
            ++r;
        }
        // With roster ids 4, 7, 9 and scanned ids 4, 9, 12, units 4 and 9 keep their waves, 7 is
        // passed over as gone and 12 starts with NoWave.
        _mineWave[At(i)] = r < _rosterCount && _rosterIds[At(r)] == id ? _rosterWave[At(r)] : NoWave;
        _tasked[At(i)] = false;
    }
    // Rewriting happens in a second pass because the merge still reads the old roster; doing it in
    // place could overwrite entries not yet compared.
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        _rosterIds[At(i)] = _mine[At(i)]->Id;
        _rosterWave[At(i)] = _mineWave[At(i)];
    }
    _rosterCount = _mineCount;
}

const Entity* OpponentAiV3::FindThreat(const Simulation& sim)
{
    // 1. The unit already defended against stays while it keeps near the base.
    if (_defendTargetId != 0)
    {
        const Entity* kept = sim.FindEntity(_defendTargetId);
        // The wider hold radius stops the target from flickering: an enemy at 11000 mm is kept if
        // already chosen, but would not be picked anew.
        if (kept != nullptr && kept->HealthMilli > 0 && kept->IsUnit && kept->Side == _enemySide &&
            NearestOwnStructureSq(sim, kept->Position) < DefendHoldLimitSq)
        {
            return kept;
        }
    }

    // 2. Else the enemy unit near some own structure that comes nearest the Core.
    const Entity* best = nullptr;
    int64_t bestSq = 0;
    for (int32_t i = 0; i < _enemyCount; ++i)
    {
        const Entity* u = _enemies[At(i)];
        // Nearness to any own structure qualifies a unit, while the ranking below uses its
        // distance to the Core alone.
        if (NearestOwnStructureSq(sim, u->Position) > DefendRadiusSq)
        {
            continue;
        }
        const int64_t d = sim.DistanceSquaredTo(u->Position, *_core);
        if (best == nullptr || d < bestSq)
        {
            best = u;
            bestSq = d;
        }
    }
    // Zero when nothing qualifies, so the next decision goes straight to a fresh search.
    _defendTargetId = best != nullptr ? best->Id : 0;
    return best;
}

// =================================================================================================
// Economy
// =================================================================================================

void OpponentAiV3::Economy(Simulation& sim)
{
    // Alloy and slots are working copies, lowered or raised with each submission, so that later
    // steps do not spend the same amount twice.
    int32_t alloy = sim.GetAlloyMilli(_side);
    int32_t slots = sim.GetUnitSlotsUsed(_side);
    const int32_t combat = _armedCount + _queuedCombat;
    // Alloy held back for a goal that could not yet be paid. Production may use only what exceeds
    // it.
    int64_t saved = 0;

    // 1. Builders first; a resumed site takes this decision's building.
    bool resumed = false;
    if (_build->UsesBuilders())
    {
        KeepWrights(sim, alloy, slots, saved);
        resumed = ResumeOrphanSite(sim);
    }

    // 2. The build order.
    if (!resumed && _build->CanStart(sim, _side) &&
        static_cast<int64_t>(_ownStructures.size()) < _rules->StructureCapPerSide())
    {
        int32_t checks = 0;
        // A blocked goal lets the next one try, while a placed goal or one worth saving for ends
        // the search. At most one new structure is therefore started per decision.
        for (const Goal& goal : _goals)
        {
            if (GoalMet(goal))
            {
                continue;
            }
            if (goal.NeedsArmy && combat < _profile->ExpandMinArmy())
            {
                // Stopping rather than skipping is enough, because the goals that need an army
                // stand at the end of the list.
                break;
            }
            const int32_t result = TryGoal(sim, goal, alloy, checks);
            if (result == GoalPlaced)
            {
                alloy -= _rules->Structure(goal.Type).CostMilli;
                break;
            }
            if (result == GoalSaving)
            {
                saved += _rules->Structure(goal.Type).CostMilli;
                break;
            }
        }
        _lastDecisionPlacementChecks = checks;
    }

    // 3. Production with what is left.
    Produce(sim, alloy, slots, combat, saved);
}

void OpponentAiV3::KeepWrights(Simulation& sim, int32_t& alloy, int32_t& slots, int64_t& saved)
{
    if (!_rules->DefinesUnit(EntityType::Wright) || !_rules->IsProducible(EntityType::Wright))
    {
        return;
    }
    // Wrights still in production count as owned; otherwise each decision would order another
    // until the first one appeared.
    const int32_t have = _ownTypes[Index(EntityType::Wright)] + _queuedTypes[Index(EntityType::Wright)];
    if (have >= _profile->WrightsKept())
    {
        return;
    }
    const Entity* producer = WrightProducer(sim);
    if (producer == nullptr || slots >= _rules->UnitCapPerSide())
    {
        return;
    }
    const int32_t cost = _rules->Unit(EntityType::Wright).CostMilli;
    // At most one Wright is ordered per decision. The caller's alloy and slots are updated by
    // reference, so the build order and production see the reduced budget.
    if (alloy >= cost)
    {
        SubmitProduce(sim, producer->Id, EntityType::Wright);
        alloy -= cost;
        ++slots;
        ++_queuedTypes[Index(EntityType::Wright)];
    }
    else if (have == 0)
    {
        // Without any builder the AI can raise nothing: the next Wright comes first.
        saved += cost;
    }
}

const Entity* OpponentAiV3::WrightProducer(const Simulation& sim) const
{
    for (const Entity* s : _ownStructures)
    {
        if (s->UnderConstruction || !_rules->Produces(s->Type, EntityType::Wright))
        {
            continue;
        }
        // Structures other than a Foundry may serve only when the rule set has its producers
        // option on, even if they are listed as producing Wrights.
        if (s->Type != EntityType::Foundry && !_rules->Producers())
        {
            continue;
        }
        if (sim.GetQueueLength(s->Id) < _rules->ProductionQueueMax())
        {
            return s;
        }
    }
    return nullptr;
}

bool OpponentAiV3::ResumeOrphanSite(Simulation& sim)
{
    for (const Entity* site : _ownStructures)
    {
        if (!site->UnderConstruction || site->ReservationId == 0)
        {
            continue;
        }
        bool worked = false;
        for (const std::unique_ptr<Entity>& entity : sim.Entities())
        {
            const Entity& u = *entity;
            // A site counts as worked while a living own unit holds a Build order aimed at it,
            // even if that unit is still on its way.
            if (u.IsUnit && u.Side == _side && u.HealthMilli > 0 && u.Order == OrderKind::Build &&
                u.OrderTargetId == site->Id)
            {
                worked = true;
                break;
            }
        }
        if (worked)
        {
            continue;
        }
        // Only the first abandoned site is looked after.
        const int32_t builder = sim.FindIdleBuilder(_side, site->Type, site->Position);
        if (builder == 0)
        {
            // Returning false without an idle builder leaves the build order free to run this
            // decision; returning true below suppresses it.
            return false;
        }
        SubmitRepair(sim, builder, site->Id);
        return true;
    }
    return false;
}

bool OpponentAiV3::GoalMet(const Goal& goal) const noexcept
{
    if (goal.Type == EntityType::Extractor)
    {
        // Extractors are matched by their exact cell, so losing one reopens that very goal, and an
        // Extractor elsewhere does not satisfy it.
        return std::any_of(_ownStructures.begin(), _ownStructures.end(),
                           [&](const Entity* s)
                           { return s->Type == EntityType::Extractor && s->FootprintCell == goal.Deposit; });
    }
    const auto owned = std::count_if(_ownStructures.begin(), _ownStructures.end(),
                                     [&](const Entity* s) { return s->Type == goal.Type; });
    return owned >= goal.Count;
}

// Answers in three ways: placed, saving, or blocked so that the next goal may try. The checks
// counter is shared by all goals of a decision, which bounds the total number of site tests.
int32_t OpponentAiV3::TryGoal(Simulation& sim, const Goal& goal, int32_t alloy, int32_t& checks)
{
    if (!_rules->IsBuildable(goal.Type) || !_rules->DefinesStructure(goal.Type))
    {
        return GoalBlocked;
    }
    const int32_t cost = _rules->Structure(goal.Type).CostMilli;
    // A buildable type with cost 0 is treated as blocked and never placed.
    if (cost == 0)
    {
        return GoalBlocked;
    }

    if (goal.Type == EntityType::Extractor)
    {
        for (int32_t i = 0; i < _enemyCount; ++i)
        {
            // An enemy unit within the defend radius of the deposit blocks the goal before a site
            // test is spent on it.
            if (OpponentAi::RectDistanceSq(_enemies[At(i)]->Position, goal.Deposit, DepositCells, _cellMm) <=
                DefendRadiusSq)
            {
                return GoalBlocked;
            }
        }
        if (checks >= MaxPlacementChecksPerDecision)
        {
            return GoalBlocked;
        }
        return Check(sim, goal.Type, goal.Deposit, alloy, cost, checks);
    }

    // A Foundry: the hinted spots, then the computed sites from the cursor on.
    for (const GridCell spot : _buildSpots)
    {
        if (checks >= MaxPlacementChecksPerDecision)
        {
            break;
        }
        const int32_t result = Check(sim, goal.Type, spot, alloy, cost, checks);
        // Saving also ends the search: the spot itself is fine and only the alloy is short, so
        // other spots would not help.
        if (result != GoalBlocked)
        {
            return result;
        }
    }
    const int32_t sites = static_cast<int32_t>(_fallbackSites.size());
    if (sites == 0)
    {
        return GoalBlocked;
    }
    for (int32_t tried = 0; tried < sites && checks < MaxPlacementChecksPerDecision; ++tried)
    {
        // The search wraps around: with 50 sites and the cursor at 48, it tries 48, 49, 0, 1 and
        // so on until the budget is used up.
        const int32_t site = (_placementCursor + tried) % sites;
        const int32_t result = Check(sim, goal.Type, _fallbackSites[At(site)], alloy, cost, checks);
        if (result != GoalBlocked)
        {
            // The cursor stays on the site that worked, so while the AI is saving the next
            // decision tests that one first among the computed sites.
            _placementCursor = site;
            return result;
        }
    }
    // Next time the sites further on come first.
    _placementCursor = (_placementCursor + MaxPlacementChecksPerDecision) % sites;
    return GoalBlocked;
}

int32_t OpponentAiV3::Check(Simulation& sim, EntityType type, GridCell cell, int32_t alloy, int32_t cost,
                            int32_t& checks)
{
    ++checks;
    const RejectReason reason = _build->CheckSite(sim, _side, type, cell);
    // The site test asks the simulation, which may not reflect what this decision has already
    // spent, so the local alloy is compared too. If a Wright leaves 800 of 1000 and the cost is
    // 900, the result is saving, not placed.
    if (reason == RejectReason::None && alloy >= cost)
    {
        SubmitBuild(sim, type, cell);
        return GoalPlaced;
    }
    if (reason == RejectReason::None || reason == RejectReason::InsufficientAlloy)
    {
        return GoalSaving;
    }
    return GoalBlocked;
}

void OpponentAiV3::Produce(Simulation& sim, int32_t alloy, int32_t slots, int32_t combat, int64_t saved)
{
    for (const Entity* foundry : _foundries)
    {
        if (foundry->UnderConstruction)
        {
            continue;
        }
        int32_t queue = sim.GetQueueLength(foundry->Id);
        // All four limits use local counts that rise with each order, so one pass can fill several
        // queue places without exceeding a cap.
        while (queue < _profile->QueueTarget() && queue < _rules->ProductionQueueMax() &&
               combat < _profile->ArmyCap() && slots < _rules->UnitCapPerSide())
        {
            EntityType type = EntityType::Skimmer;
            if (!ChooseUnitType(sim, *foundry, type))
            {
                return;
            }
            const int32_t cost = _rules->Unit(type).CostMilli;
            // Widened because the savings can exceed the alloy and make the difference negative.
            // With 500 alloy, 300 saved and a cost of 250, only 200 is free, and production ends
            // for this decision.
            if (static_cast<int64_t>(alloy) - saved < cost)
            {
                return;
            }
            SubmitProduce(sim, foundry->Id, type);
            alloy -= cost;
            ++slots;
            ++combat;
            ++queue;
            // Raising the queued count lowers this type's score for the next pick, which is what
            // mixes the army within a single pass.
            ++_queuedTypes[Index(type)];
        }
    }
}

// Rates a type by the enemy types counted in the scan. The added constants keep the weight
// positive without any such enemy; two Bulwarks and one Battery give the Lancer 3 * 3 + 3 = 12.
int64_t OpponentAiV3::UnitWeight(EntityType type) const noexcept
{
    const auto enemy = [this](EntityType t) { return static_cast<int64_t>(_enemyTypes[Index(t)]); };
    switch (type)
    {
    case EntityType::Skimmer:
        return 3 * (enemy(EntityType::Lancer) + enemy(EntityType::Howler) + enemy(EntityType::Wright)) + 2;
    case EntityType::Bulwark:
        return 3 * enemy(EntityType::Skimmer) + 3;
    case EntityType::Lancer:
        return 3 * (enemy(EntityType::Bulwark) + enemy(EntityType::Battery)) + 3;
    case EntityType::Howler:
        return 3 * enemy(EntityType::Battery) +
               2 * (enemy(EntityType::Deckhands) + enemy(EntityType::Harpooners)) + 1;
    default:
        return 1;
    }
}

bool OpponentAiV3::ChooseUnitType(Simulation& sim, const Entity& producer, EntityType& type)
{
    // The largest Weight / (own + queued + 1), compared by cross-multiplication.
    int32_t ties = 0;
    int64_t bestWeight = 0;
    int64_t bestShare = 1;
    for (const EntityType choice : _unitChoices)
    {
        if (!_rules->Produces(producer.Type, choice))
        {
            continue;
        }
        const int64_t weight = UnitWeight(choice);
        const int64_t share =
            static_cast<int64_t>(_ownTypes[Index(choice)]) + _queuedTypes[Index(choice)] + 1;
        // Fractions are compared without division or rounding: against a best of 12 / 3, a type at
        // 2 / 1 gives 6 on the left and 12 on the right, and loses.
        const int64_t lhs = weight * bestShare;
        const int64_t rhs = bestWeight * share;
        // The first producible type is taken whatever its weight, since there is no best yet. A
        // strictly better one empties the tie list and restarts it.
        if (ties == 0 || lhs > rhs)
        {
            ties = 0;
            bestWeight = weight;
            bestShare = share;
            _typeTies[At(ties++)] = choice;
        }
        else if (lhs == rhs)
        {
            _typeTies[At(ties++)] = choice;
        }
    }
    if (ties == 0)
    {
        // With nothing to produce here the caller's type stays unchanged and no random number is
        // drawn.
        return false;
    }
    // The only draw of this AI, and only between equally good types.
    type = _typeTies[At(ties == 1 ? 0 : sim.Rng().NextInt(ties))];
    return true;
}

// =================================================================================================
// Commands
// =================================================================================================

std::string OpponentAiV3::NextId() const
{
    // Uses the counter before Submit advances it, so the id and the sequence number in the same
    // command always agree.
    return _idPrefix + std::to_string(_commandCounter);
}

void OpponentAiV3::SubmitBuild(Simulation& sim, EntityType structure, GridCell cell)
{
    // The command is built completely before Submit runs, so it carries the old counter value; the
    // same holds for the other submit methods.
    Submit(sim,
           _build->Command(sim, _side, NextId(), _issuer, _commandCounter, _targetTick, structure, cell));
}

void OpponentAiV3::SubmitProduce(Simulation& sim, int32_t producerId, EntityType unitType)
{
    Submit(sim, GameCommand::Produce(NextId(), _issuer, _commandCounter, _targetTick, producerId, unitType));
}

void OpponentAiV3::SubmitRepair(Simulation& sim, int32_t builderId, int32_t siteId)
{
    const std::array<int32_t, 1> ids{builderId};
    Submit(sim, GameCommand::Repair(NextId(), _issuer, _commandCounter, _targetTick, ids, siteId));
}

void OpponentAiV3::SubmitMove(Simulation& sim, int32_t count, LogicalPoint destination)
{
    // Sends the first count entries of _ids, so the caller must have filled them with unit ids
    // beforehand.
    Submit(sim, GameCommand::Move(NextId(), _issuer, _commandCounter, _targetTick,
                                  std::span<const int32_t>(_ids.data(), At(count)), destination));
}

void OpponentAiV3::SubmitAttack(Simulation& sim, int32_t count, int32_t targetId)
{
    Submit(sim, GameCommand::Attack(NextId(), _issuer, _commandCounter, _targetTick,
                                    std::span<const int32_t>(_ids.data(), At(count)), targetId));
}

void OpponentAiV3::Submit(Simulation& sim, std::shared_ptr<const GameCommand> command)
{
    // The counter advances even when the simulation rejects the command, so an id is not used
    // twice.
    ++_commandCounter;
    if (sim.SubmitFromAi(std::move(command)) != RejectReason::None)
    {
        ++_rejectedSubmissions;
    }
}

} // namespace Duskvane
