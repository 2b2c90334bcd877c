// GameBootstrap: the command deck, its radar and the DIVE desk map. The views only draw; this
// group creates them where they belong, lays the deck out, feeds every key, mark and ping from
// the running battle each frame and decides which radar shows.

#include "App/GameBootstrap.h"

#include "App/AppMath.h"
#include "App/DeskMapPlacement.h"
#include "App/DiveEnvironment.h"

#include "Contracts/ScenarioDef.h"
#include "Contracts/Text.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Deck/RadarMath.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/ChartTextureBuilder.h"
#include "Presentation/RenderSetup.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousings.h"
#include "UI/DeckView.h"
#include "UI/DeskMapView.h"
#include "UI/RadarView.h"
#include "View/ViewFeatures.h"
#include "XR/ClockworkHandAdornment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

namespace Duskvane::App
{

namespace
{

// Nearly equal: closer than a millionth of the larger magnitude (or a few denormals near 0).
bool ApproximatelyEqual(float a, float b) noexcept
{
    // The second term matters at zero: for 0 and 0 the relative limit is 0, and 0 < 0 would call
    // them different. For values near 1000 the limit is about 0.001.
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(1e-6f * scale, 8.0f * FLT_TRUE_MIN);
}

bool PositionDiffers(Platform::Vector3 a, Platform::Vector3 b) noexcept
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // Compares squared distance and so needs no square root: 1e-10 is 0.00001 squared, so shifts
    // below a hundredth of a millimetre count as no move.
    return dx * dx + dy * dy + dz * dz >= 1e-10f;
}

UI::RadarSymbol SymbolOf(Interaction::RadarMarkKind kind) noexcept
{
    // A cast by value, as in SideOf and ToneOf below: the radar model's enum and the view's must
    // keep the same numbering, or marks are drawn with the wrong symbol, side or tone.
    return static_cast<UI::RadarSymbol>(kind);
}

UI::RadarSide SideOf(Interaction::RadarTeam team) noexcept
{
    return static_cast<UI::RadarSide>(team);
}

UI::RadarPingTone ToneOf(Interaction::RadarPingKind kind) noexcept
{
    return static_cast<UI::RadarPingTone>(kind);
}

bool ActiveView(const Platform::Component* view) noexcept
{
    // Asks for activity in the hierarchy, so a view under a hidden parent counts as inactive even
    // if its own node is on.
    return view != nullptr && view->Node().ActiveInHierarchy();
}

} // namespace

// --- Contained deck and the full deck's wish --------------------------------------------------------

void GameBootstrap::ConfigureContainedDeck(const Interaction::CalibrationResult* result)
{
    // A null result, a result without a deck placement and a switched-off deck feature end alike:
    // the deck is treated as not contained.
    _hasContainedDeck = result != nullptr && result->HasDeckPlacement() && Interaction::InputFeatures::Deck();
    if (_hasContainedDeck)
    {
        _compactDeck = result->UsesCompactDeck;
        _containedDeckRect = result->DeckRect;
        if (result->Layout != nullptr)
        {
            // The screen width follows the calibrated board only when the result carries a layout;
            // otherwise, and when containment ends, the previous width stays.
            _deckFullScreenWidthM = static_cast<float>(result->Layout->BoardSizeU());
        }
    }
    else
    {
        _compactDeck = false;
        _containedDeckRect = Interaction::TableRect();
    }
    // Both cached layouts describe the old rectangle. Dropping them makes the next EnsureDeckFull
    // build a new one and lay the view out again.
    _deckFullLayout.reset();
    _deckTouchLayout.reset();
}

std::string GameBootstrap::DeckShowFull(bool show)
{
    // The wish is stored before the early returns below, so a request made too soon is still
    // honoured: DeckUpdate reads it each frame and builds the deck once the conditions hold.
    _deckFullWanted = show;
    if (!show)
    {
        if (_deckFull != nullptr)
        {
            _deckFull->SetVisible(false);
        }
        return "deck hidden";
    }
    if (!View::ViewFeatures::ScreenFlatten())
    {
        return "deck requested; it shows once ViewFeatures.ScreenFlatten is on";
    }
    if (!_ui.IsPlaced() || _ui.Rail() == nullptr)
    {
        return "deck requested; it shows once the board is placed";
    }
    if (EnsureDeckFull())
    {
        // A true result from EnsureDeckFull guarantees a valid layout, so the pointer can be used
        // here untested; the failure path below tests it.
        return _deckFullLayout->ToString();
    }
    return "deck invalid: " + (_deckFullLayout != nullptr ? _deckFullLayout->Error().value_or("") : "");
}

void GameBootstrap::SetDeckFullScreenWidthM(float widthM)
{
    // NaN has to be caught first: it compares unequal to everything, so it would be stored and
    // then throw the layout away on each later call.
    if (std::isnan(widthM) || ApproximatelyEqual(widthM, _deckFullScreenWidthM))
    {
        return;
    }
    _deckFullScreenWidthM = widthM;
    // The touch layout is not cleared here; EnsureDeckFull drops it when it builds the
    // replacement.
    _deckFullLayout.reset();
}

bool GameBootstrap::DeckReplacesPage(Interaction::RailPage page) noexcept
{
    // Read by EnsureDeckFull for a contained deck only: on a page not named here the deck hides
    // and leaves the space to the rail.
    return page == Interaction::RailPage::Main || page == Interaction::RailPage::Build ||
           page == Interaction::RailPage::Produce;
}

// --- The full deck -----------------------------------------------------------------------------------

bool GameBootstrap::EnsureDeckFull()
{
    // 1-2.
    const Interaction::Handedness hand =
        _interpreter != nullptr ? _interpreter->DominantHand() : Interaction::Handedness::Right;
    // Set when the layout is rebuilt in this call, which forces the view to be laid out again in
    // step 4. A cached layout is reused until it is reset or the dominant hand changes.
    bool fresh = false;
    if (_deckFullLayout == nullptr || _deckFullLayout->DominantHand() != hand)
    {
        // Stays null for a deck that is not contained; only a contained deck passes its compact
        // flag and the width and depth of its rectangle.
        std::shared_ptr<Interaction::DeckTuning> tuning;
        if (_hasContainedDeck)
        {
            tuning = std::make_shared<Interaction::DeckTuning>();
            tuning->Compact = _compactDeck;
            tuning->WidthM = _containedDeckRect.SizeU();
            tuning->DepthM = _containedDeckRect.SizeV();
        }
        _deckFullLayout = std::make_shared<const Interaction::DeckLayout>(
            Interaction::DeckLayout::ForScreenWidth(_deckFullScreenWidthM, hand, tuning, 0.0, 0.0));
        // Derived geometry must not outlive the layout it belongs to, or touches would be tested
        // against keys that have moved.
        _deckTouchLayout.reset();
        // The invalid layout is kept on purpose: later calls find it cached, stop at step 3 and
        // return false without rebuilding or repeating the warning each frame.
        if (!_deckFullLayout->IsValid())
        {
            Platform::Log::Warning("[Deck] full deck: " + _deckFullLayout->ToString());
            if (_deckFull != nullptr)
            {
                _deckFull->SetVisible(false);
            }
            return false;
        }
        fresh = true;
    }
    // 3.
    if (!_deckFullLayout->IsValid())
    {
        if (_deckFull != nullptr)
        {
            _deckFull->SetVisible(false);
        }
        return false;
    }
    // 4.
    if (fresh || _deckFull == nullptr || !_deckFull->IsBuilt())
    {
        if (_deckFull == nullptr)
        {
            _deckFull = UI::DeckView::Attach(_ui.RailRoot(), Platform::Vector3());
            // Attached once to the rail root, so positions below are relative to the rail. The
            // factory goes in before the first layout and hands its RadarView back as a plain
            // Component, hence the dynamic_cast wherever Radar() is read.
            _deckFull->SetRadarWindowFactory([](Platform::SceneNode& parent, Platform::Vector3 centre,
                                                bool withHousing, float, float) -> Platform::Component*
                                             { return UI::RadarView::Attach(parent, centre, withHousing); });
        }
        LayoutDeckView(_deckFull, _deckFullLayout.get());
        _deckModel.SetPages(_deckFullLayout->Pages());
        // Laying out can bring a new radar or a new window size. Clearing the bound scenario makes
        // DeckUpdate run BindRadarScenario again, which gives the radar its content size, terrain
        // and chart.
        _radarScenario = nullptr;
        UI::CameoAtlas& atlas = UI::CameoAtlas::Shared();
        Platform::Log::Info(
            "[Deck] full " + _deckFullLayout->ToString() +
            " radar=" + (_deckFull->Radar() != nullptr ? "True" : "False") +
            " cameos=" + (atlas.Available() ? IntegerText(atlas.Count()) + " portraits" : "label fallback"));
    }
    // 5. Centred under the rail and just nearer the player, or on the contained rectangle.
    const float deckWidth = _deckFull->Width();
    // While the rail's width is unknown the deck's own width stands in, which makes the sideways
    // offset 0. With a rail of 0.6 and a deck of 0.5 the offset is 0.05 on each side.
    const float railWidth = _ui.RailWidth() > 0.0f ? _ui.RailWidth() : deckWidth;
    Platform::Vector3 position{(railWidth - deckWidth) / 2.0f, 0.0f, -(_deckFull->Depth() + DeckFullGapM)};
    if (_hasContainedDeck && _surface != nullptr)
    {
        const Interaction::TableRect rail = _surface->Layout()->RailRect();
        // The rectangle is in table coordinates but the deck hangs under the rail root, so the
        // rail's minimum corner is subtracted: a deck starting at U 0.1 with the rail at U 0.3
        // gets x = -0.2.
        position = {static_cast<float>(_containedDeckRect.MinU - rail.MinU), 0.0f,
                    static_cast<float>(_containedDeckRect.MinV - rail.MinV)};
    }
    if (PositionDiffers(_deckFull->Node().LocalPosition(), position))
    {
        _deckFull->Node().SetLocalPosition(position);
    }
    // 6. A contained deck gives way to the rail's modal, candidates and paused pages.
    _deckFull->SetVisible(!_hasContainedDeck || _interpreter == nullptr ||
                          DeckReplacesPage(_interpreter->Page()));
    // True means built and usable, not visible. When a contained deck is hidden by the rail's
    // page, DeckUpdate still binds it and does not fall back to the stand-alone radar.
    return true;
}

// Hands the layout to the view between BeginLayout and EndLayout. Nothing is touched if the view
// or layout is missing or invalid, so the view then keeps its previous arrangement.
bool GameBootstrap::LayoutDeckView(UI::DeckView* view, const Interaction::DeckLayout* layout)
{
    if (view == nullptr || layout == nullptr || !layout->IsValid())
    {
        return false;
    }
    const Interaction::TableRect& deck = layout->DeckRect();
    view->BeginLayout(static_cast<float>(deck.SizeU()), static_cast<float>(deck.SizeV()));
    // Moves the origin from the table's to the deck's minimum corner: with the deck at U 0.2, a
    // key spanning U 0.25 to 0.3 becomes x 0.05 to 0.1.
    const auto local = [&deck](const Interaction::TableRect& r, float& x0, float& z0, float& x1, float& z1)
    {
        x0 = static_cast<float>(r.MinU - deck.MinU);
        z0 = static_cast<float>(r.MinV - deck.MinV);
        x1 = static_cast<float>(r.MaxU - deck.MinU);
        z1 = static_cast<float>(r.MaxV - deck.MinV);
    };
    float x0 = 0.0f;
    float z0 = 0.0f;
    float x1 = 0.0f;
    float z1 = 0.0f;
    for (int32_t i = 0; i < layout->Count(); ++i)
    {
        const Interaction::DeckKey key = layout->GetKey(i);
        // One bit per page: a key present on pages 0 and 2 gets 1 | 4 = 5. The view can then
        // switch pages without asking the layout again.
        int32_t mask = 0;
        for (int32_t p = 0; p < layout->Pages(); ++p)
        {
            if (layout->IsOnPage(key, p))
            {
                mask |= 1 << p;
            }
        }
        local(layout->Rect(key), x0, z0, x1, z1);
        view->SetSlotRect(key, x0, z0, x1, z1, mask);
    }
    for (const Interaction::DeckHousingId id :
         {Interaction::DeckHousingId::Radar, Interaction::DeckHousingId::ViewTray,
          Interaction::DeckHousingId::Powers, Interaction::DeckHousingId::CameoGrid})
    {
        const Interaction::TableRect housing = layout->Housing(id);
        // A housing without area is not part of this layout and is skipped. The cast below relies
        // on DeckHousingId and DeckHousingKind sharing their numbering.
        if (housing.SizeU() > 0.0 && housing.SizeV() > 0.0)
        {
            local(housing, x0, z0, x1, z1);
            view->SetHousingRect(static_cast<UI::DeckHousingKind>(id), x0, z0, x1, z1);
        }
    }
    view->EndLayout(layout->Pages());
    return true;
}

const std::string* GameBootstrap::DeckJobText(Interaction::DeckJob job) noexcept
{
    // Static storage keeps the returned pointer valid after the call, so the selection panel can
    // hold it without a copy.
    static const std::string texts[] = {"IDLE",      "MOVING",      "ATTACKING",
                                        "BUILDING",  "REPAIRING",   "UNDER CONSTRUCTION",
                                        "PRODUCING", "MIXED ORDERS"};
    const auto index = static_cast<int32_t>(job);
    // Job values start at 1 while the array starts at 0, so job 3 gives texts[2], ATTACKING. Value
    // 0 and anything beyond 8 give null, which means no job text.
    return index >= 1 && index <= 8 ? &texts[index - 1] : nullptr;
}

// Refreshes the model from the simulation first and then copies it to the view, so everything
// shown in a frame comes from the same model update. DeckUpdate calls it only after EnsureDeckFull
// has succeeded.
void GameBootstrap::BindDeck(UI::DeckView& view)
{
    using Interaction::DeckKey;
    // 1.
    if (_sim.get() != _deckSim)
    {
        // The address identifies the battle: a different simulation resets the model, so that
        // state from the previous battle does not carry over.
        _deckSim = _sim.get();
        _deckModel.Reset();
    }
    // 2.
    _deckSelection.clear();
    // The list was emptied just before, so without an interpreter the deck sees an empty selection
    // rather than last frame's.
    if (_interpreter != nullptr)
    {
        _interpreter->CopySelection(&_deckSelection);
    }
    // 3.
    LogicalPoint centre;
    // Stays false without a viewport or when the conversion from metres fails. The flag travels
    // with the point, because the point alone cannot tell a failed conversion from a real
    // position.
    const bool hasCentre = _viewport != nullptr &&
                           LogicalPoint::TryFromMeters(_viewport->CentreX(), _viewport->CentreZ(), centre);
    // 4.
    _deckModel.Update(
        Interaction::DeckInput(_sim.get(), _deckSelection, hasCentre, centre, Side::Player, nullptr));
    // 5.
    if (view.Page() != _deckModel.Page)
    {
        view.SetPage(_deckModel.Page);
    }
    const UI::CameoTeam team = _deckModel.Side == Side::Player ? UI::CameoTeam::Teal : UI::CameoTeam::Rust;
    for (int32_t slot = 0; slot < Interaction::DeckModel::CameoSlots; ++slot)
    {
        const Interaction::DeckCameo cameo = _deckModel.GetCameo(slot);
        // A slot with nothing to show is written as well, with an empty id here and neutral values
        // below, so the previous page's portrait, price and progress do not linger.
        view.SetCameo(slot, cameo.Shown ? cameo.CameoId : std::string_view(), team);
        if (cameo.Shown)
        {
            view.SetCameoState(slot, cameo.Enabled, cameo.Cost(), cameo.QueueCount,
                               cameo.InProgress ? static_cast<float>(cameo.Progress01) : 0.0f);
        }
        else
        {
            view.SetCameoState(slot, false, -1, 0, 0.0f);
        }
    }
    view.SetLatched(DeckKey::TabBase, _deckModel.Tab == Interaction::DeckTab::Base);
    view.SetLatched(DeckKey::TabArmy, _deckModel.Tab == Interaction::DeckTab::Army);
    // Without the flattened screen no view key is lit, whatever target the ladder still holds.
    // With it at most one of the three lights up, since each is compared with the same target.
    const bool ladder = View::ViewFeatures::ScreenFlatten();
    const View::ViewTarget target = _ladder.Target();
    view.SetLatched(DeckKey::ViewScreen, ladder && target == View::ViewTarget::Screen);
    view.SetLatched(DeckKey::ViewHolo, ladder && target == View::ViewTarget::Holo);
    view.SetLatched(DeckKey::ViewDive, ladder && target == View::ViewTarget::Dive);
    view.SetEnabled(DeckKey::Alert, _deckModel.HasAlert);

    const Interaction::DeckSelectionInfo& info = _deckModel.Selection();
    UI::DeckSelectionPanel panel;
    panel.Count = info.Count;
    panel.Portrait = info.PortraitType;
    panel.PortraitCount = info.PortraitCount;
    // Units of a type other than the portrait's: 12 selected with 8 of the portrait type leaves 4.
    panel.Others = info.Count - info.PortraitCount;
    panel.HealthPermille = info.HealthPermille;
    panel.Rank = info.ShowVeterancy ? info.Veterancy : VeterancyRank::None;
    panel.Job = DeckJobText(info.Job);
    panel.QueueCount = info.QueueCount;
    // A selection without a producer reports a maximum of 0, so it has no queue capacity to show.
    panel.QueueMax = info.ProducerId != 0 ? info.QueueMax : 0;
    if (_deckModel.QueueEntryCount() > 0)
    {
        const Interaction::DeckQueueEntry front = _deckModel.GetQueueEntry(0);
        // The front entry counts only if it has a reservation and has left the Queued state; one
        // still waiting is not presented as work in progress.
        panel.HasFront = front.ReservationId != 0 && front.State != ReservationState::Queued;
        panel.FrontType = front.Type;
        // The cast cuts off the fraction rather than rounding, so 0.4567 becomes 456 and 1000
        // appears only at full progress.
        panel.FrontPermille = static_cast<int32_t>(front.Progress01 * 1000.0);
    }
    view.SetSelection(panel);

    const Interaction::DeckEconomy& economy = _deckModel.Economy();
    view.SetEconomy(economy.Alloy(), economy.IncomeTenthsPerSecond(), economy.UnitsUsed, economy.UnitCap);
    // The power keys and the star rank appear and vanish together. While they are hidden their
    // cooldowns and stars are not updated, which is harmless because they are written again in the
    // frame that shows them.
    const bool powers = _deckModel.PowersVisible();
    view.SetSlotHidden(DeckKey::Power0, !powers);
    view.SetSlotHidden(DeckKey::Power1, !powers);
    view.SetSlotHidden(DeckKey::StarRank, !powers);
    if (powers)
    {
        for (int32_t i = 0; i < 2; ++i)
        {
            const Interaction::DeckPowerSlot power = _deckModel.GetPower(i);
            view.SetPowerCooldown(i, static_cast<float>(power.Ready01));
            // Reaches the second key by adding 1 to Power0, so Power1 must directly follow it in
            // the enum. A key is enabled only if its slot holds a power and that power is
            // unlocked.
            view.SetEnabled(static_cast<DeckKey>(static_cast<int32_t>(DeckKey::Power0) + i),
                            power.Kind != Interaction::DeckPower::None && power.Unlocked);
        }
        view.SetStars(_deckModel.CommandStars());
    }
}

// --- The frame's tail ---------------------------------------------------------------------------------

void GameBootstrap::DeckUpdate()
{
    // 1.
    if (!View::ViewFeatures::ScreenFlatten() || _sim == nullptr || _scenario == nullptr || !_ui.IsPlaced() ||
        _ui.Rail() == nullptr)
    {
        // The views are hidden, not destroyed, so they come back without being built again when
        // the conditions return.
        if (_deckRadar != nullptr)
        {
            _deckRadar->SetVisible(false);
        }
        if (_deckFull != nullptr)
        {
            _deckFull->SetVisible(false);
        }
        // _deskMapShown is left as it is. UpdateDeskMap also checks that the map is really active,
        // so a map that is still wanted gets shown again.
        if (ActiveView(_deskMap))
        {
            _deskMap->SetVisible(false);
        }
        return;
    }
    // 2. The full deck's own radar, or the stand-alone window beside the rail; never both.
    UI::RadarView* radar = nullptr;
    // EnsureDeckFull runs only if the deck is wanted. If it fails, for instance on an invalid
    // layout, control drops to the branch below and the player still gets the stand-alone radar.
    if (_deckFullWanted && EnsureDeckFull())
    {
        BindDeck(*_deckFull);
        if (_deckRadar != nullptr)
        {
            _deckRadar->SetVisible(false);
        }
        // Null if the deck has no radar of this type; step 3 then treats it as not drawable
        // instead of failing.
        radar = dynamic_cast<UI::RadarView*>(_deckFull->Radar());
    }
    else
    {
        if (_deckFull != nullptr)
        {
            _deckFull->SetVisible(false);
        }
        const Platform::Vector3 position = DeckRadarPosition();
        if (_deckRadar == nullptr)
        {
            _deckRadar = UI::RadarView::Attach(*_ui.RailRoot(), position, true);
            // The new window has no content yet; clearing the bound scenario makes step 4 fill it
            // in this same frame.
            _radarScenario = nullptr;
        }
        else if (PositionDiffers(_deckRadar->Node().LocalPosition(), position))
        {
            _deckRadar->Node().SetLocalPosition(position);
        }
        _deckRadar->SetVisible(true);
        radar = _deckRadar;
    }
    // 3.
    const bool radarDrawable = ActiveView(radar);
    const bool deskMapDrawable = ActiveView(_deskMap);
    // Read after the visibility changes above, so a radar on a deck hidden by the rail's page
    // counts as not drawable. Leaving here also skips the event pings and the alerts noted with
    // them.
    if (!radarDrawable && !deskMapDrawable)
    {
        return;
    }
    // 4.
    if (_radarScenario != _scenario.get())
    {
        // Runs when the scenario changes and also after a radar view was created or laid out
        // again, since those places set _radarScenario to null.
        BindRadarScenario();
    }
    // 5. The view rectangle is the whole map, not the viewport's visible part.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // The interpolation alpha places the marks between simulation ticks, so they move smoothly at
    // the display's frame rate.
    _radarPlot.Gather(_sim.get(), _clock.InterpolationAlpha());
    _radarPlot.SetViewRect(0.0, 0.0, _radarPlot.MapWidthM(), _radarPlot.MapDepthM());
    PingRadarFromLastTick();
    // Comes after the new pings are added and before drawing, so a ping raised by this tick is
    // already part of this frame's picture.
    _radarPlot.Advance(now);
    // 6.
    if (radarDrawable)
    {
        DrawRadar(radar);
    }
    if (deskMapDrawable)
    {
        // Both radars draw from the one plot gathered above; a second view costs only its drawing,
        // not another pass over the simulation.
        DrawRadar(_deskMap->Radar());
    }
}

Platform::Vector3 GameBootstrap::DeckRadarPosition() const noexcept
{
    const Platform::Vector2 footprint = UI::DeckHousings::Footprint(UI::DeckHousingKind::Radar);
    // A rail that reports no depth yet is replaced by the housing's own, which then starts level
    // with the rail's near edge.
    const float railDepth = _ui.RailDepth() > 0.0f ? _ui.RailDepth() : footprint.y;
    // The position is the housing's centre, left of the rail: half its width plus the gap. For a
    // width of 0.2 the centre is 0.1 beyond the gap, so the right edge stays exactly one gap away.
    return {-(footprint.x / 2.0f + DeckRadarGapM), 0.0f, railDepth / 2.0f};
}

// --- Radar binding ----------------------------------------------------------------------------------------

void GameBootstrap::BindRadarScenario()
{
    // Rebinds the plot, the chart and the existing radar views in one go. The order counts:
    // BindRadarView reads both _radarScenario and the plot's map size, so these are set before it
    // is called.
    const ScenarioDef* scenario = _scenario.get();
    _radarScenario = scenario;
    _radarPlot.SetScenario(scenario);
    // Forgets the last tick handled, so the new battle's current tick is not mistaken for one
    // already processed, even if the numbers match.
    _radarEventTick = -1;
    // Loading destroys the chart painted for the previous scenario, so the views must be given the
    // new pointer before they draw again; the calls below do that.
    _radarChart = LoadRadarChart(scenario);
    BindRadarView(_deckRadar, _radarChart);
    if (_deskMap != nullptr)
    {
        BindRadarView(_deskMap->Radar(), _radarChart);
    }
    if (_deckFull != nullptr)
    {
        BindRadarView(dynamic_cast<UI::RadarView*>(_deckFull->Radar()), _radarChart);
    }
    const std::string chart = _radarChart != nullptr
                                  ? _radarChart->Name() + " " + IntegerText(_radarChart->Width()) + "x" +
                                        IntegerText(_radarChart->Height())
                                  : std::string("terrain fallback");
    Platform::Log::Info(
        "[Deck] radar scenario=" + (scenario != nullptr ? scenario->Id : std::string()) +
        " map=" + General(_radarPlot.MapWidthM()) + "x" + General(_radarPlot.MapDepthM()) +
        " chart=" + chart + " marks=" + IntegerText(_radarPlot.StaticCount()) +
        " shader=" + (UI::RadarView::HasRadarShader() ? std::string(UI::RadarView::ShaderName) : "fallback"));
}

Platform::Texture2D* GameBootstrap::LoadRadarChart(const ScenarioDef* scenario)
{
    // Only a chart painted here is owned and destroyed. A packed texture comes from the resources
    // and is returned without being stored in _radarChartOwned.
    Presentation::RenderSetup::DestroySafe(_radarChartOwned);
    if (scenario == nullptr)
    {
        return nullptr;
    }
    if (Platform::Texture2D* packed = Platform::RenderResources::LoadTexture(
            GameResources(), Presentation::ChartAssets::TexturePath(scenario->Id)))
    {
        return packed;
    }
    // Painting from the height field is the second choice, when no packed chart is found. An
    // exception is turned into a warning and a null chart, so the battle goes on with plain
    // terrain on the radar.
    try
    {
        const Presentation::ChartHeightField field = Presentation::ChartAssets::BuildField(*scenario);
        _radarChartOwned = Presentation::ChartTextureBuilder::Build(&field, DeckRadarChartWidth, 0, false);
        _radarChartOwned->SetName(std::string(RadarChartName));
        return _radarChartOwned.get();
    }
    catch (const std::exception& e)
    {
        // If the failure came after the texture was assigned, for example while naming it, this
        // releases the half-finished chart before null is returned.
        _radarChartOwned.reset();
        Platform::Log::Warning("[Deck] radar chart for '" + scenario->Id + "' could not be painted (" +
                               e.what() + "); terrain fallback.");
        return nullptr;
    }
}

void GameBootstrap::BindRadarView(UI::RadarView* view, Platform::Texture2D* chart)
{
    if (view == nullptr)
    {
        return;
    }
    const Platform::Vector2 window = view->WindowSize();
    // Fits the map's size into this view's own window, so the same map can have a different
    // content size on the deck, beside the rail and on the desk map.
    const Interaction::RadarFit fit =
        Interaction::RadarMath::Fit(_radarPlot.MapWidthM(), _radarPlot.MapDepthM(), window.x, window.y, 0.0);
    view->SetContent(static_cast<float>(fit.ContentWidth), static_cast<float>(fit.ContentDepth));
    view->SetTerrain(_radarScenario);
    view->SetChart(chart);
}

void GameBootstrap::PingRadarFromLastTick()
{
    // Once per simulation tick, and only the last tick's events: a frame that stepped several
    // ticks pings for the last one alone (the alert routing covers the rest).
    const int32_t tick = _sim->Tick();
    if (tick == _radarEventTick)
    {
        return;
    }
    // Stored before the events are read, so further frames within the same tick return above and
    // do not repeat the pings.
    _radarEventTick = tick;
    const double now = Platform::Time::UnscaledTimeAsDouble();
    const int32_t count = _sim->LastTickEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SimEvent event = _sim->GetLastTickEvent(i);
        if (event.Type == SimEventType::RelayCaptured)
        {
            const LogicalPoint relay = _scenario->Relay;
            // The event supplies no position here; the relay's place comes from the scenario.
            // Logical units are thousandths of a metre, so 12500 becomes 12.5. The alert below
            // keeps the logical point.
            _radarPlot.Ping(relay.X / 1000.0, relay.Z / 1000.0, Interaction::RadarPingKind::Objective, now);
            _deckModel.NoteAlert(relay, tick);
        }
        else if (event.Type == SimEventType::Damaged)
        {
            EntityView entity;
            // Damage pings only for the player's own side, and only if the entity can still be
            // looked up; one that is already gone gives neither ping nor alert.
            if (_sim->TryGetEntity(event.EntityId, entity) && entity.Side == Side::Player)
            {
                _radarPlot.Ping(entity.Position.X / 1000.0, entity.Position.Z / 1000.0,
                                Interaction::RadarPingKind::Attack, now);
                _deckModel.NoteAlert(entity.Position, tick);
            }
        }
    }
}

void GameBootstrap::DrawRadar(UI::RadarView* view)
{
    // BindRadarScenario may have skipped or not yet finished a view, so an uninitialised one is
    // passed over instead of drawn.
    if (view == nullptr || !view->IsInitialized())
    {
        return;
    }
    // Marks, view rectangle and pings are submitted anew each frame between BeginFrame and
    // EndFrame, in that order.
    view->BeginFrame();
    for (int32_t i = 0; i < _radarPlot.MarkCount(); ++i)
    {
        const Interaction::RadarMark mark = _radarPlot.GetMark(i);
        view->AddMark(mark.U, mark.V, mark.SizeU, mark.SizeV, SymbolOf(mark.Kind), SideOf(mark.Team));
    }
    if (_radarPlot.HasViewRect())
    {
        view->AddViewRect(_radarPlot.ViewU0(), _radarPlot.ViewV0(), _radarPlot.ViewU1(), _radarPlot.ViewV1());
    }
    for (int32_t i = 0; i < _radarPlot.PingCount(); ++i)
    {
        const Interaction::RadarPing ping = _radarPlot.GetPing(i);
        view->AddPing(ping.U, ping.V, ping.Radius, ping.Alpha, ToneOf(ping.Kind));
    }
    view->EndFrame();
}

bool GameBootstrap::DeckPing(double xLogicalM, double zLogicalM, Interaction::RadarPingKind kind)
{
    // Adds to the shared plot only, so whichever radars are visible show it. Unlike the battle's
    // own pings it notes no alert in the deck model.
    return _radarPlot.Ping(xLogicalM, zLogicalM, kind, Platform::Time::UnscaledTimeAsDouble());
}

Interaction::DeckAction GameBootstrap::DeckTap(Interaction::DeckKey key)
{
    if (_sim == nullptr)
    {
        // Without a battle a tap yields the default action and does not reach the controller.
        return Interaction::DeckAction();
    }
    const bool views = View::ViewFeatures::ScreenFlatten();
    // Dive counts below only once the ladder has come to rest on it; during a transition the
    // context reports moving instead, so the two flags are never set together.
    const bool moving = views && _ladder.IsMoving();
    const Interaction::DeckTapContext context(_interpreter != nullptr && _interpreter->Halted(), moving,
                                              views && !moving && _ladder.Target() == View::ViewTarget::Dive,
                                              _sim->Phase() != MatchPhase::Running);
    const Interaction::DeckAction action = _deckController.Tap(key, &_deckModel, context);
    if (action.Kind == Interaction::DeckActionKind::Page && _deckFull != nullptr)
    {
        // Turns the page in the same frame as the tap. BindDeck would do it too, but only on its
        // next run, where it now finds the pages already equal.
        _deckFull->SetPage(action.Value);
    }
    return action;
}

// --- The desk map
// -------------------------------------------------------------------------------------------

DeskRect GameBootstrap::ScreenRect(const Interaction::BoardLayout& layout) noexcept
{
    // The board's rectangle as minimum and maximum corners, built from its origin and size.
    return {layout.BoardMinU(), layout.BoardMinV(), layout.BoardMinU() + layout.BoardSizeU(),
            layout.BoardMinV() + layout.BoardSizeV()};
}

float GameBootstrap::ContainedDeskMapScale(const Interaction::BoardLayout& layout) const
{
    if (!_hasContainedDeck)
    {
        return 1.0f;
    }
    const Platform::Vector2 outer = UI::DeskMapView::OuterSize();
    // The tighter of the two directions decides, and 1 caps it, so the map shrinks but never
    // grows. A board of 0.6 by 0.4 under a map of 0.8 by 0.5 gives 0.75 and 0.8, hence 0.75.
    return std::min({1.0f, static_cast<float>(layout.BoardSizeU() / outer.x),
                     static_cast<float>(layout.BoardSizeV() / outer.y)});
}

DeskRect GameBootstrap::DeskMapTableRect() const
{
    if (_surface == nullptr || _surface->Layout() == nullptr)
    {
        // Without a surface or layout the rectangle is empty, so callers need no separate check
        // before asking.
        return {};
    }
    const Interaction::BoardLayout& layout = *_surface->Layout();
    const Platform::Vector2 outer = UI::DeskMapView::OuterSize();
    const float scale = ContainedDeskMapScale(layout);
    return DeskMapPlacement::MapRect(ScreenRect(layout), outer.x * scale, outer.y * scale);
}

UI::DeskMapView* GameBootstrap::DeckShowDeskMap(Platform::SceneNode* parent, Platform::Vector3 localPosition)
{
    // A null parent is the request to hide. The result can be null in that case, if no map was
    // ever created.
    if (parent == nullptr)
    {
        if (_deskMap != nullptr)
        {
            _deskMap->SetVisible(false);
        }
        return _deskMap;
    }
    if (_deskMap == nullptr)
    {
        _deskMap = UI::DeskMapView::Attach(*parent, localPosition);
        // The new map's radar has neither chart nor content size; this makes the next DeckUpdate
        // bind it.
        _radarScenario = nullptr;
    }
    else
    {
        if (_deskMap->Node().Parent() != parent)
        {
            _deskMap->Node().SetParent(parent, false);
        }
        // Sets position and rotation but not scale, so UpdateDeskMap applies the scale after this
        // call.
        _deskMap->Node().SetLocalPose(localPosition, Platform::Quaternion::Identity());
    }
    _deskMap->SetVisible(true);
    return _deskMap;
}

void GameBootstrap::UpdateDeskMap(bool want)
{
    // A wanted map without a surface or board root falls through to the hiding branch, just like
    // an unwanted one.
    if (want && _surface != nullptr && _boardRoot != nullptr)
    {
        const Interaction::BoardLayout& layout = *_surface->Layout();
        const DeskRect rect = DeskMapTableRect();
        // Table coordinates become board-local by subtracting the board's minimum corner, since
        // _boardRoot is the parent. The map is placed by its centre.
        const Platform::Vector3 position{static_cast<float>(rect.CentreU() - layout.BoardMinU()), 0.0f,
                                         static_cast<float>(rect.CentreV() - layout.BoardMinV())};
        const float scale = ContainedDeskMapScale(layout);
        // Nothing is written if the map is already visible under the same parent with the same
        // position and scale. Without this test it would be placed and logged again on each call.
        if (_deskMapShown && ActiveView(_deskMap) && _deskMap->Node().Parent() == _boardRoot &&
            !PositionDiffers(_deskMap->Node().LocalPosition(), position) &&
            ApproximatelyEqual(_deskMap->Node().LocalScale().x, scale) &&
            ApproximatelyEqual(_deskMap->Node().LocalScale().y, scale) &&
            ApproximatelyEqual(_deskMap->Node().LocalScale().z, scale))
        {
            return;
        }
        DeckShowDeskMap(_boardRoot, position);
        _deskMap->Node().SetLocalScale({scale, scale, scale});
        _deskMapShown = true;
        if (Platform::Application::IsDebugBuild())
        {
            Platform::Log::Info("[DiveDesk] shown at board-local " + Fixed(position.x, 4) + "," +
                                Fixed(position.y, 4) + "," + Fixed(position.z, 4) +
                                " table=" + rect.ToString());
        }
        return;
    }
    // The flag makes hiding a one-time step, so repeated calls with want false neither touch the
    // view nor log.
    if (_deskMapShown)
    {
        DeckShowDeskMap(nullptr, Platform::Vector3());
        _deskMapShown = false;
        if (Platform::Application::IsDebugBuild())
        {
            Platform::Log::Info("[DiveDesk] hidden");
        }
    }
}

DeskRect GameBootstrap::RadarHousingRect(const Interaction::BoardLayout& layout) const
{
    if (!_ui.IsPlaced())
    {
        return {};
    }
    const Interaction::TableRect rail = layout.RailRect();
    const Platform::Vector3 position = DeckRadarPosition();
    const Platform::Vector2 footprint = UI::DeckHousings::Footprint(UI::DeckHousingKind::Radar);
    // DeckRadarPosition is relative to the rail; adding the rail's minimum corner gives table
    // coordinates, with the local z running along V. The same formula places the visible window,
    // so the two agree.
    return DeskRect::Centred(rail.MinU + position.x, rail.MinV + position.z, footprint.x, footprint.y);
}

void GameBootstrap::PlaceDeskWindow(const Interaction::TableFrame& frame,
                                    const Interaction::BoardLayout& layout)
{
    if (_diveEnv == nullptr)
    {
        return;
    }
    // 1.
    DeskRect window = ToDesk(layout.RailRect());
    if (View::ViewFeatures::ScreenFlatten())
    {
        // The extra area is the contained deck's rectangle if there is one, otherwise the
        // stand-alone radar's housing, which is empty until the table is placed. DeskWindow
        // combines it with the rail and the map's scaled rectangle.
        const DeskRect housing = _hasContainedDeck ? ToDesk(_containedDeckRect) : RadarHousingRect(layout);
        const Platform::Vector2 outer = UI::DeskMapView::OuterSize();
        const float scale = ContainedDeskMapScale(layout);
        window = DeskMapPlacement::DeskWindow(
            window, housing, DeskMapPlacement::MapRect(ScreenRect(layout), outer.x * scale, outer.y * scale));
    }
    // 2. Looking along the table's V axis with its normal up.
    const Platform::Vector3 origin = AppMath::ToVector3(frame.FromTable(window.MinU, window.MinV, 0.0));
    const Platform::Quaternion rotation =
        Platform::Quaternion::LookRotation(AppMath::ToVector3(frame.V()), AppMath::ToVector3(frame.N()));
    // 3.
    _diveEnv->SetDeskWindow(
        origin, rotation * Platform::Vector3::Right(), rotation * Platform::Vector3::Forward(),
        Platform::Vector2{static_cast<float>(window.SizeU()), static_cast<float>(window.SizeV())}, 0.03f);
}

// --- The clockwork hand plates ----------------------------------------------------------------------

void GameBootstrap::UpdateClockworkHandAdornment()
{
    const SessionStage stage = _session.Stage();
    const bool playing = stage == SessionStage::Tutorial || stage == SessionStage::TutorialComplete ||
                         stage == SessionStage::Match || stage == SessionStage::Results;
    // Synthetic hands get no plates. The null test for _hands comes before the call, and the
    // samples below are read only once this has passed.
    bool permitted = View::ViewFeatures::ScreenFlatten() && playing && _surface != nullptr &&
                     _hands != nullptr && !_hands->IsSynthetic() && _placementAppFocused &&
                     _placementHeadMounted;
    Interaction::HandPoseSample left;
    Interaction::HandPoseSample right;
    if (permitted)
    {
        left = _hands->Left();
        right = _hands->Right();
        // Suppression on either hand hides the plates on both.
        permitted = !left.AimSuppressed && !right.AimSuppressed;
    }
    if (!permitted)
    {
        if (_clockworkAdornment != nullptr)
        {
            _clockworkAdornment->Hide();
        }
        return;
    }
    if (_clockworkAdornment == nullptr)
    {
        // Created on the first permitted frame on a scene node of its own, which lets
        // DestroyClockworkHandAdornment remove the node and the component together.
        Platform::SceneNode* node = GetScene().CreateNode("ClockworkHandAdornment");
        _clockworkAdornment = node->AddComponent<XR::ClockworkHandAdornment>();
        _clockworkAdornment->Configure(cameraRig != nullptr ? &cameraRig->TrackingSpaceNode() : nullptr,
                                       0.0f);
    }
    _clockworkAdornment->UpdateVisuals(true, left, right, Platform::Time::UnscaledTimeAsDouble());
}

void GameBootstrap::DestroyClockworkHandAdornment()
{
    if (_clockworkAdornment == nullptr)
    {
        return;
    }
    Presentation::RenderSetup::DestroySafe(&_clockworkAdornment->Node());
    // Cleared because the component goes with its node; a later update then creates a new one
    // instead of using a dangling pointer.
    _clockworkAdornment = nullptr;
}

bool GameBootstrap::DeckViewActive() const noexcept
{
    // Tells whether the deck is really on show, which differs from _deckFullWanted: a wanted deck
    // can be invalid or hidden by the rail's page.
    return ActiveView(_deckFull);
}

bool GameBootstrap::DeskMapViewActive() const noexcept
{
    return ActiveView(_deskMap);
}

} // namespace Duskvane::App
