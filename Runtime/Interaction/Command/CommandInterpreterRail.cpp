// Rail keys: which keys of the page take touches, what each does when activated, and how the
// view keys and the hold-to-toggle key ask the view ladder for another view.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Errors.h"
#include "Interaction/Command/InteractionText.h"
#include "View/ViewLadder.h"
#include "View/ViewTransition.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{
// The interpreter applies its own view key cooldown just when the tuned value is above this. At
// 0.3 or less, RequestView leaves the timing to the ladder.
constexpr double OwnViewCooldownFloorSeconds = 0.3;
// Keeps a press from failing over floating-point rounding: with 0.5 seconds required, a measured
// 0.4999999999 still counts.
constexpr double PressSlackSeconds = 1e-9;
} // namespace

// Shared by GetVisibleButtons and EnabledKeyAt, so the keys listed for display and the keys that
// take a touch follow the same rules. A key must be on the current page of a valid, unhidden rail
// before the special cases below matter.
bool CommandInterpreter::IsButtonEnabled(RailButtonId id) const
{
    if (id == RailButtonId::None || !_rail || !_rail->IsValid())
    {
        return false;
    }
    const RailPage page = Page();
    if (!_rail->HasButton(page, id) || RailHidden())
    {
        return false;
    }
    // While halted, the view, toggle and pause keys are dead, but other keys on the page keep
    // working.
    if (_halted && (id == RailButtonId::ModeToggle || id == RailButtonId::Pause || RailLayout::IsViewKey(id)))
    {
        return false;
    }
    // Relies on the four candidate keys having consecutive enum values. Candidate2 gives index 2,
    // which needs the Candidates modal, a count of at least 3 and a nonzero id in that slot. The
    // count is tested before the array is read.
    if (id >= RailButtonId::Candidate0 && id <= RailButtonId::Candidate3)
    {
        const int32_t index = static_cast<int32_t>(id) - static_cast<int32_t>(RailButtonId::Candidate0);
        return _modal == ModalKind::Candidates && index < _candidateCount &&
               _candidates[static_cast<std::size_t>(index)] != 0;
    }
    return true;
}

// Replaces the caller's list with the enabled keys of the current page, in the rail's own order. A
// null pointer throws; without a rail the list comes back empty, with no entries left from an
// earlier call.
void CommandInterpreter::GetVisibleButtons(std::vector<RailButtonLayout>* output) const
{
    if (output == nullptr)
    {
        throw ArgumentNullError("output");
    }
    output->clear();
    if (!_rail)
    {
        return;
    }
    const RailPage page = Page();
    const int count = _rail->GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        const RailButtonLayout button = _rail->GetButton(page, i);
        if (IsButtonEnabled(button.Id))
        {
            output->push_back(button);
        }
    }
}

// A touch on a disabled key gives None, the same answer as a touch beside the keys, so callers
// need no second check.
RailButtonId CommandInterpreter::EnabledKeyAt(const TablePoint& p) const
{
    if (!_rail || !_rail->IsValid())
    {
        return RailButtonId::None;
    }
    const RailButtonId id = _rail->HitTest(Page(), p);
    return IsButtonEnabled(id) ? id : RailButtonId::None;
}

// Names the same keys that IsButtonEnabled turns off while halted; the two conditions are written
// out separately, so a new key of this kind has to be added to both.
bool CommandInterpreter::WorksDuringMotion(RailButtonId id) noexcept
{
    return id == RailButtonId::ModeToggle || id == RailButtonId::Pause || RailLayout::IsViewKey(id);
}

// Decides whether lifting the finger counts as pressing a view key. Normally that takes a Tap.
// With DiveRequiresPress set, the dive key goes by hold time instead: any classified contact other
// than a drag will do, provided it lasted DivePressSeconds.
bool CommandInterpreter::LiftCommitsViewKey(RailButtonId id, const ContactEvent& e) const
{
    if (id == RailButtonId::ViewDive && _tuning->DiveRequiresPress)
    {
        return e.Classification != ContactClassification::None && e.Classification != ContactClassification::Drag &&
               e.DurationSeconds >= _tuning->DivePressSeconds - PressSlackSeconds;
    }
    return e.Classification == ContactClassification::Tap;
}

// Carries out one key. The boundId matters just for the queue and candidate keys, where it says
// which reservation or entity the key stood for; the other cases ignore it.
void CommandInterpreter::ActivateKey(RailButtonId key, int32_t boundId)
{
    switch (key)
    {
    case RailButtonId::Clear:
        ClearSelection();
        break;
    case RailButtonId::Group:
        if (InDive())
        {
            Refuse(InteractionText::NotInDive);
            break;
        }
        _modal = ModalKind::GroupLasso;
        // Drops any loop left from before, so the modal starts empty and ApplyLasso cannot select
        // from an old one.
        DiscardLasso();
        break;
    case RailButtonId::RecallSkimmer:
        Recall(EntityType::Skimmer);
        break;
    case RailButtonId::RecallBulwark:
        Recall(EntityType::Bulwark);
        break;
    case RailButtonId::RecallLancer:
        Recall(EntityType::Lancer);
        break;
    case RailButtonId::BuildMenu:
        _menuPage = RailPage::Build;
        break;
    case RailButtonId::ProduceMenu:
        _menuPage = RailPage::Produce;
        break;
    case RailButtonId::Back:
        _menuPage = RailPage::Main;
        break;
    case RailButtonId::Pause:
        Emit(FeedbackKind::PauseRequested);
        break;
    case RailButtonId::BuildFoundry:
    case RailButtonId::BuildExtractor:
        if (InDive())
        {
            Refuse(InteractionText::NotInDive);
            break;
        }
        EnterPlacement(key == RailButtonId::BuildFoundry ? EntityType::Foundry : EntityType::Extractor, 0);
        break;
    case RailButtonId::ProduceSkimmer:
        ProduceAtRailFoundry(EntityType::Skimmer);
        break;
    case RailButtonId::ProduceBulwark:
        ProduceAtRailFoundry(EntityType::Bulwark);
        break;
    case RailButtonId::ProduceLancer:
        ProduceAtRailFoundry(EntityType::Lancer);
        break;
    case RailButtonId::Queue0:
    case RailButtonId::Queue1:
    case RailButtonId::Queue2:
        // Opens a question instead of cancelling at once; the order itself is sent from
        // ConfirmModal through CancelPendingReservation.
        AskCancelReservation(boundId);
        break;
    case RailButtonId::Confirm:
        ConfirmModal();
        break;
    case RailButtonId::Cancel:
        CloseModal();
        break;
    case RailButtonId::Candidate0:
    case RailButtonId::Candidate1:
    case RailButtonId::Candidate2:
    case RailButtonId::Candidate3:
        ChooseCandidate(static_cast<int32_t>(key) - static_cast<int32_t>(RailButtonId::Candidate0), boundId);
        break;
    case RailButtonId::Resume:
        Emit(FeedbackKind::ResumeRequested);
        break;
    case RailButtonId::Restart:
        // Only the modal changes here. The restart request goes out from ConfirmModal, and Quit
        // works the same way.
        _modal = ModalKind::ConfirmRestart;
        break;
    case RailButtonId::Recalibrate:
        Emit(FeedbackKind::RecalibrateRequested);
        break;
    case RailButtonId::HeightUp:
        Emit(FeedbackKind::HeightAdjust, 0, 1);
        break;
    case RailButtonId::HeightDown:
        Emit(FeedbackKind::HeightAdjust, 0, -1);
        break;
    case RailButtonId::Size30:
    case RailButtonId::Size40:
    case RailButtonId::Size50:
        Emit(FeedbackKind::ScreenSizeRequested, 0, RailLayout::InchesOf(key));
        break;
    case RailButtonId::DiveStyle:
        Emit(FeedbackKind::DiveStyleRequested);
        break;
    case RailButtonId::All:
        SelectAllCombat();
        break;
    case RailButtonId::Quit:
        _modal = ModalKind::ConfirmQuit;
        break;
    default:
        break;
    }
}

void CommandInterpreter::AskCancelReservation(int32_t reservationId)
{
    if (reservationId == 0)
    {
        Refuse(InteractionText::EmptyQueueSlot);
        return;
    }
    // The key may still hold the id of a reservation that has since left the queue, so the id is
    // searched for among the current entries before the question opens.
    bool queued = false;
    for (int32_t i = 0; i < _queueCount; ++i)
    {
        queued = queued || _queue[static_cast<std::size_t>(i)] == reservationId;
    }
    if (!queued)
    {
        Refuse(InteractionText::ReservationGone);
        return;
    }
    _pendingReservationId = reservationId;
    _modal = ModalKind::ConfirmCancelProduction;
}

// The Confirm key has no meaning of its own: the open modal decides what it does, and with no
// modal open it does nothing.
void CommandInterpreter::ConfirmModal()
{
    switch (_modal)
    {
    case ModalKind::GroupLasso:
        ApplyLasso();
        break;
    case ModalKind::BuildPlacement:
        ConfirmBuild();
        break;
    case ModalKind::ConfirmCancelProduction:
        CancelPendingReservation();
        break;
    case ModalKind::ConfirmRestart:
        // The modal is closed before the request is emitted, so the question is already gone when
        // the feedback is built.
        _modal = ModalKind::None;
        Emit(FeedbackKind::RestartRequested);
        ResetBattleInterface();
        break;
    // Power targeting cannot be finished with the Confirm key. The player is told to aim, and the
    // modal stays open.
    case ModalKind::PowerTargeting:
        Refuse(InteractionText::AimPower);
        break;
    case ModalKind::ConfirmQuit:
        _modal = ModalKind::None;
        Emit(FeedbackKind::QuitRequested);
        break;
    default:
        break;
    }
}

// Uses the ladder if there is one, otherwise the two-state view. With neither, the request is just
// announced. The last feedback argument tells these apart: 1 when a view object accepted the
// toggle, 0 when none was there to ask.
void CommandInterpreter::RequestToggle(double time)
{
    if (_ladder != nullptr)
    {
        // Goes by the requested target and not by what is on screen, so a second toggle during a
        // transition turns back. From Screen it asks for Holo; from Holo or Dive it asks for
        // Screen.
        const View::ViewTarget want =
            _ladder->Target() == View::ViewTarget::Screen ? View::ViewTarget::Holo : View::ViewTarget::Screen;
        if (!_ladder->Request(want, time))
        {
            Refuse(InteractionText::ToggleTooSoon);
            return;
        }
        // The count is read after the request was accepted, so it already includes this switch.
        // The time is stored too, which makes a toggle start the cooldown that RequestView checks.
        _lastLadder = _ladder;
        _lastLadderCount = _ladder->AcceptedRequestCount();
        _lastViewSwitchTime = time;
        Emit(FeedbackKind::ToggleViewRequested, 0, 1);
    }
    else if (_view != nullptr)
    {
        if (!_view->RequestToggle(time))
        {
            Refuse(InteractionText::ToggleTooSoon);
            return;
        }
        _lastView = _view;
        _lastToggleCount = _view->AcceptedToggleCount();
        Emit(FeedbackKind::ToggleViewRequested, 0, 1);
    }
    else
    {
        Emit(FeedbackKind::ToggleViewRequested, 0, 0);
    }
    ApplyViewSwitchRule();
}

// Unlike RequestToggle this names the view wanted, so asking for the view that is already the
// target does nothing and gives no feedback.
void CommandInterpreter::RequestView(View::ViewTarget target, double time)
{
    const int32_t value = static_cast<int32_t>(target);
    if (_ladder != nullptr)
    {
        if (target == _ladder->Target())
        {
            return;
        }
        const double cooldown = _tuning->ViewKeyCooldownSeconds;
        // NaN means no switch has been recorded, so the first request passes. With a cooldown of
        // 0.8 and the last switch at 10.0, a request at 10.5 is held back and one at 11.0 goes on
        // to the ladder.
        const bool ownCooldown = cooldown > OwnViewCooldownFloorSeconds && !std::isnan(_lastViewSwitchTime) &&
                                 time - _lastViewSwitchTime < cooldown;
        // The own cooldown is tested first, so a request it blocks does not reach the ladder at
        // all.
        if (ownCooldown || !_ladder->Request(target, time))
        {
            // The request is dropped in both cases; the tuning decides just whether the player is
            // told.
            if (_tuning->ViewKeyRefusalHint)
            {
                Refuse(InteractionText::ToggleTooSoon);
            }
            return;
        }
        _lastLadder = _ladder;
        _lastLadderCount = _ladder->AcceptedRequestCount();
        _lastViewSwitchTime = time;
        Emit(FeedbackKind::ViewRequested, 0, value, 1);
        ApplyViewSwitchRule();
        return;
    }
    if (_view != nullptr)
    {
        // The two-state view knows Raised and Surface, so a dive has nothing to map to and is
        // refused before the mapping below.
        if (target == View::ViewTarget::Dive)
        {
            Refuse(InteractionText::NoDiveView);
            return;
        }
        const View::ViewState wanted =
            target == View::ViewTarget::Holo ? View::ViewState::Raised : View::ViewState::Surface;
        // This view can just be toggled, so the target has to be compared first. Otherwise asking
        // for Holo while it is already Raised would lower it.
        if (_view->Target() == wanted)
        {
            return;
        }
        if (!_view->RequestToggle(time))
        {
            Refuse(InteractionText::ToggleTooSoon);
            return;
        }
        _lastView = _view;
        _lastToggleCount = _view->AcceptedToggleCount();
        Emit(FeedbackKind::ViewRequested, 0, value, 1);
        ApplyViewSwitchRule();
        return;
    }
    Emit(FeedbackKind::ViewRequested, 0, value, 0);
    ApplyViewSwitchRule();
}

} // namespace Duskvane::Interaction
