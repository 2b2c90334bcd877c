/*
 * Runs the session as a stage plus an overlay, both moved by signals. Start leaves Boot, and
 * Signal then accepts or refuses each event according to the current stage and overlay. The frame
 * queries derive from that same state whether the battle runs and takes input, and Role turns the
 * stage into the scenario and rule set to use. A generation counter changes whenever a new battle
 * is wanted, and stays the same through a recalibration.
 */
#include "Session/SessionFlow.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/ScenarioTable.h"

namespace Duskvane
{

// --- Scenario and rule set per role ---------------------------------------------------------

std::string_view SessionFlow::V3MatchRulesetId() noexcept
{
    return _v3FullRules ? Ruleset::V3Id : Ruleset::V3LiteId;
}

std::string_view SessionFlow::ScenarioIdFor(ScenarioRole role) noexcept
{
    // Uses the same choice of V3 rule set as RulesetIdFor, so scenario and rules stay matched.
    return ScenarioTable::IdFor(role, _v3Scenarios ? V3MatchRulesetId() : Ruleset::R2Id);
}

std::string_view SessionFlow::RulesetIdFor(ScenarioRole role) noexcept
{
    if (_v3Scenarios)
    {
        return V3MatchRulesetId();
    }
    // The table's entries live for the whole program, so their ids can be handed out as views.
    const std::string_view id = ScenarioIdFor(role);
    for (const ScenarioEntry& entry : ScenarioTable::Entries())
    {
        if (entry.Id == id)
        {
            return entry.RulesetId;
        }
    }
    // Reached when no table entry carries the id.
    return Ruleset::R2Id;
}

// --- Construction and start -----------------------------------------------------------------

void SessionFlow::Start() noexcept
{
    if (_stage == SessionStage::Boot)
    {
        _stage = SessionStage::AwaitingHands;
    }
}

// --- Signals --------------------------------------------------------------------------------

bool SessionFlow::Signal(SessionSignal signal) noexcept
{
    // Both are taken before the switch changes anything, so the cases judge the state in which the
    // signal arrived.
    const bool battle = IsBattleStage();
    const bool noOverlay = _overlay == SessionOverlay::None;
    // Whether an accepted signal asks the touch input to wait for every fingertip to lift.
    bool rearm = true;

    switch (signal)
    {
    case SessionSignal::HandsAvailable:
        // Tracking is noted even when the signal is then refused, so false does not mean that
        // nothing changed.
        _handsTracked = true;
        if (_stage != SessionStage::AwaitingHands)
        {
            return false;
        }
        _stage = SessionStage::Calibrating;
        rearm = false;
        break;

    case SessionSignal::HandsLost:
        _handsTracked = false;
        if (!battle || !noOverlay)
        {
            return false;
        }
        _overlay = SessionOverlay::Recovery;
        break;

    case SessionSignal::HandsRecovered:
        // Recovery stays until the player resumes by hand.
        _handsTracked = true;
        return false;

    case SessionSignal::CalibrationAccepted:
        if (_stage != SessionStage::Calibrating)
        {
            return false;
        }
        // The generation is above 0 once a first calibration has been accepted, which tells a
        // recalibration from the first one.
        if (_generation > 0)
        {
            // A recalibration keeps the battle and returns to its stage, paused.
            _stage = _resumeStage;
            _overlay = SessionOverlay::Paused;
        }
        else
        {
            // The tutorial is passed over when MarkTutorialDone was called beforehand.
            _stage = _tutorialDone ? SessionStage::Match : SessionStage::Tutorial;
            _generation = 1;
        }
        break;

    case SessionSignal::RecalibrateRequested:
        // A running battle must be paused first.
        if (!IsTutorialOrLater() || (battle && noOverlay))
        {
            return false;
        }
        GoToCalibration();
        break;

    case SessionSignal::RecenterDetected:
        // Unlike a requested recalibration, this one also interrupts a running battle.
        if (!IsTutorialOrLater())
        {
            return false;
        }
        GoToCalibration();
        break;

    case SessionSignal::TutorialObjectiveComplete:
        if (_stage != SessionStage::Tutorial)
        {
            return false;
        }
        _stage = SessionStage::TutorialComplete;
        _overlay = SessionOverlay::None;
        _tutorialDone = true;
        rearm = false;
        break;

    case SessionSignal::ContinueToMatch:
    case SessionSignal::SkipTutorial:
        // Skipping works during the tutorial and after it, continuing only after it.
        if (_stage != SessionStage::TutorialComplete &&
            !(signal == SessionSignal::SkipTutorial && _stage == SessionStage::Tutorial))
        {
            return false;
        }
        _tutorialDone = true;
        _stage = SessionStage::Match;
        _overlay = SessionOverlay::None;
        NextGeneration();
        break;

    case SessionSignal::MatchEnded:
        if (_stage != SessionStage::Match)
        {
            return false;
        }
        _stage = SessionStage::Results;
        _overlay = SessionOverlay::None;
        rearm = false;
        break;

    case SessionSignal::RestartConfirmed:
        // A finished stage goes back to the battle it came from; a battle stage stays where it is.
        // The new generation is what marks the restart.
        switch (_stage)
        {
        case SessionStage::Tutorial:
        case SessionStage::Match:
            break;
        case SessionStage::TutorialComplete:
            _stage = SessionStage::Tutorial;
            break;
        case SessionStage::Results:
            _stage = SessionStage::Match;
            break;
        default:
            return false;
        }
        _overlay = SessionOverlay::None;
        NextGeneration();
        break;

    case SessionSignal::PauseRequested:
    case SessionSignal::FocusLost:
        // An overlay already up is kept. Replacing Recovery with Paused would drop the condition
        // that hands be tracked before resuming.
        if (!battle || !noOverlay)
        {
            return false;
        }
        _overlay = SessionOverlay::Paused;
        break;

    case SessionSignal::ResumeRequested:
        // Recovery is left only once hands are tracked again.
        if (noOverlay || (_overlay == SessionOverlay::Recovery && !_handsTracked))
        {
            return false;
        }
        _overlay = SessionOverlay::None;
        break;

    case SessionSignal::FocusRegained:
        // The player resumes by hand; regaining focus alone never restarts the battle.
        return false;

    case SessionSignal::DiagnosticStall:
        // This overlay replaces one that is already up.
        if (!battle)
        {
            return false;
        }
        _overlay = SessionOverlay::DiagnosticPause;
        break;

    default:
        // A value outside the signal list.
        return false;
    }

    // Only accepted signals get this far. The flag is raised here and never lowered by a signal.
    if (rearm)
    {
        _requiresRearm = true;
    }
    return true;
}

void SessionFlow::MarkTutorialDone() noexcept
{
    // Later stages ignore the call. During a recalibration the flag is set, but the session still
    // returns to the stage it left.
    if (_stage == SessionStage::Boot || _stage == SessionStage::AwaitingHands ||
        _stage == SessionStage::Calibrating)
    {
        _tutorialDone = true;
    }
}

// --- What the frame reads -------------------------------------------------------------------

bool SessionFlow::IsBattleStage() const noexcept
{
    return _stage == SessionStage::Tutorial || _stage == SessionStage::Match;
}

bool SessionFlow::SimulationShouldRun() const noexcept
{
    return IsBattleStage() && _overlay == SessionOverlay::None;
}

bool SessionFlow::BattlefieldInputAllowed() const noexcept
{
    // Tracking is tested separately because the battle can run without hands, for example after
    // resuming from Paused.
    return SimulationShouldRun() && _handsTracked;
}

ScenarioRole SessionFlow::Role() const noexcept
{
    // While calibrating, the stage to return to decides, so a recalibration in the tutorial keeps
    // the tutorial's scenario. TutorialComplete already counts as Match.
    if (_stage == SessionStage::Tutorial ||
        (_stage == SessionStage::Calibrating && _resumeStage == SessionStage::Tutorial))
    {
        return ScenarioRole::Tutorial;
    }
    return ScenarioRole::Match;
}

std::shared_ptr<const ScenarioDef> SessionFlow::ApplyRuleset(std::shared_ptr<const ScenarioDef> loaded) const
{
    if (!loaded)
    {
        throw ArgumentNullError("loaded");
    }
    // The result depends on the current stage through Role, so call this after the stage has
    // changed. A scenario that already has the right rules is returned as the same object.
    const std::string_view rulesetId = RulesetIdFor(Role());
    if (loaded->RulesetId == rulesetId)
    {
        return loaded;
    }
    return loaded->WithRuleset(rulesetId);
}

// --- Helpers --------------------------------------------------------------------------------

bool SessionFlow::IsTutorialOrLater() const noexcept
{
    // Relies on the numeric order of the stages, Tutorial = 3 to Results = 6.
    return _stage >= SessionStage::Tutorial && _stage <= SessionStage::Results;
}

void SessionFlow::NextGeneration() noexcept
{
    // Wraps like the 32-bit counter it is; only a difference from the built battle matters.
    _generation = static_cast<int32_t>(static_cast<uint32_t>(_generation) + 1u);
}

void SessionFlow::GoToCalibration() noexcept
{
    // Must be saved before the stage is overwritten, or the accepted calibration would return to
    // Calibrating. Callers first check for Tutorial or later, so a second request while
    // calibrating cannot overwrite it.
    _resumeStage = _stage;
    _stage = SessionStage::Calibrating;
    _overlay = SessionOverlay::None;
}

} // namespace Duskvane
