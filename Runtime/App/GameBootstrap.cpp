/*
 * Starts the game, runs its frame and reacts to headset and focus events, while most of the work
 * sits in methods defined elsewhere in the class. Start builds the nodes and components in
 * dependency order, then starts the session and subscribes. Update reads both hands once, lets
 * tracking signal the session, does the work of the current stage, and then steps the view and
 * draws from it. The session's stage is the shared state that steers nearly everything here, and
 * it changes through signals that the session may refuse. Headset and focus callbacks arrive
 * between these steps and may pause the clock or send the player back to calibration.
 */
#include "App/GameBootstrap.h"

#include "App/ViewPerformance.h"

#include "App/AppMath.h"
#include "App/BoardDebugOutline.h"
#include "App/DeskMapPlacement.h"
#include "App/GameBootstrap.PlacementLink.h"
#include "App/GiftLoader.h"
#include "App/PlacementView.h"
#include "App/TableContactFeedbackView.h"
#include "Audio/AmbiencePlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Audio/CueIds.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "UI/DeckView.h"
#include "UI/DeskMapView.h"
#include "View/ViewFeatures.h"
#include "XR/HandOcclusionMask.h"
#include "XR/SceneTableSource.h"

#include <cmath>

namespace Duskvane::App
{

using Interaction::Handedness;

// Defaulted here and not in the header because members such as the placement view and link are
// held by unique_ptr to types the header only forward-declares; deleting them needs the full
// definitions included above.
GameBootstrap::~GameBootstrap() = default;

// The pan sink is made here, so it exists before any palm driver could need it. The editor gets
// its own backlog figure of 200 ticks for the clock's diagnostics.
GameBootstrap::GameBootstrap()
    : _view(View::ViewState::Surface, 0.65, 0.2),
      _clock(20, SimulationClock::DefaultMaxTicksPerAdvance,
             Platform::Application::IsEditor() ? 200 : SimulationClock::DefaultDiagnosticBacklogTicks),
      _alerts(Side::Player), _panSink(std::make_shared<ViewportPanSink>())
{
    // Capacity only: the lists start empty and may still grow past these counts. Reserving up
    // front spares reallocations in lists that are refilled during play.
    _railSpecs.reserve(24);
    _feedback.reserve(16);
    _idScratch.reserve(16);
    _lassoScratch.reserve(64);
    _palmEvents.reserve(8);
    _palmContactEvents.reserve(4);
    _contactEvents.reserve(16);
    _deckSelection.reserve(64);
    _tutIds.reserve(64);
}

// The switch is read on every call and not latched at start, so the answer follows it if it is
// changed during a run.
bool GameBootstrap::V3AlertsActive() noexcept
{
    return View::ViewFeatures::ScreenFlatten();
}

// Call this before Start, which copies the hand source and chooses the head from the rig only
// once. Both pointers are borrowed, so their objects must outlive this component.
void GameBootstrap::Configure(Interaction::IHandPoseSource* handSource, Platform::CameraRig* rig)
{
    handSourceBehaviour = handSource;
    cameraRig = rig;
}

// Dereferences without a check, so a call before Start is valid only if the resources were set by
// hand.
const Platform::Resources& GameBootstrap::GameResources() const
{
    // Set by Start at the latest.
    return *resources;
}

// The fallback is resolved on each call and never stored, so preferences stays null when none were
// configured.
Platform::Preferences& GameBootstrap::GamePreferences() const
{
    return preferences != nullptr ? *preferences : Platform::Preferences::Shared();
}

// --- Start-up -------------------------------------------------------------------------------------

void GameBootstrap::Start()
{
    // The resources of the whole run are the ones in place when the game starts.
    if (resources == nullptr)
    {
        // This comes first because the gift loader, the cue player and the ambience below all take
        // their resources from this pointer.
        resources = Platform::Resources::Default();
    }
    // 1. The hand source: the configured one, else one beside the bootstrap.
    _hands = handSourceBehaviour != nullptr ? handSourceBehaviour
                                            : Node().GetComponent<Interaction::IHandPoseSource>();
    // 2. The head.
    FindHead();
    // 3. Verbose diagnostics in debug builds.
    _logContacts = Platform::Application::IsDebugBuild();
    // 4. The prompt card.
    Platform::SceneNode* promptNode = GetScene().CreateNode("PromptPanel");
    _prompt = promptNode->AddComponent<PromptPanel>();
    // Needs the head, so FindHead has to run earlier.
    _prompt->Initialize(_head);
    // 5. The saved-table lookup of the four-corner placement.
    if (View::ViewFeatures::ScreenFlatten())
    {
        // Stays null when the flattened view is off at start, which is why the three-point path in
        // StageWork tests it before cancelling.
        _sceneTable = Node().AddComponent<XR::SceneTableSource>();
        _sceneTable->Initialize(cameraRig);
        _sceneTable->BeginStartupQuery();
    }
    // 6. The table UI.
    _ui.DeskMapToastFootV = [](const Interaction::BoardLayout& layout, float scale) -> std::optional<double>
    {
        // The map's outer size is scaled first, then placed on the screen's rectangle; the toast's
        // foot follows from that rectangle, so it moves with both the layout and the scale.
        const Platform::Vector2 outer = UI::DeskMapView::OuterSize();
        return DeskMapPlacement::ToastFootV(
            DeskMapPlacement::MapRect(ScreenRect(layout), outer.x * scale, outer.y * scale));
    };
    _ui.Build(GetScene());
    // 7. The board root, inactive until a placement is applied, with the presenter's world.
    _boardRoot = GetScene().CreateNode("Board");
    // While the root is inactive, ViewUpdate takes its early exit and keeps the flattened view
    // off.
    _boardRoot->SetActive(false);
    _outline = GetScene().CreateNode("DebugOutline", _boardRoot)->AddComponent<BoardDebugOutline>();
    // Must exist before the next call, which puts the presenter on this node.
    _worldRoot = GetScene().CreateNode("World", _boardRoot);
    AttachBoardPresenter();
    // 8. The cue player, built at once from the game's resources.
    _audio = Node().AddComponent<Audio::AudioCuePlayer>();
    _audio->resources = resources;
    _audio->EnsureInitialised();
    // 9. The ambience beds, silent until a table is placed.
    _ambience = GetScene().CreateNode("Ambience")->AddComponent<Audio::AmbiencePlayer>();
    _ambience->resources = resources;
    _ambience->Initialize();
    // 10. The performance probe, in debug builds only.
    if (Platform::Application::IsDebugBuild())
    {
        // In release builds the probe stays null, and UpdateViewPerformance then returns before
        // composing any context text.
        _perf = Node().AddComponent<PerfProbe>();
    }
    // 11. The display settings of the views.
    _viewPerf = Node().AddComponent<App::ViewPerformance>();
    // 12. The DIVE surroundings, and the dive style's store.
    StartDive();
    // 14. The hand occlusion mask.
    _occlusion = Node().AddComponent<XR::HandOcclusionMask>();
    _occlusion->Configure(cameraRig);
    // 15. The three-point calibration sampler.
    _calibration = std::make_unique<Interaction::CalibrationSampler>(Interaction::Vec3d(0.0, 1.0, 0.0));
    _guide = std::make_unique<CalibrationGuide>(GetScene());
    // 16. The gift.
    LoadGift();
    // 17.
    _bootTime = Platform::Time::UnscaledTimeAsDouble();
    // 18. Release builds honour a completed tutorial; debug builds always start with it.
    if (!Platform::Application::IsDebugBuild() && GamePreferences().GetInt(TutorialDonePref, 0) == 1)
    {
        // Has to precede the session's start below. A missing preference reads as 0, so a first
        // run still gets the tutorial.
        _session.MarkTutorialDone();
    }
    // 19.
    _session.Start();
    // 20.
    Subscribe();
    // The id is kept because the handler captures this object; OnDestroy removes it again.
    _vantageSubscription = AddVantageJumpRequested([this](LogicalPoint point) { OnVantageJump(point); });
    // 21.
    std::string line = "[Duskvane] Boot: provider=";
    // A missing hand source is reported as "provider=none synthetic=False" and is not fatal here,
    // but Update then does nothing.
    line += _hands != nullptr ? _hands->ProviderName() : std::string("none");
    line += " synthetic=";
    line += _hands != nullptr && _hands->IsSynthetic() ? "True" : "False";
    Platform::Log::Info(line);
    LogStageChange();
}

// Tries the sources in order and always leaves a head set, so later code can use it without a null
// test.
void GameBootstrap::FindHead()
{
    if (cameraRig != nullptr)
    {
        // The rig supplies poses and not a node, so a node of our own mirrors it. It is posed at
        // once because the prompt card is initialised with it before the first Update.
        _head = GetScene().CreateNode("CenterEye");
        _head->SetPose(cameraRig->CenterEyePosition(), cameraRig->CenterEyeRotation());
        _headFollowsRig = true;
        return;
    }
    if (Platform::Camera* camera = Platform::Camera::Main())
    {
        _head = &camera->Node();
        return;
    }
    _head = &Node();
}

// A gift that fails to load is only logged, and the game goes on without one. Later code asks Ok()
// before greeting, so the cleared texts are not shown.
void GameBootstrap::LoadGift()
{
    _gift = GiftLoader::Load(GameResources());
    if (!_gift.Ok())
    {
        _giftTitle.clear();
        _giftBody.clear();
        std::string line = "[Gift] ignored: ";
        for (std::size_t i = 0; i < _gift.Errors.size(); ++i)
        {
            // Joins the errors on one line: two errors A and B give "[Gift] ignored: A; B".
            line += i == 0 ? "" : "; ";
            line += _gift.Errors[i];
        }
        Platform::Log::Warning(line);
        return;
    }
    const GiftManifestData& gift = *_gift.Data;
    _giftTitle = "A gift for " + GiftManifest::Display(gift.recipient_label);
    _giftBody = GiftManifest::Display(gift.dedication);
    Platform::Log::Info("[Gift] id=" + gift.gift_id + " scenario=" + gift.scenario_id +
                        " seed=" + std::to_string(gift.seed) + " difficulty=" + ToString(gift.difficulty));
}

// Without a headset runtime both flags stay false. The display may be absent separately, so the
// recentre subscription has a flag of its own.
void GameBootstrap::Subscribe()
{
    Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current();
    if (headset == nullptr)
    {
        return;
    }
    _unmountedSubscription = headset->SubscribeUnmounted([this] { OnHmdUnmounted(); });
    _mountedSubscription = headset->SubscribeMounted([this] { OnHmdMounted(); });
    _subscribed = true;
    if (Platform::HeadsetDisplay* display = headset->Display())
    {
        _recenteredSubscription = display->SubscribeRecentered([this] { OnRecentered(); });
        _recenterSubscribed = true;
    }
}

// Each flag is cleared once its handlers are dropped, so a second call does nothing.
void GameBootstrap::Unsubscribe()
{
    Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current();
    if (headset == nullptr)
    {
        return;
    }
    if (_subscribed)
    {
        headset->UnsubscribeUnmounted(_unmountedSubscription);
        headset->UnsubscribeMounted(_mountedSubscription);
        _subscribed = false;
    }
    if (_recenterSubscribed)
    {
        if (Platform::HeadsetDisplay* display = headset->Display())
        {
            display->UnsubscribeRecentered(_recenteredSubscription);
        }
        _recenterSubscribed = false;
    }
}

// --- The frame ------------------------------------------------------------------------------------

void GameBootstrap::Update()
{
    // Without a hand source the whole frame is skipped, including the view, the board and the
    // stage log.
    if (_hands == nullptr)
    {
        return;
    }
    if (_headFollowsRig && cameraRig != nullptr)
    {
        // Refreshed before anything else so that the stage work below sees this frame's head pose.
        _head->SetPose(cameraRig->CenterEyePosition(), cameraRig->CenterEyeRotation());
    }
    // The same unscaled clock that stamped the boot time, so the two can be subtracted in
    // TrackHands.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    const float delta = Platform::Time::UnscaledDeltaTime();

    const Interaction::HandPoseSample leftSample = _hands->Left();
    const Interaction::HandPoseSample rightSample = _hands->Right();
    const Interaction::HandSample left = AppMath::ToHandSample(leftSample, Handedness::Left);
    const Interaction::HandSample right = AppMath::ToHandSample(rightSample, Handedness::Right);

    // Runs before the stage work, so a stage change signalled by the hands already takes effect in
    // this frame.
    TrackHands(left.Tracked || right.Tracked, now);
    StageWork(left, right, delta);
    // Hides the tap check outside its own stage; StageWork shows it again while that stage lasts.
    if (_check != nullptr && _session.Stage() != SessionStage::TutorialComplete)
    {
        _check->SetVisible(false);
    }

    // Read again after the stage work, which may have moved the session on.
    const SessionStage stage = _session.Stage();
    const bool greets = _gift.Ok();
    _prompt->SetGlobeVisible((stage == SessionStage::AwaitingHands && greets) ||
                             stage == SessionStage::Results);

    // Stepped before ViewUpdate, whose fallback frame takes its lambda from this transition's
    // blend.
    _view.Update(delta);
    UpdateViewPerformance();
    if (_view.ConsumeStarted())
    {
        PlayModeCue(_view.Target() == View::ViewState::Raised ? Audio::CueIds::ModeRaise
                                                              : Audio::CueIds::ModeFlatten);
    }
    ViewUpdate();
    UpdateDive();
    RenderBoard();
    DeckUpdate();
    UpdateClockworkHandAdornment();
    // Comes last, so several changes within one frame give a single line from the first stage to
    // the final one.
    LogStageChange();
}

// Compares with the pair logged last, which starts as Boot without an overlay. An overlay is
// appended after a slash on its own side of the arrow only.
void GameBootstrap::LogStageChange()
{
    if (_session.Stage() == _loggedStage && _session.Overlay() == _loggedOverlay)
    {
        return;
    }
    std::string line = "[Duskvane] Stage " + ToString(_loggedStage);
    if (_loggedOverlay != SessionOverlay::None)
    {
        line += "/" + ToString(_loggedOverlay);
    }
    line += " -> " + ToString(_session.Stage());
    if (_session.Overlay() != SessionOverlay::None)
    {
        line += "/" + ToString(_session.Overlay());
    }
    Platform::Log::Info(line);
    _loggedStage = _session.Stage();
    _loggedOverlay = _session.Overlay();
}

// Turns per-frame tracking into session signals. A short dropout is ignored: with hands lost at
// 10.0 s, nothing happens at 10.2 s, but at 10.4 s the gap exceeds 0.3 s and HandsLost is sent. A
// negative start time means no loss is running.
void GameBootstrap::TrackHands(bool anyTracked, double now)
{
    if (anyTracked)
    {
        _handsLostSince = -1.0;
        if (_session.Stage() != SessionStage::AwaitingHands)
        {
            if (!_session.HandsTracked())
            {
                _session.Signal(SessionSignal::HandsRecovered);
            }
            return;
        }
        // Keeps the greeting readable: hands seen 2 s after boot still wait until 6 s have passed.
        // Without a gift the signal goes out at once.
        if (_gift.Ok() && now - _bootTime < GiftGreetingSeconds)
        {
            return;
        }
        _session.Signal(SessionSignal::HandsAvailable);
        return;
    }
    if (_handsLostSince < 0.0)
    {
        _handsLostSince = now;
    }
    // Asking the session as well stops the signal from repeating once it has recorded the loss.
    if (now - _handsLostSince > HandsLostSeconds && _session.HandsTracked())
    {
        _session.Signal(SessionSignal::HandsLost);
    }
}

void GameBootstrap::StageWork(const Interaction::HandSample& left, const Interaction::HandSample& right,
                              float delta)
{
    // The stage is evaluated once, so a change made inside a case gets its own work only in the
    // next frame.
    switch (_session.Stage())
    {
    case SessionStage::Boot:
        return;
    case SessionStage::AwaitingHands:
        if (_gift.Ok())
        {
            // Composed once and kept; the fixed instructions make it non-empty even if the
            // dedication is blank.
            if (_giftPrompt.empty())
            {
                _giftPrompt =
                    _giftBody + "\n\nHold your hands in front of you to begin.\nControllers are not used.";
            }
            _prompt->Show(_giftTitle, _giftPrompt);
        }
        else
        {
            _prompt->Show("Show your hands", "Hold your hands in front of you.\nControllers are not used.");
        }
        return;
    case SessionStage::Calibrating:
        if (View::ViewFeatures::ScreenFlatten())
        {
            // A filled seam replaces the built-in placement entirely; the two never both run in a
            // frame.
            if (_seams.Placement.UpdatePlacement)
            {
                _seams.Placement.UpdatePlacement();
            }
            else
            {
                UpdatePlacement();
            }
        }
        else
        {
            // The view switch may have been turned off during a placement, so whatever the
            // four-corner path left open is closed before the three-point path runs.
            HidePlacementPanel();
            CancelPlacementGesture();
            if (_sceneTable != nullptr)
            {
                _sceneTable->Cancel();
            }
            _calibration->Tuning()->V3ScreenSizes = false;
            _calibration->Tuning()->ScreenSizeOverrideInches = 0;
            if (_seams.Placement.UpdateCalibration)
            {
                _seams.Placement.UpdateCalibration(left, right);
            }
            else
            {
                UpdateCalibration(left, right);
            }
        }
        return;
    case SessionStage::Tutorial:
    case SessionStage::Match:
        // The order matters: the battle is ensured before input can send it commands, it steps
        // after the input, and the table UI comes last to show the result.
        EnsureBattle();
        PalmUpdate();
        UpdateInput(left, right);
        TutorialV3Update();
        StepBattle(delta);
        ShowOverlayPrompt();
        UpdateTableUi();
        return;
    case SessionStage::TutorialComplete:
    {
        UpdateInput(left, right);
        UpdateTableUi();
        // The optional tap check: offered on the prompt until its summary has been logged.
        const bool checkOpen = _check != nullptr && !_check->Complete;
        // The open state was read before the check consumes this frame's contacts, so the prompt
        // still offers the check in the frame that completes it.
        if (_check != nullptr)
        {
            _check->SetVisible(true);
            _check->Consume(_contactEvents);
        }
        ShowTutorialCompletePrompt(checkOpen);
        return;
    }
    case SessionStage::Results:
        UpdateInput(left, right);
        UpdateTableUi();
        ShowResultsPrompt();
        return;
    }
}

// --- Events ---------------------------------------------------------------------------------------

void GameBootstrap::LoseFocus()
{
    InterruptPlacement();
    // Placement is interrupted in any case, but the clock pauses only if the session accepts the
    // signal.
    if (_session.Signal(SessionSignal::FocusLost))
    {
        _clock.Pause();
    }
}

void GameBootstrap::OnHmdUnmounted()
{
    _placementHeadMounted = false;
    LoseFocus();
}

// Only notes the headset's return; it neither resumes the clock nor signals the session.
void GameBootstrap::OnHmdMounted()
{
    _placementHeadMounted = true;
}

void GameBootstrap::OnApplicationFocus(bool focused)
{
    // In the editor, focus changes whenever another window is clicked, and that must not interrupt
    // play.
    if (Platform::Application::IsEditor())
    {
        return;
    }
    _placementAppFocused = focused;
    if (!focused)
    {
        LoseFocus();
    }
}

// Recentring shifts the tracking space, so a stored table pose no longer matches the real table. A
// calibration in progress restarts with a hint; without an accepted surface there is nothing to
// invalidate.
void GameBootstrap::OnRecentered()
{
    if (_session.Stage() == SessionStage::Calibrating)
    {
        RestartCalibration(false, std::string("View recentred - start again at the near-left corner."));
        return;
    }
    if (_surface == nullptr)
    {
        return;
    }
    Platform::Log::Info("[Duskvane] Recenter detected: board hidden, recalibration required");
    // If the session refuses the signal, the clock, board and table UI are left as they are.
    if (_session.Signal(SessionSignal::RecenterDetected))
    {
        _clock.Pause();
        RestartCalibration(false, std::nullopt);
        _boardRoot->SetActive(false);
        _ui.SetVisible(false);
        if (_ambience != nullptr)
        {
            _ambience->SetActive(false);
        }
    }
}

void GameBootstrap::OnDestroy()
{
    DestroyClockworkHandAdornment();
    _tableContactFeedback.reset();
    // Ids count up from 0, so 0 is a valid subscription and -1 stands for none.
    if (_vantageSubscription >= 0)
    {
        RemoveVantageJumpRequested(_vantageSubscription);
        _vantageSubscription = -1;
    }
    DestroyPlacement();
    Unsubscribe();
    StopDive();
}

// --- Operations -----------------------------------------------------------------------------------

void GameBootstrap::SetSurface(std::shared_ptr<Interaction::SurfaceCalibration> surface)
{
    _surface = std::move(surface);
    if (_surface == nullptr)
    {
        // The mapping is dropped along with the surface, so it cannot describe a table that is
        // gone.
        _mapping.reset();
        return;
    }
    // With a scenario loaded the mapping uses that map's size in millimetres, otherwise the
    // surface's own. It is computed only here, so a scenario set later does not change it by
    // itself.
    _mapping = _scenario != nullptr ? std::make_shared<const Interaction::BoardMapping>(
                                          _surface->Layout(), _scenario->WidthMm(), _scenario->DepthMm())
                                    : _surface->Mapping();
}

void GameBootstrap::RestartCalibration(bool requireTravel, std::optional<std::string> hint)
{
    ResetPlacement();
    if (_calibration != nullptr)
    {
        _calibration->Restart();
    }
    DestroyMarkers();
    if (_guide != nullptr)
    {
        _guide->Hide();
    }
    _calibrationNeedsTravel = requireTravel;
    // Forgets where each hand started, so travel is measured afresh.
    _travelStartKnown[0] = false;
    _travelStartKnown[1] = false;
    _belowPointZeroSince = -1.0;
    // Passing no hint also clears an older one.
    _calibrationHint = std::move(hint);
    _promptKey = std::numeric_limits<int32_t>::min();
}

RejectReason GameBootstrap::DevMove(int32_t entityId, int32_t xMm, int32_t zMm)
{
    if (_sim == nullptr)
    {
        return RejectReason::MatchOver;
    }
    // Counted up even when the battle rejects the move, so each command gets its own id: "dev-1",
    // then "dev-2".
    ++_devSequence;
    const int32_t ids[1] = {entityId};
    return _sim->Submit(GameCommand::Move("dev-" + std::to_string(_devSequence), Issuer::Test, _devSequence,
                                          _sim->Tick(), ids, LogicalPoint(xMm, zMm)));
}

RejectReason GameBootstrap::BattleSink::Submit(std::shared_ptr<const GameCommand> command)
{
    // The target is a borrowed pointer, so it must be cleared or replaced before the battle it
    // points to is destroyed.
    return Target != nullptr ? Target->Submit(std::move(command)) : RejectReason::MatchOver;
}

} // namespace Duskvane::App
