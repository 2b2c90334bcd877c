// The view state of every frame: the board mapping and projections follow the map's size, the
// ladder and the viewport advance once per engine frame, each new battle opens the viewport on
// the player's Core, the state frame is rebuilt from viewport, ladder and heights, and the touch
// region follows the view. Also the fallback frame, turning the flattened view off, rebuilding
// the presenter, the view heights, the view finger and the hooks the other groups call.

#include "App/GameBootstrap.h"
#include "Audio/CueIds.h"

#include "App/DiveEnvironment.h"
#include "App/ScreenFrame.h"
#include "App/TickerView.h"

#include "App/AppMath.h"
#include "App/ViewRig.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Command/InputTuning.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ViewCulling.h"
#include "View/ViewFeatures.h"
#include "View/ViewportOpening.h"

#include <cmath>
#include <limits>

namespace Duskvane::App
{

using Interaction::Handedness;

namespace
{

// Stands in wherever _presenterScale is zero or negative, so that neither the rebuilt board nor
// SimToBoardLocal works with a scale that would collapse the map. At this value 1000 mm of map
// becomes 1.0 m and then 0.025 board units, before the world root's own scale.
constexpr double DefaultPresenterScale = 0.025;

} // namespace

// --- The tick ----------------------------------------------------------------------------------------------

void GameBootstrap::ViewStateTick()
{
    // The first call in a frame does the work and later ones return here. That lets
    // TryGetViewStateFrame call this whenever it is asked, without the ladder or the viewport
    // advancing twice in one frame.
    const int32_t frame = Platform::Time::FrameCount();
    if (frame == _viewTickFrame)
    {
        return;
    }
    // The frame is marked before the work starts, so a tick that leaves early below still counts
    // and is not tried again until the next frame.
    _viewTickFrame = frame;
    ++_viewTickCount;

    // 1-2.
    SyncViewMapping();
    // Tested after SyncViewMapping, because the mapping has to follow the map's size even with the
    // flattened view off. Past this point _viewProjections exists, since SyncViewMapping creates
    // it under these same two conditions.
    if (!View::ViewFeatures::ScreenFlatten() || _mapping == nullptr)
    {
        return;
    }
    // 3.
    if (!_inputTuningLogged)
    {
        _inputTuningLogged = true;
        Platform::Log::Info(Interaction::InputTuning::Summary());
    }
    // 4.
    SyncViewDeckFlag();
    // 5-6.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    // The ladder and the viewport are both ticked with the one time read above, so the frame built
    // from them describes a single instant. The cues come after the tick because they report what
    // it has just caused.
    _ladder.Tick(now);
    PlayLadderCues();
    // 7-8.
    SyncViewport();
    // Without a battle there may be no viewport yet. The last state frame is then left as it was,
    // and the steps that depend on a fresh one are skipped.
    if (_viewport == nullptr)
    {
        return;
    }
    _viewport->Tick(now);
    // 9.
    _stateFrame =
        View::ViewFrame::FromViewport(_viewport.get(), _ladder.Lambda(), ViewStateYOffset, &_viewHeights,
                                      _viewHeights.PlainHeight(), ViewStateTallestM());
    // Set only once a frame has really been built. Until then TryGetViewStateFrame answers false,
    // even with the flattened view on.
    _hasViewFrame = true;
    // 10.
    if (_surface != nullptr)
    {
        SyncDeckRegions();
    }
    // 11.
    _viewProjections->SetFrame(_stateFrame);
    // 12-13.
    SyncTouchRegion();
    LogCalibrationLine();
}

void GameBootstrap::SyncViewMapping()
{
    // A scenario with a zero or negative side is ignored and the old mapping stays. A change in
    // either side alone is enough to replace it.
    if (_mapping != nullptr && _scenario != nullptr && _scenario->WidthMm() > 0 && _scenario->DepthMm() > 0 &&
        (_mapping->LogicalWidthMm() != _scenario->WidthMm() ||
         _mapping->LogicalDepthMm() != _scenario->DepthMm()))
    {
        // The mapping is shared and const, so a new size means a new object on the same layout.
        // Whoever still holds the old one keeps a consistent mapping.
        _mapping = std::make_shared<const Interaction::BoardMapping>(_mapping->Layout(), _scenario->WidthMm(),
                                                                     _scenario->DepthMm());
    }
    // The mapping pointers are compared, not their sizes, so the projections are remade after any
    // replacement, including the one just above. This is why the mapping is brought up to date
    // first.
    if (View::ViewFeatures::ScreenFlatten() && _mapping != nullptr &&
        (_viewProjections == nullptr || _viewProjections->Mapping() != _mapping))
    {
        // The projections get the address of the _viewHeights member. BindViewHeights rebinds that
        // same member in place, so new terrain does not by itself require new projections.
        _viewProjections =
            std::make_unique<Interaction::ViewProjections>(_mapping, &_viewHeights, ViewSampleSpacingL);
    }
}

void GameBootstrap::SyncViewDeckFlag()
{
    const bool deck = Interaction::InputFeatures::Deck();
    // The interpreter's tuning and the shown deck are compared with the flag separately, because
    // the tuning may not exist yet when the deck first has to be shown or hidden.
    if (_interpreterTuning != nullptr && _interpreterTuning->Deck != deck)
    {
        _interpreterTuning->Deck = deck;
        // The deck brings the gestures with it: with the deck on and the gestures feature off, box
        // selection and double tap are still enabled. With the deck off, the gestures feature
        // alone decides.
        const bool gestures = deck || Interaction::InputFeatures::Gestures();
        _interpreterTuning->BoxSelect = gestures;
        _interpreterTuning->DoubleTapSelectsType = gestures;
        ForceRailRebuild();
    }
    if (deck != _deckAutoShown)
    {
        // The last applied value is remembered so that DeckShowFull runs once per change of the
        // flag and not on every frame.
        _deckAutoShown = deck;
        const std::string status = DeckShowFull(deck);
        if (_logContacts)
        {
            Platform::Log::Info(std::string("[Input] deck ") + (deck ? "on: " : "off: ") + status);
        }
    }
}

void GameBootstrap::PlayLadderCues()
{
    // All four events are consumed before the board check, so the calls are made on every tick
    // even when no board exists to play a cue. Two of them have no sound here and are read only
    // for that reason.
    const bool started = _ladder.ConsumeStarted();
    const bool completed = _ladder.ConsumeCompleted();
    const bool crossedHolo = _ladder.ConsumeCrossedHolo();
    const bool leftScreen = _ladder.ConsumeLeftScreen();
    static_cast<void>(started);
    static_cast<void>(crossedHolo);
    if (_boardRoot == nullptr)
    {
        return;
    }
    // The two directions sound at different moments: raising is heard on the event of leaving the
    // screen, flattening only once the move has completed with Screen as its target. A completed
    // move to another target is silent.
    if (leftScreen)
    {
        PlayModeCue(Audio::CueIds::ModeRaise);
    }
    if (completed && _ladder.Target() == View::ViewTarget::Screen)
    {
        PlayModeCue(Audio::CueIds::ModeFlatten);
    }
}

void GameBootstrap::SyncViewport()
{
    // Keeps any existing viewport as it is while there is no battle.
    if (_viewProjections == nullptr || _sim == nullptr)
    {
        return;
    }
    const double mapWidthM = _mapping->LogicalWidthMm() / 1000.0;
    const double mapDepthM = _mapping->LogicalDepthMm() / 1000.0;
    const Interaction::BoardLayout& layout = *_mapping->Layout();
    // Exact comparison of doubles is enough here, because an unchanged size in millimetres gives
    // the same quotient every time.
    if (_viewport != nullptr && _viewport->MapWidthM() == mapWidthM && _viewport->MapDepthM() == mapDepthM)
    {
        if (_viewport->WindowWidthM() != layout.BoardSizeU() ||
            _viewport->WindowDepthM() != layout.BoardSizeV())
        {
            // A resized board only changes the window. The viewport object and its generation
            // stay, so the player's place on the map is not reset to the Core.
            _viewport->SetWindow(layout.BoardSizeU(), layout.BoardSizeV());
        }
    }
    else
    {
        _viewport = std::make_unique<View::MapViewport>(mapWidthM, mapDepthM, layout.BoardSizeU(),
                                                        layout.BoardSizeV(), View::MapViewport::DefaultZeta);
        // A new viewport has no meaningful position yet. Forgetting the generation makes the check
        // below open it on the Core even when the battle itself has not changed.
        _viewGeneration = -1;
    }
    if (_builtGeneration == _viewGeneration)
    {
        return;
    }
    // Recorded before the search, so a battle without a player Core is searched once, not every
    // frame, and its viewport stays where it is.
    _viewGeneration = _builtGeneration;
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView entity = _sim->GetEntityByIndex(i);
        if (entity.Side != Side::Player || entity.Type != EntityType::Core)
        {
            continue;
        }
        double x = 0.0;
        double z = 0.0;
        // Entity positions are in millimetres and the viewport works in metres, so 1500 becomes
        // 1.5. The visible extents are read after any resize above, so the opening position is
        // worked out for the current window.
        View::ViewportOpening::Centre(entity.Position.X / 1000.0, entity.Position.Z / 1000.0, mapWidthM,
                                      mapDepthM, _viewport->VisibleWidth(), _viewport->VisibleDepth(), x, z);
        _viewport->JumpTo(x, z, 0.0);
        // The first player Core in index order wins; further ones are not considered.
        return;
    }
}

void GameBootstrap::SyncTouchRegion()
{
    if (_contacts == nullptr)
    {
        return;
    }
    // The region follows the ladder's target, not its blend, so it changes as soon as a move is
    // requested and stays put during the move. The margin widens it beyond the active area.
    const Interaction::TableRegion region =
        _mapping->Layout()->ActiveRegionFor(_ladder.Target()).Expanded(_contacts->Tuning()->RegionMarginM);
    // Setting the region only on a real difference keeps the contacts undisturbed on ordinary
    // frames and makes the counter a count of changes.
    if (!region.Equals(_contacts->TouchRegion()))
    {
        _contacts->SetRegion(region);
        ++_touchRegionSets;
    }
}

void GameBootstrap::LogCalibrationLine()
{
    // One line per layout object: layouts are told apart by address, and the one already handled
    // ends the call here.
    if (_surface == nullptr || _viewLoggedLayout == _surface->Layout().get())
    {
        return;
    }
    const Interaction::BoardLayout* layout = _surface->Layout().get();
    const Interaction::CalibrationResult* result = nullptr;
    // The resized calibration is tried first, then the original one. Either counts only if it
    // holds the very layout the surface uses now, so the line never describes a superseded layout.
    if (_resizedCalibration != nullptr && _resizedCalibration->Layout.get() == layout)
    {
        result = _resizedCalibration.get();
    }
    else if (_calibration != nullptr && _calibration->Result() != nullptr &&
             _calibration->Result()->Layout.get() == layout)
    {
        result = _calibration->Result().get();
    }
    // With no matching result the layout is not marked as handled, so the search is repeated on
    // the next tick.
    if (result == nullptr)
    {
        return;
    }
    // Marked before the line is requested, so a result that has no line to give is not asked again
    // every frame.
    _viewLoggedLayout = layout;
    if (const std::optional<std::string> line = result->ScreenLogLine())
    {
        Platform::Log::Info(*line);
    }
}

bool GameBootstrap::TryGetViewStateFrame(View::ViewFrame& frame, double& lambda)
{
    ViewStateTick();
    // Both outputs are written even when the answer is false, so callers must test the result
    // before using them. With the flattened view off the tick stops before the ladder, and the
    // lambda is then the last one reached.
    frame = _stateFrame;
    lambda = _ladder.Lambda();
    return View::ViewFeatures::ScreenFlatten() && _hasViewFrame;
}

// --- Rendered view support ----------------------------------------------------------------------------

bool GameBootstrap::FallbackViewFrame(View::ViewFrame& frame, double plainL, double minL, double maxL,
                                      double tallestM) const
{
    // On failure the caller's frame is left untouched.
    if (_surface == nullptr || _scenario == nullptr)
    {
        return false;
    }
    const Interaction::BoardLayout& layout = *_surface->Layout();
    const double widthL = _scenario->WidthMm() / 1000.0;
    const double depthL = _scenario->DepthMm() / 1000.0;
    frame = View::ViewFrame::CreateDefault();
    frame.WindowMinX = 0.0;
    frame.WindowMinZ = 0.0;
    frame.WindowMaxX = layout.BoardSizeU();
    frame.WindowMaxZ = layout.BoardSizeV();
    // NaN means that no debug value is set. Zoom and the two centre coordinates are tested one by
    // one, so a debug zoom can be combined with the default centre. For a map 3000 mm wide that
    // centre is 3.0 / 2 = 1.5.
    frame.Zeta = std::isnan(_viewDebugZeta)
                     ? View::ViewCulling::FitZeta(widthL, depthL, layout.BoardSizeU(), layout.BoardSizeV())
                     : _viewDebugZeta;
    frame.YOffset = 0.0;
    frame.CentreX = std::isnan(_viewDebugCentreX) ? widthL / 2.0 : _viewDebugCentreX;
    frame.CentreZ = std::isnan(_viewDebugCentreZ) ? depthL / 2.0 : _viewDebugCentreZ;
    frame.SetHeights(plainL, minL, maxL, tallestM);
    return true;
}

void GameBootstrap::ViewOff()
{
    Presentation::ViewUniforms::ApplyIdentity();
    _viewFromState = false;
    // NaN marks that no view is applied, and ViewReportLambda then leaves its caller's value
    // alone.
    _viewLambda = std::numeric_limits<double>::quiet_NaN();
    // This can run while the flag is still on, in which case the board keeps its flattened build.
    // The last test avoids rebuilding a board that was already built without it.
    if (!View::ViewFeatures::ScreenFlatten() && _sim != nullptr && _presenter != nullptr &&
        _presenter->BuiltForScreenFlatten())
    {
        RebuildPresenterForView();
    }
    // The camera and world are restored only on the change from active to inactive, so repeated
    // calls do not restore them again.
    if (_viewFlattenActive)
    {
        _viewFlattenActive = false;
        if (_viewRig != nullptr)
        {
            _viewRig->Restore();
            _viewRig->RestoreWorld();
        }
        ClearFingerCursor();
    }
}

void GameBootstrap::RebuildPresenterForView()
{
    if (_sim == nullptr)
    {
        return;
    }
    if (_presenter != nullptr)
    {
        _presenter->Initialize(
            _sim.get(), _presenterScale > 0.0f ? _presenterScale : static_cast<float>(DefaultPresenterScale));
    }
    if (_interpreter != nullptr)
    {
        // Comes after Initialize so that the selection is applied to the rebuilt board.
        SyncSelection();
    }
    // Forgetting the source makes BindViewHeights bind the terrain again even if the presenter
    // returns the same field object.
    _viewHeightsSource = nullptr;
    BindViewHeights();
    Platform::Log::Info(std::string("[ViewDebug] board rebuilt for ScreenFlatten=") +
                        (View::ViewFeatures::ScreenFlatten() ? "on" : "off"));
}

void GameBootstrap::BindViewHeights()
{
    double plain = 0.0;
    double low = 0.0;
    double high = 0.0;
    double tallest = 0.0;
    // When the presenter has no heights to give, the earlier binding and tallest model stay in
    // force.
    if (_presenter == nullptr || !_presenter->TryGetViewHeights(plain, low, high, tallest))
    {
        return;
    }
    // Stored for flat and uneven boards alike. ViewStateTallestM uses it only when it is above
    // zero.
    _viewTallestModelM = tallest;
    std::shared_ptr<const Presentation::TerrainField> terrain = _presenter->GroundField();
    if (terrain == nullptr)
    {
        // Nothing is bound by address now, so the next field is bound whatever its address.
        _viewHeights.BindFlat(plain, low, high);
        _viewHeightsSource = nullptr;
        return;
    }
    // A rebuilt board brings a new field: the view's heights are bound to it anew. The adapter
    // keeps the bound field alive, so no later field can take its address while it is bound.
    if (_viewHeightsSource != terrain.get())
    {
        _viewHeightsSource = terrain.get();
        _viewHeights.BindTerrain(std::move(terrain));
    }
}

void GameBootstrap::UpdateViewFinger()
{
    if (_hands == nullptr || _surface == nullptr)
    {
        ClearFingerCursor();
        return;
    }
    Interaction::HandPoseSample sample = _hands->Right();
    Handedness hand = Handedness::Right;
    // The right hand has priority; the left one is read only when the right is not tracked, so one
    // finger at most drives the cursor.
    if (!sample.Tracked)
    {
        sample = _hands->Left();
        hand = Handedness::Left;
    }
    if (!sample.Tracked)
    {
        ClearFingerCursor();
        return;
    }
    const Interaction::HandSample tip = AppMath::ToHandSample(sample, hand);
    const Interaction::TableCoord table = _surface->Frame()->ToTable(tip.TipPosition);
    const Interaction::BoardLayout& layout = *_surface->Layout();
    if (_presenter != nullptr)
    {
        // Table coordinates are shifted so that the board's minimum corner becomes the origin.
        // With U at 0.35 and BoardMinU at -0.25 the cursor lies 0.60 from that edge.
        _presenter->SetFingerCursorBoard(true, {static_cast<float>(table.U - layout.BoardMinU()), 0.0f,
                                                static_cast<float>(table.V - layout.BoardMinV())});
    }
}

void GameBootstrap::ClearFingerCursor()
{
    if (_presenter == nullptr)
    {
        return;
    }
    // The cursor can be set by map point or by board position, so both forms are switched off.
    _presenter->SetFingerCursor(false, LogicalPoint(), std::numeric_limits<float>::quiet_NaN(), false);
    _presenter->SetFingerCursorBoard(false, {});
}

void GameBootstrap::EnsureViewRig()
{
    if (_viewRig == nullptr)
    {
        _viewRig = Node().AddComponent<App::ViewRig>();
        // The start value is recorded by DebugScreenFlatten before its first switch. If that has
        // not run, the rig gets false.
        _viewRig->FlagAtSessionStart = _viewFlagAtStart.value_or(false);
    }
    // The headset's rig carries no camera of its own here: the view camera is the main one.
    if (_viewRig->ViewCamera() == nullptr)
    {
        _viewRig->Configure(Platform::Camera::Main());
    }
}

// --- Hooks -----------------------------------------------------------------------------------------------

void GameBootstrap::ViewReportSettled(View::ViewTarget& view, bool& settled) const noexcept
{
    // With the flattened view off, neither output is touched and the caller's values stand.
    if (View::ViewFeatures::ScreenFlatten())
    {
        view = _ladder.Target();
        settled = !_ladder.IsMoving();
    }
}

void GameBootstrap::ViewReportLambda(double& lambda) const noexcept
{
    if (!std::isnan(_viewLambda))
    {
        lambda = _viewLambda;
    }
}

void GameBootstrap::ViewOnBattleBuilt()
{
    if (_presenter != nullptr)
    {
        // ViewOnBoardPlaced passes the board root as well, so the presenter has the current one
        // whichever of the two events comes last.
        _presenter->SetTableRoot(_boardRoot);
    }
    BindViewHeights();
}

void GameBootstrap::ViewOnBoardPlaced()
{
    if (_presenter != nullptr)
    {
        _presenter->SetTableRoot(_boardRoot);
    }
    if (View::ViewFeatures::ScreenFlatten())
    {
        EnsureViewRig();
    }
}

void GameBootstrap::PlaceScreenFrame(const Interaction::BoardLayout* layout)
{
    if (!View::ViewFeatures::ScreenFlatten() || layout == nullptr || _boardRoot == nullptr)
    {
        if (_screenFrame != nullptr)
        {
            // An existing frame is hidden, not destroyed, and is placed again when the view
            // returns.
            _screenFrame->SetVisible(false);
        }
        return;
    }
    const float width = static_cast<float>(layout->BoardSizeU());
    const float depth = static_cast<float>(layout->BoardSizeV());
    const float nearClear = static_cast<float>(layout->RailGapM());
    if (_screenFrame == nullptr)
    {
        _screenFrame = ScreenFrame::Create(*_boardRoot, width, depth, nearClear);
    }
    else
    {
        _screenFrame->Place(width, depth, nearClear);
    }
    if (_tickerView == nullptr)
    {
        // The ticker hangs from the screen frame's node, so the frame has to exist first. It reads
        // the _ticker member by address.
        _tickerView = TickerView::Create(_screenFrame->Node(), &_ticker);
    }
    _tickerView->Place(width, depth);
    // The frame stays hidden while a dive environment is active, even if the board is placed again
    // during it.
    _screenFrame->SetVisible(_diveEnv == nullptr || !_diveEnv->IsActive());
    _screenFrame->PowerOn();
}

bool GameBootstrap::SimToBoardLocal(LogicalPoint point, double lift, double& x, double& y, double& z) const
{
    if (_worldRoot == nullptr)
    {
        return false;
    }
    const double scale = _presenterScale > 0.0f ? _presenterScale : DefaultPresenterScale;
    const Platform::Vector3 scaleOfWorld = _worldRoot->LocalScale();
    // X and Z go from millimetres to metres, then through the presenter's scale and the world
    // root's. The lift takes only the root's scale, so callers must pass it already in presenter
    // units. With a root scale of 1, X = 2000 gives 2.0 * 0.025 = 0.05.
    const Platform::Vector3 local(static_cast<float>(point.X / 1000.0 * scale * scaleOfWorld.x),
                                  static_cast<float>(lift * scaleOfWorld.y),
                                  static_cast<float>(point.Z / 1000.0 * scale * scaleOfWorld.z));
    // Scaled first, then rotated, then moved: this order takes a point from the world root's space
    // into its parent's.
    const Platform::Vector3 board = _worldRoot->LocalRotation().Rotate(local) + _worldRoot->LocalPosition();
    x = board.x;
    y = board.y;
    z = board.z;
    return true;
}

// --- Properties ----------------------------------------------------------------------------------------

double GameBootstrap::ViewStateTallestM() const noexcept
{
    return _viewTallestModelM > 0.0 ? _viewTallestModelM : ViewStateTallestModelM;
}

bool GameBootstrap::V3ViewsActive() noexcept
{
    return View::ViewFeatures::ScreenFlatten();
}

double GameBootstrap::ViewLambda() const noexcept
{
    // Two separate sources hold the blend, and the flag picks the one in charge: the ladder for
    // the flattened view, _view otherwise.
    return View::ViewFeatures::ScreenFlatten() ? _ladder.Lambda() : _view.Blend();
}

// --- The vantage-jump request ----------------------------------------------------------------------------

int32_t GameBootstrap::AddVantageJumpRequested(VantageJumpHandler handler)
{
    // The counter only grows, so an id is not given to a second handler after the first is
    // removed.
    const int32_t id = ++_nextVantageHandler;
    _vantageHandlers.emplace_back(id, std::move(handler));
    return id;
}

void GameBootstrap::RemoveVantageJumpRequested(int32_t id)
{
    for (auto it = _vantageHandlers.begin(); it != _vantageHandlers.end(); ++it)
    {
        // Ids are unique, so the search can stop at the first match. An unknown id changes
        // nothing.
        if (it->first == id)
        {
            _vantageHandlers.erase(it);
            return;
        }
    }
}

void GameBootstrap::RaiseVantageJump(LogicalPoint point)
{
    // Each handler is copied before it runs, so that one may unsubscribe itself.
    for (std::size_t i = 0; i < _vantageHandlers.size(); ++i)
    {
        // Access is by index and the size is read on each pass, so a handler may add another even
        // if the vector has to move its storage. The added one then runs in the same round.
        const VantageJumpHandler handler = _vantageHandlers[i].second;
        if (handler)
        {
            handler(point);
        }
    }
}

} // namespace Duskvane::App
