#pragma once
// The step machine of the default product's tutorial: a tour of SCREEN, HOLO and DIVE, then the
// battle (select, move, build with the Wright, produce, rally, select the army, attack the
// outpost). Every step can be skipped once it has been shown for 20 s; a shorter interim tour
// ends after the views. Plain logic: the game feeds it one observation per frame and the time
// in milliseconds.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Session/TutorialEnumsV3.h"
#include "Session/TutorialObservationV3.h"
#include "Session/TutorialPointsV3.h"

#include <cstdint>
#include <string_view>

namespace Duskvane
{

class Ruleset;
struct ScenarioDef;

class TutorialScriptV3
{
public:
    // --- Tuning -------------------------------------------------------------------------------
    static constexpr int64_t SkipAfterMs = 20000;
    static constexpr int64_t LookDwellMs = 1500;
    static constexpr int32_t PanArriveMm = 8000;
    static constexpr int32_t PanTravelMm = 10000;
    static constexpr int32_t BulwarksWanted = 2;
    static constexpr int32_t ArmyWanted = 2;
    static constexpr int32_t MoveBeaconDistanceMm = 7000;
    static constexpr int32_t RallyDistanceMm = 4000;
    static constexpr int32_t StepCount = 12;
    static constexpr int32_t InterimStepCount = 5;

    // --- Construction -------------------------------------------------------------------------
    // The game passes rally available = the deck is in use and the rule set has rally points.
    TutorialScriptV3(const TutorialPointsV3& points, bool interim, bool rallyAvailable, bool deck) noexcept;

    // --- Map points ---------------------------------------------------------------------------
    // The points of a scenario under a rule set. An absent scenario raises ArgumentNullError on
    // "s", an absent rule set one on "rules"; a scenario without a player side raises
    // ArgumentError on "s".
    static TutorialPointsV3 PointsFor(const ScenarioDef* s, const Ruleset* rules);
    static TutorialPointsV3 PointsFor(const ScenarioDef& s, const Ruleset& rules)
    {
        return PointsFor(&s, &rules);
    }
    // The point `distanceMm` from `from` toward `to`, or `to` itself when it is nearer; `from`
    // when both are equal. A negative distance raises ArgumentOutOfRangeError on "distanceMm".
    static LogicalPoint Toward(LogicalPoint from, LogicalPoint to, int32_t distanceMm);
    // A scenario structure stands with its cell exactly on the deposit.
    static bool Taken(const ScenarioDef& s, GridCell deposit) noexcept;

    // --- Stepping -----------------------------------------------------------------------------
    // The first observation of a step only takes its baselines and answers false; a later one
    // advances when the step's goal is met. True when the step changed.
    bool Observe(const TutorialObservationV3& observation) noexcept;
    // Skips the current step once it has been shown for SkipAfterMs; false when refused.
    bool Skip(int64_t nowMs) noexcept;
    bool CanSkip(int64_t nowMs) const noexcept;
    // Milliseconds until a skip is allowed: 0 once complete, SkipAfterMs before the step began.
    int64_t SkipInMs(int64_t nowMs) const noexcept;
    // Moves to the next step of the track (Rally left out when unavailable), or to Complete
    // after the last; the next observation takes new baselines and restarts the skip timer.
    void Advance() noexcept;

    // --- State --------------------------------------------------------------------------------
    TutorialStepV3 Step() const noexcept { return _step; }
    bool IsComplete() const noexcept { return _step == TutorialStepV3::Complete; }
    bool Interim() const noexcept { return _interim; }
    bool Deck() const noexcept { return _deck; }
    const TutorialPointsV3& Points() const noexcept { return _points; }
    // The start of the current step; -1 until its baselines are taken.
    int64_t StepStartMs() const noexcept { return _begun ? _stepStartMs : -1; }
    int32_t StepsSkipped() const noexcept { return _stepsSkipped; }
    // One bit per skipped step, bit n for the step of value n.
    int32_t SkippedMask() const noexcept { return _skippedMask; }
    bool WasSkipped(TutorialStepV3 step) const noexcept;

    // --- The track ----------------------------------------------------------------------------
    // 5 on the interim tour, else 12, or 11 without the Rally step.
    int32_t TrackStepCount() const noexcept;
    // The step belongs to this script's track (never Complete).
    bool InTrack(TutorialStepV3 step) const noexcept;
    // Track steps before the current one; the whole track once complete.
    int32_t StepsDone() const noexcept;

    // --- What the card, the board and the keys show -------------------------------------------
    std::string_view Prompt() const noexcept;
    // As Prompt, except at MoveUnit and AttackOutpost with no unit selected: the way back to a
    // selection.
    std::string_view PromptFor(int32_t selectedUnits) const noexcept;
    // No unit is selected at MoveUnit or AttackOutpost.
    bool NeedsReselect(int32_t selectedUnits) const noexcept;
    TutorialHighlightV3 Highlight() const noexcept;
    TutorialHighlightV3 HighlightFor(int32_t selectedUnits) const noexcept;
    // The key with units selected.
    TutorialKeyV3 Key() const noexcept;
    TutorialKeyV3 KeyFor(int32_t selectedUnits) const noexcept;
    LogicalPoint HighlightPoint() const noexcept;
    // True for the two cameo keys: Bulwark for ProduceCameo, Extractor for every other key.
    static bool TryGetKeyCameoType(TutorialKeyV3 key, EntityType& type) noexcept;

private:
    // Takes the step's baselines and starts its skip timer.
    void Begin(const TutorialObservationV3& observation) noexcept;
    bool GoalMet(const TutorialObservationV3& observation, int64_t elapsedMs) noexcept;

    TutorialPointsV3 _points;
    // The last step of the track: BackToScreen on the interim tour, else AttackOutpost.
    TutorialStepV3 _last = TutorialStepV3::AttackOutpost;
    bool _interim = false;
    // The Rally step is available.
    bool _rally = false;
    // The player commands with the command deck rather than the rail.
    bool _deck = false;

    TutorialStepV3 _step = TutorialStepV3::LookAtScreen;
    int32_t _stepsSkipped = 0;
    int32_t _skippedMask = 0;

    // --- The current step's baselines ---------------------------------------------------------
    bool _begun = false;
    int64_t _stepStartMs = -1;
    int64_t _dwellMs = 0;
    int64_t _lastMs = 0;
    LogicalPoint _panStart;
    int32_t _baseline = 0;
    int32_t _baseline2 = 0;
};

} // namespace Duskvane
