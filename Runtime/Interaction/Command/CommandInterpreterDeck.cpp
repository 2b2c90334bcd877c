// The radar and desk-map touches, power aiming, the command deck's keys and the host's entry
// points that drive deck actions outside the frame update.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Errors.h"
#include "Contracts/ISimulationPowersViewV3.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/GameCommand.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Geometry/RadarProjection.h"
#include "View/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Interaction
{

namespace
{
// Duration of an alert jump in seconds; JumpViewport reports it in milliseconds, so the feedback
// record carries 350.
constexpr double AlertJumpSeconds = 0.35;
// Tolerance that stops a zoom stop equal to the current zeta, apart from rounding error, from
// being taken as the next one.
constexpr double ZoomEpsilon = 1e-6;

// Rounds by the current floating-point mode, which by default sends ties to the even number, so
// 2.5 gives 2 and 3.5 gives 4. NaN and infinity give 0, because casting them to an integer is
// undefined. A finite value has to fit in int32_t.
int32_t RoundHalfEven(double value)
{
    return std::isfinite(value) ? static_cast<int32_t>(std::nearbyint(value)) : 0;
}

// A deck power with no counterpart maps to None, which EnterPowerAim then ignores, so such a key
// starts no aiming.
PowerKind ToPowerKind(DeckPower power)
{
    switch (power)
    {
    case DeckPower::Barrage:
        return PowerKind::Barrage;
    case DeckPower::FieldRepair:
        return PowerKind::FieldRepair;
    default:
        return PowerKind::None;
    }
}
} // namespace

// --- Radar ----------------------------------------------------------------------------------------

const RadarProjection* CommandInterpreter::GestureRadar(bool desk) const noexcept
{
    // The result is a borrowed pointer and may be null. Moves and lifts ask for it again through
    // the gesture's RadarDesk flag, so a projection replaced while the finger is down is not used
    // through a stale pointer.
    if (_views == nullptr)
    {
        return nullptr;
    }
    return desk ? _views->DeskMap().get() : _views->Radar().get();
}

// The touch area is the union of the layout's window and the projection's own rectangle, grown by
// the touch margin. A finger on the window frame or just outside it therefore counts as a hit, and
// TryRadarMapPoint later clamps such a point to the map.
bool CommandInterpreter::RadarHits(const RadarProjection& radar, bool desk, const TablePoint& p) const
{
    TableRect window = radar.Rect();
    if (const std::shared_ptr<BoardLayout>& layout = radar.Layout(); layout)
    {
        if (!desk && layout->HasRadarRect())
        {
            window = layout->RadarWindowRect();
        }
        else if (desk && layout->HasDeskMapRect())
        {
            window = layout->DeskMapWindowRect();
        }
    }
    return TableRect::Union(window, radar.Rect()).Expanded(_tuning->RadarTouchMarginM).Contains(p);
}

// Converts a table point to whole map millimetres. An x of 12.3456 m becomes 12346, and an x of
// -0.2 m becomes 0, so touches in the margin land on the nearest map edge. On false, point is left
// unchanged.
bool CommandInterpreter::TryRadarMapPoint(const RadarProjection& radar, const TablePoint& p,
                                          LogicalPoint& point) const
{
    double x = 0.0;
    double z = 0.0;
    radar.TableToSimMeters(p.U, p.V, x, z);
    // This test has to come before the clamp: std::clamp lets NaN through, and casting NaN to an
    // integer is undefined.
    if (!std::isfinite(x) || !std::isfinite(z))
    {
        return false;
    }
    // Raising a negative map size to 0 keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    const double xMm = std::clamp(x * 1000.0, 0.0, static_cast<double>(std::max(radar.MapWidthMm(), 0)));
    const double zMm = std::clamp(z * 1000.0, 0.0, static_cast<double>(std::max(radar.MapDepthMm(), 0)));
    point = LogicalPoint(static_cast<int32_t>(std::round(xMm)), static_cast<int32_t>(std::round(zMm)));
    return true;
}

// Returning true means the touch is used up and TouchDown must stop, even if the touch was refused
// or gave no map point. The gesture gets the Radar layer only once a valid point exists, so a
// refused touch does nothing on lift.
bool CommandInterpreter::TryBeginRadar(const ContactEvent& e)
{
    const TablePoint p = e.Position;
    if (_views == nullptr || !p.IsFinite())
    {
        return false;
    }
    bool desk = false;
    const RadarProjection* radar = nullptr;
    // In a dive the desk map is tried first, and the radar is still tested when the desk map is
    // absent or missed.
    if (InDive() && _views->DeskMap() && RadarHits(*_views->DeskMap(), true, p))
    {
        desk = true;
        radar = _views->DeskMap().get();
    }
    else if (_views->Radar() && RadarHits(*_views->Radar(), false, p))
    {
        radar = _views->Radar().get();
    }
    if (radar == nullptr)
    {
        return false;
    }
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return true;
    }
    LogicalPoint point;
    if (!TryRadarMapPoint(*radar, p, point))
    {
        return true;
    }
    _gesture.Layer = Layer::Radar;
    _gesture.RadarDesk = desk;
    _gesture.DownLogical = point;
    _gesture.DownInside = true;
    // The enemy mark is fixed at touch-down, because the entity may have moved away from under the
    // finger by the lift. Outside a dive a radar touch gives no attack order, so the id stays 0.
    _gesture.RadarTargetId = InDive() ? EnemyMarkAt(*radar, p) : 0;
    return true;
}

// Finds the opponent mark under the point and returns its entity id, or 0 when there is none.
// Units are hit within a circle of the pick radius, structures within their footprint widened by
// that radius. Among several hits the one whose position is nearest wins.
int32_t CommandInterpreter::EnemyMarkAt(const RadarProjection& radar, const TablePoint& p) const
{
    const double r = _tuning->RadarPickRadiusM;
    const std::shared_ptr<const ScenarioDef> scenario = _sim->Scenario();
    // Without a scenario, or with a cell size that is not positive, 500 mm is used so that
    // footprints keep a usable size.
    const int32_t cell = scenario && scenario->CellMm > 0 ? scenario->CellMm : 500;
    int32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        if (e.Side != Side::Opponent)
        {
            continue;
        }
        const TablePoint at = radar.SimToTable(e.Position, 0.0);
        const double d = TablePoint::Distance(at, p);
        bool hit;
        if (e.IsUnit() || e.FootprintCells <= 0)
        {
            hit = d <= r;
        }
        else
        {
            // The cell arithmetic runs in 64 bits and is clamped before narrowing, so large
            // coordinates cannot overflow. With 500 mm cells, a footprint of 3 cells starting at
            // cell 4 spans 2000 to 3500 mm.
            const int64_t n = e.FootprintCells;
            const auto mm = [cell](int64_t cells)
            { return static_cast<int32_t>(std::clamp<int64_t>(cells * cell, INT32_MIN, INT32_MAX)); };
            const TablePoint a = radar.SimToTable(LogicalPoint(mm(e.FootprintCell.X), mm(e.FootprintCell.Z)), 0.0);
            const TablePoint b = radar.SimToTable(
                LogicalPoint(mm(e.FootprintCell.X + n), mm(e.FootprintCell.Z + n)), 0.0);
            // The projection may mirror or turn an axis, so the two corners are sorted with min
            // and max before the margin is added.
            const TableRect rect(std::min(a.U, b.U) - r, std::min(a.V, b.V) - r, std::max(a.U, b.U) + r,
                                 std::max(a.V, b.V) + r);
            hit = rect.Contains(p);
        }
        // Equal distances go to the lower id, which makes the result independent of the order in
        // which entities are listed.
        if (hit && (d < bestDistance || (d == bestDistance && e.Id < best)))
        {
            best = e.Id;
            bestDistance = d;
        }
    }
    return best;
}

// Scrubs the viewport along with the finger. Scrubbing starts once the displacement reaches the
// drag threshold and stays on even if the finger returns to its start, so the lift cannot turn
// into a tap. In a dive, or during a view motion, a move has no effect.
void CommandInterpreter::RadarMove(Gesture& g, const ContactEvent& e)
{
    if (InDive() || Moving())
    {
        return;
    }
    if (!g.Scrubbing && e.DisplacementM >= _tuning->DragDisplacementM)
    {
        g.Scrubbing = true;
    }
    const RadarProjection* radar = GestureRadar(g.RadarDesk);
    LogicalPoint point;
    if (g.Scrubbing && radar != nullptr && TryRadarMapPoint(*radar, e.Position, point))
    {
        // The duration is 0 because the next move event brings a new target; a timed glide would
        // lag behind the finger.
        JumpViewport(point, 0.0);
    }
}

// Decides what a radar touch meant. Power aiming is served first, then the view outside a dive,
// then the dive. Apart from a scrub, orders and jumps use the point stored at touch-down, so a
// small slip of the finger while lifting does not shift the target.
void CommandInterpreter::RadarLift(const Gesture& g, const ContactEvent& e)
{
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return;
    }
    const RadarProjection* radar = GestureRadar(g.RadarDesk);
    if (radar == nullptr)
    {
        return;
    }
    const bool inside = e.Position.IsFinite() && RadarHits(*radar, g.RadarDesk, e.Position);
    const bool tap = e.Classification == ContactClassification::Tap;
    // While a power is being aimed, a lift that did not scrub ends here whether it fires or not. A
    // hold or a lift outside the radar leaves the aiming open for another try.
    if (_modal == ModalKind::PowerTargeting && !g.Scrubbing)
    {
        if (tap && inside)
        {
            FirePower(g.DownLogical);
        }
        return;
    }
    if (!InDive())
    {
        if (g.Scrubbing)
        {
            // The last scrub position comes from the lift itself, since the finger may have
            // travelled further since the last move event.
            LogicalPoint point;
            if (TryRadarMapPoint(*radar, e.Position, point))
            {
                JumpViewport(point, 0.0);
            }
            return;
        }
        if (!inside)
        {
            return;
        }
        // With something selected, a hold is an order: a rally point for a selected producer,
        // otherwise a move. With nothing selected, it falls through and jumps the viewport as a
        // tap does.
        if (e.Classification == ContactClassification::Hold && !_selection.empty())
        {
            if (_modal != ModalKind::None)
            {
                Refuse(InteractionText::ModalOpen);
            }
            else if (const int32_t producer = SelectedProducerId(); producer != 0)
            {
                SetRally(producer, g.DownLogical);
            }
            else
            {
                IssueMove(g.DownLogical);
            }
            return;
        }
        if (tap || e.Classification == ContactClassification::Hold)
        {
            JumpViewport(g.DownLogical, _tuning->RadarJumpSeconds);
        }
        return;
    }
    if (!tap || !inside)
    {
        return;
    }
    if (_selection.empty())
    {
        // This branch only emits a request with the chosen point; the change of vantage is left to
        // whoever reads the feedback.
        InteractionFeedback record;
        record.Kind = FeedbackKind::VantageJumpRequested;
        record.Position = g.DownLogical;
        Emit(std::move(record));
        return;
    }
    if (_modal != ModalKind::None)
    {
        Refuse(InteractionText::ModalOpen);
        return;
    }
    if (const int32_t producer = SelectedProducerId(); producer != 0)
    {
        SetRally(producer, g.DownLogical);
        return;
    }
    // The entity is looked up again because it may be gone since touch-down. In that case the tap
    // becomes a move to the touched point.
    EntityView target;
    if (g.RadarTargetId != 0 && TryGetEntity(g.RadarTargetId, target) && target.Side != Side::Player)
    {
        IssueAttack(g.RadarTargetId);
        return;
    }
    IssueMove(g.DownLogical);
}

// Moves the viewport if there is one and emits a record either way. The point is in millimetres
// and the viewport takes metres, so 12500 becomes 12.5. Count is 1 when a viewport was moved and 0
// when the reader has to act on the request alone.
void CommandInterpreter::JumpViewport(LogicalPoint point, double seconds)
{
    if (_viewport != nullptr)
    {
        _viewport->JumpTo(point.X / 1000.0, point.Z / 1000.0, seconds);
    }
    InteractionFeedback record;
    record.Kind = FeedbackKind::ViewportJumpRequested;
    record.Position = point;
    record.Value = RoundHalfEven(seconds * 1000.0);
    record.Count = _viewport != nullptr ? 1 : 0;
    Emit(std::move(record));
}

// --- Power aiming ---------------------------------------------------------------------------------

void CommandInterpreter::EnterPowerAim(PowerKind power, int32_t slot)
{
    // None leaves the current modal untouched. Otherwise the slot is kept, so that ExecuteDeck can
    // tell a second press of the same power key from a press of another one.
    if (power == PowerKind::None)
    {
        return;
    }
    _power = power;
    _powerSlot = slot;
    _modal = ModalKind::PowerTargeting;
    Emit(FeedbackKind::PowerTargetingChanged, 0, static_cast<int32_t>(power), slot);
}

// A tap fires and anything else leaves the aiming open, so the player can drag away to avoid
// firing.
void CommandInterpreter::PowerLift(const Gesture& g, const ContactEvent& e)
{
    if (e.Classification != ContactClassification::Tap || _modal != ModalKind::PowerTargeting)
    {
        return;
    }
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return;
    }
    LogicalPoint logical;
    // The lift is projected only to check that the finger is still over the board; the power goes
    // to the point stored at touch-down.
    if (_projection->TryTableToSim(e.Position, logical))
    {
        FirePower(g.DownLogical);
    }
}

// Fires the aimed power at a map point, reached from both the board and the radar. The modal
// closes only after a successful submit, so a refused target leaves the player aiming.
void CommandInterpreter::FirePower(LogicalPoint point)
{
    if (!OrdersPossible())
    {
        return;
    }
    // The cast yields null when the simulation does not offer the powers view. The early check is
    // then skipped and the command goes straight to Submit.
    if (const auto* powers = dynamic_cast<const ISimulationPowersViewV3*>(_sim); powers != nullptr)
    {
        const RejectReason reason = powers->CheckPower(Side::Player, _power, point);
        if (reason != RejectReason::None)
        {
            Refuse(InteractionText::Describe(reason), reason);
            return;
        }
    }
    // The number is drawn after the check, so a refused target uses none up. It serves as both
    // command id and sequence.
    const int32_t seq = NextSequence();
    if (Submit(GameCommand::UsePower(CommandId(seq), Issuer::Player, seq, _sim->Tick(), _power, point)))
    {
        CloseModal();
    }
}

// --- Deck -----------------------------------------------------------------------------------------

DeckTapContext CommandInterpreter::TapContext() const
{
    // Built anew for each tap, so the controller judges the key by the state at that moment. The
    // last flag is true in any match phase other than Running.
    return DeckTapContext(_halted, Moving(), InDive(), _sim->Phase() != MatchPhase::Running);
}

// A key acts only if the finger lifts on the key it went down on. The hit test uses the current
// page, so if the page changed under the finger and another key lies there now, the lift is
// dropped.
void CommandInterpreter::DeckLift(const Gesture& g, const ContactEvent& e)
{
    if (!DeckActive() || _deckLayout->HitTest(e.Position, _deckModel->Page) != g.DeckKey)
    {
        return;
    }
    // The view key has its own rule for which lifts count, shared with the rail through
    // LiftCommitsViewKey; the other keys need a tap.
    if (g.DeckKey == DeckKey::ViewDive)
    {
        if (!LiftCommitsViewKey(RailButtonId::ViewDive, e))
        {
            return;
        }
    }
    else if (g.DeckKey == DeckKey::SelectionPanel)
    {
        // The panel does not go through the deck controller, so the halted and moving states are
        // checked here.
        if (e.Classification != ContactClassification::Tap || _halted)
        {
            return;
        }
        if (Moving())
        {
            Refuse(InteractionText::Wait);
            return;
        }
        SelectionPanelTap();
        return;
    }
    else if (e.Classification != ContactClassification::Tap)
    {
        return;
    }
    const DeckAction action = _deckController.Tap(g.DeckKey, _deckModel, TapContext());
    ExecuteDeck(action, e.Time);
}

// With a producer selected, a tap offers to cancel the last unit in its queue and keeps the
// selection. If nothing is left to cancel, or no producer is selected, the tap clears the
// selection instead.
void CommandInterpreter::SelectionPanelTap()
{
    const int32_t producer = SelectedProducerId();
    if (producer != 0)
    {
        int32_t newest = 0;
        int32_t newestIndex = -1;
        const int32_t count = _sim->ReservationCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const ReservationView r = _sim->GetReservationByIndex(i);
            // The comparison relies on the order of ReservationState: states after WaitingForSpawn
            // can no longer be cancelled here.
            if (r.Side != Side::Player || r.IsConstruction || r.ProducerId != producer ||
                r.State > ReservationState::WaitingForSpawn)
            {
                continue;
            }
            // The highest queue index wins, and the higher id breaks a tie. For ids 7, 9 and 12 at
            // indices 0, 1 and 1, the result is 12.
            if (r.QueueIndex > newestIndex || (r.QueueIndex == newestIndex && r.Id > newest))
            {
                newest = r.Id;
                newestIndex = r.QueueIndex;
            }
        }
        if (newest != 0)
        {
            // Any open modal has to be closed first, since closing it after these assignments
            // would end the confirmation just opened.
            CloseModal();
            _pendingReservationId = newest;
            _modal = ModalKind::ConfirmCancelProduction;
            return;
        }
    }
    if (!_selection.empty())
    {
        ClearSelection();
    }
}

// Carries out an action already decided by the controller or handed in by the host. Kinds without
// a case here are ignored.
void CommandInterpreter::ExecuteDeck(const DeckAction& action, double time)
{
    // Any keycap ends power aiming. Pressing the key of the power being aimed does no more than
    // that, so it works as a toggle; another key then runs its own action. The slot is copied
    // first so that closing the modal cannot affect the comparison.
    if (_modal == ModalKind::PowerTargeting && DeckLayout::IsKeycap(action.Key))
    {
        const int32_t aimedSlot = _powerSlot;
        CloseModal();
        if (action.Kind == DeckActionKind::UsePower && action.Value == aimedSlot)
        {
            return;
        }
    }
    switch (action.Kind)
    {
    case DeckActionKind::Refused:
        Refuse(action.Reason.value_or(InteractionText::Wait));
        break;
    case DeckActionKind::BeginBuild:
        if (InDive())
        {
            Refuse(InteractionText::NotInDive);
            break;
        }
        CloseModal();
        // A build with a rail key and no particular builder takes the same path as pressing that
        // rail key. Otherwise placement starts directly with the given builder id.
        if (action.Rail != RailButtonId::None && action.BuilderId() == 0)
        {
            ActivateKey(action.Rail, 0);
        }
        else
        {
            EnterPlacement(action.Type, action.BuilderId());
        }
        break;
    case DeckActionKind::Produce:
        // A named producer takes precedence over the rail key; with neither, there is nowhere to
        // build the unit and the player is told so.
        if (action.ProducerId() != 0)
        {
            ProduceAt(action.ProducerId(), action.Type);
        }
        else if (action.Rail != RailButtonId::None)
        {
            ActivateKey(action.Rail, 0);
        }
        else
        {
            Refuse(InteractionText::NoReadyFoundry, RejectReason::FoundryNotReady);
        }
        break;
    case DeckActionKind::UsePower:
        CloseModal();
        EnterPowerAim(ToPowerKind(action.Power), action.Value);
        break;
    case DeckActionKind::JumpToAlert:
        JumpViewport(action.Point, AlertJumpSeconds);
        break;
    case DeckActionKind::SelectAll:
        // Only these two modals are about choosing units, so only they are closed by selecting the
        // army; others stay open.
        if (_modal == ModalKind::Candidates || _modal == ModalKind::GroupLasso)
        {
            CloseModal();
        }
        SelectArmyNow();
        break;
    case DeckActionKind::Zoom:
        ZoomStep(action.Value);
        break;
    case DeckActionKind::View:
        RequestView(action.View, time);
        break;
    case DeckActionKind::Pause:
        ActivateKey(RailButtonId::Pause, 0);
        break;
    case DeckActionKind::Resume:
        ActivateKey(RailButtonId::Resume, 0);
        break;
    default:
        break;
    }
}

// Steps to the nearest zoom stop in the given direction; the stops need not be sorted. With stops
// 0, 1 and 2 and a zeta of 0.4, a positive direction picks 1 and a negative one picks 0.
void CommandInterpreter::ZoomStep(int32_t direction)
{
    if (direction == 0)
    {
        return;
    }
    // Without a viewport the record carries the direction, 1 or -1. With one, it carries the
    // resulting zeta times 1000 and a Count of 1, so readers must tell the two apart.
    if (_viewport == nullptr)
    {
        InteractionFeedback record;
        record.Kind = FeedbackKind::ViewportZoomRequested;
        record.Value = direction > 0 ? 1 : -1;
        Emit(std::move(record));
        return;
    }
    const double zeta = _viewport->Zeta();
    const double stops[3] = {View::MapViewport::StrategicZeta, View::MapViewport::TacticalZeta, CloseZeta};
    // The close stop takes part only when it is positive and finite; otherwise the loop sees just
    // the first two.
    const int usable = CloseZeta > 0.0 && std::isfinite(CloseZeta) ? 3 : 2;
    bool found = false;
    double pick = 0.0;
    for (int i = 0; i < usable; ++i)
    {
        const double s = stops[i];
        if (direction > 0 && s > zeta + ZoomEpsilon && (!found || s < pick))
        {
            found = true;
            pick = s;
        }
        if (direction < 0 && s < zeta - ZoomEpsilon && (!found || s > pick))
        {
            found = true;
            pick = s;
        }
    }
    if (!found)
    {
        Refuse(direction > 0 ? InteractionText::ZoomedIn : InteractionText::ZoomedOut);
        return;
    }
    _viewport->ZoomTo(pick);
    InteractionFeedback record;
    record.Kind = FeedbackKind::ViewportZoomRequested;
    record.Count = 1;
    // Zeta is read back after the call, so the record reports what the viewport holds rather than
    // what was asked for.
    record.Value = RoundHalfEven(_viewport->Zeta() * 1000.0);
    Emit(std::move(record));
}

// --- Host entry points ----------------------------------------------------------------------------

void CommandInterpreter::RequireExternal() const
{
    // Host calls need the simulation and the rail in place, so a call made too early throws
    // instead of dereferencing null.
    if (_sim == nullptr || !_rail)
    {
        throw InvalidOperationError("CommandInterpreter.Update must run first");
    }
}

// Opens a host call by redirecting feedback to the caller's list; the returned list has to be
// handed to EndExternal. A null list keeps the current one, and a NaN time keeps the current
// stamp. The precondition is checked before anything changes, so a throw there leaves nothing to
// restore.
std::vector<InteractionFeedback>* CommandInterpreter::BeginExternal(std::vector<InteractionFeedback>* feedback,
                                                                    double time)
{
    RequireExternal();
    std::vector<InteractionFeedback>* saved = _out;
    if (feedback != nullptr)
    {
        _out = feedback;
    }
    if (!std::isnan(time))
    {
        _stamp = time;
    }
    return saved;
}

void CommandInterpreter::EndExternal(std::vector<InteractionFeedback>* saved)
{
    // The page is synced before the list is restored, so feedback raised by the sync still reaches
    // the caller.
    SyncPage();
    _out = saved;
}

// Presses a deck key without a touch, so the lift tests of DeckLift do not apply. The decided
// action is returned even if it was refused; with the deck inactive, a default action comes back
// and nothing runs.
DeckAction CommandInterpreter::DeckTap(DeckKey key, double time, std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, time);
    DeckAction action;
    if (DeckActive())
    {
        action = _deckController.Tap(key, _deckModel, TapContext());
        ExecuteDeck(action, time);
    }
    EndExternal(saved);
    return action;
}

// Runs a ready-made action without asking the deck controller, so the caller answers for its
// contents.
void CommandInterpreter::ExecuteDeckAction(const DeckAction& action, double time,
                                           std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, time);
    ExecuteDeck(action, time);
    EndExternal(saved);
}

// Missing text becomes an empty string. The NaN time tells BeginExternal to leave the stamp as it
// is, as in the other host calls that take no time.
void CommandInterpreter::RejectHint(std::optional<std::string_view> text, std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, std::numeric_limits<double>::quiet_NaN());
    Refuse(text.value_or(std::string_view()));
    EndExternal(saved);
}

// Unlike the deck's build key, this goes through CloseModalUnlessSurviving, so some open modals
// may outlast the call.
void CommandInterpreter::EnterBuild(EntityType structure, int32_t builderId,
                                    std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, std::numeric_limits<double>::quiet_NaN());
    if (InDive())
    {
        Refuse(InteractionText::NotInDive);
    }
    else
    {
        CloseModalUnlessSurviving();
        EnterPlacement(structure, builderId);
    }
    EndExternal(saved);
}

// A producer id of 0 means that the caller names no producer, and the rail's choice of foundry is
// used.
void CommandInterpreter::Produce(EntityType unit, int32_t producerId, std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, std::numeric_limits<double>::quiet_NaN());
    if (producerId != 0)
    {
        ProduceAt(producerId, unit);
    }
    else
    {
        ProduceAtRailFoundry(unit);
    }
    EndExternal(saved);
}

// The time serves both as the feedback stamp and as the moment of the view request.
void CommandInterpreter::RequestViewKey(View::ViewTarget target, double time,
                                        std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, time);
    RequestView(target, time);
    EndExternal(saved);
}

// Candidate and queue keys stand for whatever their slot held when pressed, and a host call has no
// such bound id, so they are refused. The range tests rely on these ids being consecutive in the
// enum.
void CommandInterpreter::Activate(RailButtonId id, std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, std::numeric_limits<double>::quiet_NaN());
    if ((id >= RailButtonId::Candidate0 && id <= RailButtonId::Candidate3) ||
        (id >= RailButtonId::Queue0 && id <= RailButtonId::Queue2))
    {
        Refuse(InteractionText::RailChanged);
    }
    else
    {
        ActivateKey(id, 0);
    }
    EndExternal(saved);
}

// Selects directly and leaves an open candidate list or lasso alone, whereas the deck key closes
// those first.
void CommandInterpreter::SelectArmy(std::vector<InteractionFeedback>* feedback)
{
    std::vector<InteractionFeedback>* saved = BeginExternal(feedback, std::numeric_limits<double>::quiet_NaN());
    SelectArmyNow();
    EndExternal(saved);
}

} // namespace Duskvane::Interaction
