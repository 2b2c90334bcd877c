// The player's selection: taps, recall, ALL, the army, double-tap type selection, the box and
// the lasso, and the per-frame prune.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Balance.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Command/InteractionText.h"
#include "Interaction/Command/LassoGeometry.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// The unit test comes first, so damage is looked up for units alone. A unit with zero damage does
// not count as combat.
bool IsCombatUnit(EntityType type)
{
    return Balance::IsUnit(type) && Balance::Unit(type).DamageMilli > 0;
}

// Metres times 1000 into 0..max, rounded half away from zero; false (and 0) for a value that is
// not a number, whose conversion to an integer would be undefined.
bool ClampMm(double metres, int32_t max, int32_t& mm)
{
    const double v = metres * 1000.0;
    if (std::isnan(v))
    {
        mm = 0;
        return false;
    }
    // A negative max is raised to 0 because std::clamp needs its lower bound not to exceed the
    // upper. With max 20000, 12.3456 m becomes 12346, 25 m becomes 20000 and -1 m becomes 0.
    const double hi = static_cast<double>(std::max(max, 0));
    mm = static_cast<int32_t>(std::round(std::clamp(v, 0.0, hi)));
    return true;
}

} // namespace

void CommandInterpreter::AnnounceSelection()
{
    const int32_t n = SelectionCount();
    // The entity id is filled in just for a selection of exactly one; otherwise it is 0 and the
    // count tells the rest.
    Emit(FeedbackKind::Selected, n == 1 ? _selection[0] : 0, n);
}

// Leaves the ids ascending and without duplicates. The sort has to come first because std::unique
// removes only neighbouring equals.
void CommandInterpreter::SortSelection()
{
    std::sort(_selection.begin(), _selection.end());
    _selection.erase(std::unique(_selection.begin(), _selection.end()), _selection.end());
}

void CommandInterpreter::SelectOnly(int32_t id)
{
    _selection.clear();
    _selection.push_back(id);
    AnnounceSelection();
}

// Emits even when nothing was selected, with 0 as the number dropped.
void CommandInterpreter::ClearSelection()
{
    const int32_t n = SelectionCount();
    _selection.clear();
    Emit(FeedbackKind::Deselected, 0, 0, n);
}

// Drops ids that no longer resolve, no longer belong to the player, or are not units. An own
// producer may stay selected, but just while the deck is active.
void CommandInterpreter::PruneSelection()
{
    int32_t removed = 0;
    int32_t lastRemoved = 0;
    const bool deck = DeckActive();
    // Walks from the back so that an erase shifts only entries already checked. The test happens
    // before the decrement takes effect, so the unsigned index stops at 0 without wrapping into
    // the loop body.
    for (std::size_t i = _selection.size(); i-- > 0;)
    {
        EntityView e;
        const bool keep = TryGetEntity(_selection[i], e) && e.Side == Side::Player &&
                          (Balance::IsUnit(e.Type) || (deck && IsOwnProducer(e)));
        if (!keep)
        {
            lastRemoved = _selection[i];
            _selection.erase(_selection.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    }
    if (removed > 0)
    {
        // One loss is named by id, several by count: five selected with two lost gives id 0, 3
        // remaining and 2 removed.
        Emit(FeedbackKind::Deselected, removed == 1 ? lastRemoved : 0, SelectionCount(), removed);
    }
}

// The first call selects the producer. A further call while it is the sole selection moves an
// existing rally point back to the producer's own position.
void CommandInterpreter::SelectProducer(int32_t id)
{
    if (_selection.size() != 1 || _selection[0] != id)
    {
        SelectOnly(id);
        return;
    }
    // Rally points can be read just through the V3 interface. If the simulation does not offer it,
    // the cast gives null and the repeated call does nothing.
    const auto* v3 = dynamic_cast<const ISimulationViewV3*>(_sim);
    LogicalPoint rally;
    EntityView e;
    if (v3 != nullptr && v3->TryGetRallyPoint(id, rally) && TryGetEntity(id, e))
    {
        SetRally(id, e.Position);
    }
}

void CommandInterpreter::Recall(EntityType type)
{
    int32_t found = 0;
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        if (e.Side == Side::Player && e.Type == type)
        {
            // The old selection is cleared at the first match, not before the loop, so a recall
            // that finds nothing leaves it untouched. The other selection methods use the same
            // pattern.
            if (found++ == 0)
            {
                _selection.clear();
            }
            _selection.push_back(e.Id);
        }
    }
    if (found == 0)
    {
        Refuse(InteractionText::NoUnitsToRecall(type));
        return;
    }
    SortSelection();
    AnnounceSelection();
}

// The logical position must be visible; when _views is set, the marker's centre must also lie
// within the table area.
bool CommandInterpreter::InWindow(const CommandTarget& target) const
{
    return _projection->IsVisible(target.Logical) && (_views == nullptr || _projection->ContainsTable(target.Center));
}

// A first press takes the combat units in the window, and a second one soon after takes them
// wherever they are. The gap runs from the stamp of the previous press to the touch-down of this
// one.
void CommandInterpreter::SelectAllCombat()
{
    const double gap = _railDownTime - _lastAllTime;
    // A stored NaN fails both comparisons, so the press counts as a first one. With a limit of
    // 0.4, a press stamped 10.0 and a touch-down at 10.3 make a pair.
    const bool second = gap >= 0.0 && gap <= _tuning->AllDoubleTapSeconds;
    if (second)
    {
        // Uses up the pair, so a third quick press starts over with the units in view.
        _lastAllTime = std::numeric_limits<double>::quiet_NaN();
    }
    else
    {
        _lastAllTime = _stamp;
    }
    int32_t found = 0;
    for (int32_t i = 0; i < _markers.Count(); ++i)
    {
        const CommandTarget& t = _markers.Get(i);
        if (t.IsFriendly() && IsCombatUnit(t.Type) && (second || InWindow(t)))
        {
            if (found++ == 0)
            {
                _selection.clear();
            }
            _selection.push_back(t.EntityId);
        }
    }
    if (found == 0)
    {
        Refuse(second ? InteractionText::NoCombatUnits : InteractionText::NoCombatUnitsInView);
        return;
    }
    SortSelection();
    // Forgets the last tapped unit, so a tap made before this selection cannot pair with a later
    // one in TryTypeSelect.
    _lastTapUnitId = 0;
    AnnounceSelection();
}

// Takes the player's units except Wrights, wherever they are. Unlike SelectAllCombat it reads the
// simulation instead of the markers and also accepts units that deal no damage.
void CommandInterpreter::SelectArmyNow()
{
    int32_t found = 0;
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        if (e.Side == Side::Player && Balance::IsUnit(e.Type) && e.Type != EntityType::Wright)
        {
            if (found++ == 0)
            {
                _selection.clear();
            }
            _selection.push_back(e.Id);
        }
    }
    if (found == 0)
    {
        Refuse(InteractionText::NoArmy);
        return;
    }
    SortSelection();
    _lastTapUnitId = 0;
    AnnounceSelection();
}

// Returns true when the tap completed a double tap and the selection was widened to the unit's
// type. False means the selection was left alone.
bool CommandInterpreter::TryTypeSelect(int32_t id, double downTime)
{
    if (id == 0 || !_tuning->DoubleTapSelectsType || id != _lastTapUnitId)
    {
        return false;
    }
    // Cleared before the remaining checks, so a second tap that comes too late uses up the pair as
    // well.
    _lastTapUnitId = 0;
    const double gap = downTime - _lastTapUnitTime;
    // Written as a negated range so that a NaN time fails too.
    if (!(gap >= 0.0 && gap <= _tuning->DoubleTapSeconds))
    {
        return false;
    }
    EntityView unit;
    // The pair counts just while the tapped unit is still the whole selection, so a selection
    // change between the taps cancels it.
    if (_selection.size() != 1 || _selection[0] != id || !TryGetEntity(id, unit) || unit.Side != Side::Player ||
        !Balance::IsUnit(unit.Type))
    {
        return false;
    }
    _selection.clear();
    bool hasId = false;
    for (int32_t i = 0; i < _markers.Count(); ++i)
    {
        const CommandTarget& t = _markers.Get(i);
        // The tapped unit is accepted outside the window as well, while others of its type must be
        // inside it.
        if (t.IsFriendly() && t.Type == unit.Type && (t.EntityId == id || InWindow(t)))
        {
            _selection.push_back(t.EntityId);
            hasId = hasId || t.EntityId == id;
        }
    }
    // Covers a tapped unit that has no marker in the list at this moment, so it cannot drop out of
    // its own type selection.
    if (!hasId)
    {
        _selection.push_back(id);
    }
    SortSelection();
    AnnounceSelection();
    return true;
}

// --- Box ------------------------------------------------------------------------------------------

void CommandInterpreter::BoxDrag(const ContactEvent& e)
{
    if (Moving() || !e.Position.IsFinite())
    {
        return;
    }
    if (!_gesture.Boxing)
    {
        // The drag must first cover the minimum distance; the negated test also holds back a NaN
        // displacement. The box then starts at the touch-down point, so the distance already
        // travelled is part of it.
        if (!(e.DisplacementM >= _tuning->BoxSelectMinDragM))
        {
            return;
        }
        _gesture.Boxing = true;
        _boxActive = true;
        _boxFrom = e.DownPosition;
        _boxTo = e.Position;
        Emit(FeedbackKind::BoxChanged, 0, 1);
        return;
    }
    // Compares with the last stored corner, not the last event, so slow movement adds up until it
    // is worth a redraw.
    if (TablePoint::Distance(e.Position, _boxTo) < BoxRedrawM)
    {
        return;
    }
    _boxTo = e.Position;
    Emit(FeedbackKind::BoxChanged, 0, 1);
}

void CommandInterpreter::HideBox()
{
    // Emits just when a box was showing, so repeated calls send no extra feedback.
    if (_boxActive)
    {
        _boxActive = false;
        Emit(FeedbackKind::BoxChanged, 0, 0);
    }
}

void CommandInterpreter::FinishBox(const ContactEvent& e)
{
    // Without a usable lift position, the corner from the last drag update stands.
    if (e.Position.IsFinite())
    {
        _boxTo = e.Position;
    }
    // Sorting the corners lets the box be drawn in any direction: from U 0.3 to U 0.1 gives the
    // range 0.1 to 0.3.
    const double minU = std::min(_boxFrom.U, _boxTo.U);
    const double maxU = std::max(_boxFrom.U, _boxTo.U);
    const double minV = std::min(_boxFrom.V, _boxTo.V);
    const double maxV = std::max(_boxFrom.V, _boxTo.V);
    // Hidden before the checks below, so the rectangle disappears even when the selection is
    // refused.
    HideBox();
    if (Moving())
    {
        Refuse(InteractionText::Wait);
        return;
    }
    int32_t found = 0;
    for (int32_t i = 0; i < _markers.Count(); ++i)
    {
        const CommandTarget& t = _markers.Get(i);
        // A unit counts by its marker's centre, edges included; a marker that merely overlaps the
        // box is not taken.
        if (t.IsFriendly() && t.IsUnit() && t.Center.U >= minU && t.Center.U <= maxU && t.Center.V >= minV &&
            t.Center.V <= maxV && InWindow(t))
        {
            if (found++ == 0)
            {
                _selection.clear();
            }
            _selection.push_back(t.EntityId);
        }
    }
    if (found == 0)
    {
        Refuse(InteractionText::BoxEmpty);
        return;
    }
    SortSelection();
    _lastTapUnitId = 0;
    AnnounceSelection();
}

// Converts a table point to map millimetres, moving points beyond the map to its edge. The output
// is written even on failure: the default point without a projection, and 0 for a coordinate that
// is not a number.
bool CommandInterpreter::ClampedMapPoint(const TablePoint& p, LogicalPoint& point) const
{
    point = LogicalPoint();
    if (_projection == nullptr)
    {
        return false;
    }
    double x = 0.0;
    double z = 0.0;
    _projection->TableToSimMeters(p.U, p.V, x, z);
    int32_t xMm = 0;
    int32_t zMm = 0;
    const bool okX = ClampMm(x, _projection->MapWidthMm(), xMm);
    const bool okZ = ClampMm(z, _projection->MapDepthMm(), zMm);
    point = LogicalPoint(xMm, zMm);
    return okX && okZ;
}

// Corners run around the box: 0 is the start, 2 the opposite corner, 1 and 3 lie between them.
// They are converted one by one because the result is in map coordinates, and other indices throw.
LogicalPoint CommandInterpreter::GetBoxCorner(int32_t index) const
{
    TablePoint p;
    switch (index)
    {
    case 0:
        p = _boxFrom;
        break;
    case 1:
        p = TablePoint(_boxTo.U, _boxFrom.V);
        break;
    case 2:
        p = _boxTo;
        break;
    case 3:
        p = TablePoint(_boxFrom.U, _boxTo.V);
        break;
    default:
        throw ArgumentOutOfRangeError("index");
    }
    LogicalPoint point;
    ClampedMapPoint(p, point);
    return point;
}

// --- Lasso ----------------------------------------------------------------------------------------

void CommandInterpreter::BeginLasso(const TablePoint& p)
{
    _lasso.clear();
    _lassoPreview.clear();
    _lassoClosed = false;
    LogicalPoint point;
    if (p.IsFinite() && ClampedMapPoint(p, point))
    {
        AddLassoPoint(p, point);
    }
    // Sent even when the first point was unusable, because the previous loop has been cleared and
    // must leave the display.
    Emit(FeedbackKind::LassoChanged, 0, LassoPointCount(), LassoPreviewCount());
}

void CommandInterpreter::ExtendLasso(const TablePoint& p)
{
    // At the limit further points are dropped, but the loop drawn so far stays usable.
    if (LassoPointCount() >= _tuning->LassoMaxPoints)
    {
        return;
    }
    // A point that is not finite (or whose map point is not a number) cannot be rounded to
    // millimetres; it is skipped rather than stored as a corner of the loop.
    LogicalPoint point;
    if (!p.IsFinite() || !ClampedMapPoint(p, point))
    {
        return;
    }
    // Spacing is measured on the table from the last stored point. With 0.01 m, steps of 0.004 m
    // store a point at the third step, 0.012 m.
    if (!_lasso.empty() && TablePoint::Distance(p, _lassoLastTable) < _tuning->LassoPointSpacingM)
    {
        return;
    }
    AddLassoPoint(p, point);
    Emit(FeedbackKind::LassoChanged, 0, LassoPointCount(), LassoPreviewCount());
}

void CommandInterpreter::AddLassoPoint(const TablePoint& p, LogicalPoint point)
{
    _lasso.push_back(point);
    _lassoLastTable = p;
}

void CommandInterpreter::FinishLasso(const ContactEvent& e)
{
    ExtendLasso(e.Position);
    // The loop is in map millimetres, while the limit is an area on the table. A map loop of 20 m
    // by 10 m is 200,000,000 square millimetres; with both scales at 0.01 that becomes 0.02 square
    // metres.
    const double area = LassoGeometry::Area(_lasso) * _projection->MetersPerLogicalMeterU() *
                        _projection->MetersPerLogicalMeterV() * 1e-6;
    // Fewer than three points enclose nothing, and the negated comparison also rejects a NaN area.
    // The modal is not closed, so the player can draw again.
    if (e.Classification != ContactClassification::Drag || LassoPointCount() < 3 ||
        !(area >= _tuning->LassoMinAreaM2))
    {
        DiscardLasso();
        Refuse(InteractionText::LassoTooSmall);
        return;
    }
    // Set before the units are counted, so a finished but empty loop makes ApplyLasso answer that
    // it is empty and not that one must be drawn first.
    _lassoClosed = true;
    _lassoPreview.clear();
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView u = _sim->GetEntityByIndex(i);
        if (u.Side == Side::Player && Balance::IsUnit(u.Type) && LassoGeometry::Contains(_lasso, u.Position))
        {
            _lassoPreview.push_back(u.Id);
        }
    }
    std::sort(_lassoPreview.begin(), _lassoPreview.end());
    Emit(FeedbackKind::LassoChanged, 0, LassoPointCount(), LassoPreviewCount());
    if (_lassoPreview.empty())
    {
        Refuse(InteractionText::LassoEmpty);
    }
}

void CommandInterpreter::ApplyLasso()
{
    // Units may have been lost since the loop was closed, so the preview is filtered again before
    // it becomes the selection.
    std::erase_if(_lassoPreview, [this](int32_t id) { return !IsOwnUnit(id); });
    if (!_lassoClosed)
    {
        Refuse(InteractionText::DrawLassoFirst);
        return;
    }
    if (_lassoPreview.empty())
    {
        Refuse(InteractionText::LassoEmpty);
        return;
    }
    // Copied before CloseModal, so the selection does not depend on what closing does to the
    // preview.
    _selection.assign(_lassoPreview.begin(), _lassoPreview.end());
    SortSelection();
    AnnounceSelection();
    CloseModal();
}

void CommandInterpreter::DiscardLasso()
{
    // With nothing to discard no feedback is sent, so this can be called freely.
    if (_lasso.empty() && _lassoPreview.empty() && !_lassoClosed)
    {
        return;
    }
    _lasso.clear();
    _lassoPreview.clear();
    _lassoClosed = false;
    Emit(FeedbackKind::LassoChanged, 0, 0, 0);
}

void CommandInterpreter::RefreshLassoPreview()
{
    const std::size_t before = _lassoPreview.size();
    std::erase_if(_lassoPreview, [this](int32_t id) { return !IsOwnUnit(id); });
    // Filtering can just shrink the list, so comparing sizes is enough to notice a change. The
    // loop itself stays as drawn.
    if (_lassoPreview.size() != before)
    {
        Emit(FeedbackKind::LassoChanged, 0, LassoPointCount(), LassoPreviewCount());
    }
}

} // namespace Duskvane::Interaction
