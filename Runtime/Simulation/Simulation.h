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
#include "Simulation/BridgeMap.h"
#include "Simulation/DeterministicRng.h"
#include "Simulation/Entity.h"
#include "Simulation/ExecutedCommandRecord.h"
#include "Simulation/NavGrid.h"
#include "Simulation/PathPlanner.h"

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

class Ruleset;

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
    int32_t PendingCommandCount() const noexcept { return static_cast<int32_t>(_queue.size()); }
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
    // The hosted AI: the first-generation AI (_ai) or the v3 AI (_aiV3), at most one. The AI
    // objects join here with the AI mechanics; until then the battle records which one it hosts.
    Duskvane::OpponentAiKind _opponentAiKind = Duskvane::OpponentAiKind::None;

    // --- Commands -------------------------------------------------------------------------------
    std::vector<QueuedCommand> _queue;            // descending key order: the earliest is last
    std::unordered_set<std::string> _queuedIds;   // exact (ordinal) equality; look-up only
    std::unordered_set<std::string> _executedIds; // never shrinks; look-up only
    std::vector<ExecutedCommandRecord> _executedLog;
    uint64_t _executedIdsHash = 0; // StateHasher::AddString of every executed id, in order
    std::array<Entity*, MaxUnitsPerCommand> _commandUnits{}; // units of the command being executed

    // --- Economy --------------------------------------------------------------------------------
    // The reservation lists (_reservations, every one ever made, 64 at first; _activeReservations,
    // 16 at first) join here with the Reservation record of the economy mechanics.
    std::vector<GridCell> _deposits; // copy of the scenario's
    std::array<int64_t, 2> _incomeMilli{};
    std::array<int64_t, 2> _spentMilli{};
    std::array<int64_t, 2> _refundedMilli{};
    std::vector<int32_t> _routeSeed;       // one cell index: the relay's cell
    std::vector<uint8_t> _routeBaseline;   // one flag per entity
    std::vector<int32_t> _ringScratch;     // cell indices of the last ring built
    std::vector<uint8_t> _baselineReached; // one flag per cell, sized at first use
    int32_t _baselineVersion = -1;
    bool _routeCheckFlooded = false;
    int64_t _diagRouteFloods = 0; // diagnostics, not hashed

    // --- Production -----------------------------------------------------------------------------
    std::vector<RallyEntry> _rallies; // the first _rallyCount are used, sorted by producer id
    int32_t _rallyCount = 0;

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

    // --- Powers ---------------------------------------------------------------------------------
    std::array<int32_t, 2> _sideXpMilli{};
    // By side * 2 + power - 1: player Barrage, player FieldRepair, opponent Barrage, opponent
    // FieldRepair.
    std::array<int32_t, 4> _powerReadyTick{};
};

} // namespace Duskvane
