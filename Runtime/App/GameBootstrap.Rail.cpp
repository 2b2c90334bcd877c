// The glue between the command layer's rail and deck and their views on the table: which rail page
// is drawn and with which labels, every key's state, the queue keys' unit names and progress, the
// press cue, and the pressed deck key.

#include "App/GameBootstrap.h"

#include "Contracts/Text.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Geometry/DeckPlacement.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Simulation/Battle/Simulation.h"
#include "UI/DeckView.h"
#include "UI/RailLabels.h"
#include "UI/RailView.h"

#include <algorithm>
#include <cctype>

namespace Duskvane::App
{

using Interaction::RailButtonId;
using Interaction::RailLayout;
using Interaction::RailPage;

namespace
{

// Keeps the drawn rail and deck in step with the interpreter. SyncRail first decides whether the
// rail is hidden, rebuilds the page when something that shapes it has changed, and then writes the
// state of each key on the page. BuildRailPage supplies positions and labels, while SyncQueueKey
// later replaces the queue labels with unit names as reservations come and go. What was last
// drawn, pressed or logged is remembered in members, and those comparisons are what stop repeated
// rebuilds, sounds and log lines.
bool DeckMenuPage(RailPage page) noexcept
{
    return page == RailPage::Main || page == RailPage::Build || page == RailPage::Produce;
}

bool QueueKey(RailButtonId id) noexcept
{
    return id == RailButtonId::Queue0 || id == RailButtonId::Queue1 || id == RailButtonId::Queue2;
}

} // namespace

void GameBootstrap::ForceRailRebuild() noexcept
{
    // Overwrites the remembered page with a marker, so the comparison in SyncRail finds a
    // difference and draws the page again even if nothing else changed.
    _railPageShown = RailPageForceRebuild;
}

void GameBootstrap::SyncRail()
{
    UI::RailView* view = _ui.Rail();
    if (!_ui.IsPlaced() || view == nullptr || _interpreter == nullptr || _surface == nullptr)
    {
        return;
    }
    const RailLayout* layout = _interpreter->Rail();
    // A rail layout counts only if it was made for the surface's current board layout. With any
    // other one the call stops here and the view keeps its last state.
    if (layout == nullptr || !layout->IsValid() || !layout->IsFor(_surface->Layout().get()))
    {
        return;
    }
    const RailPage page = _interpreter->Page();
    const View::ViewTarget target = CurrentViewTarget();
    const SessionStage stage = _session.Stage();
    const View::DiveStyle style = DiveRig::PreferredStyle();

    // With the deck inside the screen the full deck replaces the menu pages and the rail goes;
    // otherwise the interpreter decides, and a hidden rail still stands with an empty page.
    const bool contained = _hasContainedDeck;
    const bool hidden = contained ? DeckMenuPage(page) && _deckFullWanted : _interpreter->RailHidden();
    // The node is switched off only when the rail is hidden and the deck is contained. On the Main
    // page with a contained full deck the node goes inactive; a rail hidden by the interpreter
    // without a contained deck stays active and gets an empty page.
    const bool active = !(hidden && contained);
    if (view->Node().ActiveSelf() != active)
    {
        view->Node().SetActive(active);
    }

    // The view, the dive style and the stage all change what keys say, so they key the redraw.
    const int32_t labelKey = (static_cast<int32_t>(target) + (style == View::DiveStyle::Blink ? 4 : 0) +
                              8 * static_cast<int32_t>(stage)) &
                             0xFF;
    // The label key packs three values into one number: target value 1, the Blink style and stage
    // value 3 give 1 + 4 + 24 = 29. Layout and tuning are compared by address, so a new object for
    // either one also forces a rebuild.
    if (page != _railPageShown || labelKey != _railLabelKey || layout != _railLayoutShown ||
        layout->Tuning().get() != _railTuningShown || hidden != _railHiddenShown)
    {
        if (hidden)
        {
            _railSpecs.clear();
            // The empty page has no queue labels, so the record of which ones were set must go
            // with it.
            _queueLabelSet = {};
            view->SetPage({});
        }
        else
        {
            BuildRailPage(*layout, page);
            // Forgetting the logged deck layout and page lets LogDeckKeys write its line again the
            // next time it runs with a deck layout.
            _deckLoggedLayout = nullptr;
            _deckLoggedPage = -1;
        }
        _railPageShown = page;
        _railLabelKey = labelKey;
        _railLayoutShown = layout;
        _railTuningShown = layout->Tuning().get();
        _railHiddenShown = hidden;
    }

    if (hidden)
    {
        // A press does not carry over a hidden spell: a key found pressed when the rail returns
        // counts as new and gives its cue.
        _lastPressed = RailButtonId::None;
        view->SetHovered(-1);
        LogDeckKeys();
        return;
    }

    const bool tutorialHighlight = _tutorial != nullptr && !_tutorial->IsComplete() &&
                                   _tutorial->Highlight() == TutorialHighlight::ModeButton;
    const int count = layout->GetButtonCount(page);
    // Key states are written on every pass with a visible rail, not just after a rebuild, because
    // progress and presses change while the page stays the same.
    for (int i = 0; i < count; ++i)
    {
        const RailButtonId id = layout->GetButton(page, i).Id;
        float progress = 0.0f;
        bool enabled = _interpreter->IsButtonEnabled(id);
        if (id == RailButtonId::ModeToggle)
        {
            progress = static_cast<float>(_interpreter->HoldProgress());
        }
        else if (QueueKey(id))
        {
            const int32_t slot = static_cast<int32_t>(id) - static_cast<int32_t>(RailButtonId::Queue0);
            // SyncQueueKey has to come first in this expression. With the operands swapped, a
            // disabled key would skip the call and its label and progress would go stale.
            enabled = SyncQueueKey(slot, id, progress) && enabled;
        }
        const bool highlighted = (RailLayout::IsViewKey(id) && RailLayout::ViewOf(id) == target) ||
                                 (tutorialHighlight && id == RailButtonId::ModeToggle);
        const bool pressed = id == _interpreter->PressedButton;
        // This writes the highlight of each key on the page, so one set from outside by
        // HighlightRailKey lasts until the next pass and has to be set again after it.
        view->SetButtonState(static_cast<int32_t>(id), enabled, highlighted, pressed, progress);
    }
    const RailButtonId hovered = _interpreter->HoveredButton;
    view->SetHovered(hovered == RailButtonId::None ? -1 : static_cast<int32_t>(hovered));

    // The hold key has its own charge cue.
    const RailButtonId pressed = _interpreter->PressedButton;
    // The cue belongs to the change of key, so holding a key down does not repeat it.
    if (pressed != _lastPressed)
    {
        if (pressed != RailButtonId::None && pressed != RailButtonId::ModeToggle)
        {
            PlayUi("ui_tap");
        }
        _lastPressed = pressed;
    }
}

// Builds one spec per key: place and size from the layout, default looks by key name, then the
// changes that the current view, stage or modal call for. The finished list replaces the whole
// page at once.
void GameBootstrap::BuildRailPage(const RailLayout& layout, RailPage page)
{
    // A new page starts with default queue labels, so SyncQueueKey must see them as not yet set
    // and send the unit names again.
    _queueLabelSet = {};
    _railSpecs.clear();
    const Interaction::TableRect& rail = layout.RailRect();
    const View::ViewTarget target = CurrentViewTarget();
    const SessionStage stage = _session.Stage();
    const Interaction::ModalKind modal = _interpreter->Modal();
    const int count = layout.GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        const Interaction::RailButtonLayout button = layout.GetButton(page, i);
        UI::RailButtonSpec spec;
        spec.Id = static_cast<int32_t>(button.Id);
        // Positions are measured from the rail's minimum corner, not the table's origin. A key
        // centred at U 0.25 on a rail starting at 0.10 gets CenterX 0.15.
        spec.CenterX = static_cast<float>(button.Rect.Center().U - rail.MinU);
        spec.CenterZ = static_cast<float>(button.Rect.Center().V - rail.MinV);
        spec.Width = static_cast<float>(button.Rect.SizeU());
        spec.Depth = static_cast<float>(button.Rect.SizeV());
        // Defaults go in before the switch, so the cases below can override single fields and
        // leave the rest as they are.
        spec = UI::RailLabels::ApplyDefaults(Interaction::ToString(button.Id), std::move(spec));

        switch (button.Id)
        {
        case RailButtonId::ModeToggle:
            // Away from the Screen view the key offers the way back, so its label and icon change;
            // in the Screen view the defaults stand.
            if (target != View::ViewTarget::Screen)
            {
                spec.Label = "FLATTEN";
                spec.Icon = UI::RailIcon::Flatten;
            }
            break;
        case RailButtonId::Size30:
        case RailButtonId::Size40:
        case RailButtonId::Size50:
            spec.Label = "SIZE " + std::to_string(RailLayout::InchesOf(button.Id));
            break;
        case RailButtonId::Confirm:
            if (modal == Interaction::ModalKind::ConfirmQuit)
            {
                spec.Label = "QUIT";
                spec.Icon = UI::RailIcon::Cancel;
                spec.Style = UI::RailStyle::Danger;
            }
            else if (modal == Interaction::ModalKind::ConfirmRestart)
            {
                spec.Label = "RESTART";
                spec.Icon = UI::RailIcon::Restart;
                spec.Style = UI::RailStyle::Danger;
            }
            break;
        // One key serves three purposes: it starts another battle from the results, starts the
        // battle after the tutorial, and otherwise keeps its default label. The stage is part of
        // the label key in SyncRail, so a change of stage redraws it.
        case RailButtonId::Resume:
            if (stage == SessionStage::Results)
            {
                spec.Label = "AGAIN";
            }
            else if (stage == SessionStage::TutorialComplete)
            {
                spec.Label = "PLAY";
            }
            break;
        case RailButtonId::DiveStyle:
            spec.Label = std::string(DiveStyleLabel(DiveRig::PreferredStyle()));
            spec.Icon = UI::RailIcon::ViewDive;
            break;
        default:
            break;
        }
        _railSpecs.push_back(std::move(spec));
    }
    _ui.Rail()->SetPage(_railSpecs);
    if (Platform::Application::IsDebugBuild())
    {
        LogRailPage(layout, page);
    }
}

// Returns whether the slot holds a reservation the battle still knows, which the caller uses to
// enable the key. Progress is set to zero first, so an empty slot or a state without progress
// shows none.
bool GameBootstrap::SyncQueueKey(int32_t slot, RailButtonId id, float& progress)
{
    progress = 0.0f;
    const std::size_t index = static_cast<std::size_t>(slot);
    const int32_t reservationId = _interpreter->GetQueueReservationId(slot);
    ReservationView reservation;
    if (reservationId != 0 && _sim != nullptr && _sim->TryGetReservation(reservationId, reservation))
    {
        // The label is sent only when the slot was unnamed or its unit type changed, since this
        // runs for each queue key on every pass.
        if (!_queueLabelSet[index] || _queueLabelType[index] != reservation.ItemType)
        {
            _ui.Rail()->SetLabel(static_cast<int32_t>(id), UnitLabel(reservation.ItemType));
            _queueLabelType[index] = reservation.ItemType;
            _queueLabelSet[index] = true;
        }
        if (reservation.State == ReservationState::WaitingForSpawn)
        {
            // A unit waiting to spawn shows a full bar.
            progress = 1.0f;
        }
        else if (reservation.State == ReservationState::Building && reservation.StartTick >= 0 &&
                 reservation.StartTick < reservation.FinishTick)
        {
            // The test above rules out a zero or negative span, so the division is defined. Start
            // 100, finish 300 and tick 150 give 0.25, and a tick of 350 gives 1.25, which the
            // clamp brings back to 1.
            const double done = static_cast<double>(_sim->Tick() - reservation.StartTick) /
                                static_cast<double>(reservation.FinishTick - reservation.StartTick);
            progress = static_cast<float>(std::clamp(done, 0.0, 1.0));
        }
        return true;
    }
    // When the reservation has gone, the slot's own label is put back once; clearing the flag
    // stops it from being sent again.
    if (_queueLabelSet[index])
    {
        _ui.Rail()->SetLabel(static_cast<int32_t>(id), QueueSlotLabels[index]);
        _queueLabelSet[index] = false;
    }
    return false;
}

std::string GameBootstrap::UnitLabel(EntityType type)
{
    switch (type)
    {
    case EntityType::Skimmer:
        return "SKIMMER";
    case EntityType::Bulwark:
        return "BULWARK";
    case EntityType::Lancer:
        return "LANCER";
    default:
    {
        std::string name = ToString(type);
        // Types without a fixed label use their name in capitals. The characters go through
        // unsigned char because std::toupper is undefined for negative values other than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    }
    }
}

void GameBootstrap::LogRailPage(const RailLayout& layout, RailPage page) const
{
    std::string line = "[Rail] page=" + Interaction::ToString(page);
    const int count = layout.GetButtonCount(page);
    for (int i = 0; i < count; ++i)
    {
        const Interaction::RailButtonLayout button = layout.GetButton(page, i);
        line += ' ';
        line += Interaction::ToString(button.Id);
        line += '=';
        // Each key is written as its minimum and then maximum corner, U before V, to four
        // decimals.
        line += Fixed(button.Rect.MinU, 4) + ',' + Fixed(button.Rect.MinV, 4) + ',' +
                Fixed(button.Rect.MaxU, 4) + ',' + Fixed(button.Rect.MaxV, 4);
    }
    Platform::Log::Info(line);
}

void GameBootstrap::SyncDeckPressed()
{
    if (_interpreter == nullptr)
    {
        return;
    }
    const Interaction::DeckKey pressed = _interpreter->PressedDeckKey;
    if (pressed == _deckPressedShown)
    {
        return;
    }
    // The old key is released before the new one is pressed, so the deck does not show two pressed
    // keys. Without a full deck view the change is still heard and recorded below.
    if (_deckFull != nullptr)
    {
        if (_deckPressedShown != Interaction::DeckKey::None)
        {
            _deckFull->SetPressed(_deckPressedShown, false);
        }
        if (pressed != Interaction::DeckKey::None)
        {
            _deckFull->SetPressed(pressed, true);
        }
    }
    // Touching the selection panel shows as pressed but makes no tap sound.
    if (pressed != Interaction::DeckKey::None && pressed != Interaction::DeckKey::SelectionPanel)
    {
        PlayUi("ui_tap");
    }
    _deckPressedShown = pressed;
}

void GameBootstrap::LogDeckKeys()
{
    if (!Platform::Application::IsDebugBuild() || !Interaction::InputFeatures::Deck())
    {
        return;
    }
    const Interaction::DeckLayout* deck = DeckTouchLayout();
    const Interaction::DeckModel* model = &_deckModel;
    if (deck == nullptr)
    {
        return;
    }
    const int32_t page = model->Page;
    const bool powers = model->PowersVisible();
    // A line is written when the layout, the page or the visibility of the powers differs from the
    // last one logged.
    if (deck == _deckLoggedLayout && page == _deckLoggedPage && powers == _deckLoggedPowers)
    {
        return;
    }
    // The new state is remembered before the line is asked for, so a state that yields no line is
    // not tried again on each call.
    _deckLoggedLayout = deck;
    _deckLoggedPage = page;
    _deckLoggedPowers = powers;
    if (const std::optional<std::string> line = Interaction::DeckPlacement::KeysLine(deck, page, powers))
    {
        Platform::Log::Info(*line);
    }
}

} // namespace Duskvane::App
