// The presenter's lifecycle and scene hierarchy: validation before any change, the teardown in
// its fixed order, the build of hierarchy, scenery, miniatures and overlays, the bound battle's
// faces, and the release in and outside play.

#include "Presentation/BoardPresenter.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/ChartGround.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Presentation/TerrainBuilder.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// Builds, rebinds and releases the presenter's board. Initialize checks the view, tears down what
// stood before, then builds hierarchy, scenery, miniatures and overlays in that order, because
// later steps attach to nodes or use data made by earlier ones. Rebind keeps a built board when
// the new battle has the same layout and terrain kind, and otherwise goes through Initialize. The
// releases meet in ReleaseAll, where a flag decides whether the scene objects are destroyed or
// merely forgotten; a later build clears away forgotten ones.
const Ruleset* RulesById(const std::string& id)
{
    const Ruleset* rules = nullptr;
    return Ruleset::TryGet(id, rules) ? rules : nullptr;
}

} // namespace

BoardPresenter::BoardPresenter() : _effects(std::make_unique<EffectsSystem>())
{
    _heightScale = PresentationMath::HeightScale(0.0f);
    _ownedMeshes.reserve(16);
    _lookMeshes.reserve(32);
    _wrecks.reserve(MaxWrecks);
    _derricks.reserve(4);
    _active.reserve(64);
    _next.reserve(64);
    _visible.reserve(64);
    _entityRenderers.reserve(8);
    _skinnedBase.reserve(8);
    _cullTargets.reserve(64);
    _screenBorder.reserve(64);
    _screenBorderMeshes.reserve(64);
    _selected.reserve(32);
    _candidates.reserve(32);
    _pendingReveal.reserve(32);
    _depositProps.reserve(4);
    _depositAnchors.reserve(4);
}

BoardPresenter::~BoardPresenter() = default;

void BoardPresenter::OnDisable()
{
    // In play a disabled presenter keeps its board. Outside play it lets go of it without
    // destroying the scene objects.
    if (!Platform::Application::IsPlaying())
    {
        ReleaseAll(false);
    }
}

void BoardPresenter::OnDestroy()
{
    ReleaseAll(Platform::Application::IsPlaying());
}

// --- Lifecycle ---------------------------------------------------------------------------------

void BoardPresenter::Initialize(const ISimulationView* sim, float metersPerLogicalMeter)
{
    // Every check comes before any change, so that a refused call leaves a built board intact.
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    std::shared_ptr<const ScenarioDef> scenario = sim->Scenario();
    if (scenario == nullptr)
    {
        throw ArgumentError("simulation view has no scenario", "sim");
    }
    // Written as a negated test so that NaN is refused as well: it would slip through a check for
    // <= 0. Infinity is caught by isfinite.
    if (!(metersPerLogicalMeter > 0.0f) || !std::isfinite(metersPerLogicalMeter))
    {
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    }
    if (scenario->GridWidth < 1 || scenario->GridDepth < 1 || scenario->CellMm <= 0)
    {
        throw ArgumentError("scenario grid must be non-empty", "sim");
    }

    // The teardown destroys what this presenter still points to; the second call finds generated
    // nodes it no longer knows, such as those ReleaseInEditor left in the scene.
    TeardownContent(true);
    DestroyStaleContent();
    _fade.Reset();
    _sim = sim;
    _scenario = std::move(scenario);
    // The flattened view always draws the board at the default scale.
    _builtForFlatten = View::ViewFeatures::ScreenFlatten();
    if (_builtForFlatten)
    {
        metersPerLogicalMeter = PresentationMath::DefaultMetersPerLogicalMeter;
    }
    // Keeps the scale really built with, which Rebind passes on when it needs a full build.
    _metersPerLogicalMeter = metersPerLogicalMeter;
    const bool linear = Platform::Graphics::ActiveColorSpace() == Platform::ColorSpace::Linear;
    // TeardownContent does not drop the materials, so a second Initialize uses the same set, which
    // lasts until ReleaseAll.
    if (_materials == nullptr)
    {
        _materials = std::make_unique<PresentationMaterials>(ReliefShader, OverlayShader);
    }
    _colors = std::make_unique<OverlayColors>(linear);
    _geo = std::make_unique<BoardGeometry>(*_scenario, metersPerLogicalMeter);
    _overlays = std::make_unique<BoardOverlays>(*_geo, *_colors);

    BuildHierarchy();
    BuildScenery(linear);
    BuildMiniatures(linear);
    BuildOverlays();
    ResetDynamicState();
    SyncBattle();
    // Set after the build steps, so an exception in one of them leaves the board marked as not
    // built.
    _initialized = true;
    ++_buildCount;
    SetViewBlend(_blend);
}

void BoardPresenter::Rebind(const ISimulationView* sim)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    std::shared_ptr<const ScenarioDef> scenario = sim->Scenario();
    // Terrain kind is compared besides the layout because it decides the scenery and the height of
    // the relief. A null scenario falls through to Initialize, which refuses it.
    if (_initialized && scenario != nullptr &&
        PresentationMath::SameBoardLayout(_scenario.get(), scenario.get()) &&
        UsesV3Terrain(_scenario.get()) == UsesV3Terrain(scenario.get()))
    {
        _sim = sim;
        _scenario = std::move(scenario);
        // The old battle's visuals go back to the pool before SyncBattle connects the new one;
        // relief, scenery and pool are kept.
        ReleaseAllVisuals();
        ResetDynamicState();
        SyncBattle();
        return;
    }
    Initialize(sim, _metersPerLogicalMeter);
}

// Can be called before a build, as the relief and the materials are skipped while null. The
// flattened view overrides the argument with 1.
void BoardPresenter::SetViewBlend(float a)
{
    _blend = View::ViewFeatures::ScreenFlatten() ? 1.0f : PresentationMath::Clamp01(a);
    SyncFlattenMode();
    _heightScale = PresentationMath::HeightScale(_blend);
    if (_relief != nullptr)
    {
        // Scaling this root flattens what hangs below it, miniatures included.
        _relief->SetLocalScale({1.0f, _heightScale, 1.0f});
    }
    if (_materials != nullptr)
    {
        _materials->SetReliefScales(_heightScale, PresentationMath::MiniatureNormalScale(_blend));
    }
    const float spread = PresentationMath::MiniatureSpread(_blend);
    for (EntityVisual* v : _active)
    {
        // Wrecks get their spread from UpdateWrecks instead.
        v->ApplyScale(spread);
    }
}

void BoardPresenter::Release()
{
    ReleaseAll(true);
}

void BoardPresenter::Shutdown()
{
    ReleaseAll(true);
}

void BoardPresenter::ReleaseInEditor()
{
    ReleaseAll(false);
}

void BoardPresenter::ReleaseAll(bool destroyObjects)
{
    // Must come before the materials are destroyed: TeardownView still switches off the clip
    // keyword on them.
    TeardownContent(destroyObjects);
    if (_materials != nullptr)
    {
        _materials->Destroy();
        _materials.reset();
    }
    _sim = nullptr;
    _scenario.reset();
}

void BoardPresenter::ReleaseBatch(std::unique_ptr<OverlayBatch>& batch, bool destroyObject)
{
    if (batch == nullptr)
    {
        return;
    }
    if (destroyObject)
    {
        batch->Release();
    }
    else
    {
        batch->ReleaseMesh();
    }
    batch.reset();
}

void BoardPresenter::TeardownContent(bool destroyObjects)
{
    _initialized = false;
    // The visuals' objects go with the relief.
    _active.clear();
    _next.clear();
    // Cleared without returning the visuals to the pool, because the pool itself is dropped below.
    // ReleaseAllVisuals, which keeps the pool, has to return them.
    _wrecks.clear();
    ReleaseBatch(_table, destroyObjects);
    ReleaseBatch(_top, destroyObjects);
    ReleaseBatch(_fx, destroyObjects);
    // Goes before _looks is reset further down, as BuildMiniatures gave the pool a span over that
    // array.
    _pool.reset();
    if (destroyObjects && _relief != nullptr)
    {
        RenderSetup::DestroySafe(_relief);
    }
    // Forgotten in both modes. _miniRoot is a child of the relief and would dangle after its
    // destruction.
    _relief = nullptr;
    _relayProp = nullptr;
    _miniRoot = nullptr;
    _depositProps.clear();
    _depositAnchors.clear();
    for (std::unique_ptr<Platform::Mesh>& mesh : _ownedMeshes)
    {
        // Meshes are not scene nodes and do not vanish with the relief, so they are destroyed
        // whatever the flag says.
        RenderSetup::DestroySafe(mesh);
    }
    _ownedMeshes.clear();
    _flattenView = false;
    TeardownView(destroyObjects);
    _looks = {};
    _lookBuilt = {};
    _revealLooks = {};
    _pieceTried = {};
    _pieceTypeCount = 0;
    _miniFactory.reset();
    _miniNormal.clear();
    _miniFlash.clear();
    _miniBurnt.clear();
    _lookMeshes.clear();
    // The piles carry the old board's model scale in their vertices and have to be loaded anew for
    // the next one.
    _rubble = {};
    _rubbleLoaded = false;
    _pieceCatalogue.reset();
    _figuresPrewarmed = 0;
    TeardownUnits(destroyObjects);
    TeardownObjectives();
    TeardownRally();
    ReleaseChartLook();
    _ground.reset();
    _reliefFades = false;
    _groundSettling = false;
    TeardownEffects();
}

void BoardPresenter::TeardownView(bool destroyObjects)
{
    // The material set outlives the board and keeps no clip keyword.
    if (_materials != nullptr)
    {
        for (Platform::Material* m :
             {_materials->TableOverlay(), _materials->Effects(), _materials->TopOverlay(),
              _materials->Miniature(), _materials->MiniatureFlash()})
        {
            ViewClipMaterials::SetKeyword(m, false);
        }
    }
    SyncOverlayDepth(false);
    RestoreSkinnedBounds();
    _cullTargets.clear();
    _visible.clear();
    _entityRenderers.clear();
    _clipMaterials.Destroy();
    for (std::unique_ptr<Platform::Mesh>& mesh : _screenBorderMeshes)
    {
        RenderSetup::DestroySafe(mesh);
    }
    _screenBorderMeshes.clear();
    _screenBorder.clear();
    _screenSeaCells = 0;
    _screenBorderShown = false;
    _terrainView = nullptr;
    _hasViewFrame = false;
    // NaN is unequal to every number and to itself, so no later value can match what is stored
    // here.
    _boundsReach = std::numeric_limits<double>::quiet_NaN();
    _boundsZeta = std::numeric_limits<double>::quiet_NaN();
    _boundsYOffset = std::numeric_limits<double>::quiet_NaN();
    _culledEntities = 0;
    TeardownViewHooks(destroyObjects);
}

void BoardPresenter::TeardownUnits(bool destroyObjects)
{
    if (_shadows != nullptr)
    {
        _shadows->Release(destroyObjects);
        _shadows.reset();
    }
    _shadowsUnavailable = false;
    _screenLod1 = false;
    _lod1Shown = 0;
}

void BoardPresenter::TeardownObjectives()
{
    // The objects went with the relief; the next build tries the piece again.
    _derricks.clear();
    _derrickCount = 0;
    _derricksOn = false;
    _derricksShown = true;
    _derrickPiece.reset();
    _derrickPieceTried = false;
    // These can point into the old view, so they are dropped with the board and filled again by
    // SyncBattle.
    _battleRules = nullptr;
    _simV3 = nullptr;
    _simObjectives = nullptr;
}

void BoardPresenter::TeardownRally()
{
    RenderSetup::DestroySafe(_rallyMaterial);
    _rallyMesh = nullptr;
    _rallyRoot = nullptr;
    _rallyFlags = {};
    _rallyRenderers = {};
    _rallyActive = {};
    _rallyBlock.reset();
    _rallyTried = false;
    _rallyOn = false;
    _rallyPooled = 0;
    _rallyShown = 0;
}

void BoardPresenter::DestroyStaleContent()
{
    Platform::SceneNode& node = Node();
    // Counts down because a destroyed child may shift the indices of those after it.
    for (int32_t i = node.ChildCount() - 1; i >= 0; --i)
    {
        Platform::SceneNode* child = node.GetChild(i);
        if (RenderSetup::IsGeneratedRoot(child))
        {
            RenderSetup::DestroySafe(child);
        }
    }
    DestroyStaleTableTop();
}

void BoardPresenter::BuildHierarchy()
{
    _layeredTerrain = UsesV3Terrain(_scenario.get());
    _reliefLift = _layeredTerrain ? 0.0f : PresentationMath::TableLiftMeters;
    _relief =
        RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(RenderSetup::ReliefName), &Node()));
    _relief->SetLocalPosition({0.0f, _reliefLift, 0.0f});
    _relief->SetLocalScale({1.0f, _heightScale, 1.0f});
    // As a child of the relief the miniatures inherit its lift and its vertical scale.
    _miniRoot = RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(MiniaturesName), _relief));
}

void BoardPresenter::BuildScenery(bool linear)
{
    // A loaded prop stands in for the scenery's own relay tower and deposit crystals.
    const bool pieces = UsePieces && _materials->SupportsPieces();
    // A prop needs piece support in the materials, a relay in the scenario and a model in the
    // piece set. If one is missing, BuildChartLook is told to draw the scenery's own tower.
    const bool wantRelay = pieces && TerrainBuilder::HasRelay(*_scenario) && PieceSet::HasProp(RelayPropId);
    const bool wantDeposits = pieces && _scenario->Deposits.has_value() && PieceSet::HasProp(DepositPropId);
    _fadeFloor = 0.0f;
    _relayBase = 0.0f;
    if (_layeredTerrain)
    {
        BuildV3Terrain();
    }
    else
    {
        BuildChartLook(linear, !wantRelay, !wantDeposits);
        _relayBase = TerrainBuilder::HasRelay(*_scenario) ? RelayBaseHeight() : 0.0f;
    }
    BuildProps(wantRelay, wantDeposits);
}

void BoardPresenter::BuildV3Terrain()
{
    Platform::SceneNode* node =
        RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(TerrainName), _relief));
    _terrainView = node->AddComponent<TerrainView>();
    _terrainView->Build(_scenario.get(), _metersPerLogicalMeter, nullptr, nullptr, nullptr);
    AttachCurtain(node);
    // The ground is read from the finished terrain field, so Build has to come first, and the fade
    // floor in turn comes from the ground.
    _ground = BoardGround::FromTerrain(_terrainView->Field(), _metersPerLogicalMeter);
    _fadeFloor = _ground->FadeFloor();
    _reliefFades = false;
    if (TerrainBuilder::HasRelay(*_scenario))
    {
        _relayBase = RelayBaseHeight();
    }
    for (int32_t tile = 0; tile < _terrainView->TileCount(); ++tile)
    {
        RegisterCullTarget(_terrainView->TileRenderer(tile), true, false, false);
        RegisterCullTarget(_terrainView->WaterRenderer(tile), true, false, false);
    }
    RegisterCullTarget(_terrainView->BridgeRenderer(), true, false, false);
    BuildScreenBorder();
}

void BoardPresenter::BuildMiniatures(bool linear)
{
    // LoadRubble reads this later for its vertex colours, so piles match the colour space of the
    // board.
    _lookLinear = linear;
    _looks = {};
    _pieceCatalogue = UsePieces ? PieceParts::LoadCatalogue() : nullptr;
    BuildLooks();
    _pool = std::make_unique<EntityVisualPool>(_miniRoot, std::span<const MiniatureLook>(_looks),
                                               _materials->Miniature());
    // The pool is sized from the battle's own rules when its view has them.
    const auto* v3 = dynamic_cast<const ISimulationViewV3*>(_sim);
    const Ruleset* rules = v3 != nullptr ? &v3->Rules() : nullptr;
    const bool v3Rules = rules != nullptr && v3->RulesetId() != "r2";
    int32_t units = 0;
    int32_t structures = 0;
    // Called with null rules when the view has none of its own; the lookup by id comes later and
    // serves only the question of figures.
    EntityVisualPool::CapacityFor(rules, _lookV3 || v3Rules, units, structures);
    _pool->Prewarm(units, structures, v3Rules || _lookV3, v3Rules);

    _figuresPrewarmed = 0;
    if (rules == nullptr)
    {
        rules = RulesById(_scenario->RulesetId);
    }
    if (rules != nullptr && rules->DefinesUnit(EntityType::Wright) && UsePieces &&
        _materials->SupportsPieces())
    {
        PrewarmFigures();
    }
}

void BoardPresenter::BuildOverlays()
{
    const float w = _geo->WidthMeters();
    const float d = _geo->DepthMeters();
    // Centre and size: the box reaches 0.2 past each edge, and from 0.09 - 0.12 = -0.03 up to 0.21
    // in height. The three batches hang from the presenter's node, not from the relief, so its
    // vertical scale does not reach them.
    const Platform::Bounds bounds({w * 0.5f, 0.09f, d * 0.5f}, {w + 0.4f, 0.24f, d + 0.4f});
    _table = std::make_unique<OverlayBatch>(std::string(RenderSetup::TableOverlayName), &Node(),
                                            _materials->TableOverlay(), OverlayBatch::TableOverlayVertices,
                                            OverlayBatch::TableOverlayIndices, bounds);
    _fx =
        std::make_unique<OverlayBatch>(std::string(RenderSetup::EffectsName), &Node(), _materials->Effects(),
                                       OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices, bounds);
    _top = std::make_unique<OverlayBatch>(std::string(RenderSetup::TopOverlayName), &Node(),
                                          _materials->TopOverlay(), OverlayBatch::TopOverlayVertices,
                                          OverlayBatch::TopOverlayIndices, bounds);
}

// Clears what belongs to one battle and leaves the built board alone, which lets Rebind use it
// too.
void BoardPresenter::ResetDynamicState()
{
    _effects->Clear();
    _selected.clear();
    _candidates.clear();
    _pendingReveal.clear();
    _buildActive = false;
    _cursorFlash = 0.0f;
    _pathEntityId = 0;
    _lassoCount = 0;
    // Minus infinity makes the time since the last pulse infinite, so the first pulse of a battle
    // does not have to wait.
    _lastContestPulse = -std::numeric_limits<float>::infinity();
}

void BoardPresenter::SyncBattle()
{
    // The casts give null for a view that lacks the interface; the rules are then looked up by the
    // scenario's id and may be null too.
    _simV3 = dynamic_cast<const ISimulationViewV3*>(_sim);
    _simObjectives = dynamic_cast<const ISimulationObjectivesViewV3*>(_sim);
    _battleRules = _simV3 != nullptr ? &_simV3->Rules() : RulesById(_scenario->RulesetId);
    SyncDerricks();
    SyncRally();
}

void BoardPresenter::ReleaseAllVisuals()
{
    // A visual must not be in both _wrecks and _active, or it would be released twice here.
    ReleaseWrecks();
    if (_pool != nullptr)
    {
        for (EntityVisual* v : _active)
        {
            _pool->Release(v);
        }
    }
    _active.clear();
    _next.clear();
}

} // namespace Duskvane::Presentation
