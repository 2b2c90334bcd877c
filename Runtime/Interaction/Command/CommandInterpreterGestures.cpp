// Touch gestures: the dispatch of one fingertip's events, the order of tests at touch-down, and
// the rail-press and board-tap handling.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/ISimulationView.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

// A touch-down may start a new gesture, while later events count only if they belong to the
// current one. Stray moves and lifts from a touch that was turned away or replaced are thus
// dropped.
void CommandInterpreter::HandleEvent(const ContactEvent& e)
{
    switch (e.Type)
    {
    case ContactEventType::Down:
        TouchDown(e);
        break;
    case ContactEventType::Move:
        if (IsCurrent(e))
        {
            // Keeps the gesture fresh for the staleness test in TouchDown.
            _gesture.LastEventTime = e.Time;
            TouchMove(e);
        }
        break;
    case ContactEventType::Up:
        if (IsCurrent(e))
        {
            // The gesture is copied out and cleared before the lift is handled, so handlers work
            // on the copy and a new touch can start afterwards. The targets stored beside it
            // remain for BoardLift to use.
            const Gesture g = TakeGesture();
            TouchLift(g, e);
        }
        break;
    case ContactEventType::Cancelled:
        if (IsCurrent(e))
        {
            UndoGesture(TakeGesture());
        }
        break;
    }
}

// Hand and sequence must both match, since the same hand produces a new sequence with a later
// touch.
bool CommandInterpreter::IsCurrent(const ContactEvent& e) const noexcept
{
    return _gesture.Active && _gesture.Hand == e.Hand && _gesture.Sequence == e.Sequence;
}

CommandInterpreter::Gesture CommandInterpreter::TakeGesture() noexcept
{
    const Gesture g = _gesture;
    _gesture = Gesture();
    return g;
}

// Ends the gesture without acting on it; only its visible traces are removed.
void CommandInterpreter::AbandonGesture()
{
    if (_gesture.Active)
    {
        UndoGesture(TakeGesture());
    }
}

// Takes back what a gesture has shown before its lift: hold progress, selection box, lasso or
// build preview. Deck and power touches act on lift and need no undo, and a viewport already
// scrubbed by the radar stays where it is.
void CommandInterpreter::UndoGesture(const Gesture& g)
{
    switch (g.Layer)
    {
    case Layer::Rail:
        if (g.Button == RailButtonId::ModeToggle)
        {
            SetHoldProgress(0.0);
        }
        break;
    case Layer::Board:
        if (g.Boxing)
        {
            HideBox();
        }
        break;
    case Layer::Lasso:
        DiscardLasso();
        break;
    case Layer::BuildDrag:
        RestorePreview();
        break;
    default:
        break;
    }
}

// The order of the tests sets priority: rail, radar, deck, motion, dive, modal, then board. A
// halted game has its own shorter path. Moving a test changes who gets a touch where areas
// overlap.
void CommandInterpreter::TouchDown(const ContactEvent& e)
{
    if (_gesture.Active)
    {
        // A second hand cannot take over a live gesture. If the stale limit were 0.5 s, a touch
        // 0.3 s after the last event would be ignored, and one after 0.8 s would replace the old
        // gesture. A new touch of the same hand replaces it at once.
        if (_gesture.Layer != Layer::Ignored && e.Hand != _gesture.Hand &&
            e.Time - _gesture.LastEventTime <= _tuning->GestureStaleSeconds)
        {
            return;
        }
        AbandonGesture();
    }
    _gesture = Gesture();
    // The touch is claimed before any test, so even after a refusal its later events are matched
    // to it and end quietly.
    _gesture.Active = true;
    _gesture.Hand = e.Hand;
    _gesture.Sequence = e.Sequence;
    _gesture.LastEventTime = e.Time;
    _gesture.DownTime = e.Time;
    if (_rejectBatch)
    {
        return;
    }

    const TablePoint p = e.Position;
    const bool inRail = _rail && _rail->RailRect().Contains(p);
    // While halted, only enabled rail keys and the deck respond; radar and board are not reached.
    // A touch on an idle part of the rail is swallowed silently, and one elsewhere explains the
    // pause.
    if (_halted)
    {
        const RailButtonId key = EnabledKeyAt(p);
        if (key != RailButtonId::None)
        {
            BeginRailPress(e, key);
            return;
        }
        if (!inRail && DeckTakesTouch(e))
        {
            return;
        }
        if (!inRail)
        {
            Refuse(InteractionText::Paused);
        }
        return;
    }

    // A visible rail keeps every touch within its rectangle, so a disabled key or a gap does not
    // pass the touch on to the radar or the board beneath.
    if (!RailHidden() && inRail)
    {
        const RailButtonId key = EnabledKeyAt(p);
        if (key == RailButtonId::None)
        {
            return;
        }
        if (!Moving() || WorksDuringMotion(key))
        {
            BeginRailPress(e, key);
        }
        else
        {
            Refuse(InteractionText::Wait);
        }
        return;
    }
    // The radar comes before the motion and dive tests because it has its own answer for both.
    if (TryBeginRadar(e))
    {
        return;
    }
    if (DeckTakesTouch(e))
    {
        return;
    }
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return;
    }
    if (InDive())
    {
        Refuse(InteractionText::DiveUseDeck);
        return;
    }
    if (ModalSets::In(ModalSets::Confirmation, _modal))
    {
        Refuse(InteractionText::ModalOpen);
        return;
    }
    LogicalPoint logical;
    // In a drawing mode the touch must start on the board. Apart from GroupLasso, modes in this
    // set drag the build preview.
    if (ModalSets::In(ModalSets::Drawing, _modal))
    {
        if (!_projection->TryTableToSim(p, logical))
        {
            Refuse(InteractionText::OutsideBoard);
            return;
        }
        if (_modal == ModalKind::GroupLasso)
        {
            _gesture.Layer = Layer::Lasso;
            BeginLasso(p);
        }
        else
        {
            _gesture.Layer = Layer::BuildDrag;
            BeginBuildDrag(p);
        }
        return;
    }
    if (_modal == ModalKind::PowerTargeting)
    {
        // The containment test needs views; without them, a point that projects onto the board is
        // enough.
        if (_projection->TryTableToSim(p, logical) && (_views == nullptr || _projection->ContainsTable(p)))
        {
            _gesture.Layer = Layer::PowerAim;
            _gesture.DownLogical = logical;
            _gesture.DownInside = true;
        }
        else
        {
            Refuse(InteractionText::OutsideBoard);
        }
        return;
    }
    if (_modal == ModalKind::Candidates)
    {
        Refuse(InteractionText::ChooseCandidate);
        return;
    }
    BeginBoardTouch(e);
}

// Records what lay under the finger at touch-down, and BoardLift decides by that record. Units
// that move between press and lift therefore do not change what the tap meant.
void CommandInterpreter::BeginBoardTouch(const ContactEvent& e)
{
    const TablePoint p = e.Position;
    _gesture.Layer = Layer::Board;
    LogicalPoint logical;
    _gesture.DownInside = _projection->TryTableToSim(p, logical);
    _gesture.DownLogical = logical;
    const bool contained = _views == nullptr || _projection->ContainsTable(p);
    // Enemies become pickable only with a selection, since without one there is nobody to order
    // against them.
    TargetFilter filter = TargetFilter::FriendlyUnits | TargetFilter::FriendlyFoundry;
    if (!_selection.empty())
    {
        filter = filter | TargetFilter::EnemyUnits | TargetFilter::EnemyStructures;
    }
    _gesture.Pick = contained ? _markers.Pick(p, filter) : NoPick;
    // The targets are copied with their shapes for the test in LiftOnDownTarget, and unused slots
    // are cleared so that nothing remains from an earlier touch.
    for (int32_t i = 0; i < 4; ++i)
    {
        _downTargets[static_cast<std::size_t>(i)] = CommandTarget();
        if (i < _gesture.Pick.Count)
        {
            _markers.TryGet(_gesture.Pick.GetCandidate(i), _downTargets[static_cast<std::size_t>(i)]);
        }
    }
    _downProducer = CommandTarget();
    // An excluded hit means that something lies here that the filter left out. With the deck
    // active, a second pick looks for a producer of the player's among those structures, and the
    // first match is kept.
    if (DeckActive() && _gesture.Pick.ExcludedCount > 0)
    {
        const TargetPick other = _markers.Pick(p, TargetFilter::FriendlyOtherStructures);
        for (int32_t i = 0; i < other.Count; ++i)
        {
            const int32_t id = other.GetCandidate(i);
            EntityView ev;
            CommandTarget target;
            if (TryGetEntity(id, ev) && IsOwnProducer(ev) && _markers.TryGet(id, target))
            {
                _gesture.DownProducerId = id;
                _downProducer = target;
                break;
            }
        }
    }
    // A selection box may start only on empty board: nothing picked and nothing excluded under the
    // finger.
    _gesture.BoxArmed = _gesture.DownInside && _tuning->BoxSelect && _gesture.Pick.Count == 0 &&
                        _gesture.Pick.ExcludedCount == 0 && contained;
}

// Returns true for the whole deck area, so a touch between keys does not fall through to the
// board. The Deck layer is set only on a keycap or the selection panel, which leaves other places
// without effect on lift.
bool CommandInterpreter::DeckTakesTouch(const ContactEvent& e)
{
    if (!DeckActive() || !e.Position.IsFinite() || !_deckLayout->DeckRect().Contains(e.Position))
    {
        return false;
    }
    const DeckKey key = _deckLayout->HitTest(e.Position, _deckModel->Page);
    if (DeckLayout::IsKeycap(key) || key == DeckKey::SelectionPanel)
    {
        _gesture.Layer = Layer::Deck;
        _gesture.DeckKey = key;
    }
    return true;
}

// Deck and power touches ignore movement because they are judged by their lift.
void CommandInterpreter::TouchMove(const ContactEvent& e)
{
    switch (_gesture.Layer)
    {
    case Layer::Rail:
        if (_gesture.Button == RailButtonId::ModeToggle)
        {
            UpdateHold(e);
        }
        break;
    case Layer::Board:
        if (_gesture.BoxArmed)
        {
            BoxDrag(e);
        }
        break;
    case Layer::Lasso:
        ExtendLasso(e.Position);
        break;
    case Layer::BuildDrag:
        MovePreview(e.Position);
        break;
    case Layer::Radar:
        RadarMove(_gesture, e);
        break;
    default:
        break;
    }
}

void CommandInterpreter::TouchLift(const Gesture& g, const ContactEvent& e)
{
    switch (g.Layer)
    {
    case Layer::Rail:
        RailLift(g, e);
        break;
    case Layer::Board:
        BoardLift(g, e);
        break;
    case Layer::Lasso:
        FinishLasso(e);
        break;
    case Layer::BuildDrag:
        // Lifting sets the final preview position just as a move would; it does not place the
        // structure.
        MovePreview(e.Position);
        break;
    case Layer::Radar:
        RadarLift(g, e);
        break;
    case Layer::Deck:
        DeckLift(g, e);
        break;
    case Layer::PowerAim:
        PowerLift(g, e);
        break;
    case Layer::Ignored:
        break;
    }
}

// Starts a press unless the slot changed its key moments ago, which would catch a finger aimed at
// the old key. With a guard of 0.3 s, key A pressed in slot 2 at 10.0 and key B found there at
// 10.1 is refused, while pressing A again is accepted.
void CommandInterpreter::BeginRailPress(const ContactEvent& e, RailButtonId key)
{
    RailButtonLayout button;
    const RailPage page = Page();
    if (!_rail || !_rail->TryGetButton(page, key, button))
    {
        return;
    }
    const double t = e.Time;
    const double guard = _tuning->RailSwapGuardSeconds;
    const bool replacedByPress = t - _pressTime < guard && button.Slot == _pressSlot && key != _pressId;
    bool replacedBySwap = false;
    if (t - _swapTime < guard)
    {
        // Compares with the page shown before the last swap. A slot that was empty then cannot
        // cause a mix-up, so None does not count as replaced.
        const RailButtonId before = _rail->GetButtonAtSlot(_swapPage, button.Slot);
        replacedBySwap = before != RailButtonId::None && before != key;
    }
    if (replacedByPress || replacedBySwap)
    {
        Refuse(InteractionText::RailChanged);
        return;
    }
    _gesture.Layer = Layer::Rail;
    _gesture.Button = key;
    // For candidate and queue keys, the id shown at press time is pinned, so a list that shifts
    // before the lift cannot redirect the press to another entry. For other keys it stays 0.
    _gesture.BoundId = 0;
    const int32_t k = static_cast<int32_t>(key);
    // The slot offsets rely on consecutive enum values: four candidates and three queue entries.
    const int32_t candidate = k - static_cast<int32_t>(RailButtonId::Candidate0);
    const int32_t queue = k - static_cast<int32_t>(RailButtonId::Queue0);
    if (candidate >= 0 && candidate < 4)
    {
        if (_modal == ModalKind::Candidates && candidate < _candidateCount)
        {
            _gesture.BoundId = _candidates[static_cast<std::size_t>(candidate)];
        }
    }
    else if (queue >= 0 && queue < 3)
    {
        _gesture.BoundId = GetQueueReservationId(queue);
    }
}

// Turns holding time into progress from 0 to 1; with a hold of 0.8 s, 0.2 s gives 0.25. Drifting
// past the drag threshold or leaving the toggle drops it to 0, and a hold time that is not
// positive completes at once.
void CommandInterpreter::UpdateHold(const ContactEvent& e)
{
    double progress = 0.0;
    if (e.DisplacementM < _tuning->DragDisplacementM && _rail && _rail->ToggleRect().Contains(e.Position))
    {
        const double hold = _tuning->ToggleHoldSeconds;
        progress = hold > 0.0 ? std::clamp((e.Time - e.OnsetTime) / hold, 0.0, 1.0) : 1.0;
        // The negated comparison also catches NaN, which std::clamp lets through.
        if (!(progress >= 0.0))
        {
            progress = 0.0;
        }
    }
    SetHoldProgress(progress);
}

// Feedback goes out only when the rounded permille value changes, so frequent move events do not
// repeat it. Progress 0.25 is reported as 250.
void CommandInterpreter::SetHoldProgress(double progress)
{
    _holdProgress = progress;
    const int32_t permille = static_cast<int32_t>(std::nearbyint(progress * 1000.0));
    if (permille != _holdPermille)
    {
        _holdPermille = permille;
        Emit(FeedbackKind::HoldProgress, 0, permille);
    }
}

// The key is looked up again on the current page and must still contain the finger, so a press is
// dropped if its key has gone.
void CommandInterpreter::RailLift(const Gesture& g, const ContactEvent& e)
{
    const RailButtonId key = g.Button;
    if (key == RailButtonId::ModeToggle)
    {
        // Reset before the early returns, so that every lift of the toggle clears the progress
        // display.
        SetHoldProgress(0.0);
    }
    RailButtonLayout button;
    if (!_rail || !_rail->TryGetButton(Page(), key, button) || !button.Contains(e.Position))
    {
        return;
    }
    const bool candidateKey = key >= RailButtonId::Candidate0 && key <= RailButtonId::Candidate3;
    // A candidate key is let through even when disabled, so its press still reaches ActivateKey
    // with the bound id.
    if (!IsButtonEnabled(key) && !candidateKey)
    {
        return;
    }
    if (key == RailButtonId::ModeToggle)
    {
        // The toggle needs a completed hold; a mere tap leaves the mode unchanged.
        if (e.Classification == ContactClassification::Hold)
        {
            RequestToggle(e.Time);
        }
        return;
    }
    if (RailLayout::IsViewKey(key))
    {
        if (!LiftCommitsViewKey(key, e))
        {
            return;
        }
        RequestView(RailLayout::ViewOf(key), e.Time);
    }
    else
    {
        if (e.Classification != ContactClassification::Tap)
        {
            return;
        }
        if (!_halted && Moving() && !WorksDuringMotion(key))
        {
            Refuse(InteractionText::Wait);
            return;
        }
        // Stored before the call, because ActivateKey is not given the time of the press.
        _railDownTime = g.DownTime;
        ActivateKey(key, g.BoundId);
    }
    // Only presses that were carried out get here, and BeginRailPress compares the next touch with
    // them. Toggle presses return earlier and are not recorded.
    _pressId = key;
    _pressSlot = button.Slot;
    _pressTime = e.Time;
}

// With picks, the lift must fall on one of the targets stored at touch-down; on free board, it
// must still be on the board. In the remaining cases it passes, so that BoardLift can tell the
// player why nothing happened.
bool CommandInterpreter::LiftOnDownTarget(const Gesture& g, const ContactEvent& e) const
{
    if (g.Pick.Count > 0)
    {
        const int32_t n = std::min(g.Pick.Count, 4);
        for (int32_t i = 0; i < n; ++i)
        {
            if (_downTargets[static_cast<std::size_t>(i)].Contains(e.Position))
            {
                return true;
            }
        }
        return false;
    }
    if (g.Pick.ExcludedCount == 0 && g.DownInside)
    {
        LogicalPoint logical;
        return _projection->TryTableToSim(e.Position, logical);
    }
    return true;
}

// Works from the most specific meaning to the most general: box, rally hold, ambiguous pick,
// single pick, producer, other structure, then a plain move.
void CommandInterpreter::BoardLift(const Gesture& g, const ContactEvent& e)
{
    if (g.Boxing)
    {
        FinishBox(e);
        return;
    }
    // A hold that sets no rally is stopped by the next test, since only taps go further.
    if (e.Classification == ContactClassification::Hold && TryRallyHold(g, e))
    {
        return;
    }
    if (e.Classification != ContactClassification::Tap)
    {
        return;
    }
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return;
    }
    if (!LiftOnDownTarget(g, e))
    {
        return;
    }
    if (g.Pick.Count >= 2)
    {
        OfferCandidates(g.Pick);
        return;
    }
    if (g.Pick.Count == 1)
    {
        const int32_t id = g.Pick.GetCandidate(0);
        // Type selection gets the first chance, as this may be the second tap on the same unit;
        // otherwise the tap acts on the entity.
        if (!TryTypeSelect(id, g.DownTime))
        {
            ActOn(id);
        }
        // The tap is remembered only if it left exactly this entity selected, so an attack or a
        // larger selection does not count as a first tap.
        if (_tuning->DoubleTapSelectsType && _selection.size() == 1 && _selection[0] == id)
        {
            _lastTapUnitId = id;
            _lastTapUnitTime = e.Time;
        }
        return;
    }
    if (g.DownProducerId != 0)
    {
        if (_downProducer.Contains(e.Position))
        {
            ActOn(g.DownProducerId);
        }
        return;
    }
    // A structure that cannot be acted on was hit, so the player gets a reason suited to its owner
    // instead of a move order beneath it.
    if (g.Pick.ExcludedCount > 0)
    {
        EntityView excluded;
        if (!TryGetEntity(g.Pick.NearestExcludedId, excluded))
        {
            Refuse(InteractionText::TargetGone);
        }
        else if (excluded.Side != Side::Player)
        {
            Refuse(InteractionText::SelectUnitsFirst);
        }
        else
        {
            Refuse(InteractionText::NoOrderForStructure);
        }
        return;
    }
    if (_selection.empty())
    {
        return;
    }
    if (g.DownInside)
    {
        // A producer cannot move, so a tap on the ground only hints at the rally point, which
        // takes a hold.
        if (SelectedProducerId() != 0)
        {
            Refuse(InteractionText::RallyHint);
        }
        else
        {
            IssueMove(g.DownLogical);
        }
        return;
    }
    Refuse(InteractionText::OutsideBoard);
}

// True means that the hold is dealt with, including when it was refused. False is returned only
// when no producer is selected.
bool CommandInterpreter::TryRallyHold(const Gesture& g, const ContactEvent& e)
{
    const int32_t producer = SelectedProducerId();
    if (producer == 0)
    {
        return false;
    }
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return true;
    }
    if (!LiftOnDownTarget(g, e))
    {
        return true;
    }
    // Holding on the selected producer itself puts the rally point at its own position.
    if (g.DownProducerId == producer || g.Pick.ContainsCandidate(producer))
    {
        EntityView e2;
        if (TryGetEntity(producer, e2))
        {
            SetRally(producer, e2.Position);
        }
        return true;
    }
    if (g.DownInside)
    {
        SetRally(producer, g.DownLogical);
    }
    else
    {
        Refuse(InteractionText::OutsideBoard);
    }
    return true;
}

// Applies a tap to one entity, whether picked directly or chosen from the candidates. It is looked
// up again because it may have disappeared since it was picked.
void CommandInterpreter::ActOn(int32_t id)
{
    EntityView e;
    if (!TryGetEntity(id, e))
    {
        Refuse(InteractionText::TargetGone);
        return;
    }
    if (e.Side != Side::Player)
    {
        // An attack needs selected units; a selected producer does not count.
        if (!_selection.empty() && SelectedProducerId() == 0)
        {
            IssueAttack(id);
        }
        else
        {
            Refuse(InteractionText::SelectUnitsFirst);
        }
        return;
    }
    if (e.IsUnit())
    {
        SelectOnly(id);
        return;
    }
    // With the deck active, producers are selected like units. Without it, a foundry opens the
    // Produce page of the rail instead.
    if (DeckActive() && IsOwnProducer(e))
    {
        SelectProducer(id);
        return;
    }
    if (e.Type == EntityType::Foundry)
    {
        _menuPage = RailPage::Produce;
        return;
    }
    Refuse(InteractionText::NoOrderForStructure);
}

// Keeps at most four candidates and fills the remaining slots with 0. For a pick of 6, the first 4
// are offered, and the event also carries the overlap count of the pick.
void CommandInterpreter::OfferCandidates(const TargetPick& pick)
{
    _candidateCount = std::min(pick.Count, 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        _candidates[static_cast<std::size_t>(i)] = i < _candidateCount ? pick.GetCandidate(i) : 0;
    }
    _modal = ModalKind::Candidates;
    Emit(FeedbackKind::Ambiguous, 0, _candidateCount, pick.OverlapCount);
}

void CommandInterpreter::ChooseCandidate(int32_t slot, int32_t boundId)
{
    if (_modal != ModalKind::Candidates || slot < 0 || slot >= _candidateCount)
    {
        return;
    }
    // The id bound at press time must still be in that slot; otherwise the list has changed and
    // the choice is refused while the list stays open.
    if (boundId == 0 || boundId != _candidates[static_cast<std::size_t>(slot)])
    {
        Refuse(InteractionText::TargetGone);
        return;
    }
    // The id was passed by value, so closing the list first does not lose it, and ActOn runs with
    // no modal left from the choice.
    CloseModal();
    ActOn(boundId);
}

} // namespace Duskvane::Interaction
