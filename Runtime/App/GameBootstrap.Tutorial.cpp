// The default product's tutorial: the tour's script made for a tutorial battle on
// "tutorial-delta", the observation it is given every frame (gaze, view, selection and the
// player's accepted orders), the highlights its step asks for (the beacon, the screen frame's
// glow, candidate outlines, a deck key, a rail key), its card and DIVE toast, its completion and
// the skip.

#include "App/GameBootstrap.h"

#include "App/ScreenFrame.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "UI/DeckView.h"
#include "UI/RailView.h"
#include "UI/ToastView.h"
#include "UI/TutorialCardView.h"
#include "View/ViewFeatures.h"

#include <cmath>
#include <exception>
#include <numbers>

namespace Duskvane::App
{

using Interaction::DeckKey;
using Interaction::ModalKind;
using Interaction::RailButtonId;

namespace
{

// Drives the guided tour of a tutorial battle. When a battle is built, the old script is dropped,
// a new one is made if the scenario fits, and the order counters start from zero. Each update then
// gathers an observation, lets the script judge it and draws the highlights of the current step.
// Finishing the last step, by play or by skipping, leads to CompleteTutorialV3, which stores the
// closing text and signals the session. The card is drawn by a separate call from UpdateTableUi
// and sets the start time that the screen glow also uses.
constexpr std::string_view TutorialScenarioId = "tutorial-delta";
constexpr double GlowHz = 0.8;
constexpr double GazeNearM = 0.0001;

// The screen frame's glow since `since`, breathing with the card's pulse but without its end.
float Glow(double now, double since) noexcept
{
    // The value starts at 0.5 and moves between 0 and 1 for as long as it is asked for. It reaches
    // 1 after 0.3125 s and 0 after 0.9375 s.
    return static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * GlowHz * (now - since)));
}

} // namespace

// Whole milliseconds of the unscaled clock, cut off and not rounded: 12.3456 s becomes 12345.
// Observations and skip checks both use it, so their times can be compared.
int64_t GameBootstrap::NowMs() noexcept
{
    return static_cast<int64_t>(Platform::Time::UnscaledTimeAsDouble() * 1000.0);
}

// --- Building the script --------------------------------------------------------------------------------

void GameBootstrap::TutorialV3OnBattleBuilt()
{
    // 1. Whatever ran before is forgotten.
    _tutorialV3.reset();
    // 255 stands for no step shown yet, and together with the emptied prompt it makes the card
    // compose its text afresh.
    _tutCardStep = 255;
    _tutDoneBody.clear();
    _tutCardText.clear();
    // The prompt is a view and not a copy, so it is dropped along with the script that returned
    // it.
    _tutCardPrompt = {};
    _tutToastShown = false;
    HideTutorialV3Highlights();

    // 2.
    if (_sim == nullptr || _scenario == nullptr || _session.Stage() != SessionStage::Tutorial ||
        _scenario->Id != TutorialScenarioId)
    {
        // Leaving without a script is a normal outcome: ShowTutorialV3Card then returns false and
        // UpdateTableUi goes on to its other cases.
        return;
    }

    // 3.
    const Ruleset& rules = _sim->Rules();
    const bool deck = Interaction::InputFeatures::Deck();
    // The rally step needs both the deck and a ruleset that has rally points.
    const bool rally = deck && rules.Rally();
    try
    {
        // Finding the points and making the script may both throw. The member is assigned last, so
        // after a failure it is still null and the battle runs without the tour.
        const TutorialPointsV3 points = TutorialScriptV3::PointsFor(_scenario.get(), &rules);
        _tutorialV3 = std::make_unique<TutorialScriptV3>(points, _tutorialV3Interim, rally, deck);
    }
    catch (const std::exception& error)
    {
        // A scenario the tour cannot point into is played without it.
        Platform::Log::Warning("[Tutorial] v3 script not made on " + _scenario->Id + ": " + error.what());
        return;
    }

    // 4. Orders given before the script existed never count.
    _tutCursor = _sim->ExecutedCommandCount();
    _tutMoves = 0;
    _tutBulwarks = 0;
    _tutRallies = 0;
    _tutStructureAttacks = 0;
    // The starting number of enemy structures is the baseline from which ObserveTutorialV3 works
    // out how many have been destroyed.
    _tutEnemyStructuresAtStart = CountStructures(Side::Opponent);

    // 5.
    if (_beaconV3 == nullptr && _boardRoot != nullptr)
    {
        // The beacon is made once, when a board root first exists, and is reused by later tutorial
        // battles.
        _beaconV3 = std::make_unique<TutorialBeacon>(*_boardRoot, true, "TutorialBeaconV3");
    }

    // 6.
    Platform::Log::Info("[Tutorial] v3 script on " + _scenario->Id + " (" + std::string(rules.Id()) +
                        "): " + std::to_string(_tutorialV3->TrackStepCount()) + " steps" +
                        (_tutorialV3Interim ? " (interim tour)" : "") + (rally ? "" : ", no rally") +
                        (deck ? ", deck" : ", rail") + "; step " + ToString(_tutorialV3->Step()));
}

// --- Every frame -------------------------------------------------------------------------------------------

void GameBootstrap::TutorialV3Update()
{
    // 1.
    if (_tutorialV3 == nullptr || _sim == nullptr || _session.Stage() != SessionStage::Tutorial)
    {
        // Highlights are cleared on every update outside a running tour, so none is left behind
        // when the stage changes.
        HideTutorialV3Highlights();
        return;
    }
    // 2.
    if (_tutorialV3->IsComplete())
    {
        HideTutorialV3Highlights();
        // Reached again on each update while the stage is still Tutorial, which repeats the
        // completion if the session refused the signal before.
        CompleteTutorialV3();
        return;
    }
    // 3. Nothing moves on under an overlay; the highlights keep their last state.
    if (_session.Overlay() != SessionOverlay::None)
    {
        return;
    }
    // 4.
    const TutorialObservationV3 observation = ObserveTutorialV3();
    // A true result means the script has moved on, so the log line below already names the new
    // step.
    if (_tutorialV3->Observe(observation))
    {
        Platform::Log::Info("[Tutorial] v3 step " + ToString(_tutorialV3->Step()) + " (" +
                            std::to_string(_tutorialV3->StepsDone()) + "/" +
                            std::to_string(_tutorialV3->TrackStepCount()) + ")");
        OnTutorialV3Advanced();
        // Advancing may just have finished the tour and hidden its highlights. Stopping here keeps
        // them from being drawn again.
        if (_tutorialV3 == nullptr || _tutorialV3->IsComplete())
        {
            return;
        }
    }
    // 5.
    HighlightTutorialV3(observation.SelectedUnits);
}

// Shared by normal progress and by skipping, so both give the same sound, allow a new toast and
// complete the tour after the last step.
void GameBootstrap::OnTutorialV3Advanced()
{
    PlayUi("ui_confirm");
    _tutToastShown = false;
    if (_tutorialV3 != nullptr && _tutorialV3->IsComplete())
    {
        CompleteTutorialV3();
    }
}

void GameBootstrap::CompleteTutorialV3()
{
    if (_tutorialV3 == nullptr || _session.Stage() != SessionStage::Tutorial)
    {
        return;
    }
    HideTutorialV3Highlights();
    // The closing text is stored before the session is signalled, so it is ready as soon as the
    // stage can change. It is assigned and not appended, so a repeated attempt gives the same
    // text.
    _tutDoneBody = std::string(_tutorialV3->Prompt()) + std::string(TutorialDoneFooter);
    // If the session refuses the signal, nothing is logged or saved as done.
    if (!_session.Signal(SessionSignal::TutorialObjectiveComplete))
    {
        return;
    }
    Platform::Log::Info("[Tutorial] v3 complete: " + std::to_string(_tutorialV3->StepsDone()) + " steps, " +
                        std::to_string(_tutorialV3->StepsSkipped()) + " skipped (mask " +
                        std::to_string(_tutorialV3->SkippedMask()) + ")");
    // Debug runs always start with the tutorial, so they never store it as done.
    if (!Platform::Application::IsDebugBuild())
    {
        GamePreferences().SetInt(TutorialDonePref, 1);
    }
}

// --- The observation --------------------------------------------------------------------------------------

TutorialObservationV3 GameBootstrap::ObserveTutorialV3()
{
    TutorialObservationV3 o;
    o.NowMs = NowMs();
    o.ScreenInView = GazeOnScreen();
    LogicalPoint centre;
    // Without a viewport, or with a centre that cannot be turned into a logical point, the
    // observation keeps its default centre.
    if (_viewport != nullptr &&
        LogicalPoint::TryFromMeters(_viewport->CentreX(), _viewport->CentreZ(), centre))
    {
        o.ViewportCentre = centre;
    }
    if (View::ViewFeatures::ScreenFlatten())
    {
        switch (_ladder.Target())
        {
        case View::ViewTarget::Holo:
            o.View = TutorialView::Holo;
            break;
        case View::ViewTarget::Dive:
            o.View = TutorialView::Dive;
            break;
        // Any target other than Holo or Dive is reported as Screen.
        default:
            o.View = TutorialView::Screen;
            break;
        }
        o.ViewSettled = !_ladder.IsMoving();
    }
    else
    {
        // Without screen flattening there are just two views to report: raised counts as Holo and
        // everything else as Screen.
        o.View = _view.Target() == View::ViewState::Raised ? TutorialView::Holo : TutorialView::Screen;
        o.ViewSettled = !_view.IsMoving();
    }
    o.SelectedUnits = SelectedOwnUnits();
    // The command log must be read before the counters are copied, or this frame's orders would
    // reach the script one frame late.
    ReadExecutedCommands();
    o.MoveOrders = _tutMoves;
    o.BulwarksQueued = _tutBulwarks;
    o.RallyOrders = _tutRallies;
    o.StructureAttackOrders = _tutStructureAttacks;
    o.Extractors = _sim->GetStructureCount(Side::Player, EntityType::Extractor);
    // The lower limit matters when the enemy has built more than it lost: 5 at the start and 6 now
    // give 0, not -1, while 5 and 3 give 2.
    o.EnemyStructuresDestroyed = std::max(0, _tutEnemyStructuresAtStart - CountStructures(Side::Opponent));
    return o;
}

// Tells whether the head points towards the middle of the board, within a cone set by GazeCos. It
// follows the head's forward direction, not the eyes, and a missing or inactive board counts as
// not looked at.
bool GameBootstrap::GazeOnScreen() const
{
    if (_head == nullptr || _boardRoot == nullptr || _surface == nullptr || _surface->Layout() == nullptr ||
        !_boardRoot->ActiveInHierarchy())
    {
        return false;
    }
    const Interaction::BoardLayout& layout = *_surface->Layout();
    // Board coordinates start at a corner, so the middle is half of each size: a board of 1.0 by
    // 0.6 gives (0.5, 0, 0.3) before the transform to world space.
    const Platform::Vector3 centre = _boardRoot->TransformPoint(
        {static_cast<float>(layout.BoardSizeU() / 2.0), 0.0f, static_cast<float>(layout.BoardSizeV() / 2.0)});
    const Platform::Vector3 toCentre = centre - _head->Position();
    const float distance = toCentre.Length();
    // With the head practically at the centre there is no usable direction, and dividing by the
    // distance below would break down, so this counts as looking.
    if (distance < GazeNearM)
    {
        return true;
    }
    // The dot product of two unit vectors is the cosine of the angle between them, so a larger
    // GazeCos means a narrower cone. A cosine of 0.9, for example, is about 26 degrees.
    return Platform::Vector3::Dot(_head->Forward(), toCentre / distance) >= GazeCos;
}

// Counts the selected ids that the battle can still find and that are the player's units. Selected
// structures, enemy entities and ids no longer found are left out.
int32_t GameBootstrap::SelectedOwnUnits() const
{
    if (_interpreter == nullptr || _sim == nullptr)
    {
        return 0;
    }
    int32_t count = 0;
    const int32_t selected = _interpreter->SelectionCount();
    for (int32_t i = 0; i < selected; ++i)
    {
        EntityView e;
        if (_sim->TryGetEntity(_interpreter->GetSelectedId(i), e) && e.IsUnit() && e.Side == Side::Player)
        {
            ++count;
        }
    }
    return count;
}

// Moves the cursor through the battle's command log and adds the player's accepted orders to the
// tour's counters. Each record is passed once, so calling this again without new commands changes
// nothing.
void GameBootstrap::ReadExecutedCommands()
{
    const int32_t count = _sim->ExecutedCommandCount();
    if (count < _tutCursor)
    {
        // A new battle's log: only what it gains from now on counts.
        _tutCursor = count;
        return;
    }
    for (; _tutCursor < count; ++_tutCursor)
    {
        const ExecutedCommandRecord& record = _sim->GetExecutedCommand(_tutCursor);
        // Refused orders, orders from the AI or the opponent and records without a command do not
        // count. The null test has to come before the issuer is read.
        if (!record.Accepted || record.FromAi || record.Command == nullptr ||
            record.Command->Issuer() == Issuer::Opponent)
        {
            continue;
        }
        const GameCommand& command = *record.Command;
        switch (command.Action())
        {
        case CommandAction::Move:
            ++_tutMoves;
            break;
        case CommandAction::Attack:
        {
            EntityView target;
            // The target is looked up when the log is read, so an attack counts if the target can
            // still be found and is an enemy structure. Attacks on units do not count.
            if (_sim->TryGetEntity(command.TargetId(), target) && !target.IsUnit() &&
                target.Side == Side::Opponent)
            {
                ++_tutStructureAttacks;
            }
            break;
        }
        case CommandAction::Produce:
            if (command.UnitType() == EntityType::Bulwark)
            {
                ++_tutBulwarks;
            }
            break;
        case CommandAction::SetRally:
            ++_tutRallies;
            break;
        default:
            break;
        }
    }
}

// Treats each entity of the side that is not a unit as a structure. Without a battle the answer is
// zero.
int32_t GameBootstrap::CountStructures(Side side) const
{
    if (_sim == nullptr)
    {
        return 0;
    }
    int32_t count = 0;
    const int32_t entities = _sim->EntityCount();
    for (int32_t i = 0; i < entities; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        if (e.Side == side && !e.IsUnit())
        {
            ++count;
        }
    }
    return count;
}

// --- Highlights
// ------------------------------------------------------------------------------------------------

void GameBootstrap::HighlightTutorialV3(int32_t selectedUnits)
{
    // 1.
    const TutorialHighlightV3 highlight = _tutorialV3->HighlightFor(selectedUnits);
    const TutorialKeyV3 key = _tutorialV3->KeyFor(selectedUnits);
    // While a building is being placed, the usual deck and rail hints give way, and at most the
    // Confirm key is lit.
    const bool placing = _interpreter != nullptr && _interpreter->Modal() == ModalKind::BuildPlacement;
    const double now = Platform::Time::UnscaledTimeAsDouble();

    // 2. The beacon.
    if (_beaconV3 != nullptr)
    {
        Platform::Vector3 at;
        const bool pointed =
            highlight == TutorialHighlightV3::PanTarget || highlight == TutorialHighlightV3::GroundPoint ||
            highlight == TutorialHighlightV3::BuildSite || highlight == TutorialHighlightV3::RallyPoint ||
            highlight == TutorialHighlightV3::Outpost;
        // A point outside the visible part of the board hides the beacon instead of leaving it at
        // its last place.
        if (pointed && TryBeaconAt(_tutorialV3->HighlightPoint(), at))
        {
            _beaconV3->Show(at);
        }
        else
        {
            _beaconV3->Hide();
        }
    }

    // 3. The screen frame.
    if (_screenFrame != nullptr)
    {
        // Written on every pass, so a step that does not ask for the screen sets the glow back to
        // zero. The glow shares the card's start time, so the two pulse together.
        _screenFrame->SetHighlight(highlight == TutorialHighlightV3::Screen ? Glow(now, _tutCardSince)
                                                                            : 0.0f);
    }

    // 4. Candidate outlines.
    switch (highlight)
    {
    case TutorialHighlightV3::Foundry:
    // A rally step shows two things at once: the beacon at the point and an outline on the
    // Foundry. The build site likewise comes with outlined Wrights.
    case TutorialHighlightV3::RallyPoint:
        HighlightCandidates(EntityType::Foundry, false);
        break;
    case TutorialHighlightV3::BuildSite:
        HighlightCandidates(EntityType::Wright, false);
        break;
    case TutorialHighlightV3::UnitMarker:
        // With the second argument true the type is ignored and any unselected unit of the player
        // may be outlined, not just a Skimmer.
        HighlightCandidates(EntityType::Skimmer, true);
        break;
    default:
        break;
    }

    // 5. The deck key.
    HighlightDeckKey(placing ? TutorialKeyV3::None : key);

    // 6. The rail key.
    if (!placing)
    {
        // Only these four tutorial keys are lit on the rail; the others, such as All or the
        // cameos, are left to the deck highlight above.
        switch (key)
        {
        case TutorialKeyV3::ViewScreen:
            HighlightRailKey(RailButtonId::ViewScreen);
            break;
        case TutorialKeyV3::ViewHolo:
            HighlightRailKey(RailButtonId::ViewHolo);
            break;
        case TutorialKeyV3::ViewDive:
            HighlightRailKey(RailButtonId::ViewDive);
            break;
        case TutorialKeyV3::Group:
            HighlightRailKey(RailButtonId::Group);
            break;
        default:
            break;
        }
    }
    // 7. Placing the Extractor: the way to confirm it.
    else if (_tutorialV3->Step() == TutorialStepV3::BuildWithWright)
    {
        HighlightRailKey(RailButtonId::Confirm);
    }
}

// Turns off the beacon, the frame's glow and the deck key. Rail keys need no clearing here,
// because SyncRail sets the highlight of each key on the page itself.
void GameBootstrap::HideTutorialV3Highlights()
{
    if (_beaconV3 != nullptr)
    {
        _beaconV3->Hide();
    }
    if (_screenFrame != nullptr)
    {
        _screenFrame->SetHighlight(0.0f);
    }
    HideTutorialDeckKey(_deckFull);
}

// Converts a logical point to a position for the beacon in the board's own space. It returns
// false, leaving the output untouched, when the point cannot be shown in the current view.
bool GameBootstrap::TryBeaconAt(LogicalPoint point, Platform::Vector3& boardLocal) const
{
    if (View::ViewFeatures::ScreenFlatten())
    {
        // With screen flattening the beacon is shown only up to a Lambda of 1 and needs both a
        // viewport and a view frame.
        if (_viewport == nullptr || !_hasViewFrame || _ladder.Lambda() > 1.0)
        {
            return false;
        }
        const double dx = point.XMeters() - _viewport->CentreX();
        const double dz = point.ZMeters() - _viewport->CentreZ();
        // The point must lie inside the visible rectangle. With a centre at 2.0 m and a visible
        // width of 1.2 m, a point at 2.7 m is 0.7 m away, beyond the half width of 0.6, and gets
        // no beacon.
        if (std::fabs(dx) > _viewport->VisibleWidth() / 2.0 ||
            std::fabs(dz) > _viewport->VisibleDepth() / 2.0)
        {
            return false;
        }
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (!ViewBoardLocal(point, 0.0, x, y, z))
    {
        return false;
    }
    boardLocal = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return true;
}

void GameBootstrap::HighlightCandidates(EntityType type, bool units)
{
    // Candidates the interpreter already has, or a closed lasso, take precedence, so the tutorial
    // does not replace the player's own outlines.
    if (_interpreter == nullptr || _presenter == nullptr || _sim == nullptr ||
        _interpreter->CandidateCount() > 0 ||
        (_interpreter->Modal() == ModalKind::GroupLasso && _interpreter->LassoClosed()))
    {
        return;
    }
    _tutIds.clear();
    const int32_t entities = _sim->EntityCount();
    // The list is never filled past its capacity, so collecting ids does not allocate. Capacity
    // must therefore be reserved beforehand, and clear() keeps it.
    for (int32_t i = 0; i < entities && _tutIds.size() < _tutIds.capacity(); ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        // In unit mode any unit of the player passes; otherwise the type must match. Entities
        // already selected are skipped, since they need no invitation to be picked.
        if (e.Side != Side::Player || (units ? !e.IsUnit() : e.Type != type) ||
            _interpreter->IsSelected(e.Id))
        {
            continue;
        }
        _tutIds.push_back(e.Id);
    }
    // If nothing fits, the presenter is not called and its present candidates stay.
    if (!_tutIds.empty())
    {
        _presenter->SetCandidates(_tutIds);
    }
}

// Lights the deck key that serves the tutorial key and remembers it in _tutDeckSlot. If there is
// no usable deck or no matching key, the earlier tutorial highlight is removed.
void GameBootstrap::HighlightDeckKey(TutorialKeyV3 key)
{
    if (_deckFull != nullptr && Interaction::InputFeatures::Deck() && _deckFull->IsBuilt() &&
        _deckFullLayout != nullptr)
    {
        const DeckKey slot = TutorialDeckKey(key, _deckModel, *_deckFullLayout);
        if (slot != DeckKey::None)
        {
            // SetHighlight is called only for a real change, though the key is worked out again on
            // each pass.
            if (_deckFull->Highlighted() != slot)
            {
                _deckFull->SetHighlight(slot);
            }
            _tutDeckSlot = slot;
            return;
        }
    }
    HideTutorialDeckKey(_deckFull);
}

void GameBootstrap::HideTutorialDeckKey(UI::DeckView* view)
{
    if (_tutDeckSlot == DeckKey::None)
    {
        return;
    }
    // The highlight is cleared only if the view still shows the key the tutorial lit, so one set
    // since by other code stays. The remembered key is forgotten either way.
    if (view != nullptr && view->Highlighted() == _tutDeckSlot)
    {
        view->SetHighlight(DeckKey::None);
    }
    _tutDeckSlot = DeckKey::None;
}

// Finds the deck key to press next, which may be a step on the way to the one wanted. For
// ProduceCameo with the Base tab open the answer is TabArmy; once the Army tab is open it is the
// matching cameo, or Page if that cameo sits on another page.
DeckKey GameBootstrap::TutorialDeckKey(TutorialKeyV3 key, const Interaction::DeckModel& model,
                                       const Interaction::DeckLayout& layout)
{
    DeckKey result = DeckKey::None;
    switch (key)
    {
    case TutorialKeyV3::ViewScreen:
        result = DeckKey::ViewScreen;
        break;
    case TutorialKeyV3::ViewHolo:
        result = DeckKey::ViewHolo;
        break;
    case TutorialKeyV3::ViewDive:
        result = DeckKey::ViewDive;
        break;
    case TutorialKeyV3::All:
        result = DeckKey::All;
        break;
    case TutorialKeyV3::BuildCameo:
    case TutorialKeyV3::ProduceCameo:
    {
        const bool build = key == TutorialKeyV3::BuildCameo;
        const Interaction::DeckTab wanted = build ? Interaction::DeckTab::Base : Interaction::DeckTab::Army;
        if (model.Tab != wanted)
        {
            result = build ? DeckKey::TabBase : DeckKey::TabArmy;
            break;
        }
        EntityType type{};
        TutorialScriptV3::TryGetKeyCameoType(key, type);
        // The first shown cameo of the wanted type is taken. If none matches, the result stays
        // None and the caller removes the highlight.
        for (int32_t slot = 0; slot < Interaction::DeckModel::CameoSlots; ++slot)
        {
            const Interaction::DeckCameo cameo = model.GetCameo(slot);
            if (cameo.Shown && cameo.Type == type)
            {
                result = Interaction::DeckLayout::Cameo(slot);
                break;
            }
        }
        break;
    }
    default:
        return DeckKey::None;
    }
    // Applies to tabs and view keys too: a key the layout has, but not on the open page, is
    // replaced by the Page key. With a single page this never happens.
    if (result != DeckKey::None && layout.Pages() > 1 && layout.Has(result) &&
        !layout.IsOnPage(result, model.Page))
    {
        return DeckKey::Page;
    }
    return result;
}

void GameBootstrap::HighlightRailKey(RailButtonId id)
{
    if (_interpreter == nullptr || !_ui.IsPlaced() || _ui.Rail() == nullptr)
    {
        return;
    }
    // Only the highlight is forced on; enabled and pressed come from the interpreter, so the key
    // does not look usable when it is not. Progress is written as zero.
    _ui.Rail()->SetButtonState(static_cast<int32_t>(id), _interpreter->IsButtonEnabled(id), true,
                               id == _interpreter->PressedButton, 0.0f);
}

// --- The card
// ----------------------------------------------------------------------------------------------------

bool GameBootstrap::ShowTutorialV3Card()
{
    // 1.
    if (_tutorialV3 == nullptr || _tutorialV3->IsComplete() || _session.Overlay() != SessionOverlay::None)
    {
        // False hands the card back to UpdateTableUi, which hides it while an overlay is open.
        return false;
    }
    const double now = Platform::Time::UnscaledTimeAsDouble();

    // 2. The text is composed again only when the step or its wording changed.
    const std::string_view prompt = _tutorialV3->PromptFor(SelectedOwnUnits());
    const uint8_t step = static_cast<uint8_t>(_tutorialV3->Step());
    // The prompt is compared by its characters here, so the same words at another address do not
    // restart the card.
    if (step != _tutCardStep || prompt != _tutCardPrompt)
    {
        _tutCardStep = step;
        _tutCardPrompt = prompt;
        _tutCardText.assign(prompt);
        _tutCardText += "\n(";
        // The step being worked on is one past those done: with 2 of 9 finished the card ends in
        // "(3 of 9)".
        _tutCardText += std::to_string(_tutorialV3->StepsDone() + 1);
        _tutCardText += " of ";
        _tutCardText += std::to_string(_tutorialV3->TrackStepCount());
        _tutCardText += ")";
        // A new text restarts the pulse and the screen glow, and allows one toast for the new
        // wording.
        _tutCardSince = now;
        _tutToastShown = false;
    }

    // 3.
    if (UI::TutorialCardView* card = _ui.Card())
    {
        card->Show(_tutCardText, CardPulse(now, _tutCardSince));
    }

    // 4. In DIVE the wall is out of sight: the prompt goes once per step onto the deck toast.
    if (_ui.ToastsOnDeck())
    {
        // The flag is set only after a toast was really shown, so a missing toast view means
        // another try on the next call.
        if (!_tutToastShown && _ui.Toast() != nullptr)
        {
            _ui.Toast()->Show(prompt, false, TutorialToastSeconds);
            _tutToastShown = true;
        }
    }
    else
    {
        // Once toasts leave the deck the flag is cleared, so coming back to it during the same
        // step shows the prompt again.
        _tutToastShown = false;
    }
    return true;
}

// Returns nothing until the script is complete, which lets ShowTutorialCompletePrompt fall back on
// its general text.
std::optional<std::string> GameBootstrap::TutorialV3DoneBody() const
{
    if (_tutorialV3 == nullptr || !_tutorialV3->IsComplete())
    {
        return std::nullopt;
    }
    return _tutDoneBody;
}

// --- Skipping
// ------------------------------------------------------------------------------------------------------

bool GameBootstrap::TutorialSkipAvailable() const
{
    return _tutorialV3 != nullptr && _session.Stage() == SessionStage::Tutorial &&
           _tutorialV3->CanSkip(NowMs());
}

// Skips the current step if the script allows it at this moment, and returns whether it did. A
// refusal changes nothing here and makes no sound.
bool GameBootstrap::TutorialSkipStep()
{
    if (!TutorialSkipAvailable())
    {
        return false;
    }
    // Kept for the log, because Skip moves the script on to another step.
    const TutorialStepV3 before = _tutorialV3->Step();
    if (!_tutorialV3->Skip(NowMs()))
    {
        return false;
    }
    Platform::Log::Info("[Tutorial] v3 step " + ToString(before) + " skipped -> " +
                        ToString(_tutorialV3->Step()));
    OnTutorialV3Advanced();
    return true;
}

// --- Development hooks
// -------------------------------------------------------------------------------------------

std::string GameBootstrap::DebugTutorialV3Interim(bool interim)
{
    // The choice is read when a script is made, so a tour already running keeps the track it began
    // with.
    _tutorialV3Interim = interim;
    return std::string("[Tutorial] v3 track for the next tutorial battle: ") +
           (interim ? "interim tour" : "full") + "; now " + DebugTutorialV3Line();
}

std::string GameBootstrap::DebugTutorialV3Line() const
{
    if (_tutorialV3 == nullptr)
    {
        return "[TutorialV3] step=none";
    }
    const TutorialScriptV3& s = *_tutorialV3;
    // One clock reading serves both skip fields, so they describe the same moment.
    const int64_t now = NowMs();
    const LogicalPoint point = s.HighlightPoint();
    return "[TutorialV3] step=" + ToString(s.Step()) + " done=" + std::to_string(s.StepsDone()) + "/" +
           std::to_string(s.TrackStepCount()) + " skipped=" + std::to_string(s.StepsSkipped()) +
           " canSkip=" + (s.CanSkip(now) ? "1" : "0") + " skipInMs=" + std::to_string(s.SkipInMs(now)) +
           " highlight=" + ToString(s.Highlight()) + " point=" + std::to_string(point.X) + "," +
           std::to_string(point.Z) + " interim=" + (s.Interim() ? "1" : "0") + " key=" + ToString(s.Key()) +
           " deck=" + (s.Deck() ? "1" : "0") +
           " deckKey=" + (_deckFull != nullptr ? Interaction::ToString(_deckFull->Highlighted()) : "none");
}

} // namespace Duskvane::App
