// GameBootstrap: the deck's regions on the table. The radar, desk-map and deck rectangles of the
// board layout are read back from where the views are drawn, so that touches land on what the
// player sees; the deck's touch layout is the planned layout moved onto the drawn deck.

#include "App/GameBootstrap.h"
#include "App/AppMath.h"

#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Geometry/DeckPicture.h"
#include "Interaction/Geometry/DeckPlacement.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "UI/DeckView.h"
#include "UI/DeskMapView.h"
#include "UI/RadarView.h"

#include <cmath>

namespace Duskvane::App
{

namespace
{

// Reads the places of the radar, the desk map and the command deck on the table back from their
// scene nodes and writes them into the board layout. SyncDeckRegions checks the surface and layout
// first, handles both radar-type pictures, then calls PlaceDeckTouchLayout, which relies on that
// check. Each picture is measured by sending its local origin, +X and +Z ends through the table
// frame. A rectangle is written only when an edge moved by more than 1e-5 and cleared when its
// view can't be measured, so an unchanged picture leaves the layout alone.
bool ActiveView(const Platform::Component* view) noexcept
{
    return view != nullptr && view->Node().ActiveInHierarchy();
}

bool SameRect(const Interaction::TableRect& a, const Interaction::TableRect& b, double eps) noexcept
{
    // A NaN edge makes its comparison false, so such rectangles count as different and are written
    // again rather than taken as unchanged.
    return std::fabs(a.MinU - b.MinU) <= eps && std::fabs(a.MinV - b.MinV) <= eps &&
           std::fabs(a.MaxU - b.MaxU) <= eps && std::fabs(a.MaxV - b.MaxV) <= eps;
}

// The layout's rectangle set when the picture moved; cleared when none can be found.
template <typename Set, typename Clear>
void SyncPictureRect(bool has, const Interaction::TableRect& stored,
                     const Interaction::TableRect& storedWindow, bool found,
                     const Interaction::TableRect& rect, const Interaction::TableRect& window, Set set,
                     Clear clear)
{
    if (!found)
    {
        if (has)
        {
            clear();
        }
        return;
    }
    constexpr double eps = 1e-5;
    // The stored window is compared with WindowOf(rect, window), not with the raw window. With eps
    // at 1e-5, an edge going from 0.2 to 0.200004 is left alone, while 0.20003 is written.
    if (has && SameRect(stored, rect, eps) &&
        SameRect(storedWindow, Interaction::BoardLayout::WindowOf(rect, window), eps))
    {
        return;
    }
    set(rect, window);
}

} // namespace

// --- The deck's regions on the table ---------------------------------------------------------------------

bool GameBootstrap::TryRadarRects(const UI::RadarView* view, bool& warned, Interaction::TableRect& content,
                                  Interaction::TableRect& window)
{
    // A null view is an ordinary answer of "not found". The surface isn't tested here, so the
    // caller must have done so.
    if (view == nullptr || !view->IsInitialized())
    {
        return false;
    }
    const Interaction::TableFrame& frame = *_surface->Frame();
    const auto table = [&](Platform::Vector3 local)
    {
        const Interaction::TableCoord c = frame.ToTable(AppMath::ToVec3d(view->Node().TransformPoint(local)));
        return Interaction::TablePoint(c.U, c.V);
    };
    // The differences xEnd - origin and zEnd - origin give the direction and scale of the view's
    // axes on the table, so a turned or stretched node shows up in them.
    const Interaction::TablePoint origin = table(Platform::Vector3());
    const Interaction::TablePoint xEnd = table(Platform::Vector3::Right());
    const Interaction::TablePoint zEnd = table(Platform::Vector3::Forward());
    const Platform::Vector2 contentSize = view->ContentSize();
    const Platform::Vector2 windowSize = view->WindowSize();
    if (Interaction::DeckPicture::TryRects(origin, xEnd, zEnd, contentSize.x, contentSize.y, windowSize.x,
                                           windowSize.y, content, window, 0.999))
    {
        return true;
    }
    // The caller owns one flag for each picture, so a view that stays crooked is logged once and
    // not on every sync.
    if (!warned)
    {
        warned = true;
        Platform::Log::Warning(
            "[ViewDebug] " + view->Node().Name() + " is not axis-aligned with the table (+X ends at " +
            Interaction::TablePoint(xEnd.U - origin.U, xEnd.V - origin.V).ToString() + ", +Z at " +
            Interaction::TablePoint(zEnd.U - origin.U, zEnd.V - origin.V).ToString() +
            "): taps on it are off until it is");
    }
    return false;
}

void GameBootstrap::SyncDeckRegions()
{
    if (_surface == nullptr || _surface->Layout() == nullptr)
    {
        return;
    }
    Interaction::BoardLayout& layout = *_surface->Layout();
    // 1.
    UI::RadarView* radar = nullptr;
    // The full deck's radar goes before the separate one. If it is active but not a RadarView, the
    // cast gives null and the stored rectangle is cleared, without falling back to _deckRadar.
    if (_deckFull != nullptr && ActiveView(_deckFull->Radar()))
    {
        radar = dynamic_cast<UI::RadarView*>(_deckFull->Radar());
    }
    else if (ActiveView(_deckRadar))
    {
        radar = _deckRadar;
    }
    Interaction::TableRect rect;
    Interaction::TableRect window;
    bool found = TryRadarRects(radar, _radarAlignWarned, rect, window);
    SyncPictureRect(
        layout.HasRadarRect(), layout.RadarRect(), layout.RadarWindowRect(), found, rect, window,
        [&](const Interaction::TableRect& r, const Interaction::TableRect& w) { layout.SetRadarRect(r, w); },
        [&] { layout.ClearRadarRect(); });
    // 2.
    found = ActiveView(_deskMap) && TryRadarRects(_deskMap->Radar(), _deskMapAlignWarned, rect, window);
    SyncPictureRect(
        layout.HasDeskMapRect(), layout.DeskMapRect(), layout.DeskMapWindowRect(), found, rect, window,
        [&](const Interaction::TableRect& r, const Interaction::TableRect& w)
        { layout.SetDeskMapRect(r, w); },
        [&] { layout.ClearDeskMapRect(); });
    // 3.
    PlaceDeckTouchLayout();
}

void GameBootstrap::PlaceDeckTouchLayout()
{
    Interaction::BoardLayout& layout = *_surface->Layout();
    std::shared_ptr<const Interaction::DeckLayout> placed;
    if (Interaction::InputFeatures::Deck() && _deckFullLayout != nullptr && _deckFullLayout->IsValid() &&
        _deckFull != nullptr && _deckFull->IsBuilt() && ActiveView(_deckFull))
    {
        const Interaction::TableFrame& frame = *_surface->Frame();
        const Platform::SceneNode& node = _deckFull->Node();
        const auto table = [&](Platform::Vector3 local)
        {
            const Interaction::TableCoord c = frame.ToTable(AppMath::ToVec3d(node.TransformPoint(local)));
            return Interaction::TablePoint(c.U, c.V);
        };
        const Interaction::TablePoint origin = table(Platform::Vector3());
        const Interaction::TablePoint xEnd = table(Platform::Vector3::Right());
        const Interaction::TablePoint zEnd = table(Platform::Vector3::Forward());
        // The layout of the last sync is still in _deckTouchLayout here and goes in as an input;
        // it is replaced only after this call.
        if (!Interaction::DeckPlacement::TryPlace(_deckFullLayout, origin, xEnd, zEnd, _deckTouchLayout,
                                                  placed, 0.999) &&
            !_deckAlignWarned)
        {
            _deckAlignWarned = true;
            Platform::Log::Warning(
                "[Input] the command deck is not axis-aligned with the table at unit scale (+X ends at " +
                Interaction::TablePoint(xEnd.U - origin.U, xEnd.V - origin.V).ToString() + ", +Z at " +
                Interaction::TablePoint(zEnd.U - origin.U, zEnd.V - origin.V).ToString() +
                "): its keys are off until it is");
        }
    }
    // placed starts out null, so a deck that is switched off, not built, invalid or hidden drops
    // the touch layout here, and the branches below then clear its rectangle.
    _deckTouchLayout = placed;
    if (_deckTouchLayout != nullptr)
    {
        if (!layout.HasDeckRect() || !SameRect(layout.DeckRect(), _deckTouchLayout->DeckRect(), 1e-5))
        {
            layout.SetDeckRect(_deckTouchLayout->DeckRect());
        }
    }
    else if (layout.HasDeckRect())
    {
        layout.ClearDeckRect();
    }
}

const Interaction::DeckLayout* GameBootstrap::DeckTouchLayout() const noexcept
{
    // The feature is asked again, so switching the deck off takes effect before the next sync. The
    // pointer is borrowed from _deckTouchLayout, which PlaceDeckTouchLayout can replace, so
    // callers shouldn't keep it.
    return Interaction::InputFeatures::Deck() ? _deckTouchLayout.get() : nullptr;
}

} // namespace Duskvane::App
