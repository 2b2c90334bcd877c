#pragma once
// The one scene component of the game: it builds every other game object when it starts,
// drives the session from the player's hands through calibration, tutorial and match to the
// results every frame, builds and steps the battle, answers the headset's focus, mount and
// recentre events, and drops its subscriptions when destroyed.
//
// Split by concern: GameBootstrap.cpp (construction, start-up, frame, events, destroy),
// GameBootstrap.Battle.cpp (battle lifecycle and stepping), GameBootstrap.Prompts.cpp (the
// prompt texts of every stage), GameBootstrap.Calibration.cpp (the three-point calibration),
// GameBootstrap.Apply.cpp (putting an accepted calibration into play), GameBootstrap.Placement.cpp
// (the four-corner table placement), GameBootstrap.Input.cpp (palm panning, touches into the
// command interpreter and the handling of its feedback), GameBootstrap.View.cpp and
// GameBootstrap.ViewDebug.cpp (the view state of every frame, its hooks and development hooks),
// GameBootstrap.ViewUpdate.cpp (the rendered view: frame, rig, globals, display performance),
// GameBootstrap.Contacts.cpp (the fingertip contact rings of the late frame), GameBootstrap.Dive.cpp
// (the DIVE step of every frame, the vantage jump and the DIVE development hooks),
// GameBootstrap.Alerts.cpp (event cues, incoming shells, under-attack toasts and the alerts),
// GameBootstrap.Deck.cpp (the command deck, its radar and the DIVE desk map bound to the battle),
// GameBootstrap.DeckRegions.cpp (where the deck and its pictures lie on the table for touch).

#include "App/CalibrationGuide.h"
#include "App/ContactCheck.h"
#include "App/DeskRect.h"
#include "App/DiveRig.h"
#include "App/GameSeams.h"
#include "App/HeightFieldAdapter.h"
#include "App/MatchHints.h"
#include "App/MatchStats.h"
#include "App/PerfProbe.h"
#include "App/PromptPanel.h"
#include "App/TableUi.h"
#include "App/TickerModel.h"
#include "App/TutorialBeacon.h"
#include "App/VantageBlink.h"
#include "Audio/CueHandle.h"
#include "Contracts/Enums.h"
#include "Contracts/ISimulation.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationSampler.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Contact/IHandPoseSource.h"
#include "Interaction/Contact/IPanSink.h"
#include "Interaction/Contact/PalmDetector.h"
#include "Interaction/Contact/PalmEvent.h"
#include "Interaction/Contact/PalmPanDriver.h"
#include "Interaction/Deck/DeckAction.h"
#include "Interaction/Deck/DeckController.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Deck/RadarPing.h"
#include "Interaction/Deck/RadarPlot.h"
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
#include "Session/TutorialScriptV3.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/SimulationClock.h"
#include "UI/RailButtonSpec.h"
#include "View/MapViewport.h"
#include "View/ViewFrame.h"
#include "View/ViewLadder.h"
#include "View/ViewTarget.h"
#include "View/ViewTransition.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane::XR
{
class ClockworkHandAdornment;
class HandOcclusionMask;
class SceneTableSource;
} // namespace Duskvane::XR

namespace Duskvane::Presentation
{
class BoardPresenter;
}

namespace Duskvane::Platform
{
class Texture2D;
}

namespace Duskvane::UI
{
class DeckView;
class DeskMapView;
class RadarView;
} // namespace Duskvane::UI

namespace Duskvane::Audio
{
class AmbiencePlayer;
class AudioCuePlayer;
} // namespace Duskvane::Audio

namespace Duskvane::App
{

class BoardDebugOutline;
class DiveEnvironment;
class PlacementView;
class ScreenFrame;
class TableContactFeedbackView;
class TickerView;
class ViewPerformance;
class ViewRig;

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

    // The palm-pan driver's receiver: pans the map viewport while one is set.
    class ViewportPanSink final : public Interaction::IPanSink
    {
    public:
        void BeginPan(double u, double v, double t) override;
        void UpdatePan(double u, double v, double t) override;
        void EndPan(double u, double v, double t) override;
        View::MapViewport* Viewport = nullptr;
    };

    // The empty active rectangle that turns palm detection off.
    static const Interaction::TableRect NoPalmRect;
    static constexpr double ViewSampleSpacingL = 0.25;
    static constexpr double ViewStateTallestModelM = 0.06;
    static constexpr double ViewStateYOffset = 0.0;
    static constexpr double ViewYOffset = 0.0;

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
    // The board presenter on the "World" node; null before start.
    Presentation::BoardPresenter* Presenter() const noexcept { return _presenter; }
    // The r2 tutorial's beacon (after the first placement) and the debug tap check (debug builds,
    // after a placement); null before.
    const TutorialBeacon* Beacon() const noexcept { return _beacon.get(); }
    ContactCheck* Check() const noexcept { return _check.get(); }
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
    // The cue player on the bootstrap's node and the ambience on the "Ambience" node; null
    // before start.
    Audio::AudioCuePlayer* CuePlayer() const noexcept { return _audio; }
    Audio::AmbiencePlayer* Ambience() const noexcept { return _ambience; }
    // The stand-ins a run may put in place of the table placement (each empty until filled).
    GameSeams& Seams() noexcept { return _seams; }
    Interaction::CommandInterpreter* Interpreter() const noexcept { return _interpreter.get(); }
    const Interaction::PalmPanDriver* PalmPan() const noexcept { return _palmDriver.get(); }
    // The left or right palm detector; null before palm panning first ran.
    const Interaction::PalmDetector* GetPalmDetector(Interaction::Handedness hand) const noexcept;
    const std::vector<Interaction::ContactEvent>& ContactEvents() const noexcept { return _contactEvents; }
    // Orders issued and not yet accepted: command id -> lift time.
    const std::map<std::string, double, std::less<>>& PendingAcks() const noexcept { return _pendingAcks; }

    // --- Battle feedback (GameBootstrap.Alerts.cpp) ------------------------------------------------
    // The smaller product's "under attack" toast comes at most this often.
    static constexpr float UnderAttackAlertSeconds = 12.0f;
    // Whether an under-attack toast may come now, the last one having come at `last`.
    static bool UnderAttackDue(float now, float last) noexcept;
    // "Your Core is under attack!" and the like for the structures worth the toast; empty else.
    static std::string_view UnderAttackText(EntityType type) noexcept;
    // --- Input (GameBootstrap.Input.cpp) --------------------------------------------------------
    // Puts a new contact arbiter over the surface and points the interpreter at it (what applying
    // a calibration does for the input).
    void AttachContacts(Interaction::Handedness dominantHand);
    // Creates the interpreter on the first call; later calls only point it at the current arbiter.
    void AttachInterpreter(Interaction::Handedness dominantHand);
    // Copies the interpreter's selection into the presenter.
    void SyncSelection();
    bool RequestPause();
    bool RequestResume();
    // Turns one interpreter feedback record into its effect (the frame does it for each record
    // of the frame; development tools may too).
    void HandleFeedback(const Interaction::InteractionFeedback& feedback, double now);
    void PlayUi(std::string_view cue);
    // A view cue ("mode_raise", "mode_flatten") heard from the board root.
    void PlayModeCue(std::string_view cue);
    void ShowToast(std::string_view text, bool warning = false);
    bool WasPalmSince(Interaction::Handedness hand, double time) const noexcept;
    // Board-root local position of a map point lifted by `lift` logical metres.
    bool ViewBoardLocal(LogicalPoint point, double lift, double& x, double& y, double& z) const;
    static std::string_view OrderCue(CommandAction action) noexcept;
    static std::string_view PowerAimText(PowerKind power) noexcept;
    static std::string_view DiveStyleLabel(View::DiveStyle style) noexcept;
    View::ViewTarget CurrentViewTarget() const noexcept;
    // Development switches; each answers its status line.
    std::string DebugInputGestures(bool on);
    std::string DebugInputDeck(bool on);

    // --- The table UI (GameBootstrap.TableUi.cpp and GameBootstrap.Rail.cpp) --------------------
    // The slot names a production queue key shows while it holds nothing.
    static constexpr std::array<std::string_view, 3> QueueSlotLabels = {"SLOT 1", "SLOT 2", "SLOT 3"};
    // The page last drawn that forces the next redraw.
    static constexpr Interaction::RailPage RailPageForceRebuild = static_cast<Interaction::RailPage>(255);
    const TableUi& Ui() const noexcept { return _ui; }
    TableUi& Ui() noexcept { return _ui; }
    const TickerModel& Ticker() const noexcept { return _ticker; }
    TickerModel& Ticker() noexcept { return _ticker; }
    // The frame around the SCREEN picture and its ticker; null before the first placement.
    App::ScreenFrame* ScreenFrame() const noexcept { return _screenFrame; }
    App::TickerView* TickerViewComponent() const noexcept { return _tickerView; }
    const MatchStats& Stats() const noexcept { return _stats; }
    const MatchHints& Hints() const noexcept { return _hints; }
    // The results summary of the battle, composed once in Results; empty before.
    const std::string& ResultsSummary() const noexcept { return _resultsSummary; }
    // The HUD from the battle and the card's text of the stage, every frame of the battle stages.
    void UpdateTableUi();
    // The card's pulse for a text shown since `since`: brighter for the first four seconds.
    static float CardPulse(double now, double since) noexcept;
    // The rail page, its labels and every key's state; then the pressed deck key.
    void SyncRail();
    void SyncDeckPressed();
    // The drawn page is rebuilt on the next rail sync.
    void ForceRailRebuild() noexcept;
    // The key specs of a page with the labels this moment asks for.
    void BuildRailPage(const Interaction::RailLayout& layout, Interaction::RailPage page);
    // A production queue key's unit name and progress; false while its slot holds nothing live.
    bool SyncQueueKey(int32_t slot, Interaction::RailButtonId id, float& progress);
    static std::string UnitLabel(EntityType type);
    const std::vector<UI::RailButtonSpec>& RailSpecs() const noexcept { return _railSpecs; }

    // --- The command deck, its radar and the desk map (GameBootstrap.Deck.cpp) -------------------
    static constexpr float DeckRadarGapM = 0.012f;
    static constexpr int32_t DeckRadarChartWidth = 512;
    static constexpr float DeckFullGapM = 0.015f;
    static constexpr std::string_view RadarChartName = "Duskvane.RadarChart";
    // An applied placement decides whether the deck lies inside the marked table area (null: no
    // result); the cached layouts are dropped either way.
    void ConfigureContainedDeck(const Interaction::CalibrationResult* result);
    // Records whether the full deck is wanted and answers its status line.
    std::string DeckShowFull(bool show);
    float DeckFullScreenWidthM() const noexcept { return _deckFullScreenWidthM; }
    // NaN and nearly the same width are ignored; another width drops the cached layout.
    void SetDeckFullScreenWidthM(float widthM);
    // The full deck exists, is laid out and placed under the rail; false for an invalid layout.
    bool EnsureDeckFull();
    static bool LayoutDeckView(UI::DeckView* view, const Interaction::DeckLayout* layout);
    // Pushes the deck model's values into the view (every frame while the full deck shows).
    void BindDeck(UI::DeckView& view);
    // The frame's tail: which radar shows, its marks, view rectangle and pings.
    void DeckUpdate();
    // The selection panel's job line; none for DeckJob::None.
    static const std::string* DeckJobText(Interaction::DeckJob job) noexcept;
    // The rail pages a contained deck stands in for.
    static bool DeckReplacesPage(Interaction::RailPage page) noexcept;
    // Taps a deck key directly (the interpreter's touches tap the deck themselves).
    Interaction::DeckAction DeckTap(Interaction::DeckKey key);
    // A radar ping at a map point in logical metres; false when the plot refused it.
    bool DeckPing(double xLogicalM, double zLogicalM, Interaction::RadarPingKind kind);
    // The stand-alone radar's place in the rail root: 12 mm beyond the rail's left end.
    Platform::Vector3 DeckRadarPosition() const noexcept;
    // Binds every radar view to the battle's scenario and its chart.
    void BindRadarScenario();
    // The packed chart of the scenario, else one painted at run time (owned), else null.
    Platform::Texture2D* LoadRadarChart(const ScenarioDef* scenario);
    void BindRadarView(UI::RadarView* view, Platform::Texture2D* chart);
    void PingRadarFromLastTick();
    void DrawRadar(UI::RadarView* view);
    // Shows the desk map under the parent at that position (created on first use); a null
    // parent hides it.
    UI::DeskMapView* DeckShowDeskMap(Platform::SceneNode* parent, Platform::Vector3 localPosition);
    // The DIVE driving's wish to see the desk map on the board.
    void UpdateDeskMap(bool want);
    DeskRect DeskMapTableRect() const;
    float ContainedDeskMapScale(const Interaction::BoardLayout& layout) const;
    static DeskRect ScreenRect(const Interaction::BoardLayout& layout) noexcept;
    static DeskRect ToDesk(const Interaction::TableRect& rect) noexcept
    {
        return {rect.MinU, rect.MinV, rect.MaxU, rect.MaxV};
    }
    // The window of real desk DIVE keeps in view: rail, radar housing and desk map.
    void PlaceDeskWindow(const Interaction::TableFrame& frame, const Interaction::BoardLayout& layout);
    DeskRect RadarHousingRect(const Interaction::BoardLayout& layout) const;
    // The radar, desk-map and deck rectangles of the board layout from the views on the table,
    // and the deck's touch layout.
    void SyncDeckRegions();
    // The deck as placed for touch when the deck is on; null otherwise.
    const Interaction::DeckLayout* DeckTouchLayout() const noexcept;
    bool HasContainedDeck() const noexcept { return _hasContainedDeck; }
    bool DeckFullWanted() const noexcept { return _deckFullWanted; }
    const Interaction::RadarPlot& DeckRadarPlot() const noexcept { return _radarPlot; }
    UI::RadarView* DeckRadar() const noexcept { return _deckRadar; }
    UI::DeskMapView* DeskMap() const noexcept { return _deskMap; }
    Interaction::DeckModel& DeckState() noexcept { return _deckModel; }
    const Interaction::DeckModel& DeckState() const noexcept { return _deckModel; }
    UI::DeckView* DeckFull() const noexcept { return _deckFull; }
    const Interaction::DeckLayout* DeckFullLayout() const noexcept { return _deckFullLayout.get(); }
    bool DeskMapShown() const noexcept { return _deskMapShown; }
    // The cosmetic clockwork plates on the backs of the player's real hands, shown while the
    // table game runs with both hands free of system gestures; destroyed with the game host.
    void UpdateClockworkHandAdornment();
    void DestroyClockworkHandAdornment();
    XR::ClockworkHandAdornment* ClockworkAdornment() const noexcept { return _clockworkAdornment; }
    // The deck and desk-map views exist and are active (the contact rings ask).
    bool DeckViewActive() const noexcept;
    bool DeskMapViewActive() const noexcept;

    // --- View development hooks (GameBootstrap.ViewDebug.cpp) ------------------------------------
    std::string DebugScreenFlatten(bool on);
    std::string DebugViewLambda(double lambda);
    // Centre and zoom of the fallback frame; answers whether the fallback frame is in use.
    bool DebugFallbackViewport(double centreX, double centreZ, double zoom);
    std::string DebugViewTuning(double thetaDeg, double lrMm);
    std::string DebugViewD24(bool on);
    // False only for a scenario that is not packed.
    bool DebugLoadScenario(std::string_view scenarioId);
    bool DebugToggleView();
    std::string DebugViewState() const;
    // Replaces the session's scenario id with the development override when one is set.
    void ViewOverrideScenario(std::string& scenarioId) const;
    double ViewDebugLambda() const noexcept { return _viewDebugLambda; }
    double ViewThetaOverride() const noexcept { return _viewThetaDeg; }
    double ViewLrOverride() const noexcept { return _viewLrMm; }
    // ScreenFlatten as first seen by the hooks, for the view rig to restore.
    std::optional<bool> ViewFlagAtStart() const noexcept { return _viewFlagAtStart; }

    // --- The view reaching the screen (GameBootstrap.ViewUpdate.cpp) ------------------------------
    // Composes the rendered frame of this frame, places the world root and the camera's near
    // plane, publishes the shader globals and feeds the presenter; else turns the view off.
    void ViewUpdate();
    // The foveation of the settled view, and the performance probe's context.
    void UpdateViewPerformance();

    // --- View state (GameBootstrap.View.cpp) ------------------------------------------------------
    // The view state of this frame; runs at most once per engine frame, whoever calls first.
    void ViewStateTick();
    bool TryGetViewStateFrame(View::ViewFrame& frame, double& lambda);
    // The frame used while no state frame exists; false without a surface or a scenario.
    bool FallbackViewFrame(View::ViewFrame& frame, double plainL, double minL, double maxL,
                           double tallestM) const;
    void ViewOff();
    void RebuildPresenterForView();
    void BindViewHeights();
    void UpdateViewFinger();
    // The presenter's finger cursor off, on the map and on the flattened picture alike.
    void ClearFingerCursor();
    void EnsureViewRig();
    void ViewReportSettled(View::ViewTarget& view, bool& settled) const noexcept;
    void ViewReportLambda(double& lambda) const noexcept;
    void ViewOnBattleBuilt();
    void ViewOnBoardPlaced();
    void PlaceScreenFrame(const Interaction::BoardLayout* layout);
    bool SimToBoardLocal(LogicalPoint point, double lift, double& x, double& y, double& z) const;
    View::ViewLadder& Ladder() noexcept { return _ladder; }
    const View::ViewLadder& Ladder() const noexcept { return _ladder; }
    View::MapViewport* Viewport() const noexcept { return _viewport.get(); }
    Interaction::ViewProjections* ViewProjections() const noexcept { return _viewProjections.get(); }
    const View::ViewFrame& CurrentViewFrame() const noexcept { return _stateFrame; }
    bool HasViewFrame() const noexcept { return _hasViewFrame; }
    const View::ViewFrame& RenderedViewFrame() const noexcept { return _viewFrame; }
    // The view rig once the flattened view first needed it; null before.
    App::ViewRig* ViewRigComponent() const noexcept { return _viewRig; }
    // The display settings' component (created at start).
    App::ViewPerformance* ViewPerformance() const noexcept { return _viewPerf; }
    // Whether the flattened view is applied this frame (the rig holds camera and world root).
    bool ViewFlattenActive() const noexcept { return _viewFlattenActive; }
    // The rendered view's lambda; NaN while the flattened view is off.
    double RenderedViewLambda() const noexcept { return _viewLambda; }
    const HeightFieldAdapter& ViewHeightField() const noexcept { return _viewHeights; }
    double ViewTallestModelM() const noexcept { return _viewTallestModelM; }
    // The view's tallest model height when positive, else 0.06 m.
    double ViewStateTallestM() const noexcept;
    static bool V3ViewsActive() noexcept;
    // The ladder's lambda with the flattened view, else the raise/flatten blend.
    double ViewLambda() const noexcept;
    // How many times the view state advanced (once per frame at most).
    int64_t ViewTickCount() const noexcept { return _viewTickCount; }
    // How many times the contact arbiter's touch region was set (only on change).
    int32_t TouchRegionSetCount() const noexcept { return _touchRegionSets; }
    // The vantage-jump request: raised with the map point when the interpreter asks for one.
    using VantageJumpHandler = std::function<void(LogicalPoint)>;
    int32_t AddVantageJumpRequested(VantageJumpHandler handler);
    void RemoveVantageJumpRequested(int32_t id);
    int32_t VantageJumpHandlerCount() const noexcept { return static_cast<int32_t>(_vantageHandlers.size()); }

    // --- DIVE (GameBootstrap.Dive.cpp) -------------------------------------------------------------
    // The DIVE step of the frame: the dive amount from the view, the vantage jump, the dive rig and
    // environment, the screen frame, desk map and toasts as DIVE takes over, the entry actions, and
    // the view handed to the audio.
    void UpdateDive();
    void UpdateDiveRig(double d, View::DiveStyle style);
    // What the dive rig latches from.
    DiveRig::LatchInputs DiveLatchInputs() const;
    void DiveViewportCentre(double& cx, double& cz, bool& has) const noexcept;
    void DiveHeightField(const View::IHeightField*& field) const noexcept;
    // The handler of VantageJumpRequested: a jump only while DIVE is at rest.
    void OnVantageJump(LogicalPoint point);
    void TickVantageJump(double now, bool atRest);
    // Null before the first dive / before start.
    DiveRig* Rig() const noexcept { return _diveRig.get(); }
    App::DiveEnvironment* DiveEnvironmentComponent() const noexcept { return _diveEnv; }
    const VantageBlink& Blink() const noexcept { return _vantageBlink; }
    bool DiveAtRest() const noexcept { return _diveAtRest; }
    // Development hooks; each answers its status text.
    std::string DebugDiveAmount(float d, bool blink);
    std::string DebugVantageJump(float xLogicalM, float zLogicalM);
    std::string DebugDiveStyle(bool blink);
    std::string DebugProduct(bool v3);
    std::string DiveStatus() const;

    // --- The default product's tutorial (GameBootstrap.Tutorial.cpp) ------------------------------
    // Half-angle of the gaze cone that counts as looking at the screen, and its cosine.
    static constexpr float GazeConeDegrees = 22.0f;
    static constexpr float GazeCos = 0.92718387f;
    // Seconds the step prompt stays on the deck toast in DIVE.
    static constexpr float TutorialToastSeconds = 8.0f;
    static constexpr std::string_view TutorialDoneFooter =
        "\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again.";
    // After every battle build: the script of a tutorial battle on "tutorial-delta", else none.
    void TutorialV3OnBattleBuilt();
    // Every frame of the battle stages after the input: observe, advance, highlight.
    void TutorialV3Update();
    // True when the v3 card was shown (the table UI then shows nothing else on the card).
    bool ShowTutorialV3Card();
    void CompleteTutorialV3();
    void OnTutorialV3Advanced();
    TutorialObservationV3 ObserveTutorialV3();
    void HighlightTutorialV3(int32_t selectedUnits);
    void HideTutorialV3Highlights();
    // A script runs in the Tutorial stage and allows a skip now.
    bool TutorialSkipAvailable() const;
    bool TutorialSkipStep();
    const TutorialScriptV3* TutorialV3() const noexcept { return _tutorialV3.get(); }
    // The completion prompt's body once the tour is complete; none before.
    std::optional<std::string> TutorialV3DoneBody() const;
    // The unscaled clock in whole milliseconds.
    static int64_t NowMs() noexcept;
    bool GazeOnScreen() const;
    int32_t SelectedOwnUnits() const;
    // Counts the accepted player commands the log gained since the last read.
    void ReadExecutedCommands();
    int32_t CountStructures(Side side) const;
    // The board-local position of the beacon for a map point; false where it cannot be shown.
    bool TryBeaconAt(LogicalPoint point, Platform::Vector3& boardLocal) const;
    void HighlightCandidates(EntityType type, bool units);
    void HighlightDeckKey(TutorialKeyV3 key);
    void HideTutorialDeckKey(UI::DeckView* view);
    // The deck key that leads to a tutorial key on this deck now: the key itself, the tab that
    // shows its cameo, or the page key; None when it has none.
    static Interaction::DeckKey TutorialDeckKey(TutorialKeyV3 key, const Interaction::DeckModel& model,
                                                const Interaction::DeckLayout& layout);
    void HighlightRailKey(Interaction::RailButtonId id);
    const TutorialBeacon* BeaconV3() const noexcept { return _beaconV3.get(); }
    Interaction::DeckKey TutorialDeckSlot() const noexcept { return _tutDeckSlot; }
    const std::string& TutorialCardText() const noexcept { return _tutCardText; }
    // Development hooks; nothing in the game calls them.
    std::string DebugTutorialV3Interim(bool interim);
    std::string DebugTutorialV3Line() const;

    // --- Operations for the placement and development tools ------------------------------------
    // The accepted table calibration (what applying a placement or calibration stores); the
    // mapping follows it, for the size of the battle's map when one is loaded.
    void SetSurface(std::shared_ptr<Interaction::SurfaceCalibration> surface);
    // Resets the table placement and the calibration sampler, hides the guide, and forces the
    // calibration prompt to be rebuilt with the hint.
    void RestartCalibration(bool requireTravel, std::optional<std::string> hint);
    // The rail's recalibration: when the session takes RecalibrateRequested, pauses the clock,
    // restarts calibration with travel required, hides the board and the table UI and switches
    // the ambience off; the battle is kept.
    void OnRailRecalibrate();
    // Puts a successful calibration into play: the surface, the mapping, the board root's pose,
    // the outline, a new contact arbiter, the table's layouts, and CalibrationAccepted to the
    // session. A failed result, or one without a frame, layout or surface, is logged and ignored.
    void ApplyCalibration(const Interaction::CalibrationResult& result);
    // The hint for a refused calibration point; none for None and for lost tracking while a hand
    // is visible.
    static std::optional<std::string> CalibrationHint(Interaction::CalibrationError error, bool handVisible);
    const Interaction::ContactArbiter* Contacts() const noexcept { return _contacts.get(); }
    const CalibrationGuide* Guide() const noexcept { return _guide.get(); }
    const std::vector<Platform::SceneNode*>& CalibrationMarkers() const noexcept
    {
        return _calibrationMarkers;
    }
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
    // offerCheck: the debug tap check is still open and the prompt mentions it.
    void ShowTutorialCompletePrompt(bool offerCheck);
    void HideBeacon();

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
    // Puts the board presenter on the "World" node.
    void AttachBoardPresenter();

    // --- Battle feedback (GameBootstrap.Alerts.cpp) ------------------------------------------------
    void EventCue(const SimEvent& event);
    void UnderAttackCheck(const SimEvent& damaged);
    void IncomingShellCues();
    void AlertUpdate();
    // The world position of a map point lifted by `lift` metres on the board; not finite without
    // a presenter (a cue there is heard flat).
    Platform::Vector3 SimToWorld(LogicalPoint point, float lift) const noexcept;

    // --- Input (GameBootstrap.Input.cpp) --------------------------------------------------------
    void PalmUpdate();
    void UpdateInput(const Interaction::HandSample& left, const Interaction::HandSample& right);
    void BindBattleInput();
    void NoteCommandAccepted(const SimEvent& accepted);
    void PalmInterrupt(double now);
    // Stops the hold-charge cue with a fade (negative: the player's own).
    void StopHoldCue(float fadeSeconds);
    double LiftTime(const Interaction::InteractionFeedback& feedback) const noexcept;
    void RailResume();
    void RequestScreenSize(int32_t inches);
    void TeachLongTouches();
    const Interaction::RailButtonLayout* RailKeyAt(const Interaction::TablePoint& point,
                                                   Interaction::RailButtonLayout& scratch) const;
    void SyncCandidatesAndLasso();
    void UpdateFingerCursor(const Interaction::HandSample& left, const Interaction::HandSample& right);
    void UpdateR2Tutorial();
    void SlowSampleDiagnostics(const Interaction::HandSample& left, const Interaction::HandSample& right,
                               double now);
    void LogContactEvents() const;
    void LogRailPage(const Interaction::RailLayout& layout, Interaction::RailPage page) const;
    void LogDeckKeys();
    std::string MapPointText(const Interaction::TablePoint& point) const;

    // --- DIVE (GameBootstrap.Dive.cpp) -------------------------------------------------------------
    // Start-up: the dive environment and the dive style's store; destroy: let go of both.
    void StartDive();
    void StopDive();

    // --- View state (GameBootstrap.View.cpp) ------------------------------------------------------
    void SyncViewMapping();
    void SyncViewDeckFlag();
    void PlayLadderCues();
    void SyncViewport();
    void SyncTouchRegion();
    void LogCalibrationLine();
    void RaiseVantageJump(LogicalPoint point);

    // --- The contact rings of the late frame (GameBootstrap.Contacts.cpp) ------------------------
    void UpdateContactRings();
    void UpdateContactRing(Interaction::Handedness hand, const Interaction::HandPoseSample& sample,
                           double now);
    bool OverControl(const Interaction::TablePoint& point) const;
    // Logs a failure of one generation and scenario id once.
    void ReportBuildFailure(std::string_view scenarioId, std::string_view line, bool warning);

    // --- The deck's regions (GameBootstrap.Deck.cpp) ----------------------------------------------
    // The table rectangles of a radar picture; false (and one warning) when it is turned.
    bool TryRadarRects(const UI::RadarView* view, bool& warned, Interaction::TableRect& content,
                       Interaction::TableRect& window);
    void PlaceDeckTouchLayout();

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
    Audio::AudioCuePlayer* _audio = nullptr;
    Audio::AmbiencePlayer* _ambience = nullptr;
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
    float _lastUnderAttackAlert = -100.0f;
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
    float _approachPeakY[2] = {-std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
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

    // --- Input --------------------------------------------------------------------------------------
    std::shared_ptr<Interaction::InterpreterTuning> _interpreterTuning;
    std::unique_ptr<Interaction::CommandInterpreter> _interpreter;
    std::vector<Interaction::InteractionFeedback> _feedback;
    bool _holdCueActive = false;
    Audio::CueHandle _holdCue;
    int32_t _tutorialUnitId = 0;
    // The r2 tutorial's beacon on the board root, made with the first placement.
    std::unique_ptr<TutorialBeacon> _beacon;
    // The debug tap check of the latest placement (debug builds).
    std::unique_ptr<ContactCheck> _check;
    std::vector<int32_t> _idScratch;
    std::vector<LogicalPoint> _lassoScratch;
    std::map<std::string, double, std::less<>> _pendingAcks;
    double _gapLastUsable[2] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::quiet_NaN()};
    int32_t _gapLossesSeen[2] = {0, 0};
    int32_t _gapCount = 0;
    int32_t _gapLosses = 0;
    double _gapWorstS = 0.0;
    double _gapLoggedAt = -std::numeric_limits<double>::infinity();
    std::unique_ptr<Interaction::PalmDetector> _leftPalm;
    std::unique_ptr<Interaction::PalmDetector> _rightPalm;
    std::shared_ptr<Interaction::SurfaceCalibration> _palmSurface;
    std::unique_ptr<Interaction::PalmPanDriver> _palmDriver;
    std::shared_ptr<ViewportPanSink> _panSink;
    std::vector<Interaction::PalmEvent> _palmEvents;
    std::vector<Interaction::ContactEvent> _palmContactEvents;
    std::vector<Interaction::ContactEvent> _contactEvents;
    std::unique_ptr<TableContactFeedbackView> _tableContactFeedback;

    // --- The default product's tutorial -----------------------------------------------------------
    std::unique_ptr<TutorialScriptV3> _tutorialV3;
    // Made once on the board root with the first tutorial battle and reused by every later one.
    std::unique_ptr<TutorialBeacon> _beaconV3;
    bool _tutorialV3Interim = false;
    int32_t _tutCursor = 0;
    int32_t _tutMoves = 0;
    int32_t _tutBulwarks = 0;
    int32_t _tutRallies = 0;
    int32_t _tutStructureAttacks = 0;
    int32_t _tutEnemyStructuresAtStart = 0;
    // The step and prompt the card text was composed for (255: none).
    uint8_t _tutCardStep = 255;
    std::string_view _tutCardPrompt;
    std::string _tutCardText;
    std::string _tutDoneBody;
    double _tutCardSince = 0.0;
    bool _tutToastShown = false;
    Interaction::DeckKey _tutDeckSlot = Interaction::DeckKey::None;
    std::vector<int32_t> _tutIds;

    // --- Table UI -------------------------------------------------------------------------------------
    TableUi _ui;
    MatchStats _stats;
    MatchHints _hints;
    TickerModel _ticker;
    App::ScreenFrame* _screenFrame = nullptr;
    App::TickerView* _tickerView = nullptr;
    std::string _resultsSummary;
    bool _resultsSummaryComposed = false;
    // The hint or prompt on the card, and when its pulse restarted.
    std::string_view _hintShown;
    std::string_view _cardPromptShown;
    uint8_t _cardStep = 255;
    double _cardPulseSince = -100.0;
    std::vector<UI::RailButtonSpec> _railSpecs;
    Interaction::RailPage _railPageShown = RailPageForceRebuild;
    int32_t _railLabelKey = -1;
    // The layout drawn from, by identity: a rebuilt layout reuses the interpreter's storage but
    // always comes with a tuning of its own.
    const Interaction::RailLayout* _railLayoutShown = nullptr;
    const void* _railTuningShown = nullptr;
    Interaction::RailButtonId _lastPressed = Interaction::RailButtonId::None;
    std::array<EntityType, 3> _queueLabelType{EntityType::Core, EntityType::Core, EntityType::Core};
    std::array<bool, 3> _queueLabelSet{};
    Interaction::DeckKey _deckPressedShown = Interaction::DeckKey::None;
    bool _railHiddenShown = false;
    const Interaction::DeckLayout* _deckLoggedLayout = nullptr;
    int32_t _deckLoggedPage = -1;
    bool _deckLoggedPowers = false;

    // --- The command deck, its radar and the desk map -------------------------------------------
    UI::DeckView* _deckFull = nullptr;
    std::shared_ptr<const Interaction::DeckLayout> _deckFullLayout;
    // A fresh layout not yet given to the view.
    bool _deckFullLayoutFresh = false;
    Interaction::DeckModel _deckModel;
    Interaction::DeckController _deckController;
    std::vector<int32_t> _deckSelection;
    const ISimulationView* _deckSim = nullptr;
    bool _deckFullWanted = false;
    float _deckFullScreenWidthM = 0.886f;
    bool _hasContainedDeck = false;
    bool _compactDeck = false;
    Interaction::TableRect _containedDeckRect;
    Interaction::RadarPlot _radarPlot{Interaction::RadarPlot::DefaultCapacity};
    UI::RadarView* _deckRadar = nullptr;
    UI::DeskMapView* _deskMap = nullptr;
    const ScenarioDef* _radarScenario = nullptr;
    Platform::Texture2D* _radarChart = nullptr;
    std::unique_ptr<Platform::Texture2D> _radarChartOwned;
    int32_t _radarEventTick = -1;
    bool _deskMapShown = false;
    std::shared_ptr<const Interaction::DeckLayout> _deckTouchLayout;
    // Each misaligned picture is warned about once per run.
    bool _radarAlignWarned = false;
    bool _deskMapAlignWarned = false;
    bool _deckAlignWarned = false;
    XR::ClockworkHandAdornment* _clockworkAdornment = nullptr;

    // --- View state ---------------------------------------------------------------------------------
    App::ViewRig* _viewRig = nullptr;
    App::ViewPerformance* _viewPerf = nullptr;
    // The view (or 255 while moving) the probe's context was last written for.
    int32_t _perfContextKey = std::numeric_limits<int32_t>::min();
    View::ViewFrame _viewFrame;
    double _viewLambda = std::numeric_limits<double>::quiet_NaN();
    bool _viewFlattenActive = false;
    bool _viewFromState = false;
    HeightFieldAdapter _viewHeights;
    double _viewTallestModelM = 0.0;
    const void* _viewHeightsSource = nullptr;
    View::ViewLadder _ladder{View::ViewTarget::Screen};
    std::unique_ptr<View::MapViewport> _viewport;
    std::unique_ptr<Interaction::ViewProjections> _viewProjections;
    View::ViewFrame _stateFrame;
    bool _hasViewFrame = false;
    int32_t _viewTickFrame = -1;
    int64_t _viewTickCount = 0;
    int32_t _touchRegionSets = 0;
    int32_t _viewGeneration = -1;
    const Interaction::BoardLayout* _viewLoggedLayout = nullptr;
    bool _inputTuningLogged = false;
    bool _deckAutoShown = false;
    double _viewDebugLambda = std::numeric_limits<double>::quiet_NaN();
    double _viewThetaDeg = std::numeric_limits<double>::quiet_NaN();
    double _viewLrMm = std::numeric_limits<double>::quiet_NaN();
    double _viewDebugCentreX = std::numeric_limits<double>::quiet_NaN();
    double _viewDebugCentreZ = std::numeric_limits<double>::quiet_NaN();
    double _viewDebugZeta = std::numeric_limits<double>::quiet_NaN();
    std::optional<bool> _viewFlagAtStart;
    std::optional<std::string> _viewScenarioOverride;
    bool _viewD24 = false;
    std::vector<std::pair<int32_t, VantageJumpHandler>> _vantageHandlers;
    int32_t _nextVantageHandler = 0;
    int32_t _vantageSubscription = -1;

    // --- DIVE ---------------------------------------------------------------------------------------
    double _diveDebugD = std::numeric_limits<double>::quiet_NaN();
    View::DiveStyle _diveDebugStyle = View::DiveStyle::Swoop;
    bool _diveDriven = false;
    std::unique_ptr<DiveRig> _diveRig;
    VantageBlink _vantageBlink;
    int32_t _vantageJumpFrame = -1;
    bool _diveAtRest = false;
    App::DiveEnvironment* _diveEnv = nullptr;
};

} // namespace Duskvane::App
