#pragma once
// One battle: a deterministic, integer-only state machine that advances one tick of 50 ms per
// Step, a pure function of its scenario, seed, difficulty and the commands submitted with their
// ticks. It iterates entities in creation order, breaks every tie by an explicit key and draws
// randomness only from its own seeded generator.
//
// The class is split over files by mechanic: Simulation.cpp (creation, the tick, removal of the
// destroyed, the r2 relay, the end of the match), Simulation.Commands.cpp (command intake and the
// core's Move and Attack), Simulation.Views.cpp (the read-only views), Simulation.Orders.cpp and
// Simulation.Movement.cpp (orders, path requests and locomotion); each later mechanic adds its
// own file and fills its named step of the tick.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/ISimulation.h"
#include "Contracts/ISimulationCombatViewV3.h"
#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/ISimulationPowersViewV3.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SideStart.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Reservation.h"
#include "Simulation/Determinism/DeterministicRng.h"
#include "Simulation/Navigation/BridgeMap.h"
#include "Simulation/Navigation/NavGrid.h"
#include "Simulation/Navigation/PathPlanner.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Duskvane
{

class OpponentAi;
class OpponentAiV3;
class Ruleset;
struct StateHasher;

class Simulation final : public virtual ISimulation,
                         public virtual ISimulationCombatViewV3,
                         public virtual ISimulationObjectivesViewV3,
                         public virtual ISimulationPowersViewV3
{
public:
    // --- Nested records -------------------------------------------------------------------------
    // A command waiting in the queue for its tick.
    struct QueuedCommand
    {
        std::shared_ptr<const GameCommand> Command;
        bool FromAi = false;
    };
    // A producer's rally point.
    struct RallyEntry
    {
        int32_t ProducerId = 0;
        LogicalPoint Point;
    };
    // One shell in flight.
    struct ImpactSlot
    {
        int32_t LaunchTick = 0;
        int32_t LandTick = 0;
        LogicalPoint Point;
        Duskvane::Side Side = Duskvane::Side::Player;
        int32_t SourceId = 0; // 0 for a power shell
        EntityType SourceType = EntityType::Skimmer;
        int32_t TargetId = 0;
        PowerKind Power = PowerKind::None;
        WeaponClass Class = WeaponClass::None;
        int32_t DamageMilli = 0;
        int32_t SplashRadiusMm = 0;
        VeterancyRank SourceRank = VeterancyRank::None;
        bool FriendlyFire = false;
    };
    // What the guard logic is doing with a unit.
    enum class GuardState : uint8_t
    {
        None = 0,
        Engaged = 1,
        Returning = 2,
        Passive = 3,
    };

    // --- Constants ------------------------------------------------------------------------------
    // Command intake.
    static constexpr std::string_view ReservedAiCommandIdPrefix = "ai-";
    static constexpr int32_t MaxUnitsPerCommand = 64;
    static constexpr int32_t RetargetPeriodTicks = 10;
    // The r2 relay reports its progress every this many ticks.
    static constexpr int32_t RelayProgressPeriodTicks = 20;
    // Orders, formations and path requests.
    static constexpr int32_t MaxPathRequestsPerTick = 12;
    static constexpr int32_t PathRequestBaseCost = 16;
    static constexpr int32_t SnapRadiusMm = 2000;
    static constexpr int32_t FormationSpacingMm = 1000;
    static constexpr int32_t FormationRadiusSlots = 7;
    // Locomotion, separation and the stuck watchdog.
    static constexpr int32_t StuckRepathTicks = 10;
    static constexpr int32_t MaxRepathsPerOrder = 6;
    static constexpr int32_t RetargetDistanceMm = 1000;
    static constexpr int32_t MaxSeparationPushMm = 60;
    // Shells in flight at most.
    static constexpr int32_t ImpactQueueCapacity = 64;

    // --- Creation -------------------------------------------------------------------------------
    // The only way a battle is made. An absent scenario raises ArgumentNullError on "scenario", a
    // difficulty above Standard ArgumentOutOfRangeError on "difficulty"; a scenario whose
    // structure is unsound raises ArgumentError on "scenario" reading "Invalid scenario '" + Id +
    // "': " and every problem joined by "; ".
    static std::unique_ptr<Simulation> Create(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed,
                                              Duskvane::Difficulty difficulty);
    ~Simulation() override;

    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // --- ISimulation ----------------------------------------------------------------------------
    // Submission for the player, the tests and the replay.
    RejectReason Submit(std::shared_ptr<const GameCommand> command) override;
    // One tick; after the match has ended it only empties the event list.
    void Step() override;

    // --- Command intake -------------------------------------------------------------------------
    // Submission for the hosted opponent AI: its ids, and only its, begin "ai-".
    RejectReason SubmitFromAi(std::shared_ptr<const GameCommand> command);
    // The id is present and begins with "ai-".
    static bool IsReservedAiCommandId(std::optional<std::string_view> id) noexcept;
    // Commands queued and not yet executed.
    int32_t PendingCommandCount() const noexcept { return static_cast<int32_t>(_queue.size() - _queueHead); }
    // The executed-command log in execution order; an index outside 0 .. count - 1 raises
    // ArgumentOutOfRangeError on "index".
    int32_t ExecutedCommandCount() const noexcept { return static_cast<int32_t>(_executedLog.size()); }
    const ExecutedCommandRecord& GetExecutedCommand(int32_t index) const;
    std::vector<ExecutedCommandRecord> CopyExecutedCommandLog() const { return _executedLog; }

    // --- ISimulationView ------------------------------------------------------------------------
    std::shared_ptr<const ScenarioDef> Scenario() const override { return _scenario; }
    uint32_t Seed() const override { return _seed; }
    Duskvane::Difficulty Difficulty() const override { return _difficulty; }
    int32_t Tick() const override { return _tick; }
    MatchPhase Phase() const override { return _phase; }
    MatchResult Result() const override { return _result; }
    int32_t EntityCount() const override { return static_cast<int32_t>(_entities.size()); }
    EntityView GetEntityByIndex(int32_t index) const override;
    bool TryGetEntity(int32_t id, EntityView& view) const override;
    int32_t GetAlloyMilli(Side side) const override { return _alloy[SideIndex(side)]; }
    int32_t GetUnitSlotsUsed(Side side) const override;
    int32_t GetStructureCount(Side side, EntityType type) const override;
    bool IsConstructorBusy(Side side) const override;
    int32_t ReservationCount() const override;
    ReservationView GetReservationByIndex(int32_t index) const override;
    int32_t RelayUncontestedTicks() const override { return _relayTicks; }
    bool RelayContested() const override { return _relayContested; }
    AiMode OpponentMode() const override;
    int32_t NavigationVersion() const override { return _grid.Version(); }
    bool IsCellWalkable(GridCell cell) const override { return _grid.IsWalkable(cell.X, cell.Z); }
    RejectReason CheckPlacement(Side side, EntityType structure, GridCell cell) const override;
    int32_t GetPathWaypoints(int32_t entityId, std::span<LogicalPoint> buffer) const override;
    int32_t LastTickEventCount() const override { return static_cast<int32_t>(_events.size()); }
    SimEvent GetLastTickEvent(int32_t index) const override;
    uint64_t ComputeStateHash() const override;

    // --- ISimulationViewV3 ----------------------------------------------------------------------
    std::string RulesetId() const override;
    const Ruleset& Rules() const override { return *_rules; }
    int32_t MapWidthMm() const override { return _grid.WidthMm(); }
    int32_t MapDepthMm() const override { return _grid.DepthMm(); }
    BuildMode BuildModeOf(Side side) const override { return _buildMode[SideIndex(side)]; }
    bool IsBuilderBusy(int32_t builderId) const override;
    int32_t FindIdleBuilder(Side side, EntityType structure, LogicalPoint nearPoint) const override;
    RejectReason CheckPlacement(Side side, EntityType structure, GridCell cell,
                                int32_t builderId) const override;
    int32_t GetProducerQueueLength(int32_t producerId) const override;
    bool TryGetProducerQueueItem(int32_t producerId, int32_t queueIndex,
                                 ProductionItemView& item) const override;
    bool TryGetRallyPoint(int32_t producerId, LogicalPoint& point) const override;
    int32_t FindLeastBusyProducer(Side side, EntityType unitType) const override;
    SideCapsView GetSideCaps(Side side) const override;
    int32_t GetIncomeMilliPerTick(Side side) const override;

    // --- ISimulationCombatViewV3 ----------------------------------------------------------------
    VeterancyRank GetVeterancyRank(int32_t entityId) const override;
    int32_t GetVeterancyXpMilli(int32_t entityId) const override;
    int32_t ImpactCount() const override { return _impactCount; }
    ImpactView GetImpact(int32_t index) const override;

    // --- ISimulationObjectivesViewV3 ------------------------------------------------------------
    Side UplinkSide() const override { return _uplinkSide; }
    int32_t ObjectiveCount() const override { return static_cast<int32_t>(_objectiveKind.size()); }
    ObjectiveView GetObjective(int32_t index) const override;
    int32_t GetObjectiveIncomeMilliPerTick(Side side) const override;
    int32_t GetDepositRemainingMilli(int32_t depositIndex) const override;

    // --- ISimulationPowersViewV3 ----------------------------------------------------------------
    int32_t GetSideXpMilli(Side side) const override { return _sideXpMilli[SideIndex(side)]; }
    int32_t GetCommandStars(Side side) const override;
    int32_t GetPowerReadyTick(Side side, PowerKind power) const override;
    RejectReason CheckPower(Side side, PowerKind power, LogicalPoint targetPoint) const override;

    // --- Relay and opponent hosting -------------------------------------------------------------
    bool RelayCaptured() const noexcept { return _relayCaptured; }
    // The relay has progress, or a living player unit stands within its radius.
    bool PlayerThreatensRelay() const noexcept;
    // The rule set exists and its own opponent build mode is Builder.
    static bool HostsOpponentAiV3(const Ruleset* rules) noexcept;
    Duskvane::OpponentAiKind OpponentAiKind() const noexcept { return _opponentAiKind; }
    bool HasOpponentAi() const noexcept { return _opponentAiKind != Duskvane::OpponentAiKind::None; }
    // The hosted AI's counters; 0 without an AI.
    int32_t OpponentNextDecisionTick() const noexcept;
    int32_t OpponentTargetId() const noexcept;
    int32_t OpponentDecisionCount() const noexcept;
    int32_t AiRejectedSubmissions() const noexcept;
    // The v3 AI's profile name; absent otherwise.
    std::optional<std::string> OpponentAiV3ProfileName() const;
    // The first-generation AI's home point and defender; (0, 0) and 0 otherwise.
    LogicalPoint AiHomePoint() const noexcept;
    int32_t AiDefenderId() const noexcept;

    // --- Path work diagnostics (take no part in the battle, never hashed) -----------------------
    // The ...LastTick counters are refreshed by every budgeted serving pass only.
    int32_t PathNodesLastTick() const noexcept { return _pathNodesLastTick; }
    int32_t PathRequestsServedLastTick() const noexcept { return _pathRequestsServedLastTick; }
    int32_t FullPlansLastTick() const noexcept { return _fullPlansLastTick; }
    int32_t GroupJoinsLastTick() const noexcept { return _groupJoinsLastTick; }
    int32_t LocalJoinsLastTick() const noexcept { return _localJoinsLastTick; }
    int32_t PathRequestsWaiting() const noexcept { return _pathQueueCount; }
    int64_t FullPlansTotal() const noexcept { return _fullPlansTotal; }
    int64_t GroupJoinsTotal() const noexcept { return _groupJoinsTotal; }
    int64_t LocalJoinsTotal() const noexcept { return _localJoinsTotal; }
    int64_t PathNodesTotal() const noexcept { return _pathNodesTotal; }

    // --- Read access for the hosted opponent AIs ------------------------------------------------
    // The AIs read the battle here and act on it only through SubmitFromAi.
    std::span<const std::unique_ptr<Entity>> Entities() const noexcept { return _entities; }
    // The entity with that id, or nullptr.
    const Entity* FindEntity(int32_t id) const noexcept;
    const NavGrid& Grid() const noexcept { return _grid; }
    DeterministicRng& Rng() noexcept { return _rng; }
    LogicalPoint RelayPoint() const noexcept { return _relay; }
    int64_t RelayRadiusSq() const noexcept { return _relayRadiusSq; }
    int32_t RelayCaptureTicks() const noexcept { return _relayCaptureTicks; }
    // False when the point cannot be snapped to a walkable cell; otherwise true when the relay's
    // cell has no region or the snapped cell lies in the relay's region.
    bool TrySnapReachable(LogicalPoint point, LogicalPoint& snapped) const;

    // --- Shared helpers -------------------------------------------------------------------------
    // 1 for Opponent, 0 for every other value: the index of per-side arrays.
    static constexpr int SideIndex(Side side) noexcept { return side == Side::Opponent ? 1 : 0; }
    // 0 when the points are equal, else the angle from `from` toward `to` in milliradians.
    static int32_t FacingToward(LogicalPoint from, LogicalPoint to) noexcept;

private:
    Simulation(std::shared_ptr<const ScenarioDef> scenario, uint32_t seed, Duskvane::Difficulty difficulty,
               const Ruleset& rules);

    // --- Creation -------------------------------------------------------------------------------
    void SpawnSide(Side side, const SideStart& start);
    Entity& SpawnUnit(Side side, EntityType type, LogicalPoint position);
    Entity& SpawnStructure(Side side, EntityType type, GridCell cell, bool underConstruction);
    Entity& AddEntity(std::unique_ptr<Entity> entity);
    // The per-cell hill flags, built only under rule sets with high ground.
    void BuildHillMask(const ScenarioDef& scenario);
    // Objectives, derricks and finite deposits of the larger rule sets (objectives mechanics).
    void InitObjectivesV3(const ScenarioDef& scenario);
    void HostOpponentAi(const ScenarioDef& scenario);

    // --- The tick, phase by phase ---------------------------------------------------------------
    void SavePreviousPoses() noexcept;
    void ExecuteDueCommands(int32_t t);
    void UpdateOpponentAi(int32_t t);
    void ApplyIncome();
    void UpdateConstruction(int32_t t);
    void UpdateRepairs(int32_t t);
    void UpdateProduction(int32_t t);
    // (movement: UpdateMovement, in the movement block below)
    void UpdateCombat(int32_t t);
    void RemoveDestroyedEntities(int32_t t);
    // Derricks and the Uplink under rule sets with them, otherwise the r2 relay.
    void UpdateObjectives(int32_t t);
    void UpdateDerricks(int32_t t);
    void UpdateUplink(int32_t t);
    void UpdateRelay(int32_t t);
    void CheckEndConditions(int32_t t);

    // --- Removal and its reactions --------------------------------------------------------------
    // Orders aimed at entities that are gone complete; fire at them stops.
    void ClearReferencesToRemoved(int32_t t);
    // Cancels every active reservation of a structure that is going (economy mechanics).
    void EndReservationsOf(const Entity& structure, int32_t t);
    void RemoveRallyEntry(int32_t producerId) noexcept;
    MatchResult UplinkCaptureResult() const noexcept;
    MatchResult TimeoutResult() const noexcept;

    // --- Command intake and execution (Simulation.Commands.cpp) ---------------------------------
    RejectReason SubmitCommand(std::shared_ptr<const GameCommand> command, bool fromAi);
    bool IsWellFormed(const GameCommand& command) const noexcept;
    static bool HasWellFormedUnits(const GameCommand& command) noexcept;
    // Negative, zero or positive as a's key comes before, equals or follows b's: target tick,
    // issuer, sequence, then id by ordinal comparison.
    static int CompareKeys(const GameCommand& a, const GameCommand& b) noexcept;
    RejectReason Dispatch(const GameCommand& command, int32_t t);
    // Fills the first `count` entries of _commandUnits with the command's own living units.
    RejectReason CollectCommandUnits(const GameCommand& command, int32_t& count);
    // Emits CommandAccepted for the command's acting side.
    void Accept(const GameCommand& command, int32_t t);
    RejectReason ExecuteMove(const GameCommand& command, int32_t t);
    RejectReason ExecuteAttack(const GameCommand& command, int32_t t);
    RejectReason ExecuteBuild(const GameCommand& command, int32_t t);
    RejectReason ExecuteProduce(const GameCommand& command, int32_t t);
    RejectReason ExecuteCancelProduction(const GameCommand& command, int32_t t);
    RejectReason ExecuteCancelConstruction(const GameCommand& command, int32_t t);
    RejectReason ExecuteRepair(const GameCommand& command, int32_t t);
    RejectReason ExecuteStop(const GameCommand& command, int32_t t);
    RejectReason ExecuteUsePower(const GameCommand& command, int32_t t);
    RejectReason ExecuteSetRally(const GameCommand& command, int32_t t);

    // --- Events and look-ups --------------------------------------------------------------------
    // Appends an event of the tick with every other field at its zero value, for the caller to
    // fill in place (no copy of its command id).
    SimEvent& Emit(SimEventType type, int32_t t);
    // The entity with that id, or nullptr.
    Entity* EntityById(int32_t id) noexcept;
    // The entity with that id when its health is above 0, or nullptr.
    Entity* LivingById(int32_t id) noexcept;
    static EntityView View(const Entity& e);

    // --- State digest (Simulation.StateHash.cpp) ------------------------------------------------
    // The folds of ComputeStateHash in stream order; each V3 fold folds nothing while its rule is
    // off.
    void HashEntity(StateHasher& h, const Entity& e, bool v5) const;
    static void HashReservation(StateHasher& h, const Reservation& r);
    void HashOpponentAi(StateHasher& h, bool v5) const;
    void HashPathQueue(StateHasher& h) const;
    void HashRulesV3(StateHasher& h) const;
    void HashRalliesV3(StateHasher& h) const;
    void HashVeterancyV3(StateHasher& h) const;
    void HashObjectivesV3(StateHasher& h) const;
    void HashArtilleryV3(StateHasher& h) const;
    void HashPowersV3(StateHasher& h) const;
    void HashGuardV3(StateHasher& h) const;
    // Lets the digest tests reach ids past the first size of the per-id tables.
    friend struct StateHashTestAccess;

    // ==============================================================================================
    // State, grouped by the mechanic that owns each group.
    // ==============================================================================================

    // --- Identity -------------------------------------------------------------------------------
    std::shared_ptr<const ScenarioDef> _scenario;
    uint32_t _seed = 0;
    Duskvane::Difficulty _difficulty = Duskvane::Difficulty::Novice;
    int32_t _tick = 0; // the next tick to step
    MatchPhase _phase = MatchPhase::Running;
    MatchResult _result = MatchResult::None;
    const Ruleset* _rules = nullptr;
    std::array<BuildMode, 2> _buildMode{BuildMode::Range, BuildMode::Range};

    // --- Entities -------------------------------------------------------------------------------
    std::vector<std::unique_ptr<Entity>> _entities; // creation order
    std::vector<Entity*> _byId;                     // indexed by id (slot 0 unused); look-up only
    int32_t _nextEntityId = 1;
    int32_t _nextReservationId = 1;

    // --- Events ---------------------------------------------------------------------------------
    std::vector<SimEvent> _events; // this tick's, in emission order

    // --- Sides ----------------------------------------------------------------------------------
    std::array<int32_t, 2> _alloy{}; // thousandths of Alloy
    std::array<bool, 2> _coreDestroyed{};
    bool _hasOpponentCore = false;

    // --- r2 relay -------------------------------------------------------------------------------
    LogicalPoint _relay;
    int64_t _relayRadiusSq = 0;
    int32_t _relayCaptureTicks = 0;
    int32_t _timeoutTicks = 0;
    int32_t _relayActiveFromTicks = 0;
    int32_t _relayTicks = 0;
    bool _relayContested = false;
    bool _relayCaptured = false;

    // --- Navigation -----------------------------------------------------------------------------
    NavGrid _grid;
    PathPlanner _planner;                // plans on _grid
    std::unique_ptr<BridgeMap> _bridges; // absent on maps without bridges

    // --- Randomness -----------------------------------------------------------------------------
    DeterministicRng _rng;

    // --- Opponent -------------------------------------------------------------------------------
    // The hosted AI: the first-generation AI (_ai) or the v3 AI (_aiV3), at most one.
    Duskvane::OpponentAiKind _opponentAiKind = Duskvane::OpponentAiKind::None;
    std::unique_ptr<OpponentAi> _ai;     // the first-generation AI, when hosted
    std::unique_ptr<OpponentAiV3> _aiV3; // the v3 AI, when hosted

public:
    // The hosted first-generation AI, or nullptr; its state enters the digest.
    const OpponentAi* HostedOpponentAi() const noexcept { return _ai.get(); }
    // The hosted v3 AI, or nullptr; its state enters the digest.
    const OpponentAiV3* HostedOpponentAiV3() const noexcept { return _aiV3.get(); }

private:
    // --- Commands -------------------------------------------------------------------------------
    // _queue[_queueHead..] waits in ascending key order, the earliest first; the slots before
    // _queueHead are spent and are reused or dropped in bulk, so that commands arriving in key
    // order (a record, a busy frame) or ahead of everything queued cost a constant each.
    std::vector<QueuedCommand> _queue;
    size_t _queueHead = 0;
    std::unordered_set<std::string> _queuedIds;   // exact (ordinal) equality; look-up only
    std::unordered_set<std::string> _executedIds; // never shrinks; look-up only
    std::vector<ExecutedCommandRecord> _executedLog;
    uint64_t _executedIdsHash = 0; // StateHasher::AddString of every executed id, in order
    std::array<Entity*, MaxUnitsPerCommand> _commandUnits{}; // units of the command being executed

    // --- Economy --------------------------------------------------------------------------------
    std::vector<std::unique_ptr<Reservation>> _reservations; // every one ever made; id = place + 1
    std::vector<Reservation*> _activeReservations;           // the active ones, in creation order
    std::vector<GridCell> _deposits;                         // copy of the scenario's
    std::array<int64_t, 2> _incomeMilli{};
    std::array<int64_t, 2> _spentMilli{};
    std::array<int64_t, 2> _refundedMilli{};
    std::vector<int32_t> _routeSeed; // one cell index: the relay's cell
    // The route test is scratch of the const placement check, so it may change through const
    // members: the per-entity flags, the relay's baseline region and its navigation version.
    mutable std::vector<uint8_t> _routeBaseline;   // one flag per entity
    mutable std::vector<int32_t> _ringScratch;     // cell indices of the last ring built
    mutable std::vector<uint8_t> _baselineReached; // one flag per cell, sized at first use
    mutable int32_t _baselineVersion = -1;
    mutable bool _routeCheckFlooded = false;
    mutable int64_t _diagRouteFloods = 0; // diagnostics, not hashed

    // Lets the economy tests compare the cached and the uncached route tests on one battle.
    friend struct EconomyTestAccess;

public:
    // Economy read access (Simulation.Economy.cpp), for the tables, the AIs and the tests.
    // The running ledgers of a side: received as income, paid for items, refunded.
    int64_t GetTotalIncomeMilli(Side side) const noexcept { return _incomeMilli[SideIndex(side)]; }
    int64_t GetTotalSpentMilli(Side side) const noexcept { return _spentMilli[SideIndex(side)]; }
    int64_t GetTotalRefundedMilli(Side side) const noexcept { return _refundedMilli[SideIndex(side)]; }
    // Every reservation ever made, active or ended.
    int32_t TotalReservationCount() const noexcept { return static_cast<int32_t>(_reservations.size()); }
    // The active reservations in creation order.
    std::span<Reservation* const> ActiveReservations() const noexcept { return _activeReservations; }
    // The reservation with that id, active or ended; nullptr for an id of 0 or less or beyond the
    // list.
    Reservation* FindReservation(int32_t id) noexcept;
    const Reservation* FindReservation(int32_t id) const noexcept;
    // False and a zeroed view when FindReservation finds none.
    bool TryGetReservation(int32_t id, ReservationView& view) const;
    static ReservationView View(const Reservation& r);
    // permille * amountMilli / 1000 in 64 bits, truncated.
    static int32_t Share(int32_t amountMilli, int32_t permille) noexcept;
    // Route floods run by the placement checks (diagnostics, never hashed).
    int64_t RouteFloodsTotal() const noexcept { return _diagRouteFloods; }

private:
    // Economy functions: Alloy and reservations (Simulation.Economy.cpp).
    // Adds Alloy to the side, capped so that it never exceeds the largest 32-bit value; adds what
    // was actually added to the side's entry of `ledger` and answers it.
    int32_t AddAlloy(int sideIndex, int32_t milli, std::array<int64_t, 2>& ledger) noexcept;
    // Pays: the caller has checked that the side can afford it.
    void Charge(int sideIndex, int32_t milli) noexcept;
    // Gives Alloy back for the reservation and emits AlloyRefunded when anything was given.
    void PayRefund(Reservation& r, int32_t milli, int32_t t);
    // The next reservation, Queued, appended to both lists.
    Reservation& NewReservation(Side side, int32_t producerId, EntityType item, int32_t alloyMilli,
                                int32_t unitSlots, bool construction);
    // Ends the reservation in `state` at tick t and takes it off the active list.
    void EndReservation(Reservation& r, ReservationState state, int32_t t);
    // Removes the first element of the list that is the very same object; false when none is.
    static bool RemoveByReference(std::vector<Reservation*>& list, const Reservation& item) noexcept;

    // Economy functions: placement (Simulation.Placement.cpp).
    // The cell is a scenario deposit and no Extractor has its footprint cell there.
    bool IsFreeDeposit(GridCell cell) const noexcept;
    // A finished Core or Extractor of the side stands within build range of the centre.
    bool InBuildRange(Side side, LogicalPoint centre) const noexcept;
    // The footprint would cut a friendly route to the relay, leave a candidate Foundry without
    // an exit, or seal a bridge's last crossing.
    bool BlocksRoutes(GridCell cell, int32_t size, bool candidateIsFoundry) const;
    bool BlocksRoutesCached(GridCell cell, int32_t size, bool candidateIsFoundry) const;
    bool BlocksRoutesUncached(GridCell cell, int32_t size, bool candidateIsFoundry) const;
    // Some on-grid cell of the ring around the footprint (corners included) is reached from the
    // relay.
    bool SiteRingReachable(GridCell cell, int32_t size) const;
    // Floods the relay's region into _baselineReached unless it is current for this version.
    void EnsureRouteBaseline() const;
    // Makes _routeBaseline hold a flag for every entity.
    void EnsureRouteBaselineLength() const;
    // Flood from the relay's cell that never enters the footprint (nothing for size 0).
    void FloodFromRelay(GridCell cell, int32_t size) const;
    // After a flood from the relay: a unit whose cell was reached, or a Core or Foundry with an
    // exit reached; never any other structure.
    bool ReachesRelay(const Entity& e) const noexcept;
    // The same read from a stored per-cell array.
    bool ReachesRelayIn(const Entity& e, const std::vector<uint8_t>& reached) const noexcept;
    // Some exit cell of the footprint (the edge-adjacent ring without corners) is set.
    bool AnyExitIn(GridCell min, int32_t size, const std::vector<uint8_t>& reached) const noexcept;
    bool WouldSealBridge(GridCell cell, int32_t size) const noexcept;
    // Footprint reactions: units inside a new footprint are pushed out and paths revalidated.
    void OnFootprintBlocked(GridCell min, int32_t size);
    void PushToNearestFreeCell(Entity& e);
    // Takes a structure off the map at once, without an EntityDestroyed event.
    void RemoveStructureNow(Entity& structure, int32_t t);

    // --- Production -----------------------------------------------------------------------------
    std::vector<RallyEntry> _rallies; // the first _rallyCount are used, sorted by producer id
    int32_t _rallyCount = 0;

public:
    // Production and builder constants.
    // A spawn or approach cell is crowded by a unit this close to its centre.
    static constexpr int32_t SpawnClearanceMm = 600;
    // The automatic rally aims this far beyond the producer's footprint toward the relay.
    static constexpr int32_t RallyDistanceMm = 1250;
    // Flood steps of the first, near search for an automatic rally cell.
    static constexpr int32_t RallyMaxSteps = 5;
    // A rally slot is taken by a unit standing closer than this.
    static constexpr int32_t RallySlotClearanceMm = 750;
    // A builder starts work this close to a site's footprint, and the site's current worker
    // keeps working up to the slack further out.
    static constexpr int32_t BuilderReachMm = 750;
    static constexpr int32_t BuilderLeaveSlackMm = 250;
    // A site starts at this share of its maximum health.
    static constexpr int32_t ConstructionStartHealthPermille = 250;
    // The state digest's encodings: the first for "r2", the second for every later rule set.
    static constexpr int32_t StateHashEncodingVersion = 4;
    static constexpr int32_t StateHashEncodingVersionV3 = 5;

    // Production read access (Simulation.Production.cpp).
    // The producer's queue length (active production items).
    int32_t GetQueueLength(int32_t foundryId) const noexcept { return QueueLength(foundryId); }
    // Builder read access (Simulation.Construction.cpp).
    // True for every rule set but "r2": the digest then folds the later rule sets' state.
    bool HashesV3State() const noexcept;
    int32_t HashEncodingVersion() const noexcept
    {
        return HashesV3State() ? StateHashEncodingVersionV3 : StateHashEncodingVersion;
    }
    // The unit's order is Build or Repair.
    static bool IsBusyBuilder(const Entity& e) noexcept
    {
        return e.Order == OrderKind::Build || e.Order == OrderKind::Repair;
    }

private:
    // Production functions (Simulation.Production.cpp).
    void StartProduction(Reservation& r, int32_t t);
    // Renumbers the producer's queue and starts its front when it is still queued.
    void AdvanceQueue(int32_t producerId, int32_t t);
    void TrySpawn(Entity& producer, Reservation& r, int32_t t);
    // The ring cell to spawn on, -1 when none is free.
    int32_t FindSpawnCell(const Entity& producer) const;
    // Sends the unit to the producer's rally point; false when it has none that still applies.
    bool TrySendToSetRally(Entity& unit, const Entity& producer);
    // Sends the unit a little way from the producer toward the relay.
    void SendToRally(Entity& unit, const Entity& producer);
    // The cell for an automatic rally, -1 when none is found.
    int32_t FindRallyCell(int32_t start, const Entity& producer, LogicalPoint ideal) const;
    bool RallySlotTaken(LogicalPoint slot, const Entity& except) const noexcept;
    // The place of the producer's rally entry, -1 when it has none.
    int32_t RallyIndexOf(int32_t producerId) const noexcept;
    void SetRallyEntry(int32_t producerId, LogicalPoint point);
    // Fills _ringScratch with the on-grid cells around the square footprint, once around
    // (corners included), and answers how many it holds.
    int32_t BuildRing(GridCell min, int32_t size) const noexcept;
    // Chebyshev distance in cells from the cell to the structure's footprint (0 inside).
    int32_t RingDistance(int32_t cell, const Entity& structure) const noexcept;
    // A walkable cell among the first ringCells of _ringScratch lies within the spawn clearance.
    bool BlocksSpawnCell(int32_t cell, int32_t ringCells) const noexcept;
    bool AnyUnitWithin(LogicalPoint p, int64_t distanceSquared) const noexcept;
    static bool IsBetterRally(bool blocks, int64_t distance, int32_t steps, int32_t cell, bool bestBlocks,
                              int64_t bestDistance, int32_t bestSteps, int32_t best) noexcept;
    int32_t QueueLength(int32_t producerId) const noexcept;
    ProductionItemView ItemView(const Reservation& r) const;
    // A Foundry, or under Producers a structure whose type produces units.
    bool IsProducer(const Entity& structure) const noexcept;
    // A producer whose type produces this unit type.
    bool IsProducerOf(const Entity& structure, EntityType unitType) const noexcept;
    int64_t QueueWorkLeft(int32_t producerId) const;
    // The producer's first active production item, or nullptr.
    Reservation* FrontOfQueue(int32_t producerId) const noexcept;

    // Builder functions (Simulation.Construction.cpp).
    // Some living free unit of the side can raise the structure (forStructure) or is a builder.
    bool HasIdleBuilder(Side side, EntityType structure, bool forStructure) const noexcept;
    // The placement check's builder test in Builder mode.
    RejectReason CheckBuilder(Side side, EntityType structure, int32_t builderId) const noexcept;
    // Gives the command's builder its Build order on the new site.
    void AssignBuilder(const GameCommand& command, const Entity& site, int32_t t);
    // True when the site was completed (its reservation left the active list).
    bool UpdateBuilderSite(Reservation& r, Entity& site, int32_t t);
    bool UpdateTimedSite(Reservation& r, Entity& site, int32_t t);
    // What a site has gained over `elapsed` of `total` work ticks above its start health.
    static int32_t ConstructionGain(int32_t maxHealthMilli, int32_t elapsed, int32_t total) noexcept;
    static int32_t ConstructionStartHealth(int32_t maxHealthMilli) noexcept { return maxHealthMilli / 4; }
    // Adds the gain of the site's `elapsed`-th work tick, never above its maximum.
    static void AddConstructionGain(Entity& site, int32_t elapsed, int32_t total) noexcept;
    bool TryApproachCell(const Entity& e, const Entity& structure, LogicalPoint& approach) const;
    bool InBuilderReach(const Entity& builder, const Entity& structure) const noexcept;
    bool InRepairReach(const Entity& builder, const Entity& structure) const noexcept;
    // The first unit in list order on the structure with that order, of its side, alive and in
    // builder reach; nullptr when none is.
    Entity* FindWorker(const Entity& structure, OrderKind kind) noexcept;
    bool OtherUnitWithin(const Entity& self, LogicalPoint p, int64_t distanceSquared) const noexcept;
    // Completes the order of every unit in list order with that order on the structure.
    void ReleaseWorkers(const Entity& structure, OrderKind kind, int32_t t);
    // Completes an order aimed at an entity (attack, build, repair): OrderCompleted naming that
    // entity, then idle.
    void CompleteTargetedOrder(Entity& e, int32_t t);
    // Emits a site event (BuildStarted, BuildPaused, BuildResumed) with the builder as other entity.
    void EmitSiteEvent(SimEventType type, const Entity& site, int32_t builderId, int32_t t);

    // --- Movement: orders, formations, path requests, locomotion ---
    // Owned by the movement mechanics (Simulation.Orders.cpp, Simulation.Movement.cpp); the
    // constructor gives the scratch arrays their first sizes.
public:
    // Formation slot offsets in cells, nearest first: the 225 offsets of the square -7..+7,
    // ordered by squared length, then by angle from +X toward +Z, then by (dz + 7) * 15 + dx + 7.
    static constexpr int32_t FormationOffsetCount =
        (2 * FormationRadiusSlots + 1) * (2 * FormationRadiusSlots + 1);
    static const std::array<int32_t, FormationOffsetCount> FormationOffsetX;
    static const std::array<int32_t, FormationOffsetCount> FormationOffsetZ;
    // Unit vectors scaled by 1000 at 45-degree steps from +X toward +Z: how two units standing
    // on the same point are pushed apart.
    static constexpr std::array<int32_t, 8> SeparationDirX{1000, 707, 0, -707, -1000, -707, 0, 707};
    static constexpr std::array<int32_t, 8> SeparationDirZ{0, 707, 1000, 707, 0, -707, -1000, -707};

private:
    // Orders and formations.
    void SetOrder(Entity& e, std::optional<std::string_view> commandId, OrderKind kind,
                  LogicalPoint destination, int32_t targetId);
    static void SetIdle(Entity& e);
    // Gives the first `count` entries of _commandUnits their formation slots around `goal` and
    // their orders.
    void AssignFormation(int32_t count, LogicalPoint goal, int32_t goalComponent,
                         std::optional<std::string_view> commandId, OrderKind kind, int32_t targetId);
    // The walkable point to aim for instead of `p`; false when there is none near enough.
    bool TrySnapToWalkable(LogicalPoint p, LogicalPoint& snapped) const;

    // Path requests.
    void RequestPath(Entity& e);
    void ProcessPathRequests();
    // Plans the unit's path now; answers the search nodes spent.
    int32_t ComputePath(Entity& e);
    bool TryJoinGroupPath(Entity& e, LogicalPoint goal, int32_t& nodes);
    // The nearest unit of the same command that has a fresh path to follow, or nullptr.
    const Entity* FindPathMate(const Entity& e) const;
    void FinishPath(Entity& e, LogicalPoint goal);
    // Takes the id at the head of the path queue.
    int32_t PopPathRequest() noexcept;
    // The head entry's entity when it still wants a path (PathPending cleared), else nullptr.
    Entity* TakePathRequest();

    // Footprint reactions.
    void OnFootprintReleased();
    void RevalidatePaths();
    bool RemainingPathClear(const Entity& e) const;

    // Locomotion, separation and the watchdog: the movement phase of the tick.
    void UpdateMovement(int32_t t);
    void MoveAlongPath(Entity& e);
    // One coordinate of the point `travel` millimetres along a leg of `length` millimetres.
    int32_t LegAxis(int32_t anchor, int64_t delta, int64_t travel, int64_t length) const noexcept;
    bool CanStep(LogicalPoint from, LogicalPoint to) const;
    bool CanEngage(const Entity& e, const Entity& target) const;
    void CompleteMove(Entity& e, int32_t t);
    void ApplySeparation();
    void UpdateProgressWatchdog();

    // Builder hooks of the movement phase and of path planning; the builder mechanics give them
    // their rules. Until then a Build or Repair order cannot be served and goes idle.
    bool UpdateBuilderOrder(Entity& e, int32_t t);
    bool PrepareBuilderPath(Entity& e);

    std::vector<int32_t> _pathQueue; // ring of entity ids, doubled when full
    int32_t _pathQueueHead = 0;
    int32_t _pathQueueCount = 0;
    std::vector<LogicalPoint> _slotScratch; // formation slots of one command
    std::vector<Entity*> _unitScratch;      // units of the separation pass
    std::vector<int32_t> _pushX;
    std::vector<int32_t> _pushZ;
    // Path work of the serving pass under way.
    int32_t _fullPlansThisTick = 0;
    int32_t _groupJoinsThisTick = 0;
    int32_t _localJoinsThisTick = 0;
    int32_t _pathNodesLastTick = 0;
    int32_t _pathRequestsServedLastTick = 0;
    int32_t _fullPlansLastTick = 0;
    int32_t _groupJoinsLastTick = 0;
    int32_t _localJoinsLastTick = 0;
    int64_t _fullPlansTotal = 0;
    int64_t _groupJoinsTotal = 0;
    int64_t _localJoinsTotal = 0;
    int64_t _pathNodesTotal = 0;
    // --- end of Movement ---

    // --- Combat ---------------------------------------------------------------------------------
    std::vector<ImpactSlot> _impacts; // ImpactQueueCapacity slots; the first _impactCount in use
    int32_t _impactCount = 0;
    std::vector<Entity*> _shooters;            // scratch of the combat phase
    std::vector<GuardState> _guardState;       // indexed by entity id
    std::vector<LogicalPoint> _guardPoint;     // indexed by entity id
    std::vector<int32_t> _veterancyXpMilli;    // indexed by entity id
    std::optional<std::vector<uint8_t>> _hill; // per cell; absent without high ground

public:
    // An engaged guard is called back once it stands further than this from its guard point.
    static constexpr int32_t GuardLeashMm = 5000;
    // A returning guard this close to its guard point counts as home.
    static constexpr int32_t GuardHomeToleranceMm = 250;
    // Shells of units and structures hurt their own side too; power shells never do.
    static constexpr bool RocketsFriendlyFire = true;

    // Squared distance from a point to a unit's centre, or to the nearest point of a structure's
    // footprint square (edges included): the measure of every reach of the battle, read by the
    // hosted AIs under this name.
    int64_t DistanceSquaredTo(LogicalPoint p, const Entity& target) const noexcept
    {
        return DistanceSquaredToEntity(p, target);
    }

private:
    // Combat functions: direct fire (Simulation.Combat.cpp).
    // A structure may fire this tick; fills its RangeMm from the weapon on its first armed tick.
    bool ArmStructure(Entity& e);
    // The target of a shot now, or nullptr.
    Entity* SelectTarget(Entity& shooter);
    bool CanFireAt(const Entity& shooter, const Entity& target) const;
    // One direct shot: damage, the shot's events, and the kill's credit.
    void Fire(Entity& shooter, Entity& target, int32_t t);
    // What every shot does to its shooter and tells: the target taken, the next shot due, and
    // ShotFired carrying value (the damage, or the splash a shell's target would take).
    void RecordShot(Entity& shooter, const Entity& target, int32_t periodTicks, int32_t value, int32_t t);
    // The target lies within the shooter's effective range (high ground included).
    bool InAttackRange(const Entity& e, const Entity& target) const;
    int64_t DistanceSquaredToEntity(LogicalPoint p, const Entity& target) const noexcept;

    // Shell functions (Simulation.Shells.cpp).
    // The rule set has artillery and the entity's weapon fires shells.
    bool FiresIndirect(const Entity& e) const noexcept;
    // Between the weapon's own minimum and maximum range, to the target's footprint.
    bool InIndirectRange(const Entity& shooter, const Entity& target) const noexcept;
    // Queues the shooter's shell at the target's present position; false, changing nothing,
    // when the queue is full.
    bool LaunchShell(Entity& shooter, const Entity& target, int32_t t);
    // Queues a command power's shell: no firing entity, no rank, never hurting `side`; false
    // when the queue is full. Emits nothing.
    bool QueuePowerShell(Side side, PowerKind power, LogicalPoint point, int32_t launchTick, int32_t landTick,
                         WeaponClass weaponClass, int32_t damageMilli, int32_t splashRadiusMm) noexcept;
    // Free slots of the shell queue.
    int32_t ImpactRoom() const noexcept { return ImpactQueueCapacity - _impactCount; }
    // Lands every shell due by t, in launch order; the rest stay queued in order.
    void ResolveImpacts(int32_t t);
    void Land(ImpactSlot slot, int32_t t);

    // Guard functions (Simulation.Veterancy.cpp).
    void UpdateGuard(int32_t t);
    // None, or the zero point, for an id beyond the tables.
    GuardState GuardStateOf(int32_t id) const noexcept;
    LogicalPoint GuardPointOf(int32_t id) const noexcept;
    // Doubles both guard tables until they hold the id.
    void EnsureGuardCapacity(int32_t id);
    bool IsIdleGuard(const Entity& e) const;
    bool CanGuardTarget(const Entity& guard, const Entity& target) const;
    // The nearest target the guard may take on now, or nullptr.
    Entity* AcquireInRange(const Entity& guard);
    void Engage(Entity& guard, const Entity& target, int32_t t);
    void ReturnToGuardPoint(Entity& guard);
    void EndGuard(const Entity& e) noexcept;

    // Veterancy functions (Simulation.Veterancy.cpp).
    // None without veterancy or for a structure.
    VeterancyRank RankOf(const Entity& e) const;
    // 0 for an id beyond the table.
    int32_t XpOf(int32_t id) const noexcept;
    // Doubles the table until it holds the id.
    void SetXp(int32_t id, int32_t xpMilli);
    // The CostMilli of the entity's type: unit stats for a unit, structure stats for a structure.
    int32_t CostOf(const Entity& e) const;
    // XP of the victim's cost for a unit that killed, and its promotion.
    void CreditKill(Entity& killer, const Entity& victim, int32_t t);
    void RegenerateHeroic(int32_t t);
    // The shooter's range against this target: raised for a direct weapon on a hill over a
    // target that is not on one.
    int32_t EffectiveRangeMm(const Entity& shooter, const Entity& target) const;

    // --- Objectives -----------------------------------------------------------------------------
    Side _uplinkSide = Side::Player;
    std::vector<ObjectiveKind> _objectiveKind;
    std::vector<LogicalPoint> _objectivePosition;
    std::vector<int32_t> _objectiveRadiusMm;
    std::vector<int32_t> _objectiveCaptureTicks;
    std::vector<int8_t> _objectiveOwner; // -1 = no owner
    std::vector<Side> _objectiveCapturingSide;
    std::vector<int32_t> _objectiveProgressTicks;
    std::array<bool, 2> _derrickBonusPaid{};
    std::optional<std::vector<int32_t>> _fieldRemainingMilli; // absent: deposits are unlimited

    // Objectives functions (Simulation.Objectives.cpp).
    // A side's first derrick capture pays this once.
    static constexpr int32_t DerrickFirstCaptureBonusMilli = 100000;
    static constexpr int8_t NoOwner = -1;
    // Living units of each side standing within radiusSq of the centre; structures do not count.
    void CountPresence(LogicalPoint centre, int64_t radiusSq, int32_t& player,
                       int32_t& opponent) const noexcept;
    static constexpr Side Enemy(Side side) noexcept
    {
        return side == Side::Opponent ? Side::Player : Side::Opponent;
    }
    // The first deposit holding the cell, -1 if none.
    int32_t DepositIndexOf(GridCell cell) const noexcept;
    // What an Extractor may take of its income this tick from its finite deposit; the deposit
    // loses that much. Called by the income step while deposits are finite.
    int32_t DrawFromField(const Entity& extractor, int32_t incomeMilli);

    // --- Powers ---------------------------------------------------------------------------------
    std::array<int32_t, 2> _sideXpMilli{};
    // By side * 2 + power - 1: player Barrage, player FieldRepair, opponent Barrage, opponent
    // FieldRepair.
    std::array<int32_t, 4> _powerReadyTick{};

    // Powers functions (Simulation.Powers.cpp).
    // Index into _powerReadyTick; only for Barrage and FieldRepair.
    static constexpr int32_t PowerSlot(Side side, PowerKind power) noexcept
    {
        return SideIndex(side) * 2 + static_cast<int32_t>(power) - 1;
    }
    // 0 without command stars; otherwise from the side's experience.
    int32_t StarsOf(Side side) const noexcept;
    RejectReason ValidatePower(Side side, PowerKind power, LogicalPoint target, int32_t t) const;
    void CallBarrage(const GameCommand& command, Side side, LogicalPoint target, int32_t t);
    void CallFieldRepair(const GameCommand& command, Side side, LogicalPoint target, int32_t t);
    // Side experience for a kill of an enemy by a direct shot or a shell.
    void CreditSideXp(Side side, const Entity& victim, int32_t t);
};

std::string ToString(Simulation::GuardState value);

} // namespace Duskvane
