#pragma once
// The first-generation computer opponent, for the rule sets whose opponent builds by range. At each
// decision it reads the battle and submits ordinary commands for the Opponent side, all for the
// next tick: it builds one Foundry and up to two Extractors, keeps the Foundry producing the unit
// type that best answers the player's army, defends its base, raids exposed player Extractors
// (Standard only), holds or contests the relay and, from a fixed tick on, assaults the player's
// Core. Apart from its own counters it draws only from the battle's generator, and only to break
// ties.
//
// Split by concern: OpponentAi.cpp (set-up, the decision, the scan, the threat and the economy),
// OpponentAi.Defence.cpp (roles, the defender, responses and raids) and OpponentAi.Assault.cpp
// (relay play, the assault and the group orders).

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane
{

class Entity;
class Ruleset;
class Simulation;
struct ScenarioDef;

class OpponentAi
{
public:
    // --- Constants: difficulty settings -----------------------------------------------------------
    static constexpr int32_t R2UnitTypeCount = 3;
    static constexpr int32_t StandardFirstAttackTick = 1500;
    static constexpr int32_t NoviceFirstAttackTick = 3000;
    static constexpr int32_t StandardAssaultTick = 3600;
    static constexpr int32_t NoviceAssaultTick = 7200;
    static constexpr int32_t NoviceMaxAttackGroup = 3;
    static constexpr int32_t StandardMaxAttackGroup = 64;
    static constexpr int32_t StandardAssaultMinGroup = 4;
    static constexpr int32_t NoviceAssaultMinGroup = 3;
    static constexpr int32_t StandardRelayHolders = 2;
    static constexpr int32_t NoviceRelayHolders = 1;
    static constexpr int32_t StandardForwardExtractorMinArmy = 2;
    static constexpr int32_t NoviceForwardExtractorMinArmy = 4;
    static constexpr int32_t StandardMinAttackArmy = 4;
    static constexpr int32_t NoviceMinAttackArmy = 3;
    static constexpr int32_t StandardQueueTarget = 2;
    static constexpr int32_t NoviceQueueTarget = 1;

    // --- Constants: base and economy ----------------------------------------------------------------
    static constexpr int32_t DefenseRadiusMm = 7000;
    static constexpr int32_t DefenseHoldRadiusMm = 9000;
    static constexpr int32_t HomeDistanceMm = 3500;
    static constexpr int32_t FoundryIdealDistanceMm = 4000;
    static constexpr int32_t FoundryHomeClearanceMm = 2500;
    static constexpr int32_t FoundryTieBandMm = 1000;
    static constexpr int32_t MaxProducePerDecision = 2;
    static constexpr int32_t MaxFoundryChecksPerDecision = 48;

    // --- Constants: military ------------------------------------------------------------------------
    static constexpr int32_t AssaultAbortGroup = 2;
    static constexpr int32_t AssaultClearMarginMm = 3000;
    static constexpr int32_t AssaultGatherRadiusMm = 4000;
    static constexpr int32_t DefenseResponseRadiusMm = 12000;
    static constexpr int32_t RelayHoldTicks = 600;
    static constexpr int32_t RelayOrderToleranceMm = 2500;
    static constexpr int32_t RelayWatchRadiusMm = 6000;
    static constexpr int32_t RaidMinSkimmers = 2;
    static constexpr int32_t RaidMaxSkimmers = 3;
    static constexpr int32_t RaidExposedRadiusMm = 6000;
    static constexpr int32_t RaidCooldownTicks = 900;
    static constexpr int32_t HomeToleranceMm = 3000;
    static constexpr int32_t GuardToleranceMm = 2000;
    static constexpr int32_t StrengthRadiusMm = 6000;
    static constexpr int32_t KeyGroupShift = 44;

    // Roles of the own units in one decision; RoleTasked is added once a command of the decision
    // has taken the unit into account.
    static constexpr uint8_t RoleArmy = 0;
    static constexpr uint8_t RoleDefender = 1;
    static constexpr uint8_t RoleRaider = 2;
    static constexpr uint8_t RoleTasked = 128;

    // The most unit ids one command carries.
    static constexpr int32_t MaxIdsPerCommand = 64;

    // --- Creation -----------------------------------------------------------------------------------
    // Fixes the settings of the difficulty and the home point, Foundry sites and deposit order of
    // the scenario's opponent side. An absent rule set raises ArgumentNullError on "rules"; a
    // scenario without an opponent side raises ArgumentError on "scenario".
    OpponentAi(const ScenarioDef& scenario, Duskvane::Difficulty difficulty, const Ruleset* rules);

    OpponentAi(const OpponentAi&) = delete;
    OpponentAi& operator=(const OpponentAi&) = delete;

    // --- The decision -------------------------------------------------------------------------------
    // Called by the battle every tick after the due commands; decides when the tick has reached
    // NextDecisionTick and submits its commands for tick + 1.
    void Update(Simulation& sim, int32_t tick);

    // --- State (all but RejectedSubmissions enter the battle's digest) ----------------------------
    AiMode Mode() const noexcept { return _mode; }
    int32_t NextDecisionTick() const noexcept { return _nextDecisionTick; }
    // The entity the mode is about (threat, raid target, contest target), 0 if none.
    int32_t TargetId() const noexcept { return _targetId; }
    // Commands made so far; names and sequences the next one.
    int32_t CommandCounter() const noexcept { return _commandCounter; }
    int32_t DecisionCount() const noexcept { return _decisionCount; }
    // The unit kept home as defender, 0 if none.
    int32_t DefenderId() const noexcept { return _defenderId; }
    // The player Extractor under raid, 0 if none.
    int32_t RaidTargetId() const noexcept { return _raidTargetId; }
    int32_t NextRaidTick() const noexcept { return _nextRaidTick; }
    // The relay alarm lasts until this tick.
    int32_t ContestUntilTick() const noexcept { return _contestUntilTick; }
    bool Assaulting() const noexcept { return _assaulting; }
    // Commands that the battle refused at once on submission.
    int32_t RejectedSubmissions() const noexcept { return _rejectedSubmissions; }

    // --- Set-up, fixed at construction ----------------------------------------------------------
    // Where the army gathers.
    LogicalPoint HomePoint() const noexcept { return _home; }
    Duskvane::Difficulty Difficulty() const noexcept { return _difficulty; }
    // Ticks between decisions.
    int32_t Period() const noexcept { return _period; }
    int32_t FirstAttackTick() const noexcept { return _firstAttackTick; }
    int32_t AssaultTick() const noexcept { return _assaultTick; }
    // Foundry sites, best first, and the whole-metre distance band of each.
    std::span<const GridCell> FoundryCandidates() const noexcept { return _foundryCandidates; }
    std::span<const int32_t> FoundryBuckets() const noexcept { return _foundryBuckets; }
    // The scenario's deposits, nearest to the own Core first.
    std::span<const GridCell> DepositsBySafety() const noexcept { return _depositsBySafety; }

    // --- Helpers --------------------------------------------------------------------------------------
    // The point `distance` from `from` toward `to`, never beyond `to`; `from` when they coincide.
    static LogicalPoint Toward(LogicalPoint from, LogicalPoint to, int64_t distance) noexcept;
    // Every cell of the inclusive rectangle lies on the grid and has walkable terrain.
    static bool BlockWalkable(const ScenarioDef& scenario, int32_t x0, int32_t z0, int32_t x1,
                              int32_t z1) noexcept;
    // Squared distance from the point to the closed millimetre square of `size` cells at `cell`.
    static int64_t RectDistanceSq(LogicalPoint p, GridCell cell, int32_t size, int32_t cellMm) noexcept;
    // A structure site both AIs accept: the square of `size` cells at `cell` is walkable, its
    // one-cell ring touches neither the Core's footprint nor any deposit, and the square keeps out
    // of the relay disc.
    static bool SiteClear(const ScenarioDef& scenario, GridCell cell, int32_t size, GridCell coreCell,
                          int32_t coreCells, LogicalPoint relay, int64_t relayRadiusSq);

private:
    // --- Set-up (OpponentAi.cpp) ----------------------------------------------------------------------
    void ComputeHome(const ScenarioDef& scenario);
    void ComputeFoundryCandidates(const ScenarioDef& scenario);
    void SortDepositsBySafety(const ScenarioDef& scenario);

    // --- The decision (OpponentAi.cpp) ----------------------------------------------------------------
    void Scan(const Simulation& sim);
    // The player unit to defend against, or nullptr.
    const Entity* FindThreat(const Simulation& sim) const;
    // Within 7000 mm of the own Core's footprint.
    bool NearCore(const Simulation& sim, LogicalPoint p) const noexcept;
    void Economy(Simulation& sim, int32_t tick, bool threatNearCore);
    bool TryPickFoundryCell(Simulation& sim, GridCell& cell);
    // The first safe deposit that could take an Extractor now or once affordable, with the answer
    // of its placement check.
    bool TryPickDeposit(const Simulation& sim, GridCell& cell, RejectReason& reason) const;
    EntityType ChooseUnitType(Simulation& sim);

    // --- Commands ---------------------------------------------------------------------------------------
    // Each makes the next command ("ai-" and the command counter, which it counts on), for the
    // decision tick + 1, and submits it; a refusal at once is only counted.
    void SubmitBuild(Simulation& sim, int32_t tick, EntityType structure, GridCell cell);
    void SubmitProduce(Simulation& sim, int32_t tick, int32_t foundryId, EntityType unitType);
    void SubmitMove(Simulation& sim, int32_t tick, std::span<const int32_t> unitIds,
                    LogicalPoint destination);
    void SubmitAttack(Simulation& sim, int32_t tick, std::span<const int32_t> unitIds, int32_t targetId);
    std::string NextId() const;
    void Submit(Simulation& sim, std::shared_ptr<const GameCommand> command);

    // --- The military step (OpponentAi.Defence.cpp) -----------------------------------------------
    void Military(Simulation& sim, int32_t tick, const Entity* threat);
    void AssignRoles(const Simulation& sim, int32_t tick);
    void PickDefender(const Simulation& sim);
    void Respond(Simulation& sim, int32_t tick, const Entity& threat);
    void TryLaunchRaid(Simulation& sim, int32_t tick);
    void Stage(Simulation& sim, int32_t tick);
    void Guard(Simulation& sim, int32_t tick);

    // --- Relay play and the assault (OpponentAi.Assault.cpp) ------------------------------------------
    void UpdateAssault(int32_t tick);
    void ContestOrAssault(Simulation& sim, int32_t tick, bool calm);
    void Assault(Simulation& sim, int32_t tick, int32_t restingToleranceMm);

    // --- Group orders (OpponentAi.Assault.cpp) --------------------------------------------------------
    // Marks the picks [first, first + count) tasked and moves those not already going there or
    // resting near it.
    void MoveGroupRange(Simulation& sim, int32_t tick, int32_t first, int32_t count, LogicalPoint destination,
                        int32_t toleranceMm, int32_t restingToleranceMm);
    // Marks the picks tasked and sends those not already attacking the target at it.
    void AttackGroupRange(Simulation& sim, int32_t tick, int32_t first, int32_t count, int32_t targetId);
    // Fills _pick with the own units whose role is exactly `role` and answers how many.
    int32_t PickRole(uint8_t role);
    // Stable insertion sort of _pick[first, first + count) by _key, equal keys by lower id.
    void SortPickByKey(int32_t first, int32_t count);

    // --- Small helpers (OpponentAi.Assault.cpp) -------------------------------------------------------
    int32_t PlayerUnitsNear(LogicalPoint p, int32_t radiusMm) const noexcept;
    bool ArmyMaxed(const Simulation& sim) const;
    // The player unit nearest the relay within the radius, first on ties; nullptr when none.
    const Entity* NearestEnemyToRelay(int32_t radiusMm) const noexcept;
    bool AnyUnitInsideRelay() const noexcept;
    int32_t InsideRelayToleranceMm() const noexcept;
    bool Contesting(const Entity& unit, int32_t toleranceMm) const noexcept;
    bool AttackingPlayerCore(const Entity& unit) const noexcept;
    int64_t NearestOwnStructureSq(const Simulation& sim, LogicalPoint p) const noexcept;
    // Squared distance within a tolerance; a negative tolerance takes nothing in.
    static bool Within(int64_t distanceSq, int64_t toleranceMm) noexcept;

    // ==================================================================================================
    // State
    // ==================================================================================================

    // --- Public state -----------------------------------------------------------------------------------
    AiMode _mode = AiMode::Expand;
    int32_t _nextDecisionTick = 0;
    int32_t _targetId = 0;
    int32_t _commandCounter = 0;
    int32_t _decisionCount = 0;
    int32_t _defenderId = 0;
    int32_t _raidTargetId = 0;
    int32_t _nextRaidTick = 0;
    int32_t _contestUntilTick = 0;
    bool _assaulting = false;
    int32_t _rejectedSubmissions = 0;

    // --- Settings of the difficulty ------------------------------------------------------------------
    Duskvane::Difficulty _difficulty = Duskvane::Difficulty::Novice;
    const Ruleset* _rules = nullptr;
    int32_t _period = 0;
    int32_t _firstAttackTick = 0;
    int32_t _assaultTick = 0;
    int32_t _maxGroup = 0;
    int32_t _relayHolders = 0;
    bool _efficient = false;
    int32_t _forwardExtractorMinArmy = 0;
    int32_t _minAttackArmy = 0;
    int32_t _assaultMinGroup = 0;
    int32_t _queueTarget = 0;
    bool _raids = false;

    // --- Fixed from the scenario -------------------------------------------------------------------
    int32_t _cellMm = 0;
    GridCell _coreCell;
    int32_t _coreCells = 0;
    LogicalPoint _coreCentre;
    LogicalPoint _relay;
    int32_t _relayRadiusMm = 0;
    int64_t _relayRadiusSq = 0;
    LogicalPoint _home;
    std::vector<GridCell> _foundryCandidates; // best first
    std::vector<int32_t> _foundryBuckets;     // whole metres from the ideal point, per candidate
    std::vector<GridCell> _depositsBySafety;  // nearest to the Core first

    // --- Refilled by every scan --------------------------------------------------------------------
    std::vector<const Entity*> _mine; // own living units in list order
    std::vector<uint8_t> _role;       // one per entry of _mine
    int32_t _mineCount = 0;
    std::vector<const Entity*> _enemies; // player living units in list order
    int32_t _enemyCount = 0;
    std::vector<const Entity*> _ownStructures;
    std::vector<const Entity*> _playerExtractors;
    const Entity* _core = nullptr;
    const Entity* _foundry = nullptr;
    const Entity* _playerCore = nullptr;
    int32_t _extractors = 0;
    int32_t _structures = 0;
    std::array<int32_t, EntityTypeCount> _ownTypes{};
    std::array<int32_t, EntityTypeCount> _queuedTypes{};
    std::array<int32_t, EntityTypeCount> _playerTypes{};

    // --- Scratch ----------------------------------------------------------------------------------------
    std::vector<int32_t> _pick; // indices into _mine
    std::vector<int64_t> _key;  // one sort key per _mine index
    std::array<int32_t, MaxIdsPerCommand> _ids{};
    std::array<GridCell, MaxFoundryChecksPerDecision> _cellPick{};
    std::array<EntityType, R2UnitTypeCount> _typeTies{};
    int32_t _contestTarget = 0;
    int32_t _budget = 0;
};

} // namespace Duskvane
