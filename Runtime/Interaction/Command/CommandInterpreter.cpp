/*
 * Turns touch contacts into interface state for a running battle: selection, menu page, open
 * modal, build preview and rail production. Each Update first takes in the frame's context, then
 * brings the kept state in line with the simulation and the view, and only then handles the
 * contacts in order, so that they meet current state. Pages are derived from the halt flag, the
 * modal and the menu page rather than stored, and changes are reported by comparison. Feedback
 * goes to a list that is borrowed for the length of a call.
 */
#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Rail/RailTuning.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"
#include "View/ViewTransition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double CompactRailWidthM = 0.6;
} // namespace

const TargetPick CommandInterpreter::NoPick{};

// The times start as NaN, so an ordered comparison with one of them is false until a real time is
// stored. The sink is required, a missing tuning is replaced by a default one, and the arbiter may
// be null.
CommandInterpreter::CommandInterpreter(std::shared_ptr<ICommandSink> sink, std::shared_ptr<InterpreterTuning> tuning,
                                       ContactArbiter* arbiter, int32_t lastIssuedSequence)
    : _sink(std::move(sink)), _tuning(std::move(tuning)), _arbiter(arbiter), _lastSequence(lastIssuedSequence),
      _pressTime(NaN), _swapTime(NaN), _lastTapUnitTime(NaN), _lastAllTime(NaN), _railDownTime(NaN),
      _lastViewSwitchTime(NaN)
{
    if (!_sink)
    {
        throw ArgumentNullError("sink");
    }
    if (lastIssuedSequence < 0)
    {
        throw ArgumentOutOfRangeError("lastIssuedSequence");
    }
    if (!_tuning)
    {
        _tuning = std::make_shared<InterpreterTuning>();
    }
    _markers.UnitRadiusM = _tuning->UnitTargetRadiusM;
    _markers.StructureMarginM = _tuning->StructureTargetMarginM;
    CloseZeta = View::MapViewport::CloseZeta(0.06);
    _selection.reserve(16);
    _lasso.reserve(64);
    _lassoPreview.reserve(16);
    _scratch.reserve(4);
}

CommandInterpreter::~CommandInterpreter() = default;

// Raises an argument error when the context lacks a simulation or a mapping, before any state is
// changed.
void CommandInterpreter::Update(const InteractionContext& context, std::span<const ContactEvent> contacts,
                                std::vector<InteractionFeedback>* feedback)
{
    if (context.Sim == nullptr)
    {
        throw ArgumentError("InteractionContext.Sim is required", "context");
    }
    if (!context.Mapping)
    {
        throw ArgumentError("InteractionContext.Mapping is required", "context");
    }
    _sim = context.Sim;
    _view = context.View;
    _ladder = context.Ladder;
    _views = context.Views;
    _viewport = context.Viewport;
    // With the deck switched off in the tuning its layout and model are dropped here, so later
    // checks see null even if the context supplies them.
    _deckLayout = _tuning->Deck ? context.Deck : nullptr;
    _deckModel = _tuning->Deck ? context.DeckModel : nullptr;

    if (_views != nullptr)
    {
        _projection = _ladder != nullptr ? &_views->ForLambda(_ladder->Lambda()) : &_views->Board();
    }
    else
    {
        if (!_mappingProjection || _mapping != context.Mapping)
        {
            _mappingProjection = std::make_unique<BoardMappingProjection>(context.Mapping);
        }
        _projection = _mappingProjection.get();
    }
    _mapping = context.Mapping;

    _out = feedback;
    _now = context.TimeSeconds;
    // Feedback records carry this stamp: the frame's time during the refreshes, each contact's own
    // time while it is handled, then the frame's time again.
    _stamp = context.TimeSeconds;
    _rejectBatch = false;

    EnsureRail();
    DetectNewBattle();

    // The tuned sizes are copied in each frame ahead of Rebuild, so a tuning changed at run time
    // takes effect in the same frame.
    _markers.StructureMarginM = _tuning->StructureTargetMarginM;
    _markers.UnitRadiusM = _tuning->UnitTargetRadiusM;
    _markers.ImageUnitRadiusM = _tuning->ImageTargetRadiusM;
    _markers.Rebuild(_sim, _projection);

    ApplyHalt(context.Halted());
    DetectViewSwitches();
    // Repeated on each frame of a moving view, so a modal that may not survive the motion is also
    // closed if it was opened midway.
    if (Moving())
    {
        CloseModalUnlessSurviving();
    }
    // A gesture whose last event is older than the limit is abandoned rather than held forever; an
    // age equal to the limit is still accepted.
    if (_gesture.Active && std::isfinite(_now) && _now - _gesture.LastEventTime > _tuning->GestureStaleSeconds)
    {
        AbandonGesture();
    }

    // These run before the contacts, so a touch does not act on a candidate or reservation that
    // vanished since the last frame.
    PruneSelection();
    RefreshCandidates();
    RefreshRailProduction();
    RefreshBuildPreview();
    RefreshLassoPreview();
    ReportSimulationRejections();
    SyncPage();

    for (const ContactEvent& e : contacts)
    {
        _stamp = e.Time;
        HandleEvent(e);
        // Reporting after each contact gives a page change the time of the contact that caused it,
        // and keeps two changes in one frame apart.
        SyncPage();
    }
    _stamp = context.TimeSeconds;

    HoveredButton = context.HasHover ? EnabledKeyAt(context.Hover) : RailButtonId::None;
    PressedButton = _gesture.Active && _gesture.Layer == Layer::Rail ? _gesture.Button : RailButtonId::None;
    PressedDeckKey = _gesture.Active && _gesture.Layer == Layer::Deck ? _gesture.DeckKey : DeckKey::None;

    // Runs after the contacts, so the freeze reflects the gesture as this frame left it.
    FreezeViewport();
    // The list belongs to the caller; letting go of it means that later emits outside a call are
    // dropped instead of written to a dead vector.
    _out = nullptr;
}

// Points the output at the given list for this reset only and then restores the previous one; a
// null list makes the reset silent.
void CommandInterpreter::ResetBattleState(std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = _out;
    _out = feedback;
    ResetBattleInterface();
    _out = saved;
}

// --- State machine ------------------------------------------------------------------------------

void CommandInterpreter::EnsureRail()
{
    const std::shared_ptr<BoardLayout>& layout = _projection->Layout();
    if (!layout)
    {
        return;
    }
    // Narrow rails get compact menus only with the deck on: a width of 0.5 is compact, exactly 0.6
    // is not.
    const bool compact = _tuning->Deck && layout->RailRect().SizeU() < CompactRailWidthM;
    if (_rail && _railBoard == layout.get() && _rail->DominantHand() == _dominantHand &&
        _rail->Tuning()->AllKey == _tuning->AllKey && _rail->Tuning()->CompactMenus == compact &&
        _rail->Tuning()->QuitKey == _tuning->Deck)
    {
        return;
    }
    auto railTuning = RailTuning::CreateDefault();
    railTuning->AllKey = _tuning->AllKey;
    railTuning->CompactMenus = compact;
    railTuning->QuitKey = _tuning->Deck;
    _rail.emplace(RailLayout::ForBoard(layout.get(), _dominantHand, std::move(railTuning)));
    _railBoard = layout.get();
    // Holds on to the layout behind the raw pointer, so a new layout cannot reuse its address and
    // pass for the old one.
    _railBoardHold = layout;
}

// A different simulation object or a tick that runs backwards, say from 500 to 0, means a new
// battle. An unchanged tick does not, and the first simulation seen is adopted without a reset.
void CommandInterpreter::DetectNewBattle()
{
    const int32_t tick = _sim->Tick();
    if (_lastSim == nullptr)
    {
        _lastSim = _sim;
        _lastTick = tick;
        return;
    }
    if (_lastSim != _sim || tick < _lastTick)
    {
        _lastSim = _sim;
        _lastTick = tick;
        _lastReportedTick = -1;
        ResetBattleInterface();
        return;
    }
    _lastTick = tick;
}

// The gesture goes first, then the modal, whose closing may itself emit feedback. The halt flag
// and the issued sequence number are not written here.
void CommandInterpreter::ResetBattleInterface()
{
    AbandonGesture();
    CloseModal();
    if (!_selection.empty())
    {
        ClearSelection();
    }
    _menuPage = RailPage::Main;
    _queueCount = 0;
    _lastTapUnitId = 0;
    _lastTapUnitTime = NaN;
    _lastAllTime = NaN;
}

// The first call only records the state, so starting out halted does not demand a rearm. After
// that a change in either direction closes whatever modal is open, even one that survives view
// switches.
void CommandInterpreter::ApplyHalt(bool halted)
{
    if (!_initialized)
    {
        _initialized = true;
        _halted = halted;
        return;
    }
    if (halted == _halted)
    {
        return;
    }
    _halted = halted;
    CloseModal();
    _menuPage = RailPage::Main;
    Rearm();
}

// Switches are found by comparing counters of accepted requests. A ladder or view seen for the
// first time only sets the baseline: one arriving with a count of 3 triggers nothing, and a later
// 4 does.
void CommandInterpreter::DetectViewSwitches()
{
    if (_ladder != nullptr)
    {
        if (_ladder != _lastLadder)
        {
            _lastLadder = _ladder;
            _lastLadderCount = _ladder->AcceptedRequestCount();
        }
        else if (_ladder->AcceptedRequestCount() != _lastLadderCount)
        {
            _lastLadderCount = _ladder->AcceptedRequestCount();
            _lastViewSwitchTime = _now;
            ApplyViewSwitchRule();
        }
    }
    else
    {
        // Forgetting the ladder makes its return count as a first sighting, so requests accepted
        // in between do not register as a switch.
        _lastLadder = nullptr;
    }
    if (_view != nullptr)
    {
        if (_view != _lastView)
        {
            _lastView = _view;
            _lastToggleCount = _view->AcceptedToggleCount();
        }
        else if (_view->AcceptedToggleCount() != _lastToggleCount)
        {
            _lastToggleCount = _view->AcceptedToggleCount();
            ApplyViewSwitchRule();
        }
    }
    else
    {
        _lastView = nullptr;
    }
}

// A surviving modal stays open, but the gesture in progress is still dropped and the contacts must
// rearm.
void CommandInterpreter::ApplyViewSwitchRule()
{
    CloseModalUnlessSurviving();
    Rearm();
}

void CommandInterpreter::CancelUncommitted()
{
    CloseModalUnlessSurviving();
}

// With no modal open this changes nothing, since CloseModal has no work to do for None.
void CommandInterpreter::CloseModalUnlessSurviving()
{
    if (!ModalSets::In(ModalSets::Surviving, _modal))
    {
        CloseModal();
    }
}

// A ladder takes precedence; the view is asked only when there is none.
bool CommandInterpreter::Moving() const noexcept
{
    if (_ladder != nullptr)
    {
        return _ladder->IsMoving();
    }
    return _view != nullptr && _view->IsMoving();
}

// True only once the ladder has come to rest with Dive as its target, not on the way there.
bool CommandInterpreter::InDive() const noexcept
{
    return _ladder != nullptr && !_ladder->IsMoving() && _ladder->Target() == View::ViewTarget::Dive;
}

// Precedence runs from halt to modal to menu page. While halted only the restart and quit
// confirmations show as a modal; anything else gives the paused page.
RailPage CommandInterpreter::Page() const noexcept
{
    if (_halted)
    {
        return _modal == ModalKind::ConfirmRestart || _modal == ModalKind::ConfirmQuit ? RailPage::Modal
                                                                                       : RailPage::Paused;
    }
    if (_modal == ModalKind::Candidates)
    {
        return RailPage::Candidates;
    }
    return _modal != ModalKind::None ? RailPage::Modal : _menuPage;
}

// Compares with the last reported page, so several changes between two calls give one record, and
// a change that is undone in between gives none.
void CommandInterpreter::SyncPage()
{
    const RailPage page = Page();
    if (page != _reportedPage)
    {
        _reportedPage = page;
        InteractionFeedback record;
        record.Kind = FeedbackKind::PageChanged;
        record.Page = page;
        Emit(std::move(record));
    }
}

bool CommandInterpreter::DeckActive() const noexcept
{
    return _tuning->Deck && _deckLayout != nullptr && _deckLayout->IsValid() && _deckModel != nullptr;
}

// A halt or an open modal brings the rail back even on a page the deck otherwise replaces.
bool CommandInterpreter::RailHidden() const noexcept
{
    return DeckActive() && !_halted && _modal == ModalKind::None && IsRailPageHidden(_menuPage);
}

bool CommandInterpreter::IsRailPageHidden(RailPage page) const noexcept
{
    return DeckActive() && (page == RailPage::Main || page == RailPage::Build || page == RailPage::Produce);
}

// Vanished candidates are set to 0 in place instead of being removed, so the others keep their
// index and a key does not change its meaning under the finger. The modal closes once no candidate
// is left.
void CommandInterpreter::RefreshCandidates()
{
    if (_modal != ModalKind::Candidates)
    {
        return;
    }
    bool any = false;
    for (int32_t i = 0; i < _candidateCount; ++i)
    {
        if (_candidates[static_cast<std::size_t>(i)] != 0 && !Exists(_candidates[static_cast<std::size_t>(i)]))
        {
            _candidates[static_cast<std::size_t>(i)] = 0;
        }
        any = any || _candidates[static_cast<std::size_t>(i)] != 0;
    }
    if (!any)
    {
        CloseModalWithText(InteractionText::CandidatesGone);
    }
}

// Picks the first finished Foundry of the player in entity order, or failing that the first one
// under construction, and then collects up to three of its active reservations.
void CommandInterpreter::RefreshRailProduction()
{
    _foundryId = 0;
    _foundryReady = false;
    int32_t firstAny = 0;
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        if (e.Side != Side::Player || e.Type != EntityType::Foundry)
        {
            continue;
        }
        if (!e.UnderConstruction)
        {
            _foundryId = e.Id;
            _foundryReady = true;
            break;
        }
        if (firstAny == 0)
        {
            firstAny = e.Id;
        }
    }
    if (!_foundryReady)
    {
        _foundryId = firstAny;
    }

    _queueCount = 0;
    const int32_t reservations = _foundryId != 0 ? _sim->ReservationCount() : 0;
    for (int32_t i = 0; i < reservations; ++i)
    {
        const ReservationView r = _sim->GetReservationByIndex(i);
        // Relies on the order of the enum: states up to and including WaitingForSpawn count as
        // active, later ones do not.
        if (r.Side != Side::Player || r.IsConstruction || r.ProducerId != _foundryId ||
            r.State > ReservationState::WaitingForSpawn)
        {
            continue;
        }
        // Insertion into a short list sorted by queue index, with the lower id first on ties. The
        // walk starts behind the last entry and moves forward past larger ones.
        int32_t at = _queueCount;
        while (at > 0 && (r.QueueIndex < _queueOrder[static_cast<std::size_t>(at - 1)] ||
                          (r.QueueIndex == _queueOrder[static_cast<std::size_t>(at - 1)] &&
                           r.Id < _queue[static_cast<std::size_t>(at - 1)])))
        {
            --at;
        }
        // Three smaller entries are already held, so this one does not make the list.
        if (at >= 3)
        {
            continue;
        }
        // Stops the shift at the last slot, so a full list loses its largest entry: with indices
        // 1, 4, 5 held, a new 3 moves 4 to the last slot, drops 5 and leaves 1, 3, 4.
        const int32_t last = std::min(_queueCount, 2);
        for (int32_t k = last; k > at; --k)
        {
            _queue[static_cast<std::size_t>(k)] = _queue[static_cast<std::size_t>(k - 1)];
            _queueOrder[static_cast<std::size_t>(k)] = _queueOrder[static_cast<std::size_t>(k - 1)];
        }
        _queue[static_cast<std::size_t>(at)] = r.Id;
        _queueOrder[static_cast<std::size_t>(at)] = r.QueueIndex;
        _queueCount = std::min(_queueCount + 1, 3);
    }
    // Clears the unused slots so that no id from an earlier frame remains.
    for (int32_t k = _queueCount; k < 3; ++k)
    {
        _queue[static_cast<std::size_t>(k)] = 0;
        _queueOrder[static_cast<std::size_t>(k)] = 0;
    }

    // A cancel confirmation makes no sense once its reservation has finished or disappeared, so it
    // closes with an explanation.
    if (_modal == ModalKind::ConfirmCancelProduction && !ReservationActive(_pendingReservationId))
    {
        CloseModalWithText(InteractionText::ReservationGone);
    }
}

// An id that is no longer listed counts as inactive.
bool CommandInterpreter::ReservationActive(int32_t reservationId) const
{
    const int32_t count = _sim->ReservationCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ReservationView r = _sim->GetReservationByIndex(i);
        if (r.Id == reservationId)
        {
            return r.State <= ReservationState::WaitingForSpawn;
        }
    }
    return false;
}

// Gives 0 for an empty or invalid slot instead of raising.
int32_t CommandInterpreter::GetQueueReservationId(int32_t slot) const noexcept
{
    return slot >= 0 && slot < _queueCount ? _queue[static_cast<std::size_t>(slot)] : 0;
}

void CommandInterpreter::CloseModalWithText(std::string_view text)
{
    // The page has to be read before closing, because CloseModal changes what Page returns.
    _swapPage = Page();
    _swapTime = _stamp;
    CloseModal();
    Refuse(text);
}

// Closes the open modal and clears the data that belongs to it; calling it with none open is
// harmless.
void CommandInterpreter::CloseModal()
{
    const ModalKind was = _modal;
    // Cleared before the clean-up, so the announcements below already see no modal and
    // BuildPreview reports itself inactive.
    _modal = ModalKind::None;
    switch (was)
    {
    case ModalKind::Candidates:
        _candidateCount = 0;
        break;
    case ModalKind::GroupLasso:
        DiscardLasso();
        break;
    case ModalKind::BuildPlacement:
        _previewHasCell = false;
        _previewCell = GridCell();
        _previewReason = RejectReason::None;
        _buildBuilderId = 0;
        // Ending a placement leads back to the main page, not to the build menu it may have come
        // from.
        _menuPage = RailPage::Main;
        AnnouncePreview();
        break;
    case ModalKind::ConfirmCancelProduction:
        _pendingReservationId = 0;
        break;
    case ModalKind::PowerTargeting:
        // The power is reset before the emit, so a reader reacting to the record finds no
        // targeting left.
        _power = PowerKind::None;
        _powerSlot = -1;
        Emit(FeedbackKind::PowerTargetingChanged);
        break;
    default:
        break;
    }
}

// Abandons the gesture and asks the arbiter to make contacts rearm. The counter and the feedback
// record follow even without an arbiter.
void CommandInterpreter::Rearm()
{
    _rejectBatch = true;
    AbandonGesture();
    if (_arbiter != nullptr)
    {
        // The scratch list only satisfies the arbiter's output parameter; whatever it writes there
        // is discarded.
        _scratch.clear();
        _arbiter->RequireRearm(&_scratch);
        _scratch.clear();
    }
    ++RearmRequestCount;
    Emit(FeedbackKind::RearmRequired);
}

// An active gesture freezes the viewport unless it is on the radar or the deck. With no gesture,
// any contact still down freezes it, and without an arbiter it stays free.
void CommandInterpreter::FreezeViewport()
{
    if (_viewport == nullptr)
    {
        return;
    }
    bool frozen;
    if (_gesture.Active)
    {
        frozen = _gesture.Layer != Layer::Radar && _gesture.Layer != Layer::Deck;
    }
    else
    {
        frozen = _arbiter != nullptr && _arbiter->AnyContactDown();
    }
    _viewport->SetFrozen(frozen);
}

void CommandInterpreter::Emit(InteractionFeedback record)
{
    if (_out != nullptr)
    {
        // Overwrites any time the caller put in the record, so the current stamp is the single
        // source of times.
        record.Time = _stamp;
        _out->push_back(std::move(record));
    }
}

void CommandInterpreter::Emit(FeedbackKind kind, int32_t entityId, int32_t value, int32_t count)
{
    InteractionFeedback record;
    record.Kind = kind;
    record.EntityId = entityId;
    record.Value = value;
    record.Count = count;
    Emit(std::move(record));
}

void CommandInterpreter::Refuse(std::string_view text, RejectReason reason)
{
    // Returns early to avoid building the text when nobody listens.
    if (_out == nullptr)
    {
        return;
    }
    InteractionFeedback record;
    record.Kind = FeedbackKind::Rejected;
    record.Reason = reason;
    record.Text = std::string(text);
    Emit(std::move(record));
}

// Id 0 stands for no entity. The null check makes this usable before the first Update.
bool CommandInterpreter::TryGetEntity(int32_t id, EntityView& view) const
{
    return _sim != nullptr && id != 0 && _sim->TryGetEntity(id, view);
}

bool CommandInterpreter::Exists(int32_t id) const
{
    EntityView e;
    return TryGetEntity(id, e);
}

// A simulation with the V3 interface lets its rules decide which structures produce units;
// otherwise only the Foundry does.
bool CommandInterpreter::IsOwnProducer(const EntityView& e) const
{
    if (e.Side != Side::Player || e.IsUnit())
    {
        return false;
    }
    if (const auto* v3 = dynamic_cast<const ISimulationViewV3*>(_sim))
    {
        return v3->Rules().ProducesUnits(e.Type);
    }
    return e.Type == EntityType::Foundry;
}

bool CommandInterpreter::IsOwnUnit(int32_t id) const
{
    EntityView e;
    return TryGetEntity(id, e) && e.Side == Side::Player && Balance::IsUnit(e.Type);
}

// --- Reads ----------------------------------------------------------------------------------------

int32_t CommandInterpreter::GetSelectedId(int32_t index) const
{
    // Unlike the queue slots, an index out of range raises here; the candidate and lasso reads
    // below do the same.
    if (index < 0 || index >= SelectionCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _selection[static_cast<std::size_t>(index)];
}

bool CommandInterpreter::IsSelected(int32_t entityId) const noexcept
{
    // Binary search needs the selection in ascending id order, so code that changes it must keep
    // it sorted.
    return std::binary_search(_selection.begin(), _selection.end(), entityId);
}

void CommandInterpreter::CopySelection(std::vector<int32_t>* output) const
{
    if (output == nullptr)
    {
        throw ArgumentNullError("output");
    }
    // Replaces what the list held rather than appending to it.
    output->assign(_selection.begin(), _selection.end());
}

int32_t CommandInterpreter::GetCandidateId(int32_t index) const
{
    if (index < 0 || index >= CandidateCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _candidates[static_cast<std::size_t>(index)];
}

LogicalPoint CommandInterpreter::GetLassoPoint(int32_t index) const
{
    if (index < 0 || index >= LassoPointCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _lasso[static_cast<std::size_t>(index)];
}

int32_t CommandInterpreter::GetLassoPreviewId(int32_t index) const
{
    if (index < 0 || index >= LassoPreviewCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _lassoPreview[static_cast<std::size_t>(index)];
}

// The return type is qualified because this method's name hides the type inside the class. Without
// a cell the reason is None, so a reader must check HasCell before taking None to mean buildable.
Interaction::BuildPreview CommandInterpreter::BuildPreview() const noexcept
{
    const bool active = _modal == ModalKind::BuildPlacement;
    const bool hasCell = active && _previewHasCell;
    return Interaction::BuildPreview(active, hasCell, _buildType, _previewCell,
                                     _previewHasCell ? _previewReason : RejectReason::None);
}

// Gives 0 unless the deck is active and exactly one entity is selected that is the player's own
// producer.
int32_t CommandInterpreter::SelectedProducerId() const
{
    if (!DeckActive() || _selection.size() != 1)
    {
        return 0;
    }
    EntityView e;
    return TryGetEntity(_selection[0], e) && IsOwnProducer(e) ? e.Id : 0;
}

} // namespace Duskvane::Interaction
