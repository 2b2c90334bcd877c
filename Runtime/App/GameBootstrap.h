#pragma once
// The one scene component of the game: it builds every other game object when it starts,
// drives the session from the player's hands through calibration, tutorial and match to the
// results every frame, builds and steps the battle, answers the headset's focus, mount and
// recentre events, and drops its subscriptions when destroyed.
//
// Split by concern: GameBootstrap.cpp (construction, start-up, frame, events, destroy),
// GameBootstrap.Battle.cpp (battle lifecycle and stepping), GameBootstrap.Prompts.cpp (the
// prompt texts of every stage), GameBootstrap.Calibration.cpp (the three-point calibration),
// GameBootstrap.Apply.cpp (putting an accepted calibration into play) and
// GameBootstrap.Placement.cpp (the four-corner table placement).

#include "App/CalibrationGuide.h"
#include "App/GameSeams.h"
#include "App/PerfProbe.h"
#include "App/PromptPanel.h"
#include "Contracts/Enums.h"
#include "Contracts/ISimulation.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationSampler.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Contact/ContactArbiter.h"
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

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane::XR
{
class HandOcclusionMask;
class SceneTableSource;
} // namespace Duskvane::XR

namespace Duskvane::Presentation
{
class BoardPresenter;
}

namespace Duskvane::App
{

class BoardDebugOutline;
class PlacementView;

class GameBootstrap final : public Platform::Component
{
public:
    // --- Constants ----------------------------------------------------------------------------
    static constexpr double GiftGreetingSeconds = 6.0;
    static constexpr std::string_view TutorialDonePref = "duskvane.tutorialDone";
    static constexpr double HandsLostSeconds = 0.3;
    static constexpr uint32_t DefaultSeed = 20261003u;

    // The three-point calibration's filters.
    static constexpr double LevelTableToleranceM = 0.03;
    static constexpr double LevelSlopeTan = 0.035;
    static constexpr double MinBelowEyesM = 0.2;
    static constexpr double RestartTravelM = 0.04;
    static constexpr float HoverPointRestartSeconds = 1.0f;
    static constexpr double ApproachDropM = 0.04;
    static constexpr float ApproachWindowSeconds = 3.0f;
    // What the prompt asks the player to touch, by point index.
    static constexpr std::array<std::string_view, 3> PlacementNames = {
        "NEAR-LEFT corner", "NEAR-RIGHT corner", "glowing ring (FAR-CENTRE)"};
    // The debug outline of an applied calibration.
    static constexpr Platform::Color OutlineBoardColour{0.18f, 0.77f, 0.71f, 1.0f};
    static constexpr Platform::Color OutlineRailColour{0.95f, 0.85f, 0.5f, 1.0f};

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
    // The board presenter on the "World" node; null before start or when a test filled the
    // board seam itself.
    Presentation::BoardPresenter* Presenter() const noexcept { return _presenter; }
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
    // Puts a successful calibration into play: the surface, the mapping, the board root's pose,
    // the outline, a new contact arbiter, the table's layouts, and CalibrationAccepted to the
    // session. A failed result, or one without a frame, layout or surface, is logged and ignored.
    void ApplyCalibration(const Interaction::CalibrationResult& result);
    // The hint for a refused calibration point; none for None and for lost tracking while a hand
    // is visible.
    static std::optional<std::string> CalibrationHint(Interaction::CalibrationError error, bool handVisible);
    const Interaction::ContactArbiter* Contacts() const noexcept { return _contacts.get(); }
    const CalibrationGuide* Guide() const noexcept { return _guide.get(); }
    const std::vector<Platform::SceneNode*>& CalibrationMarkers() const noexcept { return _calibrationMarkers; }
    const Interaction::CalibrationSampler* Calibration() const noexcept { return _calibration.get(); }
    // The four-corner placement (created on the first calibrating frame of the default product).
    const Interaction::TablePlacementFlow* Placement() const noexcept { return _placement.get(); }
    Interaction::TablePlacementFlow* Placement() noexcept { return _placement.get(); }
    PlacementView* PlacementPanel() const noexcept { return _placementView.get(); }
    // The result the last confirmed placement applied.
    const std::shared_ptr<Interaction::CalibrationResult>& ResizedCalibration() const noexcept
    {
        return _resizedCalibration;
    }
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

    // --- The three-point calibration (GameBootstrap.Calibration.cpp) ------------------------------
    void UpdateCalibration(const Interaction::HandSample& left, const Interaction::HandSample& right);
    void NoteApproach(const Interaction::HandSample& s);
    Interaction::HandSample CalibrationFilter(const Interaction::HandSample& s);
    void AddMarker(const Interaction::Vec3d& point);
    void DestroyMarkers();
    Interaction::Vec3d HeadPosition() const;

    // --- The four-corner placement (GameBootstrap.Placement.cpp) ----------------------------------
    class PlacementLink;
    void EnsurePlacement();
    void UpdatePlacement();
    void CancelPlacementGesture();
    void HidePlacementPanel();
    void ResetPlacement();
    // Focus lost or headset off.
    void InterruptPlacement();
    void DestroyPlacement();

    // --- The battle (GameBootstrap.Battle.cpp) --------------------------------------------------
    void EnsureBattle();
    void StepBattle(float delta);
    void ConsumeTickEvents();
    void FinishBattleIfOver();
    void RenderBoard();
    // Puts the board presenter on the "World" node and fills the board seam with it, unless the
    // seam was filled before start.
    void AttachBoardPresenter();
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
    Presentation::BoardPresenter* _presenter = nullptr;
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
    std::unique_ptr<PlacementView> _placementView;
    std::unique_ptr<PlacementLink> _placementLink;
    std::unique_ptr<Interaction::TablePlacementFlow> _placement;
    std::shared_ptr<Interaction::CalibrationResult> _resizedCalibration;

    // --- Three-point calibration state RestartCalibration writes ----------------------------------
    bool _calibrationNeedsTravel = false;
    bool _travelStartKnown[2] = {false, false};
    Interaction::Vec3d _travelFrom[2];
    float _approachPeakY[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    float _approachPeakAt[2] = {-100.0f, -100.0f};
    bool _sawBelowPointZero = false;
    double _belowPointZeroSince = -1.0;
    std::optional<std::string> _calibrationHint;
    int32_t _promptKey = std::numeric_limits<int32_t>::min();
    uint8_t _shownRejection = 255;
    std::vector<Platform::SceneNode*> _calibrationMarkers;
    std::unique_ptr<CalibrationGuide> _guide;

    // --- What an applied calibration installs -----------------------------------------------------
    std::shared_ptr<Interaction::ContactArbiter> _contacts;
    BoardDebugOutline* _outline = nullptr;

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
