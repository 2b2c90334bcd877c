// Table input of the battle stages: flat palms pan the map viewport, fingertip touches go
// through the contact arbiter into the command interpreter with the frame's context, and the
// interpreter's feedback comes back as cues, toasts, board highlights, session signals, view
// requests and viewport jumps. Also the pause and resume paths, the screen-size request, the
// command latency, the r2 tutorial's observation and the contact diagnostics.

#include "App/GameBootstrap.h"
#include "App/AppMath.h"
#include "Audio/AmbiencePlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Audio/CueIds.h"

#include "Contracts/Text.h"
#include "Interaction/Calibration/CalibrationSolver.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Command/HoverProbe.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Command/InteractionContext.h"
#include "Interaction/Contact/ContactEnums.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "UI/ToastView.h"
#include "View/ViewFeatures.h"

#include <cmath>
#include <limits>

namespace Duskvane::App
{

using Interaction::ContactClassification;
using Interaction::ContactEvent;
using Interaction::ContactEventType;
using Interaction::FeedbackKind;
using Interaction::Handedness;
using Interaction::InteractionFeedback;
using Interaction::ModalKind;

namespace
{

// Turns hand samples into battle commands and carries the interpreter's answers to sound, toasts,
// board, session and views. PalmUpdate feeds the palm detectors and leaves the resulting contact
// events in _palmContactEvents; UpdateInput takes them over, adds the fingertip events, builds the
// context, runs the interpreter and passes its feedback to HandleFeedback. PalmUpdate therefore
// has to run first in a frame, or its events arrive one frame late. The event, feedback and id
// vectors are scratch storage, refilled on use. Pausing and resuming ask the session first, and
// the clock follows only when the signal is accepted.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double HoverMaxHeightM = 0.06;
constexpr double ToastSeconds = 2.0;
constexpr double GapLogWindowS = 5.0;
// Compared word for word with the interpreter's rejection text in HandleFeedback. If the two
// wordings drift apart, a board tap outside a battle gets the deny cue and the raw text instead of
// the hint on how to start.
constexpr std::string_view PausedRejection = "Paused - tap Resume to continue";

bool BattleStage(SessionStage stage) noexcept
{
    // Results and TutorialComplete are not battle stages, so UpdateInput reports them to the
    // interpreter as paused.
    return stage == SessionStage::Tutorial || stage == SessionStage::Match;
}

} // namespace

// Ordered comparisons with NaN are false, so a containment test of the form min <= x && x <= max
// holds for no point. PalmUpdate passes this as the active area when no palm may pan.
const Interaction::TableRect GameBootstrap::NoPalmRect{NaN, NaN, NaN, NaN};

// --- The pan sink -----------------------------------------------------------------------------------

void GameBootstrap::ViewportPanSink::BeginPan(double u, double v, double t)
{
    // PalmUpdate sets Viewport just before it runs the pan driver. Without a viewport the pan
    // calls do nothing.
    if (Viewport != nullptr)
    {
        Viewport->BeginPan(u, v, t);
    }
}

void GameBootstrap::ViewportPanSink::UpdatePan(double u, double v, double t)
{
    if (Viewport != nullptr)
    {
        Viewport->UpdatePan(u, v, t);
    }
}

void GameBootstrap::ViewportPanSink::EndPan(double u, double v, double t)
{
    if (Viewport != nullptr)
    {
        Viewport->EndPan(u, v, t);
    }
}

// --- Attaching ----------------------------------------------------------------------------------------

void GameBootstrap::AttachContacts(Handedness dominantHand)
{
    if (_surface == nullptr)
    {
        return;
    }
    // The interpreter holds a raw pointer to the arbiter, so AttachInterpreter has to follow at
    // once: until it calls SetArbiter, an existing interpreter still points at the arbiter
    // replaced here.
    _contacts = std::make_shared<Interaction::ContactArbiter>(_surface);
    AttachInterpreter(dominantHand);
}

void GameBootstrap::AttachInterpreter(Handedness dominantHand)
{
    const bool first = _interpreter == nullptr;
    if (first)
    {
        // The sink lives as long as the component; the interpreter only borrows it.
        std::shared_ptr<Interaction::ICommandSink> sink(std::shared_ptr<void>(), &_sink);
        // The tuning is shared with the interpreter and kept here too, which lets
        // DebugInputGestures change it while the interpreter runs.
        _interpreterTuning = std::make_shared<Interaction::InterpreterTuning>();
        _interpreter = std::make_unique<Interaction::CommandInterpreter>(std::move(sink), _interpreterTuning,
                                                                         _contacts.get(), 0);
    }
    else
    {
        // Selection, sequence and the open modal survive a new placement.
        _interpreter->SetArbiter(_contacts.get());
    }
    _interpreter->SetDominantHand(dominantHand);
    ForceRailRebuild();
    // Made on the first attachment only, and it needs the board root as its parent. The code that
    // shows or hides the beacon accepts a missing one.
    if (first && _beacon == nullptr && _boardRoot != nullptr)
    {
        _beacon = std::make_unique<TutorialBeacon>(*_boardRoot, true, "TutorialBeacon");
    }
}

void GameBootstrap::BindBattleInput()
{
    // The sink borrows the simulation, so this must run again whenever _sim is replaced. _sim must
    // not be null here, as it is used without a test below.
    _sink.Target = _sim.get();
    // Lift times noted for an earlier battle must not be matched with command ids of the new one.
    _pendingAcks.clear();
    _tutorialUnitId = 0;
    const int32_t count = _sim->EntityCount();
    // The tutorial's unit is the first player Skimmer in index order. With none, the id stays 0,
    // which the tutorial code reads as "no unit".
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView entity = _sim->GetEntityByIndex(i);
        if (entity.Side == Side::Player && entity.Type == EntityType::Skimmer)
        {
            _tutorialUnitId = entity.Id;
            break;
        }
    }
    ForceRailRebuild();
}

const Interaction::PalmDetector* GameBootstrap::GetPalmDetector(Handedness hand) const noexcept
{
    // Null for any other handedness, and also for both hands until PalmUpdate has made the
    // detectors.
    return hand == Handedness::Left    ? _leftPalm.get()
           : hand == Handedness::Right ? _rightPalm.get()
                                       : nullptr;
}

bool GameBootstrap::WasPalmSince(Handedness hand, double time) const noexcept
{
    // With palm panning off, old detector state is not consulted, so TeachLongTouches treats no
    // touch as a palm.
    if (!View::ViewFeatures::PalmPan())
    {
        return false;
    }
    const Interaction::PalmDetector* palm = GetPalmDetector(hand);
    return palm != nullptr && palm->WasPalmLikeSince(time);
}

// --- Palm panning -------------------------------------------------------------------------------------

void GameBootstrap::PalmUpdate()
{
    ViewStateTick();
    // Events that UpdateInput did not collect are dropped here instead of being delivered late.
    _palmContactEvents.clear();
    const double now = Platform::Time::UnscaledTimeAsDouble();
    if (!View::ViewFeatures::PalmPan() || _viewport == nullptr || _hands == nullptr || _surface == nullptr ||
        _contacts == nullptr || _interpreter == nullptr)
    {
        // Panning can become unavailable in the middle of a gesture, for example when the feature
        // is switched off. A running pan is reset, and both hands are reported as not engaged so
        // that the last engagement doesn't linger in the arbiter.
        if (_palmDriver != nullptr && _palmDriver->IsPanning())
        {
            _palmDriver->Reset(now);
        }
        if (_contacts != nullptr && _leftPalm != nullptr)
        {
            _contacts->SetPalmEngaged(Handedness::Left, false, NaN, nullptr);
            _contacts->SetPalmEngaged(Handedness::Right, false, NaN, nullptr);
        }
        return;
    }

    // 1. The palm objects, made once; a new surface re-calibrates them.
    if (_palmDriver == nullptr)
    {
        _palmDriver = std::make_unique<Interaction::PalmPanDriver>(_panSink);
    }
    // Both detectors are made together, so a test of _leftPalm answers for the right one as well,
    // here and in PalmInterrupt.
    if (_leftPalm == nullptr)
    {
        _leftPalm = std::make_unique<Interaction::PalmDetector>(Handedness::Left, _surface);
        _rightPalm = std::make_unique<Interaction::PalmDetector>(Handedness::Right, _surface);
        _palmSurface = _surface;
    }
    else if (_palmSurface != _surface)
    {
        // A pan begun on the old surface has table coordinates that mean nothing on the new one.
        // Events raised by the calibration change are cleared before the driver could see them, so
        // it is the Reset that ends the pan.
        _palmEvents.clear();
        _leftPalm->SetCalibration(_surface, &_palmEvents);
        _rightPalm->SetCalibration(_surface, &_palmEvents);
        _palmSurface = _surface;
        _palmDriver->Reset(now);
    }

    // 2. No palm engages while a targeting modal waits for a fingertip.
    const bool targeting = _interpreter->TargetingModalOpen();
    // Set before the hands are synced below, so that the arbiter already knows of the modal when
    // it takes this frame's palm state.
    _contacts->SetTargetingModal(targeting);

    // 3. No panning while the view changes or stands in DIVE.
    const bool changing = View::ViewFeatures::ScreenFlatten()
                              ? _ladder.IsMoving() || _ladder.Target() == View::ViewTarget::Dive
                              : _view.IsMoving();
    const Interaction::TableRect active = changing ? NoPalmRect : _surface->Layout()->BoardRect();

    // 4. Right hand first, then left.
    _palmEvents.clear();
    const Interaction::HandPose right = AppMath::ToHandPose(_hands->Right(), Handedness::Right);
    _rightPalm->Feed(right, active, &_palmEvents);
    // Each sync follows the feed of the same hand, so the arbiter gets the palm state of this
    // frame. The contact events it raises wait in _palmContactEvents for UpdateInput.
    _contacts->SyncPalm(_rightPalm.get(), &_palmContactEvents);
    const Interaction::HandPose left = AppMath::ToHandPose(_hands->Left(), Handedness::Left);
    _leftPalm->Feed(left, active, &_palmEvents);
    _contacts->SyncPalm(_leftPalm.get(), &_palmContactEvents);

    // 5.
    const bool frozen = Interaction::PalmPanDriver::FrozenAfterPalmSync(_contacts.get(), _viewport.get());
    // The sink's pointer is refreshed before the driver runs, because the driver pans through the
    // sink and the viewport may have been replaced since the last frame.
    _panSink->Viewport = _viewport.get();
    _palmDriver->Update(&_palmEvents, frozen, targeting, now);

    // 6.
    if (_logContacts)
    {
        for (const Interaction::PalmEvent& e : _palmEvents)
        {
            // Moves are left out because they would fill the log during a pan.
            if (e.Type != Interaction::PalmEventType::Move)
            {
                Platform::Log::Info("[Palm] " + e.ToString());
            }
        }
    }
}

void GameBootstrap::PalmInterrupt(double now)
{
    if (_leftPalm == nullptr)
    {
        return;
    }
    _palmEvents.clear();
    // The events of the interruption are thrown away; the driver learns of it through Reset, so no
    // pan goes on with a palm that no longer counts.
    _leftPalm->Interrupt(&_palmEvents);
    _rightPalm->Interrupt(&_palmEvents);
    _palmEvents.clear();
    if (_palmDriver != nullptr)
    {
        _palmDriver->Reset(now);
    }
}

// --- Touch input ----------------------------------------------------------------------------------------

void GameBootstrap::UpdateInput(const Interaction::HandSample& left, const Interaction::HandSample& right)
{
    // 1.
    ViewStateTick();
    // 2.
    if (_contacts == nullptr || _interpreter == nullptr || _sim == nullptr || _mapping == nullptr ||
        _surface == nullptr)
    {
        // Without a full set of input objects the palm events are dropped, so they don't turn up
        // in a later battle.
        _palmContactEvents.clear();
        return;
    }
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // 3.
    _contactEvents.assign(_palmContactEvents.begin(), _palmContactEvents.end());
    _palmContactEvents.clear();
    // 4.
    if (_session.RequiresRearm())
    {
        // Comes before the fingertip feeds, so a finger already resting on the table is held back
        // in this frame too. The session is acknowledged afterwards, which keeps the request from
        // being repeated on each frame.
        _contacts->RequireRearm(&_contactEvents);
        _session.AcknowledgeRearm();
        PalmInterrupt(now);
    }
    // 5.
    _contacts->Feed(right, &_contactEvents);
    _contacts->Feed(left, &_contactEvents);
    // 6.
    if (_logContacts)
    {
        SlowSampleDiagnostics(left, right, now);
    }
    // 7.
    const SessionStage stage = _session.Stage();
    // Paused is the starting value, so outside a battle the interpreter is told that play is
    // paused. In Match without an overlay it becomes false; in Results it stays true, and the
    // paused rejection that a board tap then brings is turned into a hint by HandleFeedback.
    bool paused = true;
    bool recovery = false;
    if (BattleStage(stage))
    {
        const SessionOverlay overlay = _session.Overlay();
        recovery = overlay == SessionOverlay::Recovery;
        paused = overlay == SessionOverlay::Paused || overlay == SessionOverlay::DiagnosticPause;
    }
    // 8.
    Interaction::TablePoint hover;
    // Hover counts for the dominant hand only, up to HoverMaxHeightM, which is 6 cm above the
    // table.
    const bool hasHover = Interaction::HoverProbe::TryGetHoverPoint(
        _contacts.get(), _interpreter->DominantHand(), HoverMaxHeightM, hover);
    // 9.
    Interaction::InteractionContext context(_sim.get(), _mapping, &_view, paused, recovery, now, hasHover,
                                            hover);
    // The projections must have been made for the mapping in use. After a new placement the two
    // can differ for a while, and the context then goes without views and deck rather than with
    // positions from the old table.
    if (View::ViewFeatures::ScreenFlatten() && _viewProjections != nullptr &&
        _viewProjections->Mapping() == _mapping)
    {
        context = context.WithViews(&_ladder, _viewProjections.get(), _viewport.get());
        if (const Interaction::DeckLayout* deck = DeckTouchLayout())
        {
            context = context.WithDeck(deck, &_deckModel);
        }
        _interpreter->CloseZeta = View::MapViewport::CloseZeta(ViewStateTallestM());
    }
    // 10.
    _feedback.clear();
    _interpreter->Update(context, _contactEvents, &_feedback);
    // 11.
    bool onlyHold = true;
    for (std::size_t i = 0; i < _feedback.size(); ++i)
    {
        // Stays true when the list is empty as well. The long-touch hints are thus given only on
        // frames where the interpreter did nothing beyond reporting the progress of a hold.
        onlyHold = onlyHold && _feedback[i].Kind == FeedbackKind::HoldProgress;
        HandleFeedback(_feedback[i], now);
    }
    if (onlyHold)
    {
        TeachLongTouches();
    }
    // 12.
    if (_logContacts)
    {
        LogContactEvents();
    }
    // 13.
    UpdateR2Tutorial();
    // Runs after UpdateR2Tutorial, which can move the tutorial to its next step; the unit
    // highlight chosen here then belongs to the new step.
    SyncCandidatesAndLasso();
    SyncRail();
    SyncDeckPressed();
    UpdateFingerCursor(left, right);
}

double GameBootstrap::LiftTime(const InteractionFeedback& feedback) const noexcept
{
    for (const ContactEvent& e : _contactEvents)
    {
        // The exact comparison relies on the feedback carrying the same time value as its event.
        // The lift itself is onset plus duration: with onset 12.00, duration 0.15 and an event
        // time of 12.20, the result is 12.15 and not 12.20. With no matching event the feedback's
        // own time is used.
        if (e.Type == ContactEventType::Up && e.Time == feedback.Time)
        {
            return e.OnsetTime + e.DurationSeconds;
        }
    }
    return feedback.Time;
}

void GameBootstrap::HandleFeedback(const InteractionFeedback& feedback, double now)
{
    // Feedback comes from the interpreter, and several kinds read its state.
    if (_interpreter == nullptr)
    {
        return;
    }
    // Each case returns by itself, and a kind with no case is ignored. UpdateInput calls this
    // after the interpreter's update, so state read from the interpreter is that of the end of the
    // update and not of the moment the entry was made.
    switch (feedback.Kind)
    {
    case FeedbackKind::Selected:
        PlayUi("ui_select");
        SyncSelection();
        return;
    case FeedbackKind::Deselected:
        SyncSelection();
        return;
    case FeedbackKind::OrderIssued:
        PlayUi(OrderCue(feedback.Action));
        // Remembers when the finger left the table, until NoteCommandAccepted finds the same
        // command id. An order without an id can't be matched and is not measured.
        if (feedback.CommandId.has_value())
        {
            _pendingAcks.insert_or_assign(*feedback.CommandId, LiftTime(feedback));
        }
        if (_logContacts)
        {
            Platform::Log::Info("[Order] " + feedback.ToString());
        }
        return;
    case FeedbackKind::Ambiguous:
        PlayUi("ui_tap");
        ShowToast("Choose one of the highlighted targets");
        return;
    case FeedbackKind::Rejected:
    {
        // A rejection without text gives an empty view, which ShowToast ignores, so only the deny
        // cue is heard.
        const std::string_view text =
            feedback.Text.has_value() ? std::string_view(*feedback.Text) : std::string_view();
        if (text == PausedRejection && !BattleStage(_session.Stage()))
        {
            // Outside a battle a board tap is not a mistake: say how to start one.
            ShowToast(_session.Stage() == SessionStage::Results
                          ? "Touch AGAIN on the rail to play again"
                          : "Touch PLAY on the rail to start the battle");
            return;
        }
        PlayUi("ui_deny");
        ShowToast(text, true);
        return;
    }
    case FeedbackKind::BuildPreviewChanged:
    {
        // The preview shows only when it is active and has a cell. The last argument marks the
        // spot as allowed, which is the case when there is no reject reason.
        const Interaction::BuildPreview preview = _interpreter->BuildPreview();
        if (_presenter != nullptr)
        {
            _presenter->SetBuildPreview(preview.Active && preview.HasCell, preview.Structure, preview.Cell,
                                        preview.Reason == RejectReason::None);
        }
        return;
    }
    case FeedbackKind::LassoChanged:
    case FeedbackKind::BoxChanged:
        SyncCandidatesAndLasso();
        return;
    case FeedbackKind::PageChanged:
        if (feedback.Page == Interaction::RailPage::Modal)
        {
            if (_interpreter->Modal() == ModalKind::ConfirmQuit)
            {
                ShowToast("Quit Duskvane? Tap QUIT to confirm, or CANCEL. This battle will end.");
            }
            else if (_interpreter->Modal() == ModalKind::ConfirmRestart)
            {
                ShowToast("Restart this game? Tap RESTART to confirm, or CANCEL. Your table setup stays.");
            }
        }
        return;
    case FeedbackKind::HoldProgress:
        // Progress is reported again and again, so the flag starts the sound just once. Values of
        // 200, 600 and 0 start it, leave it running and stop it. The flag is set without audio
        // too, so that it follows the hold in either case.
        if (feedback.Value > 0 && !_holdCueActive)
        {
            if (_audio != nullptr)
            {
                _holdCue = _audio->PlayUi(Audio::CueIds::UiHoldCharge);
            }
            _holdCueActive = true;
        }
        else if (feedback.Value == 0 && _holdCueActive)
        {
            StopHoldCue(-1.0f);
        }
        return;
    case FeedbackKind::ToggleViewRequested:
        if (_holdCueActive)
        {
            StopHoldCue(0.05f);
        }
        if (feedback.Value == 0)
        {
            _view.RequestToggle(now);
        }
        return;
    case FeedbackKind::PauseRequested:
        RequestPause();
        return;
    case FeedbackKind::ResumeRequested:
        RailResume();
        return;
    case FeedbackKind::RestartRequested:
        // If the session refuses the restart, the clock is left as it is.
        if (_session.Signal(SessionSignal::RestartConfirmed))
        {
            _clock.Resume();
        }
        return;
    case FeedbackKind::RecalibrateRequested:
        OnRailRecalibrate();
        return;
    case FeedbackKind::HeightAdjust:
        if (_surface != nullptr)
        {
            _surface->HeightAdjust(feedback.Value);
            // The total is read back after the change, so the toast gives the resulting offset and
            // not the step. A minus sign comes from the number itself: "+4 mm", "0 mm", "-4 mm".
            const int32_t mm = _surface->HeightAdjustMm();
            ShowToast("Touch height " + std::string(mm > 0 ? "+" : "") + std::to_string(mm) + " mm");
        }
        return;
    case FeedbackKind::RearmRequired:
        PalmInterrupt(now);
        return;
    case FeedbackKind::ViewRequested:
        // The value arrives as a plain integer. It is checked before use, and negative values are
        // refused separately because the cast to the enum might change them into a defined one.
        if (!View::IsDefined(static_cast<View::ViewTarget>(feedback.Value)) || feedback.Value < 0)
        {
            return;
        }
        // A Count of 0 asks for the view change to be made here; with any other count the request
        // is only logged.
        if (feedback.Count == 0 && View::ViewFeatures::ScreenFlatten())
        {
            _ladder.Request(static_cast<View::ViewTarget>(feedback.Value), now);
        }
        if (_logContacts)
        {
            Platform::Log::Info("[ViewDebug] requested " +
                                View::ToString(static_cast<View::ViewTarget>(feedback.Value)) +
                                (feedback.Count == 1 ? "" : " (app)"));
        }
        return;
    case FeedbackKind::ViewportJumpRequested:
        // The position is in millimetres and the jump takes metres, so 12500 becomes 12.5. Value
        // is likewise in thousandths: 1500 is passed on as 1.5.
        if (feedback.Count == 0 && _viewport != nullptr)
        {
            _viewport->JumpTo(feedback.Position.X / 1000.0, feedback.Position.Z / 1000.0,
                              feedback.Value / 1000.0);
        }
        return;
    case FeedbackKind::VantageJumpRequested:
        if (_logContacts)
        {
            Platform::Log::Info(
                "[ViewDebug] vantage jump requested x=" + Fixed(feedback.Position.X / 1000.0, 2) +
                " z=" + Fixed(feedback.Position.Z / 1000.0, 2));
        }
        RaiseVantageJump(feedback.Position);
        return;
    case FeedbackKind::ScreenSizeRequested:
        RequestScreenSize(feedback.Value);
        return;
    case FeedbackKind::DiveStyleRequested:
    {
        // The request names no style; it flips the preferred one, which UpdateDive reads again on
        // its next run unless a debug override is set.
        const View::DiveStyle style = DiveRig::PreferredStyle() == View::DiveStyle::Blink
                                          ? View::DiveStyle::Swoop
                                          : View::DiveStyle::Blink;
        DiveRig::SetPreferredStyle(style);
        ShowToast(style == View::DiveStyle::Blink ? "DIVE: Blink (comfort)" : "DIVE: Swoop");
        if (_logContacts)
        {
            Platform::Log::Info("[ViewDebug] dive style " + View::ToString(style));
        }
        return;
    }
    case FeedbackKind::ViewportZoomRequested:
        if (_logContacts)
        {
            Platform::Log::Info("[ViewDebug] deck zoom " + (feedback.Count == 1
                                                                ? "zeta=" + Fixed(feedback.Value / 1000.0, 2)
                                                                : "step " + std::to_string(feedback.Value)));
        }
        return;
    case FeedbackKind::PowerTargetingChanged:
        // None reports that aiming has ended, which needs no instruction.
        if (static_cast<PowerKind>(feedback.Value) != PowerKind::None)
        {
            ShowToast(PowerAimText(static_cast<PowerKind>(feedback.Value)));
        }
        return;
    case FeedbackKind::QuitRequested:
        Platform::Application::Quit();
        return;
    }
}

void GameBootstrap::SyncSelection()
{
    if (_interpreter == nullptr)
    {
        return;
    }
    _interpreter->CopySelection(&_idScratch);
    if (_presenter != nullptr)
    {
        _presenter->SetSelection(_idScratch);
        // A path is shown for a single unit only. A selection of 7 alone passes 7; with 7 and 9,
        // or with nothing selected, 0 is passed.
        _presenter->SetPathPreview(_idScratch.size() == 1 ? _idScratch[0] : 0);
    }
}

void GameBootstrap::NoteCommandAccepted(const SimEvent& accepted)
{
    if (!accepted.CommandId.has_value())
    {
        return;
    }
    const auto found = _pendingAcks.find(*accepted.CommandId);
    if (found == _pendingAcks.end())
    {
        return;
    }
    // The value is copied out before the erase, which makes the iterator invalid. Erasing first
    // also means that a second acceptance with the same id is not measured again.
    const double lift = found->second;
    _pendingAcks.erase(found);
    if (_perf != nullptr)
    {
        // Runs from the finger's lift to this moment, in unscaled time: a lift at 12.15 accepted
        // at 12.20 records 0.05 s.
        _perf->RecordLatency(static_cast<float>(Platform::Time::UnscaledTimeAsDouble() - lift));
    }
}

// --- Pause, resume, recalibration and the screen size --------------------------------------------------

bool GameBootstrap::RequestPause()
{
    // The session decides, and the clock stops only with its consent, so the two can't disagree
    // after a refused pause.
    const bool accepted = _session.Signal(SessionSignal::PauseRequested);
    if (accepted)
    {
        _clock.Pause();
    }
    return accepted;
}

bool GameBootstrap::RequestResume()
{
    const bool accepted = _session.Signal(SessionSignal::ResumeRequested);
    if (accepted)
    {
        _clock.Resume();
        if (_contacts != nullptr)
        {
            // The finger that touched RESUME must lift before it counts again.
            _contactEvents.clear();
            // Clearing also drops the touches of the current frame. When this is reached through
            // HandleFeedback, the contact log of that frame therefore lists just what RequireRearm
            // added.
            _contacts->RequireRearm(&_contactEvents);
        }
    }
    return accepted;
}

void GameBootstrap::RailResume()
{
    // The meaning of the resume request depends on the stage: a restart after the results, the
    // step into the match after the tutorial, and otherwise the end of a pause.
    switch (_session.Stage())
    {
    case SessionStage::Results:
        _session.Signal(SessionSignal::RestartConfirmed);
        return;
    case SessionStage::TutorialComplete:
        _session.Signal(SessionSignal::ContinueToMatch);
        return;
    default:
        // A refused resume is explained only during Recovery; other refusals pass in silence.
        if (!RequestResume() && _session.Overlay() == SessionOverlay::Recovery)
        {
            ShowToast("Show your hand to the headset first", true);
        }
        return;
    }
}

void GameBootstrap::OnRailRecalibrate()
{
    // Everything below depends on the session's consent. After a refusal the clock, board and rail
    // stay as they were.
    if (!_session.Signal(SessionSignal::RecalibrateRequested))
    {
        return;
    }
    _clock.Pause();
    RestartCalibration(true, std::nullopt);
    if (_boardRoot != nullptr)
    {
        // The board is deactivated rather than destroyed, so the battle can be shown again once
        // the table is set up.
        _boardRoot->SetActive(false);
    }
    _ui.SetVisible(false);
    if (_ambience != nullptr)
    {
        _ambience->SetActive(false);
    }
    Platform::Log::Info("[Duskvane] Recalibration requested from the rail (battle kept, paused)");
}

void GameBootstrap::RequestScreenSize(int32_t inches)
{
    if (!View::ViewFeatures::ScreenFlatten() || _surface == nullptr)
    {
        return;
    }
    // An earlier resize counts only while its layout is the one on the surface. After a new
    // calibration the layouts differ, and the solver's own result is used instead. The null branch
    // makes the conditional yield a new shared_ptr, so the reference holds its own copy and not
    // the member.
    const std::shared_ptr<Interaction::CalibrationResult>& layoutResized =
        _resizedCalibration != nullptr && _resizedCalibration->Layout == _surface->Layout()
            ? _resizedCalibration
            : nullptr;
    const std::shared_ptr<Interaction::CalibrationResult> solved =
        layoutResized != nullptr ? layoutResized
                                 : (_calibration != nullptr ? _calibration->Result() : nullptr);
    // The result must also belong to the layout in use, or the new size would be worked out from a
    // different placement of the table.
    if (solved == nullptr || !solved->Success() || solved->Layout != _surface->Layout())
    {
        ShowToast("Recalibrate the table first", true);
        return;
    }
    const std::string size = std::to_string(inches);
    // An equal size is enough only if it was set by request. If the solver arrived at 40 inches by
    // itself and 40 is asked for, the resize still goes ahead.
    if (solved->ScreenSizeOverridden && solved->ScreenInches == inches)
    {
        ShowToast("Already " + size + " inch");
        return;
    }
    Interaction::CalibrationTuning tuning;
    tuning.V3ScreenSizes = true;
    std::shared_ptr<Interaction::CalibrationResult> resized =
        Interaction::CalibrationSolver::Resize(solved.get(), inches, &tuning);
    if (resized != nullptr && resized->Success())
    {
        // Kept so that the next request can start from it, as long as its layout is still the one
        // on the surface.
        _resizedCalibration = resized;
        ApplyCalibration(*resized);
        ShowToast("Screen " + size + " inch");
        return;
    }
    // A refusal leaves the present calibration in force. The log tells the solver's message, which
    // is empty when there was no result at all.
    Platform::Log::Info("[Calibration] SIZE " + size +
                        " refused: " + (resized != nullptr ? resized->Message : std::string()));
    ShowToast("Not enough table for " + size + " inch", true);
}

// --- Toasts and cues ----------------------------------------------------------------------------------

void GameBootstrap::ShowToast(std::string_view text, bool warning)
{
    UI::ToastView* toast = _ui.Toast();
    // The rail may not be placed yet, so a missing toast view drops the message. A dropped message
    // is not logged either.
    if (text.empty() || toast == nullptr)
    {
        return;
    }
    toast->Show(text, warning, static_cast<float>(ToastSeconds));
    if (_logContacts)
    {
        Platform::Log::Info("[Toast] " + std::string(text));
    }
}

void GameBootstrap::PlayUi(std::string_view cue)
{
    if (_audio != nullptr)
    {
        _audio->PlayUi(cue);
    }
}

void GameBootstrap::PlayModeCue(std::string_view cue)
{
    // Unlike PlayUi, this cue sounds from the board's position, so it needs the board root and
    // stays silent without one.
    if (_audio != nullptr && _boardRoot != nullptr)
    {
        _audio->Play(cue, _boardRoot->Position(), 1.0f, Audio::AudioCuePlayer::DefaultPitchJitter);
    }
}

void GameBootstrap::StopHoldCue(float fadeSeconds)
{
    if (_audio != nullptr)
    {
        _audio->Stop(_holdCue, fadeSeconds);
    }
    // Reset without audio as well; a flag left set would keep the next hold from starting its
    // sound.
    _holdCue = Audio::CueHandle();
    _holdCueActive = false;
}

std::string_view GameBootstrap::OrderCue(CommandAction action) noexcept
{
    // Actions without a sound of their own share the general confirmation.
    switch (action)
    {
    case CommandAction::Move:
        return "order_move";
    case CommandAction::Attack:
        return "order_attack";
    case CommandAction::Build:
        return "build_place";
    default:
        return "ui_confirm";
    }
}

std::string_view GameBootstrap::PowerAimText(PowerKind power) noexcept
{
    switch (power)
    {
    case PowerKind::Barrage:
        return "BARRAGE: tap the map to aim";
    case PowerKind::FieldRepair:
        return "FIELD REPAIR: tap the map to aim";
    default:
        return "Tap the map to aim the power";
    }
}

std::string_view GameBootstrap::DiveStyleLabel(View::DiveStyle style) noexcept
{
    return style == View::DiveStyle::Blink ? "BLINK" : "SWOOP";
}

View::ViewTarget GameBootstrap::CurrentViewTarget() const noexcept
{
    if (View::ViewFeatures::ScreenFlatten())
    {
        // This is the target and not the present state, so it changes as soon as a view is
        // requested, while the picture is still moving. The two-state view is translated: Raised
        // is Holo, anything else Screen.
        return _ladder.Target();
    }
    return _view.Target() == View::ViewState::Raised ? View::ViewTarget::Holo : View::ViewTarget::Screen;
}

std::string GameBootstrap::DebugInputGestures(bool on)
{
    Interaction::InputFeatures::SetGestures(on);
    std::string line = std::string("[Input] gestures ") + (on ? "on" : "off");
    // No tuning exists until AttachInterpreter has run, so only the feature switch has been set at
    // this point.
    if (_interpreterTuning == nullptr)
    {
        return line + " (applies when the interpreter starts)";
    }
    // This is the object the interpreter shares, so the change reaches a running interpreter
    // without making a new one.
    _interpreterTuning->BoxSelect = on;
    _interpreterTuning->DoubleTapSelectsType = on;
    _interpreterTuning->AllKey = on;
    ForceRailRebuild();
    return line;
}

std::string GameBootstrap::DebugInputDeck(bool on)
{
    // PlaceDeckTouchLayout and DeckTouchLayout ask this switch on each call, so there is nothing
    // to rebuild here.
    Interaction::InputFeatures::SetDeck(on);
    std::string line = std::string("[Input] deck ") + (on ? "on" : "off");
    if (!View::ViewFeatures::ScreenFlatten())
    {
        line += " (shows once ViewFeatures.ScreenFlatten is on)";
    }
    return line;
}

// --- Long touches that did nothing -------------------------------------------------------------------

const Interaction::RailButtonLayout* GameBootstrap::RailKeyAt(const Interaction::TablePoint& point,
                                                              Interaction::RailButtonLayout& scratch) const
{
    const Interaction::RailLayout* rail = _interpreter->Rail();
    if (rail == nullptr || !rail->IsValid())
    {
        return nullptr;
    }
    const Interaction::RailPage page = _interpreter->Page();
    const int count = rail->GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        // The key is copied into the caller's scratch, and the returned pointer leads there, so it
        // is good only as long as that variable and its contents. On overlapping keys the first in
        // button order wins. After a null result the scratch may hold a key that was not hit.
        scratch = rail->GetButton(page, i);
        if (scratch.Contains(point))
        {
            return &scratch;
        }
    }
    return nullptr;
}

void GameBootstrap::TeachLongTouches()
{
    const Interaction::ContactTuning& tuning = *_contacts->Tuning();
    for (const ContactEvent& e : _contactEvents)
    {
        // Only lifted touches are judged. Drags are left out as deliberate movement, and so is a
        // hand that looked like a palm at some time since the touch began.
        if (e.Type != ContactEventType::Up || e.Classification == ContactClassification::Drag ||
            WasPalmSince(e.Hand, e.OnsetTime))
        {
            continue;
        }
        Interaction::RailButtonLayout scratch;
        // The touch is looked up by where it went down, so a finger that slid off a key before
        // lifting is still taught about that key.
        const Interaction::RailButtonLayout* key = RailKeyAt(e.DownPosition, scratch);
        if (key != nullptr && key->Id == Interaction::RailButtonId::ModeToggle)
        {
            // This key wants a hold, so its hint is the reverse of the others: it goes to touches
            // that were let go too early. Contacts shorter than TapMinS are ignored as mere
            // grazes.
            if (e.Classification != ContactClassification::Hold && e.DurationSeconds >= tuning.TapMinS)
            {
                ShowToast("Hold it until the ring fills, then let go");
            }
            continue;
        }
        // Past this point the touch lasted longer than TapMaxS and did not count as a tap.
        if (e.Classification == ContactClassification::Tap || e.DurationSeconds <= tuning.TapMaxS)
        {
            continue;
        }
        if (key != nullptr)
        {
            // On a disabled key a shorter tap would not help either, so no hint is given.
            if (_interpreter->IsButtonEnabled(key->Id))
            {
                ShowToast("Tap briefly - touch, then lift right away");
            }
            continue;
        }
        const ModalKind modal = _interpreter->Modal();
        // Lasso and build placement are excluded because a long touch belongs to them. On the bare
        // board the hint also needs a running simulation, since a tap does nothing there
        // otherwise.
        if (_session.SimulationShouldRun() && modal != ModalKind::GroupLasso &&
            modal != ModalKind::BuildPlacement && _surface->Layout()->BoardRect().Contains(e.DownPosition))
        {
            ShowToast("Tap briefly - touch, then lift right away");
        }
    }
}

// --- Selection, candidates, lasso and the finger cursor ------------------------------------------------

void GameBootstrap::SyncCandidatesAndLasso()
{
    // The highlight has three sources in falling order: the candidates of an ambiguous tap, the
    // units inside a closed lasso, and the tutorial's unit. A later source is asked only if the
    // ones before it gave nothing. The vector is shared with SyncSelection, so it is emptied
    // first.
    _idScratch.clear();
    const int32_t candidates = _interpreter->CandidateCount();
    for (int32_t i = 0; i < candidates; ++i)
    {
        // An id of 0 names no unit and is skipped.
        if (const int32_t id = _interpreter->GetCandidateId(i); id != 0)
        {
            _idScratch.push_back(id);
        }
    }
    if (_idScratch.empty() && _interpreter->Modal() == ModalKind::GroupLasso && _interpreter->LassoClosed())
    {
        const int32_t preview = _interpreter->LassoPreviewCount();
        for (int32_t i = 0; i < preview; ++i)
        {
            _idScratch.push_back(_interpreter->GetLassoPreviewId(i));
        }
    }
    if (_idScratch.empty() && _tutorial != nullptr && !_tutorial->IsComplete() && _tutorialUnitId != 0 &&
        !_interpreter->IsSelected(_tutorialUnitId))
    {
        EntityView unit;
        // The lookup comes first, so a unit that no longer exists is not highlighted even if the
        // tutorial still points at it.
        if (_sim->TryGetEntity(_tutorialUnitId, unit) &&
            (_tutorial->Highlight() == TutorialHighlight::UnitMarker || _tutorial->NeedsReselect(false)))
        {
            _idScratch.push_back(_tutorialUnitId);
        }
    }
    if (_presenter != nullptr)
    {
        // Called with an empty list as well, which is how highlights of the last frame go away.
        _presenter->SetCandidates(_idScratch);
    }

    _lassoScratch.clear();
    // The selection box is drawn through the lasso outline as its four corners. With neither a box
    // nor a lasso the list stays empty and the outline is removed.
    if (_interpreter->BoxActive())
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            _lassoScratch.push_back(_interpreter->GetBoxCorner(i));
        }
    }
    else
    {
        const int32_t points = _interpreter->LassoPointCount();
        for (int32_t i = 0; i < points; ++i)
        {
            _lassoScratch.push_back(_interpreter->GetLassoPoint(i));
        }
    }
    if (_presenter != nullptr)
    {
        _presenter->SetLasso(_lassoScratch);
    }
}

void GameBootstrap::UpdateFingerCursor(const Interaction::HandSample& left,
                                       const Interaction::HandSample& right)
{
    // One cursor serves both hands: the right one whenever it is tracked, the left one otherwise.
    const Interaction::HandSample& sample = right.Tracked ? right : left;
    if (!sample.Tracked)
    {
        ClearFingerCursor();
        return;
    }
    const Interaction::TableCoord tip = _surface->Frame()->ToTable(sample.TipPosition);
    const double height = _surface->ContactHeight(sample.Hand, sample.TipPosition);
    const Interaction::TablePoint point(tip.U, tip.V);
    LogicalPoint logical;
    bool onMap = false;
    // The interpreter's projection follows the view being shown, so it goes before the plain
    // mapping. Using the mapping while a projection exists could put the cursor somewhere other
    // than where a tap lands.
    if (const Interaction::IViewProjection* projection = _interpreter->Projection())
    {
        onMap = projection->TryTableToSim(point, logical);
    }
    else
    {
        onMap = _mapping->TryTableToSim(point, logical);
    }
    if (_presenter != nullptr)
    {
        // Called off the map too, with onMap false, so the presenter can react to a finger that
        // has left the map.
        _presenter->SetFingerCursor(onMap, logical, static_cast<float>(height),
                                    _contacts->GetDetector(sample.Hand).InContact());
    }
}

// --- The r2 tutorial ------------------------------------------------------------------------------------

void GameBootstrap::UpdateR2Tutorial()
{
    if (_tutorial == nullptr || _tutorial->IsComplete())
    {
        HideBeacon();
        return;
    }
    TutorialObservation observation;
    EntityView unit;
    // When the unit is gone, the unit fields keep their defaults, and the tutorial is still
    // observed.
    if (_tutorialUnitId != 0 && _sim->TryGetEntity(_tutorialUnitId, unit))
    {
        observation.UnitAlive = true;
        observation.UnitOrderCommandId = unit.OrderCommandId;
    }
    observation.UnitSelected = _tutorialUnitId != 0 && _interpreter->IsSelected(_tutorialUnitId);
    if (View::ViewFeatures::ScreenFlatten())
    {
        // Both view flags are false while the ladder moves, so a step that waits for a view is met
        // on arrival and not at the request. They are also both false in a view that is neither
        // Holo nor Screen.
        observation.ViewRaised = !_ladder.IsMoving() && _ladder.Target() == View::ViewTarget::Holo;
        observation.ViewSurface = !_ladder.IsMoving() && _ladder.Target() == View::ViewTarget::Screen;
    }
    else
    {
        observation.ViewRaised = _view.State() == View::ViewState::Raised;
        observation.ViewSurface = _view.State() == View::ViewState::Surface;
    }
    observation.RelayCaptured = _sim->Result() == MatchResult::PlayerWonRelay;
    if (_tutorial->Observe(observation))
    {
        Platform::Log::Info("[Tutorial] step " + ToString(_tutorial->Step()));
        PlayUi("ui_confirm");
    }
    // Read after Observe, so on the frame of a step change the beacon already goes to the new
    // step's point.
    const TutorialHighlight highlight = _tutorial->Highlight();
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The point is converted only for highlights that have a place on the map. If the conversion
    // fails, the beacon is hidden instead of being shown at the zeros set above.
    if ((highlight == TutorialHighlight::GroundPoint || highlight == TutorialHighlight::Relay) &&
        ViewBoardLocal(_tutorial->HighlightPoint(), 0.0, x, y, z))
    {
        if (_beacon != nullptr)
        {
            _beacon->Show({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        }
    }
    else
    {
        HideBeacon();
    }
}

void GameBootstrap::HideBeacon()
{
    if (_beacon != nullptr)
    {
        _beacon->Hide();
    }
}

bool GameBootstrap::ViewBoardLocal(LogicalPoint point, double lift, double& x, double& y, double& z) const
{
    if (!View::ViewFeatures::ScreenFlatten() || !_hasViewFrame)
    {
        // Without a view frame the lift is scaled by the presenter's scale; a scale that is not
        // above zero gives no lift at all.
        return SimToBoardLocal(point, lift * (_presenterScale > 0.0f ? _presenterScale : 0.0f), x, y, z);
    }
    const double xl = point.X / 1000.0;
    const double zl = point.Z / 1000.0;
    const double kbase = _stateFrame.KBase;
    // The lift is added to the terrain height before scaling, so it is measured from the ground at
    // that point. With KBase at 0.02, an X of 12500 mm is 12.5 m and goes in as 0.25.
    const View::ViewVec3 board = _stateFrame.ForwardBoard(
        View::ViewVec3(xl * kbase, (_viewHeights.HeightAt(xl, zl) + lift) * kbase, zl * kbase));
    x = board.X;
    y = board.Y;
    z = board.Z;
    return true;
}

// --- Diagnostics ------------------------------------------------------------------------------------------

void GameBootstrap::SlowSampleDiagnostics(const Interaction::HandSample& left,
                                          const Interaction::HandSample& right, double now)
{
    const Interaction::ContactTuning& tuning = *_contacts->Tuning();
    // The order here, right then left, fixes the slots of _gapLossesSeen and _gapLastUsable: 0 is
    // the right hand and 1 the left.
    const Interaction::HandSample* samples[2] = {&right, &left};
    for (int i = 0; i < 2; ++i)
    {
        const Interaction::ContactDetector& detector = _contacts->GetDetector(samples[i]->Hand);
        // The detector keeps a running total, so only the increase is added: with 3 seen before
        // and a count of 5, two losses are new.
        if (detector.TrackingLossCount() > _gapLossesSeen[i])
        {
            _gapLosses += detector.TrackingLossCount() - _gapLossesSeen[i];
            _gapLossesSeen[i] = detector.TrackingLossCount();
        }
        if (!samples[i]->IsUsable())
        {
            // NaN marks a break in the samples. The first usable sample afterwards has nothing to
            // compare with, so the time without tracking is not also counted as a slow sample.
            _gapLastUsable[i] = NaN;
            continue;
        }
        const double previous = _gapLastUsable[i];
        _gapLastUsable[i] = samples[i]->TimeSeconds;
        const double gap = samples[i]->TimeSeconds - previous;
        // Gaps matter only near the table, where they can spoil a touch: below twice the rearm
        // height. A hand high above may be sampled slowly without being counted.
        if (!std::isnan(previous) && gap > tuning.MaxContinuousGapS &&
            detector.FilteredHeightM() < 2.0 * tuning.RearmHeightM)
        {
            ++_gapCount;
            _gapWorstS = std::fmax(_gapWorstS, gap);
        }
    }
    // Findings are gathered and written at most once in GapLogWindowS, that is 5 seconds, and then
    // only if there are some. The counters start again after each line, so a line covers just the
    // time since the last one.
    if ((_gapCount > 0 || _gapLosses > 0) && now - _gapLoggedAt >= GapLogWindowS)
    {
        Platform::Log::Info("[ContactGap] slow=" + std::to_string(_gapCount) +
                            " worst=" + Fixed(_gapWorstS, 3) +
                            "s (dwells need samples <= " + Fixed(tuning.MaxContinuousGapS, 3) +
                            "s apart) losses=" + std::to_string(_gapLosses) +
                            " right=" + Interaction::ToString(_contacts->Right().State()) +
                            " left=" + Interaction::ToString(_contacts->Left().State()));
        _gapLoggedAt = now;
        _gapCount = 0;
        _gapLosses = 0;
        _gapWorstS = 0.0;
    }
}

std::string GameBootstrap::MapPointText(const Interaction::TablePoint& point) const
{
    LogicalPoint logical;
    // Chooses between projection and mapping as UpdateFingerCursor does, so the logged position
    // agrees with the cursor. The text is in whole millimetres, such as 12500,8000.
    const Interaction::IViewProjection* projection = _interpreter->Projection();
    const bool on = projection != nullptr ? projection->TryTableToSim(point, logical)
                                          : _mapping->TryTableToSim(point, logical);
    return on ? std::to_string(logical.X) + "," + std::to_string(logical.Z) : std::string("off-board");
}

void GameBootstrap::LogContactEvents() const
{
    for (const ContactEvent& e : _contactEvents)
    {
        std::string line = "[Contact] " + Interaction::ToString(e.Type) +
                           " hand=" + Interaction::ToString(e.Hand) +
                           " class=" + Interaction::ToString(e.Classification) +
                           " uv=" + Fixed(e.Position.U, 4) + "," + Fixed(e.Position.V, 4) +
                           " sim=" + MapPointText(e.Position) + " dur=" + Fixed(e.DurationSeconds, 3);
        // Only a cancelled contact has a reason worth logging, so other lines end with the
        // duration.
        if (e.Type == ContactEventType::Cancelled)
        {
            line += " reason=" + Interaction::ToString(e.CancelReason);
        }
        Platform::Log::Info(line);
    }
}

} // namespace Duskvane::App
