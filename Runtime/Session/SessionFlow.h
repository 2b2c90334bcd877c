#pragma once
// The session's stage machine: where the player is between putting on the headset and the
// results, which overlay interrupts a battle stage, whether a new battle must be built, and
// which scenario and rule set the next battle uses. Plain logic; the game sends it signals and
// reads it every frame.

#include "Contracts/Enums.h"
#include "Session/SessionEnums.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane
{

struct ScenarioDef;

class SessionFlow
{
public:
    // --- The built-in scenarios (the same ids as the scenario table's) ------------------------
    static constexpr std::string_view TutorialScenarioId = "tutorial-capture";
    static constexpr std::string_view MatchScenarioId = "last-harbor";
    static constexpr std::string_view V3TutorialScenarioId = "tutorial-delta";
    static constexpr std::string_view V3MatchScenarioId = "harbour-delta";

    // --- Product flags ------------------------------------------------------------------------
    // Set once by the product switch when the application loads, before any flow is created:
    // both on in the default product, both off in the smaller one.
    static bool V3Scenarios() noexcept { return _v3Scenarios; }
    static void SetV3Scenarios(bool on) noexcept { _v3Scenarios = on; }
    static bool V3FullRules() noexcept { return _v3FullRules; }
    static void SetV3FullRules(bool on) noexcept { _v3FullRules = on; }

    // --- Scenario and rule set per role -------------------------------------------------------
    // "v3" with V3FullRules on, else "v3-lite".
    static std::string_view V3MatchRulesetId() noexcept;
    // With V3Scenarios on the v3 scenario of the role, else the r2 one.
    static std::string_view ScenarioIdFor(ScenarioRole role) noexcept;
    // With V3Scenarios on V3MatchRulesetId for both roles; else the rule set the scenario
    // table gives the role's scenario, "r2" when the table has no such entry.
    static std::string_view RulesetIdFor(ScenarioRole role) noexcept;

    // --- Construction and start ---------------------------------------------------------------
    // Stage Boot, overlay None, generation 0, resume stage Tutorial, every flag false.
    SessionFlow() = default;
    // Boot becomes AwaitingHands; any other stage is left as it is.
    void Start() noexcept;

    // --- Signals ------------------------------------------------------------------------------
    // Applies one signal. True when it was accepted and changed what it reports; a signal that
    // does not apply in the current stage and overlay changes nothing but the hand flag (for
    // the three hand signals) and answers false. Most accepted signals also set RequiresRearm.
    bool Signal(SessionSignal signal) noexcept;

    // Sets TutorialDone, only while the stage is Boot, AwaitingHands or Calibrating (the stored
    // preference is applied at start-up, never in the middle of a tutorial).
    void MarkTutorialDone() noexcept;
    // The game has made the touch input wait for every fingertip to lift.
    void AcknowledgeRearm() noexcept { _requiresRearm = false; }

    // --- What the frame reads -----------------------------------------------------------------
    // Tutorial or Match.
    bool IsBattleStage() const noexcept;
    // A battle stage with no overlay.
    bool SimulationShouldRun() const noexcept;
    // A battle stage with no overlay while hands are tracked.
    bool BattlefieldInputAllowed() const noexcept;
    // Tutorial in the Tutorial stage and while calibrating back into it (so the first
    // calibration, whose resume stage is still Tutorial, already counts as the tutorial);
    // Match otherwise.
    ScenarioRole Role() const noexcept;
    std::string_view ScenarioId() const noexcept { return ScenarioIdFor(Role()); }
    std::string_view RulesetId() const noexcept { return RulesetIdFor(Role()); }
    // The loaded scenario unchanged when it already names the rule set of the current role,
    // else its copy under that rule set. An absent scenario raises ArgumentNullError on
    // "loaded".
    std::shared_ptr<const ScenarioDef> ApplyRuleset(std::shared_ptr<const ScenarioDef> loaded) const;

    // --- State (each readable and writable) ---------------------------------------------------
    SessionStage Stage() const noexcept { return _stage; }
    void SetStage(SessionStage stage) noexcept { _stage = stage; }
    SessionOverlay Overlay() const noexcept { return _overlay; }
    void SetOverlay(SessionOverlay overlay) noexcept { _overlay = overlay; }
    // The number of the battle that should exist; the game builds a new battle whenever it
    // differs from the one it has built.
    int32_t Generation() const noexcept { return _generation; }
    void SetGeneration(int32_t generation) noexcept { _generation = generation; }
    bool TutorialDone() const noexcept { return _tutorialDone; }
    void SetTutorialDone(bool done) noexcept { _tutorialDone = done; }
    // The stage to return to after a recalibration.
    SessionStage ResumeStage() const noexcept { return _resumeStage; }
    void SetResumeStage(SessionStage stage) noexcept { _resumeStage = stage; }
    bool HandsTracked() const noexcept { return _handsTracked; }
    void SetHandsTracked(bool tracked) noexcept { _handsTracked = tracked; }
    // Every touch must lift before it counts again; cleared by AcknowledgeRearm.
    bool RequiresRearm() const noexcept { return _requiresRearm; }
    void SetRequiresRearm(bool required) noexcept { _requiresRearm = required; }

private:
    // Tutorial, TutorialComplete, Match or Results.
    bool IsTutorialOrLater() const noexcept;
    // The battle-building steps shared by several signals.
    void NextGeneration() noexcept;
    void GoToCalibration() noexcept;

    // Written once at load on the main thread, read everywhere after.
    static inline bool _v3Scenarios = false;
    static inline bool _v3FullRules = false;

    SessionStage _stage = SessionStage::Boot;
    SessionOverlay _overlay = SessionOverlay::None;
    int32_t _generation = 0;
    bool _tutorialDone = false;
    SessionStage _resumeStage = SessionStage::Tutorial;
    bool _handsTracked = false;
    bool _requiresRearm = false;
};

} // namespace Duskvane
