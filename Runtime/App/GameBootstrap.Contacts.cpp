// The fingertip contact rings of the late frame: in the default product, with a placed table,
// focus and the headset on, outside the hand and calibration stages and while no system gesture
// is under way, a ring under each fingertip that is over a control shows its detector's state.

#include "App/GameBootstrap.h"
#include "App/TableContactFeedbackView.h"

#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Scene/Time.h"
#include "UI/RailView.h"
#include "View/ViewFeatures.h"

#include <cmath>

namespace Duskvane::App
{

using Interaction::Handedness;

namespace
{

// Narrows the table frame's doubles to the floats that scene nodes take; both the position and the
// axes of a ring pass through here.
Platform::Vector3 ToVector(const Interaction::Vec3d& v) noexcept
{
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

} // namespace

void GameBootstrap::LateUpdate()
{
    UpdateContactRings();
}

// The null tests in the gate are what let OverControl and UpdateContactRing use _surface,
// _contacts and _interpreter without checks of their own, so call those two only after it. One
// suppressed hand hides both rings.
void GameBootstrap::UpdateContactRings()
{
    const SessionStage stage = _session.Stage();
    const bool placed = _ui.IsPlaced();
    const bool show = View::ViewFeatures::ScreenFlatten() && _hands != nullptr && _surface != nullptr &&
                      _contacts != nullptr && _interpreter != nullptr && placed && _placementAppFocused &&
                      _placementHeadMounted && stage != SessionStage::AwaitingHands &&
                      stage != SessionStage::Calibrating && !_hands->Left().AimSuppressed &&
                      !_hands->Right().AimSuppressed;
    if (!show)
    {
        if (_tableContactFeedback != nullptr)
        {
            _tableContactFeedback->Hide();
        }
        return;
    }
    if (_tableContactFeedback == nullptr)
    {
        // Built on the first frame that passes the gate, which is why the hide branch above must
        // accept a null view.
        _tableContactFeedback = std::make_unique<TableContactFeedbackView>(Node());
    }
    // One clock reading serves both hands, so their samples are aged against the same instant.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    UpdateContactRing(Handedness::Left, _hands->Left(), now);
    UpdateContactRing(Handedness::Right, _hands->Right(), now);
}

// Tries the deck, then the rail, then the desk map, and stops at the first hit. A view that is not
// active is skipped, so a hidden control raises no ring.
bool GameBootstrap::OverControl(const Interaction::TablePoint& point) const
{
    if (DeckViewActive())
    {
        const Interaction::DeckLayout* deck = DeckTouchLayout();
        // The page goes into the hit test because a key can belong to some deck pages and not to
        // others.
        if (deck != nullptr && TableContactFeedbackView::IsDeckTarget(deck->HitTest(point, _deckModel.Page)))
        {
            return true;
        }
    }
    if (_ui.Rail() != nullptr && _ui.Rail()->Node().ActiveInHierarchy() && !_interpreter->RailHidden())
    {
        Interaction::RailButtonLayout scratch;
        if (RailKeyAt(point, scratch) != nullptr)
        {
            return true;
        }
    }
    const Interaction::BoardLayout& layout = *_surface->Layout();
    return DeskMapViewActive() && layout.HasDeskMapRect() && layout.DeskMapRect().Contains(point);
}

void GameBootstrap::UpdateContactRing(Handedness hand, const Interaction::HandPoseSample& sample, double now)
{
    const int32_t index = hand == Handedness::Left ? 0 : 1;
    const Interaction::ContactDiagnostics diagnostics = _contacts->GetDetector(hand).GetDiagnostics();
    const Interaction::TablePoint point(diagnostics.FilteredTable.U, diagnostics.FilteredTable.V);
    // Tested before OverControl, so that NaN or infinite coordinates do not reach the hit tests.
    const bool finite = std::isfinite(point.U) && std::isfinite(point.V);
    const bool over = finite && OverControl(point);
    // CanShow is asked twice: once with the hand sample's tracking flag and age, once with the
    // detector's. Either source being lost or too old hides this hand's ring, even if the other is
    // fresh.
    if (!diagnostics.Tracked || !finite ||
        !TableContactFeedbackView::CanShow(sample.Tracked, sample.AimSuppressed, over, diagnostics.RawHeightM,
                                           now - sample.FrameTime) ||
        !TableContactFeedbackView::CanShow(diagnostics.Tracked, sample.AimSuppressed, over,
                                           diagnostics.RawHeightM, now - diagnostics.Time))
    {
        _tableContactFeedback->Hide(index);
        return;
    }
    const Interaction::TableFrame& frame = *_surface->Frame();
    const Platform::Vector3 position =
        ToVector(frame.FromTable(point, TableContactFeedbackView::SurfaceLiftM));
    // The ring's forward axis follows the table's V direction and its up axis the table normal, so
    // it lies flat on a tilted table too.
    const Platform::Quaternion rotation =
        Platform::Quaternion::LookRotation(ToVector(frame.V()), ToVector(frame.N()));
    _tableContactFeedback->Show(index, position, rotation, diagnostics.State);
}

} // namespace Duskvane::App
