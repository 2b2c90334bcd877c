// The presenter's lifecycle, its scene hierarchy and its looks.

#include "Presentation/BoardPresenter.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainView.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

bool UsesLayeredTerrain(const ScenarioDef& scenario)
{
    return scenario.RulesetId == "v3" || scenario.RulesetId == "v3-lite";
}

} // namespace

BoardPresenter::BoardPresenter()
{
    _heightScale = PresentationMath::HeightScale(0.0f);
    _ownedMeshes.reserve(16);
    _lookMeshes.reserve(32);
    _active.reserve(64);
    _next.reserve(64);
    _visible.reserve(64);
    _entityRenderers.reserve(8);
    _cullTargets.reserve(64);
    _screenBorder.reserve(64);
    _screenBorderMeshes.reserve(64);
    _selected.reserve(32);
    _candidates.reserve(32);
    _pendingReveal.reserve(32);
}

BoardPresenter::~BoardPresenter() = default;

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
    if (!(metersPerLogicalMeter > 0.0f) || !std::isfinite(metersPerLogicalMeter))
    {
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    }
    if (scenario->GridWidth < 1 || scenario->GridDepth < 1 || scenario->CellMm <= 0)
    {
        throw ArgumentError("scenario grid must be non-empty", "sim");
    }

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
    _metersPerLogicalMeter = metersPerLogicalMeter;
    const bool linear = Platform::Graphics::ActiveColorSpace() == Platform::ColorSpace::Linear;
    if (_materials == nullptr)
    {
        _materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
    }
    _colors = std::make_unique<OverlayColors>(linear);
    _geo = std::make_unique<BoardGeometry>(*_scenario, metersPerLogicalMeter);
    _overlays = std::make_unique<BoardOverlays>(*_geo, *_colors);

    BuildHierarchy();
    BuildScenery();
    BuildMiniatures(linear);
    BuildOverlays();
    ResetDynamicState();
    _initialized = true;
    SetViewBlend(_blend);
}

void BoardPresenter::Rebind(const ISimulationView* sim)
{
    if (sim == nullptr)
    {
        throw ArgumentNullError("sim");
    }
    std::shared_ptr<const ScenarioDef> scenario = sim->Scenario();
    if (_initialized && scenario != nullptr &&
        PresentationMath::SameBoardLayout(_scenario.get(), scenario.get()) &&
        UsesLayeredTerrain(*_scenario) == UsesLayeredTerrain(*scenario))
    {
        _sim = sim;
        _scenario = std::move(scenario);
        ReleaseAllVisuals();
        ResetDynamicState();
        return;
    }
    Initialize(sim, _metersPerLogicalMeter);
}

void BoardPresenter::SetViewBlend(float a)
{
    _blend = View::ViewFeatures::ScreenFlatten() ? 1.0f : PresentationMath::Clamp01(a);
    SyncFlattenMode();
    _heightScale = PresentationMath::HeightScale(_blend);
    if (_relief != nullptr)
    {
        _relief->SetLocalScale({1.0f, _heightScale, 1.0f});
    }
    if (_materials != nullptr)
    {
        _materials->SetReliefScales(_heightScale, PresentationMath::MiniatureNormalScale(_blend));
    }
    const float spread = PresentationMath::MiniatureSpread(_blend);
    for (EntityVisual* v : _active)
    {
        v->ApplyScale(spread);
    }
}

void BoardPresenter::Release()
{
    ReleaseAll(true);
}

void BoardPresenter::ReleaseAll(bool destroyObjects)
{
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
    _active.clear();
    _next.clear();
    ReleaseBatch(_table, destroyObjects);
    ReleaseBatch(_top, destroyObjects);
    ReleaseBatch(_fx, destroyObjects);
    if (_shadows != nullptr)
    {
        _shadows->Release(destroyObjects);
        _shadows.reset();
    }
    _shadowsUnavailable = false;
    _pool.reset();
    if (destroyObjects && _relief != nullptr)
    {
        RenderSetup::DestroySafe(_relief);
    }
    _relief = nullptr;
    _miniRoot = nullptr;
    _terrainView = nullptr;
    _ground.reset();
    for (std::unique_ptr<Platform::Mesh>& mesh : _ownedMeshes)
    {
        RenderSetup::DestroySafe(mesh);
    }
    _ownedMeshes.clear();
    _lookMeshes.clear();
    _looks = {};
    _lookBuilt = {};
    _revealLooks = {};
    _pieceTried = {};
    _pieceTypeCount = 0;
    _pieceCatalogue.reset();
    _miniFactory.reset();
    _miniNormal.clear();
    _miniFlash.clear();
    _miniBurnt.clear();
    _reliefFades = false;
    _groundSettling = false;
    // The view state goes with the board; the material set keeps no clip keyword.
    if (_materials != nullptr)
    {
        for (Platform::Material* m : {_materials->TableOverlay(), _materials->Effects(), _materials->TopOverlay(),
                                      _materials->Miniature(), _materials->MiniatureFlash()})
        {
            ViewClipMaterials::SetKeyword(m, false);
        }
    }
    SyncOverlayDepth(false);
    _flattenView = false;
    _hasViewFrame = false;
    _visible.clear();
    _entityRenderers.clear();
    _clipMaterials.Destroy();
    _cullTargets.clear();
    for (std::unique_ptr<Platform::Mesh>& mesh : _screenBorderMeshes)
    {
        RenderSetup::DestroySafe(mesh);
    }
    _screenBorderMeshes.clear();
    _screenBorder.clear();
    _screenSeaCells = 0;
    _screenBorderShown = false;
    _culledEntities = 0;
    _boundsReach = std::numeric_limits<double>::quiet_NaN();
    _boundsZeta = std::numeric_limits<double>::quiet_NaN();
    _boundsYOffset = std::numeric_limits<double>::quiet_NaN();
    TeardownViewHooks(destroyObjects);
}

void BoardPresenter::DestroyStaleContent()
{
    Platform::SceneNode& node = Node();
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
    _layeredTerrain = UsesLayeredTerrain(*_scenario);
    _reliefLift = _layeredTerrain ? 0.0f : PresentationMath::TableLiftMeters;
    _relief = RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(RenderSetup::ReliefName), &Node()));
    _relief->SetLocalPosition({0.0f, _reliefLift, 0.0f});
    _relief->SetLocalScale({1.0f, _heightScale, 1.0f});
    _miniRoot = RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(MiniaturesName), _relief));
}

void BoardPresenter::BuildScenery()
{
    _fadeFloor = 0.0f;
    if (_layeredTerrain)
    {
        BuildV3Terrain();
    }
    else if (ChartLook.Build)
    {
        ChartLook.Build(*this, _relief);
    }
}

void BoardPresenter::BuildV3Terrain()
{
    Platform::SceneNode* node = RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(TerrainName), _relief));
    _terrainView = node->AddComponent<TerrainView>();
    _terrainView->Build(_scenario.get(), _metersPerLogicalMeter, nullptr, nullptr, nullptr);
    AttachCurtain(node);
    _ground = BoardGround::FromTerrain(_terrainView->Field(), _metersPerLogicalMeter);
    _fadeFloor = _ground->FadeFloor();
    _reliefFades = false;
    for (int32_t tile = 0; tile < _terrainView->TileCount(); ++tile)
    {
        RegisterCullTarget(_terrainView->TileRenderer(tile), true, false, false);
        RegisterCullTarget(_terrainView->WaterRenderer(tile), true, false, false);
    }
    RegisterCullTarget(_terrainView->BridgeRenderer(), false, false, false);
}

void BoardPresenter::BuildMiniatures(bool linear)
{
    _lookLinear = linear;
    _looks = {};
    _pieceCatalogue = UsePieces ? PieceParts::LoadCatalogue() : nullptr;
    BuildLooks();
    _pool = std::make_unique<EntityVisualPool>(_miniRoot, std::span<const MiniatureLook>(_looks),
                                               _materials->Miniature());
    const Ruleset* rules = nullptr;
    if (!Ruleset::TryGet(_scenario->RulesetId, rules))
    {
        rules = nullptr;
    }
    const bool v3Rules = rules != nullptr && _scenario->RulesetId != "r2";
    int32_t units = 0;
    int32_t structures = 0;
    EntityVisualPool::CapacityFor(rules, _lookV3 || v3Rules, units, structures);
    _pool->Prewarm(units, structures, v3Rules || _lookV3, v3Rules);
}

void BoardPresenter::BuildOverlays()
{
    const float w = _geo->WidthMeters();
    const float d = _geo->DepthMeters();
    const Platform::Bounds bounds({w * 0.5f, 0.09f, d * 0.5f}, {w + 0.4f, 0.24f, d + 0.4f});
    _table = std::make_unique<OverlayBatch>(std::string(RenderSetup::TableOverlayName), &Node(),
                                            _materials->TableOverlay(), OverlayBatch::TableOverlayVertices,
                                            OverlayBatch::TableOverlayIndices, bounds);
    _fx = std::make_unique<OverlayBatch>(std::string(RenderSetup::EffectsName), &Node(), _materials->Effects(),
                                         OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices, bounds);
    _top = std::make_unique<OverlayBatch>(std::string(RenderSetup::TopOverlayName), &Node(),
                                          _materials->TopOverlay(), OverlayBatch::TopOverlayVertices,
                                          OverlayBatch::TopOverlayIndices, bounds);
}

void BoardPresenter::ResetDynamicState()
{
    _selected.clear();
    _candidates.clear();
    _pendingReveal.clear();
    _buildActive = false;
    _cursorFlash = 0.0f;
    _pathEntityId = 0;
    _lassoCount = 0;
}

void BoardPresenter::ReleaseAllVisuals()
{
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

// --- Looks -------------------------------------------------------------------------------------

void BoardPresenter::BuildLooks()
{
    _lookV3 = PresentationTuning::V3Look();
    _lookVehicleBases = PresentationTuning::VehicleBases();
    _miniFactory = std::make_unique<MiniatureFactory>(_geo->ModelScale(), _geo->CellMm(), _lookLinear,
                                                      _lookVehicleBases, _lookV3);
    _lookBuilt = {};
    _pieceTried = {};
    _dims.ResetToProcedural(_lookVehicleBases);
    const size_t from = _ownedMeshes.size();
    _pieceTypeCount = UsePieces ? PieceSet::ApplyTo(_looks, *_miniFactory, _geo->ModelScale(), _materials.get(),
                                                    _ownedMeshes, _dims, _lookV3, _pieceCatalogue.get())
                                : 0;
    for (int32_t i = 0; i < LookCount; ++i)
    {
        _lookBuilt[static_cast<size_t>(i)] = _looks[static_cast<size_t>(i)].IsBuilt();
    }
    TrackLookMeshes(from);
    _miniNormal = {_materials->Miniature()};
    _miniFlash = {_materials->MiniatureFlash()};
    _miniBurnt.clear();
    // The six types of the smaller rule set without a loaded piece get their procedural look now.
    for (int32_t type = 0; type < 6; ++type)
    {
        EnsureLook(static_cast<EntityType>(type), Side::Player);
        EnsureLook(static_cast<EntityType>(type), Side::Opponent);
    }
    for (int32_t i = 0; i < LookCount; ++i)
    {
        RefreshReveal(i);
    }
}

void BoardPresenter::EnsureLook(EntityType type, Side side)
{
    const int32_t slot = EntityVisualPool::MeshIndex(type, side);
    if (slot < 0 || slot >= LookCount || _lookBuilt[static_cast<size_t>(slot)])
    {
        return;
    }
    const size_t from = _ownedMeshes.size();
    const auto typeIndex = static_cast<size_t>(type);
    // The other types are tried once per look build, both sides together: a figure first, then
    // a loaded piece; a type with neither goes straight to its procedural look.
    if (typeIndex >= 6 && typeIndex < _pieceTried.size() && UsePieces && !_pieceTried[typeIndex])
    {
        _pieceTried[typeIndex] = true;
        const float scale = _geo->ModelScale();
        bool applied = PieceSet::TryApplyFigure(type, _looks, *_miniFactory, scale, _materials.get(), _ownedMeshes,
                                                _dims, _miniRoot, _lookV3);
        if (!applied && PieceSet::TryApplyType(type, _looks, *_miniFactory, scale, _materials.get(), _ownedMeshes,
                                               _dims, _lookV3, _pieceCatalogue.get()))
        {
            applied = true;
            ++_pieceTypeCount;
        }
        if (applied)
        {
            for (const Side s : {Side::Player, Side::Opponent})
            {
                const int32_t both = EntityVisualPool::MeshIndex(type, s);
                _lookBuilt[static_cast<size_t>(both)] = true;
                RefreshReveal(both);
            }
            TrackLookMeshes(from);
            return;
        }
    }
    std::unique_ptr<Platform::Mesh> mesh = _miniFactory->Build(type, side);
    RenderSetup::MarkGenerated(mesh.get());
    std::vector<Platform::Material*> burnt;
    if (PresentationTuning::WrecksFor(type, _lookV3))
    {
        if (_miniBurnt.empty())
        {
            _miniBurnt = {_materials->MiniatureBurnt()};
        }
        burnt = _miniBurnt;
    }
    _looks[static_cast<size_t>(slot)] =
        MiniatureLook(mesh.get(), _miniNormal, _miniFlash, std::move(burnt), nullptr, nullptr, false, nullptr);
    _lookBuilt[static_cast<size_t>(slot)] = true;
    RefreshReveal(slot);
    _ownedMeshes.push_back(std::move(mesh));
    TrackLookMeshes(from);
}

void BoardPresenter::TrackLookMeshes(size_t from)
{
    for (size_t i = from; i < _ownedMeshes.size(); ++i)
    {
        _lookMeshes.push_back(_ownedMeshes[i].get());
    }
}

void BoardPresenter::RebuildLooks()
{
    ReleaseAllVisuals();
    // Only the look meshes go; whatever else the board owns stays.
    for (Platform::Mesh* mesh : _lookMeshes)
    {
        auto owned = std::find_if(_ownedMeshes.begin(), _ownedMeshes.end(),
                                  [mesh](const std::unique_ptr<Platform::Mesh>& m) { return m.get() == mesh; });
        if (owned != _ownedMeshes.end())
        {
            std::unique_ptr<Platform::Mesh> doomed = std::move(*owned);
            _ownedMeshes.erase(owned);
            RenderSetup::DestroySafe(doomed);
        }
    }
    _lookMeshes.clear();
    _looks = {};
    BuildLooks();
}

void BoardPresenter::RefreshReveal(int32_t index)
{
    const MiniatureLook& look = _looks[static_cast<size_t>(index)];
    const bool unit = Balance::IsUnit(static_cast<EntityType>(index / 2));
    _revealLooks[static_cast<size_t>(index)] = look.Normal.size() == 2 && !unit && look.Figure == nullptr;
}

} // namespace Duskvane::Presentation
