#pragma once
// The one scene component of the game: it builds every other game object when it starts,
// drives the session from the player's hands through calibration, tutorial and match to the
// results every frame, builds and steps the battle, answers the headset's focus, mount and
// recentre events, and drops its subscriptions when destroyed.
//
// Split by concern: GameBootstrap.cpp (construction, start-up, frame, events, destroy),
// GameBootstrap.Battle.cpp (battle lifecycle and stepping), GameBootstrap.Prompts.cpp (the
// prompt texts of every stage).

#include "App/GameSeams.h"
#include "App/PerfProbe.h"
#include "App/PromptPanel.h"
#include "Contracts/Enums.h"
#include "Contracts/ISimulation.h"
#include "Interaction/Calibration/CalibrationSampler.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Contact/IHandPoseSource.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Platform/Scene/Component.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/Subscriptions.h"
#include "Session/AlertFeed.h"
#include "Session/GiftManifest.h"
#include "Session/SessionFlow.h"
#include "Session/TutorialScript.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/SimulationClock.h"
#include "View/ViewTransition.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace Duskvane::XR
{
class HandOcclusionMask;
class SceneTableSource;
} // namespace Duskvane::XR

namespace Duskvane::App
{

class GameBootstrap final : public Platform::Component
{
public:
    // --- Constants ----------------------------------------------------------------------------
    static constexpr double GiftGreetingSeconds = 6.0;
    static constexpr std::string_view TutorialDonePref = "duskvane.tutorialDone";
    static constexpr double HandsLostSeconds = 0.3;
    static constexpr uint32_t DefaultSeed = 20261003u;

    // The command sink of the interpreter: the bound battle's Submit, or MatchOver while none.
    class BattleSink final : public Interaction::ICommandSink
    {
    public:
        RejectReason Submit(std::shared_ptr<const GameCommand> command) override;
        ISimulation* Target = nullptr;
    };

    // --- Settings (before start) --------------------------------------------------------------
    // A component that implements the hand source; else one on the bootstrap's own node.
    Interaction::IHandPoseSource* handSourceBehaviour = nullptr;
    // The headset's camera rig; the head is its centre eye (else the main camera, else this node).
    Platform::CameraRig* cameraRig = nullptr;
    uint32_t seed = DefaultSeed;
    Duskvane::Difficulty difficulty = Duskvane::Difficulty::Novice;
    // Where packed resources and the stored preferences come from (the program's defaults when
    // absent).
    std::shared_ptr<const Platform::Resources> resources;
    Platform::Preferences* preferences = nullptr;

    GameBootstrap();
    ~GameBootstrap() override;

    // Sets the hand source and the rig (scenes built by code).
    void Configure(Interaction::IHandPoseSource* handSource, Platform::CameraRig* rig);

    // --- Reading ------------------------------------------------------------------------------
    SessionFlow& Session() noexcept { return _session; }
    const SessionFlow& Session() const noexcept { return _session; }
    const View::ViewTransition& View() const noexcept { return _view; }
    // Alerts, the ticker and alert toasts run in the default product only.
    static bool V3AlertsActive() noexcept;
    const std::shared_ptr<Interaction::SurfaceCalibration>& Surface() const noexcept { return _surface; }
    const std::shared_ptr<const Interaction::BoardMapping>& Mapping() const noexcept { return _mapping; }
    Platform::SceneNode* BoardRoot() const noexcept { return _boardRoot; }
    Platform::SceneNode* WorldRoot() const noexcept { return _worldRoot; }
    Platform::SceneNode* Head() const noexcept { return _head; }
    const ISimulationView* Sim() const noexcept { return _sim.get(); }
    const SimulationClock& Clock() const noexcept { return _clock; }
    SimulationClock& Clock() noexcept { return _clock; }
    const TutorialScript* Tutorial() const noexcept { return _tutorial.get(); }
    const AlertFeed& Alerts() const noexcept { return _alerts; }
    PromptPanel* Prompt() const noexcept { return _prompt; }
    PerfProbe* Perf() const noexcept { return _perf; }
    XR::SceneTableSource* SceneTable() const noexcept { return _sceneTable; }
    const GiftManifest::Result& Gift() const noexcept { return _gift; }
    BattleSink& Sink() noexcept { return _sink; }
    Interaction::IHandPoseSource* HandSource() const noexcept { return _hands; }
    float PresenterScale() const noexcept { return _presenterScale; }
    int32_t BuiltGeneration() const noexcept { return _builtGeneration; }
    // The calls into the pieces not built yet (each does nothing until filled).
    GameSeams& Seams() noexcept { return _seams; }

    // --- Operations for the placement and development tools ------------------------------------
    // The accepted table calibration (what applying a placement or calibration stores); the
    // mapping follows it, for the size of the battle's map when one is loaded.
    void SetSurface(std::shared_ptr<Interaction::SurfaceCalibration> surface);
    // Resets the table placement and the calibration sampler, hides the guide, and forces the
    // calibration prompt to be rebuilt with the hint.
    void RestartCalibration(bool requireTravel, std::optional<std::string> hint);
    // Development hook: a move of one entity straight into the battle; MatchOver without one.
    RejectReason DevMove(int32_t entityId, int32_t xMm, int32_t zMm);

    // --- The texts of the prompts ---------------------------------------------------------------
    // Title and body of the results prompt for a battle (none: an empty reason, "Defeat").
    static std::pair<std::string, std::string> ResultsPrompt(const ISimulationView* battle);
    // The results card text last composed (cleared when a battle is built).
    const std::string& ResultsPromptBody() const noexcept { return _resultsPrompt; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    // --- Start-up and events --------------------------------------------------------------------
    void FindHead();
    void LoadGift();
    void Subscribe();
    void Unsubscribe();
    void OnHmdUnmounted();
    void OnHmdMounted();
    void OnRecentered();
    // Cancels placement, clears the flat-hand state and signals FocusLost (pausing on accept).
    void LoseFocus();

    // --- The frame ------------------------------------------------------------------------------
    void TrackHands(bool anyTracked, double now);
    // "[Duskvane] Stage A -> B" (with the overlay after a "/") whenever either changed.
    void LogStageChange();
    void StageWork(const Interaction::HandSample& left, const Interaction::HandSample& right, float delta);
    void ShowOverlayPrompt();
    void ShowResultsPrompt();
    void ShowTutorialCompletePrompt();

    // --- The battle (GameBootstrap.Battle.cpp) --------------------------------------------------
    void EnsureBattle();
    void StepBattle(float delta);
    void ConsumeTickEvents();
    void FinishBattleIfOver();
    void RenderBoard();
    // Logs a failure of one generation and scenario id once.
    void ReportBuildFailure(std::string_view scenarioId, std::string_view line, bool warning);

    // --- Settings resolved at start -------------------------------------------------------------
    const Platform::Resources& GameResources() const;
    Platform::Preferences& GamePreferences() const;

    // --- Core -----------------------------------------------------------------------------------
    Interaction::IHandPoseSource* _hands = nullptr;
    SessionFlow _session;
    std::unique_ptr<Interaction::CalibrationSampler> _calibration;
    std::shared_ptr<Interaction::SurfaceCalibration> _surface;
    std::shared_ptr<const Interaction::BoardMapping> _mapping;
    View::ViewTransition _view;
    std::shared_ptr<const ScenarioDef> _scenario;
    std::unique_ptr<Simulation> _sim;
    SimulationClock _clock;
    PerfProbe* _perf = nullptr;
    XR::SceneTableSource* _sceneTable = nullptr;
    XR::HandOcclusionMask* _occlusion = nullptr;
    std::unique_ptr<TutorialScript> _tutorial;
    int32_t _builtGeneration = -1;
    int32_t _devSequence = 0;
    Platform::SceneNode* _boardRoot = nullptr;
    Platform::SceneNode* _worldRoot = nullptr;
    Platform::SceneNode* _head = nullptr;
    // Follows the rig's centre eye when the head comes from a rig.
    bool _headFollowsRig = false;
    PromptPanel* _prompt = nullptr;
    float _presenterScale = -1.0f;
    std::string _resultsTitle;
    std::string _resultsPrompt;
    bool _resultsComposed = false;
    GiftManifest::Result _gift;
    std::string _giftTitle;
    std::string _giftBody;
    std::string _giftPrompt;
    double _bootTime = 0.0;
    double _handsLostSince = -1.0;
    bool _logContacts = false;
    AlertFeed _alerts;
    bool _barrageWasReady = false;
    BattleSink _sink;

    // --- Table placement state this Part writes ---------------------------------------------------
    bool _placementAppFocused = true;
    bool _placementHeadMounted = true;
    double _flatSince[2] = {-1.0, -1.0};
    double _flatAt = -std::numeric_limits<double>::infinity();

    // --- Three-point calibration state RestartCalibration writes ----------------------------------
    bool _calibrationNeedsTravel = false;
    bool _travelStartKnown[2] = {false, false};
    double _belowPointZeroSince = -1.0;
    std::optional<std::string> _calibrationHint;
    int32_t _promptKey = std::numeric_limits<int32_t>::min();

    // --- Build failures already logged (generation, scenario id) -----------------------------------
    std::set<std::pair<int32_t, std::string>, std::less<>> _reportedFailures;

    // --- Headset subscriptions ----------------------------------------------------------------------
    Platform::SubscriptionId _mountedSubscription{};
    Platform::SubscriptionId _unmountedSubscription{};
    Platform::SubscriptionId _recenteredSubscription{};
    bool _subscribed = false;
    bool _recenterSubscribed = false;

    SessionStage _loggedStage = SessionStage::Boot;
    SessionOverlay _loggedOverlay = SessionOverlay::None;

    GameSeams _seams;
};

} // namespace Duskvane::App
