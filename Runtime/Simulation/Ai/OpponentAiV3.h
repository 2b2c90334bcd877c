#pragma once
// The computer player of the rule sets whose structures are raised by builder units. At each
// decision it keeps a few Wrights, works down a fixed build order of Foundries and Extractors
// through its build step, keeps its Foundries producing the armed type that best answers the
// enemy, answers enemy units near its base and sends its army out in numbered waves: the first
// takes the uplink, the second hunts enemy Extractors, later ones attack the enemy Core, and
// extra waves rush the uplink while the enemy captures it. It acts only through ordinary
// commands submitted for the decision's target tick and draws from the battle's generator only
// to break ties between unit types.
//
// Split by concern: OpponentAiV3.cpp (set-up, the decision, the scan, the roster, the threat,
// the economy and the digest), OpponentAiV3.Waves.cpp (the military step and the waves) and
// OpponentAiV3.Defence.cpp (the response to a threat, the group orders and their helpers).

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Ai/OpponentAiV3Profile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane
{

class Entity;
class IAiBuildStep;
class Ruleset;
class Simulation;
struct ScenarioDef;
struct StateHasher;

class OpponentAiV3
{
public:
    // One entry of the build order.
    struct Goal
    {
        EntityType Type = EntityType::Foundry; // Foundry or Extractor
        GridCell Deposit;                      // the deposit of an Extractor goal
        int32_t Count = 0;                     // how many of the type a Foundry goal wants
        bool NeedsArmy = false;                // the goal waits for an army
    };

    // --- Constants ------------------------------------------------------------------------------
    static constexpr int32_t MaxPlacementChecksPerDecision = 24;
    static constexpr int32_t DefendRadiusMm = 10000;
    static constexpr int32_t DefendHoldRadiusMm = 12000;
    static constexpr int32_t DefendResponseRadiusMm = 16000;
    static constexpr int32_t RetreatBelowPermille = 400;
    static constexpr int32_t GatherRadiusMm = 5000;
    static constexpr int32_t EngageRadiusMm = 6000;
    static constexpr int32_t UplinkHoldMarginMm = 4000;
    static constexpr int32_t UplinkHoldOutsideMm = 2000;
    static constexpr int32_t UplinkHoldRestToleranceMm = 3500;
    static constexpr int32_t MoveToleranceMm = 2500;
    static constexpr int32_t StagingRestToleranceMm = 4500;
    static constexpr int32_t MaxWaves = 8;
    static constexpr int32_t RosterCapacity = 64;
    static constexpr int32_t FallbackSiteRadiusMm = 9000;
    static constexpr int32_t DefaultStagingDistanceMm = 5000;
    static constexpr int32_t StageUplink = 0;
    static constexpr int32_t StageExpansions = 1;
    static constexpr int32_t StageCore = 2;
    static constexpr int32_t NoWave = -1;
    static constexpr int32_t GoalPlaced = 0;
    static constexpr int32_t GoalSaving = 1;
    static constexpr int32_t GoalBlocked = 2;
    // Most entries of each per-decision list (own armed units, Wrights, enemy units).
    static constexpr int32_t ScanCapacity = 64;
    // The id prefixes of the two seats, after Simulation::ReservedAiCommandIdPrefix.
    static constexpr std::string_view OpponentSeatIdPrefix = "ai-v3o-";
    static constexpr std::string_view PlayerSeatIdPrefix = "ai-v3p-";

    // --- Creation -------------------------------------------------------------------------------
    // Fixes the seat, the staging and uplink hold points, the Foundry sites, the build order and
    // the unit choices. A null scenario, rules or profile raises ArgumentNullError on "scenario",
    // "rules" or "profile"; a seat the scenario lacks raises ArgumentError on "side" reading
    // "the scenario has no Player side" or "the scenario has no Opponent side" (a value naming
    // neither side, "the scenario has no 2 side"). A null build step takes the one of the seat's
    // build mode. The profile, the rules and the build step must outlive the AI (the shared
    // profiles and steps always do).
    OpponentAiV3(const ScenarioDef* scenario, const Ruleset* rules, Duskvane::Side side,
                 const OpponentAiV3Profile* profile, const IAiBuildStep* build = nullptr);
    ~OpponentAiV3();

    OpponentAiV3(const OpponentAiV3&) = delete;
    OpponentAiV3& operator=(const OpponentAiV3&) = delete;

    // --- The decision ---------------------------------------------------------------------------
    // Called by the battle every tick after the due commands: decides at that tick for tick + 1.
    void Update(Simulation& sim, int32_t tick);
    // Decides at the battle's current tick with that same tick as target, before it is stepped.
    void UpdateBeforeStep(Simulation& sim);
    // Nothing once the match is over or before NextDecisionTick.
    void Decide(Simulation& sim, int32_t tick, int32_t targetTick);

    // --- Digest ---------------------------------------------------------------------------------
    // Folds the AI's state in its fixed order (RejectedSubmissions and the last decision's site
    // checks stay out).
    void HashInto(StateHasher& hasher) const;
    uint64_t ComputeHash() const;

    // --- Public state ---------------------------------------------------------------------------
    AiMode Mode() const noexcept { return _mode; }
    // The entity the mode is about, 0 if none.
    int32_t TargetId() const noexcept { return _targetId; }
    int32_t NextDecisionTick() const noexcept { return _nextDecisionTick; }
    // Commands made so far; names and sequences the next one.
    int32_t CommandCounter() const noexcept { return _commandCounter; }
    int32_t DecisionCount() const noexcept { return _decisionCount; }
    int32_t WavesLaunched() const noexcept { return _wavesLaunched; }
    int32_t ContestWaves() const noexcept { return _contestWaves; }
    // First tick a regular wave may launch.
    int32_t NextWaveTick() const noexcept { return _nextWaveTick; }
    // Where the next scan of the fallback sites starts.
    int32_t PlacementCursor() const noexcept { return _placementCursor; }
    // The enemy unit being defended against, 0 if none.
    int32_t DefendTargetId() const noexcept { return _defendTargetId; }
    int32_t LastDecisionPlacementChecks() const noexcept { return _lastDecisionPlacementChecks; }
    // Commands refused at once by the battle.
    int32_t RejectedSubmissions() const noexcept { return _rejectedSubmissions; }

    // --- Set-up, fixed at construction ------------------------------------------------------------
    Duskvane::Side Side() const noexcept { return _side; }
    const OpponentAiV3Profile& Profile() const noexcept { return *_profile; }
    BuildMode BuildStepMode() const noexcept;
    // Ticks between decisions.
    int32_t Period() const noexcept { return _period; }
    LogicalPoint StagingPoint() const noexcept { return _staging; }
    LogicalPoint UplinkHoldPoint() const noexcept { return _uplinkHold; }
    // The hinted Foundry sites; an index outside 0 .. count - 1 raises ArgumentOutOfRangeError on
    // "index" (as do GoalType and GoalDeposit).
    int32_t BuildSpotCount() const noexcept { return static_cast<int32_t>(_buildSpots.size()); }
    GridCell GetBuildSpot(int32_t index) const;
    // The computed Foundry sites, best first.
    std::span<const GridCell> FallbackSiteCells() const noexcept { return _fallbackSites; }
    int32_t GoalCount() const noexcept { return static_cast<int32_t>(_goals.size()); }
    EntityType GoalType(int32_t index) const;
    GridCell GoalDeposit(int32_t index) const;
    std::span<const Goal> Goals() const noexcept { return _goals; }
    std::span<const EntityType> UnitChoices() const noexcept { return _unitChoices; }

    // --- Waves and roster -----------------------------------------------------------------------
    // Wave slots in use.
    int32_t ActiveWaveCount() const noexcept;
    // The stage of a slot, -1 for a free one; a slot outside 0 .. MaxWaves - 1 raises
    // ArgumentOutOfRangeError on "slot" (as do the other slot views).
    int32_t WaveStageOfSlot(int32_t slot) const;
    // The running number of a slot's wave, 0 for a free one.
    int32_t WaveNumberOfSlot(int32_t slot) const;
    // Summed health of the members at launch, and the wave's target (0 if none).
    int32_t WaveLaunchHealthOfSlot(int32_t slot) const;
    int32_t WaveTargetOfSlot(int32_t slot) const;
    // The roster's wave slot of a unit, -1 if none.
    int32_t WaveOf(int32_t unitId) const noexcept;
    int32_t RosterCount() const noexcept { return _rosterCount; }

    // --- Helpers --------------------------------------------------------------------------------
    // Reflects a point through the map centre, kept on the map: (WidthMm - x, DepthMm - z), each
    // clamped to 0 .. size - 1, so that an edge point does not mirror to just beyond the far edge.
    static LogicalPoint MirrorPoint(LogicalPoint p, int32_t widthMm, int32_t depthMm) noexcept;
    // The square of `size` cells at c reflected through the map centre.
    static GridCell MirrorCell(GridCell c, int32_t size, int32_t gridWidth, int32_t gridDepth) noexcept;

private:
    // --- Set-up (OpponentAiV3.cpp) --------------------------------------------------------------
    LogicalPoint Seat(LogicalPoint hinted, const ScenarioDef& scenario) const noexcept;
    GridCell SeatCell(GridCell hinted, int32_t size, const ScenarioDef& scenario) const noexcept;
    void ComputeUplinkHold(const ScenarioDef& scenario);
    void ComputeFallbackSites(const ScenarioDef& scenario, int32_t foundryCells);
    void ComputeBuildOrder(const ScenarioDef& scenario);
    void ComputeUnitChoices();

    // --- The decision (OpponentAiV3.cpp) --------------------------------------------------------
    void Scan(const Simulation& sim);
    void SyncRoster();
    // The enemy unit to defend against, or nullptr; keeps DefendTargetId in step.
    const Entity* FindThreat(const Simulation& sim);
    void Economy(Simulation& sim);
    void KeepWrights(Simulation& sim, int32_t& alloy, int32_t& slots, int64_t& saved);
    // The first complete own structure that may produce a Wright now, or nullptr.
    const Entity* WrightProducer(const Simulation& sim) const;
    bool ResumeOrphanSite(Simulation& sim);
    bool GoalMet(const Goal& goal) const noexcept;
    int32_t TryGoal(Simulation& sim, const Goal& goal, int32_t alloy, int32_t& checks);
    // One site check: GoalPlaced (submitted), GoalSaving, or GoalBlocked for a site that fails.
    int32_t Check(Simulation& sim, EntityType type, GridCell cell, int32_t alloy, int32_t cost,
                  int32_t& checks);
    void Produce(Simulation& sim, int32_t alloy, int32_t slots, int32_t combat, int64_t saved);
    // The unit type a Foundry should make now, false when it makes none of the choices.
    bool ChooseUnitType(Simulation& sim, const Entity& producer, EntityType& type);
    int64_t UnitWeight(EntityType type) const noexcept;

    // --- The military step and the waves (OpponentAiV3.Waves.cpp) --------------------------------
    void Military(Simulation& sim, int32_t tick, const Entity* threat);
    void TryLaunchWave(const Simulation& sim, int32_t tick);
    void TryContestUplink(const Simulation& sim, int32_t tick);
    void UpdateWave(Simulation& sim, int32_t tick, int32_t slot);
    void SetModeAndTarget(const Entity* threat);
    // The lowest free slot, -1 when all are in use.
    int32_t FreeWaveSlot() const noexcept;
    void FreeWave(int32_t slot) noexcept;
    // Fills _pick with the own units in no wave and not tasked (within radiusMm of the staging
    // point when radiusMm is 0 or more), sorted; answers how many.
    int32_t PickFreeUnits(int32_t radiusMm);
    // Puts the first `count` picks into the slot and answers their summed health.
    int64_t Enlist(int32_t count, int32_t slot);
    bool EnemyCapturing(const Simulation& sim, int32_t tick) const;
    bool AttemptsCapture() const noexcept;
    const Entity* NearestEnemyExtractor(LogicalPoint p) const noexcept;

    // --- Response and group orders (OpponentAiV3.Defence.cpp) ----------------------------------
    void Respond(Simulation& sim, const Entity& threat);
    // The enemy unit nearest a among those within radiusA of a, or within radiusB of b when
    // radiusB is above 0; first on ties; nullptr when none.
    const Entity* NearestEnemyUnit(LogicalPoint a, int32_t radiusA, LogicalPoint b,
                                   int32_t radiusB) const noexcept;
    // Each takes the first `count` picks, marks them tasked, and submits one command for those
    // that need it.
    void MoveGroup(Simulation& sim, int32_t count, LogicalPoint destination, int32_t toleranceMm,
                   int32_t restingToleranceMm);
    void AttackGroup(Simulation& sim, int32_t count, int32_t targetId);
    void HoldGroup(Simulation& sim, int32_t count);
    // Insertion sort of the first `count` picks by _key, equal keys by lower id.
    void SortPickByDistance(int32_t count);
    int64_t NearestOwnStructureSq(const Simulation& sim, LogicalPoint p) const noexcept;
    // Copies the ids of the first `count` picks whose flag in _join is set into _ids; answers how
    // many.
    int32_t CopyIds(int32_t count);

    // --- Commands (OpponentAiV3.cpp) --------------------------------------------------------------
    std::string NextId() const;
    void SubmitBuild(Simulation& sim, EntityType structure, GridCell cell);
    void SubmitProduce(Simulation& sim, int32_t producerId, EntityType unitType);
    void SubmitRepair(Simulation& sim, int32_t builderId, int32_t siteId);
    void SubmitMove(Simulation& sim, int32_t count, LogicalPoint destination);
    void SubmitAttack(Simulation& sim, int32_t count, int32_t targetId);
    void Submit(Simulation& sim, std::shared_ptr<const GameCommand> command);

    // ==============================================================================================
    // State
    // ==============================================================================================

    // --- Public state (in the digest but for the last two) ----------------------------------------
    AiMode _mode = AiMode::Expand;
    int32_t _targetId = 0;
    int32_t _nextDecisionTick = 0;
    int32_t _commandCounter = 0;
    int32_t _decisionCount = 0;
    int32_t _wavesLaunched = 0;
    int32_t _contestWaves = 0;
    int32_t _nextWaveTick = 0;
    int32_t _placementCursor = 0;
    int32_t _defendTargetId = 0;
    int32_t _lastDecisionPlacementChecks = 0;
    int32_t _rejectedSubmissions = 0;

    // --- Roster and wave slots (carried across decisions) --------------------------------------
    std::array<int32_t, RosterCapacity> _rosterIds{};
    std::array<int32_t, RosterCapacity> _rosterWave{};
    int32_t _rosterCount = 0;
    std::array<int32_t, MaxWaves> _waveNumber{}; // 0 = slot free
    std::array<int32_t, MaxWaves> _waveStage{};
    std::array<int32_t, MaxWaves> _waveLaunchHealth{};
    std::array<int32_t, MaxWaves> _waveTargetId{};

    // --- Fixed at construction ----------------------------------------------------------------
    Duskvane::Side _side = Duskvane::Side::Opponent;
    Duskvane::Side _enemySide = Duskvane::Side::Player;
    Issuer _issuer = Issuer::Opponent;
    std::string _idPrefix;
    const Ruleset* _rules = nullptr;
    const OpponentAiV3Profile* _profile = nullptr;
    const IAiBuildStep* _build = nullptr;
    int32_t _period = 0;
    int32_t _cellMm = 0;
    LogicalPoint _coreCentre;
    LogicalPoint _relay;
    int32_t _relayRadiusMm = 0;
    int64_t _relayRadiusSq = 0;
    int32_t _uplinkOnlineTick = 0;
    LogicalPoint _staging;
    LogicalPoint _uplinkHold;
    std::vector<GridCell> _buildSpots;
    std::vector<GridCell> _fallbackSites;
    std::vector<GridCell> _expansions; // deposits in the order they are taken
    std::vector<Goal> _goals;
    std::vector<EntityType> _unitChoices;

    // --- Refilled at every decision ------------------------------------------------------------
    std::array<const Entity*, ScanCapacity> _mine{};
    std::array<int32_t, ScanCapacity> _mineWave{};
    std::array<bool, ScanCapacity> _tasked{};
    int32_t _mineCount = 0;
    std::array<const Entity*, ScanCapacity> _wrights{};
    int32_t _wrightCount = 0;
    std::array<const Entity*, ScanCapacity> _enemies{};
    int32_t _enemyCount = 0;
    std::vector<const Entity*> _ownStructures;
    std::vector<const Entity*> _foundries;
    std::vector<const Entity*> _enemyExtractors;
    const Entity* _core = nullptr;
    const Entity* _enemyCore = nullptr;
    std::array<int32_t, EntityTypeCount> _ownTypes{};
    std::array<int32_t, EntityTypeCount> _queuedTypes{};
    std::array<int32_t, EntityTypeCount> _enemyTypes{};
    int32_t _armedCount = 0;     // every living own armed unit, beyond the list's capacity too
    int32_t _enemyUnitCount = 0; // every living enemy unit
    int32_t _queuedCombat = 0;
    int32_t _targetTick = 0;

    // --- Scratch ----------------------------------------------------------------------------------
    std::array<int32_t, ScanCapacity> _pick{}; // indices into _mine
    std::array<int64_t, ScanCapacity> _key{};  // one sort key per _mine index
    std::array<bool, ScanCapacity> _join{};    // per pick: joins the command
    std::array<int32_t, ScanCapacity> _ids{};
    std::array<EntityType, EntityTypeCount> _typeTies{};
};

} // namespace Duskvane
