/*
 * Builds the scene nodes, meshes and materials that show a terrain field, and switches their level
 * of detail while the view runs. Build clears the previous terrain, settles the materials, makes
 * the tiles with their water, then the bridges and the border. After that UpdateLods picks levels
 * by eye distance, except for tiles that SetLod0Window has pinned to full detail. Per-tile state
 * sits in parallel arrays under one tile index, and Clear empties them together. Light and water
 * settings are pushed to the materials held here, to those on the renderers and to the border.
 */
#include "Presentation/Terrain/TerrainView.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Pieces/PieceLod.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainBorder.h"
#include "Presentation/Terrain/TerrainBridgeKit.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainLayers.h"
#include "Presentation/Terrain/TerrainLodPolicy.h"
#include "Presentation/Terrain/TerrainPalette.h"
#include "Presentation/Terrain/TerrainTileBuilder.h"
#include "Presentation/Terrain/TerrainTiles.h"

#include <algorithm>
#include <set>
#include <cmath>

namespace Duskvane::Presentation
{

using Platform::Material;
using Platform::Mesh;
using Platform::MeshRenderer;
using Platform::Vector3;
using Platform::Vector4;

namespace
{

// Both arguments must be in the same space; the result is in that space's units.
double DistanceToBox(Vector3 eye, const Platform::Bounds& box) noexcept
{
    const Vector3 lo = box.Min();
    const Vector3 hi = box.Max();
    return TerrainLodPolicy::DistanceToBox(eye.x, eye.y, eye.z, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
}

// A missing texture is allowed (its slot falls back), but it is said once for each resources
// root, not at every material it would have gone into.
Platform::Texture2D* LoadLayerTexture(std::string_view name)
{
    Platform::Texture2D* texture = Platform::RenderResources::LoadTexture(name);
    if (texture == nullptr)
    {
        // Lives as long as the process and is keyed by root and name, so the same missing file is
        // reported again after a switch to another root.
        static std::set<std::string> told;
        const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
        const std::string root = resources != nullptr ? resources->Root().string() : std::string();
        if (told.insert(root + '\n' + std::string(name)).second)
        {
            Platform::Log::Warning("[Duskvane.Terrain] texture '" + std::string(name) +
                                   "' not found: the terrain is drawn without it");
        }
    }
    return texture;
}

} // namespace

// The order of the four ids has to match LayerRefIds, LayerTextureNames and
// TerrainLayers::Reference, because ConfigureTerrainMaterial walks them all with one index.
const std::array<int32_t, 4>& TerrainView::LayerMapIds()
{
    // Looked up on the first call rather than during static initialisation.
    static const std::array<int32_t, 4> ids{
        Platform::ShaderProperty::ToId("_GrassMap"), Platform::ShaderProperty::ToId("_SandMap"),
        Platform::ShaderProperty::ToId("_RockMap"), Platform::ShaderProperty::ToId("_RoadMap")};
    return ids;
}

const std::array<int32_t, 4>& TerrainView::LayerRefIds()
{
    static const std::array<int32_t, 4> ids{
        Platform::ShaderProperty::ToId("_GrassRef"), Platform::ShaderProperty::ToId("_SandRef"),
        Platform::ShaderProperty::ToId("_RockRef"), Platform::ShaderProperty::ToId("_RoadRef")};
    return ids;
}

TerrainView::TerrainView() = default;

TerrainView::~TerrainView()
{
    Clear();
}

void TerrainView::OnDestroy()
{
    // Clear runs here, in the destructor and at the start of each Build, so it has to cope with a
    // view that is already empty.
    Clear();
}

// --- Building ---------------------------------------------------------------------------------

void TerrainView::Build(const ScenarioDef* scenario, float metersPerLogicalMeter, Material* terrainMaterial,
                        Material* waterMaterial, const TerrainFieldSettings* settings)
{
    if (scenario == nullptr)
        throw ArgumentNullError("scenario");
    // The field is computed before the other overload clears anything, so an error raised while
    // computing it leaves the present terrain standing.
    Build(std::make_shared<const TerrainField>(TerrainField::Build(scenario, settings, nullptr)),
          metersPerLogicalMeter, terrainMaterial, waterMaterial);
}

void TerrainView::Build(FieldPtr field, float metersPerLogicalMeter, Material* terrainMaterial,
                        Material* waterMaterial)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    // The negated test refuses zero, negative values and NaN; isfinite refuses infinity. All
    // checks come before Clear, so a bad argument does not cost the old terrain.
    if (!(metersPerLogicalMeter > 0.0f) || !std::isfinite(metersPerLogicalMeter))
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    Clear();
    _field = std::move(field);
    _metersPerLogicalMeter = metersPerLogicalMeter;
    const float k = metersPerLogicalMeter;
    const TerrainField& f = *_field;
    const bool linear = Platform::Graphics::ActiveColorSpace() == Platform::ColorSpace::Linear;

    // A material passed in stays the caller's; only defaults made here go into _ownedTerrain and
    // _ownedWater, which Clear destroys. Terrain comes first because the water default may fall
    // back on the terrain material.
    _terrainMaterial = terrainMaterial != nullptr ? terrainMaterial : DefaultTerrainMaterial(k);
    _waterMaterial = waterMaterial != nullptr ? waterMaterial : DefaultWaterMaterial(_terrainMaterial);

    Platform::SceneNode* root = RenderSetup::MarkGenerated(GetScene().CreateNode("TerrainTiles", &Node()));
    _root = root;

    _tileCountX = TerrainTiles::TileCountX(f);
    _tileCountZ = TerrainTiles::TileCountZ(f);
    const auto n = static_cast<size_t>(TileCount());
    // Three meshes per tile, found at 3 x tile + level: tile 5 at level 2 is entry 17. LevelCount
    // must therefore not exceed 3.
    _tileMeshes.resize(3 * n);
    _filters.resize(n);
    _renderers.resize(n);
    _waterRenderers.resize(n);
    _waterMeshes.resize(n);
    _bounds.assign(n, Platform::Bounds{});
    // Level 0 matches the mesh each tile node is created with below; ForceLod skips a tile whose
    // recorded level already equals the request, so the two must agree.
    _lods.assign(n, 0);
    // A plain bool array, since MarkWindowEdges needs a span of bool and a vector<bool> has no
    // such storage. make_unique zeroes it, so no tile starts pinned.
    _pins = std::make_unique<bool[]>(n);
    _pinCount = n;

    for (int32_t tz = 0; tz < _tileCountZ; ++tz)
        for (int32_t tx = 0; tx < _tileCountX; ++tx)
        {
            const auto tile = static_cast<size_t>(TileIndex(tx, tz));
            // All levels are built up front, which makes a later change of level a mere swap of
            // the filter's mesh.
            for (int32_t level = 0; level < LevelCount; ++level)
                _tileMeshes[3 * tile + static_cast<size_t>(level)] =
                    TerrainTileBuilder::BuildTile(&f, tx, tz, level, k, linear);
            const std::string suffix = std::to_string(tx) + "_" + std::to_string(tz);
            MeshRenderer* renderer = nullptr;
            Platform::SceneNode* node = RenderSetup::CreateMeshObject(
                "Tile_" + suffix, root, _tileMeshes[3 * tile].get(), _terrainMaterial, renderer);
            _filters[tile] = node->GetComponent<Platform::MeshFilter>();
            _renderers[tile] = renderer;
            // The box joins all three levels and the water, so a tile's distance does not jump
            // when its level changes.
            Platform::Bounds bounds = _tileMeshes[3 * tile]->Bounds();
            bounds.Encapsulate(_tileMeshes[3 * tile + 1]->Bounds());
            bounds.Encapsulate(_tileMeshes[3 * tile + 2]->Bounds());
            _waterMeshes[tile] = TerrainTileBuilder::BuildWater(&f, tx, tz, k, linear);
            // A tile may have no water mesh; its water renderer entry then stays empty and the
            // loops over renderers pass it by.
            if (_waterMeshes[tile] != nullptr)
            {
                MeshRenderer* water = nullptr;
                RenderSetup::CreateMeshObject("Water_" + suffix, root, _waterMeshes[tile].get(),
                                              _waterMaterial, water);
                _waterRenderers[tile] = water;
                bounds.Encapsulate(_waterMeshes[tile]->Bounds());
            }
            _bounds[tile] = bounds;
        }

    BuildBridges(f, k, _terrainMaterial, linear);
    _border = TerrainBorder::Build(&f, root, k, _terrainMaterial, _waterMaterial, linear, BorderExtentM,
                                   BorderMaxVantageDistanceM);
    // The bias outlives Clear, so the remembered value is applied again to the new materials and
    // border. It has to come last: configuring the default water material writes its own starting
    // value, and the border must exist to receive it.
    SetWaterDiveBias(_waterDiveBias);
}

void TerrainView::BuildBridges(const TerrainField& field, float metersPerLogicalMeter,
                               Material* terrainMaterial, bool linear)
{
    // Tries the bridge kit first and falls back on the procedural slab, so at most one of
    // _bridgeKit and _bridgeMesh is set. Needs _root, under which the bridge node is created.
    _bridgeKitSkipReason.reset();
    // An override, if set, wins over the tuning switch in both directions.
    const bool tried = BridgeKitOverride.has_value() ? *BridgeKitOverride : PresentationTuning::V3Look();
    if (tried)
    {
        std::string reason;
        _bridgeKit = TerrainBridgeKit::TryBuild(&field, metersPerLogicalMeter, terrainMaterial, reason);
        if (_bridgeKit == nullptr)
        {
            _bridgeKitSkipReason = reason;
            // A field without bridge cells is an ordinary case and is not worth a warning; the
            // reason is still recorded.
            if (reason != "no bridge cells")
                Platform::Log::Warning("[Duskvane.Terrain] bridge kit not used (" + reason +
                                       "); drawing the procedural deck slab");
        }
    }
    else
    {
        _bridgeKitSkipReason = "the R2 look";
    }
    Platform::SceneNode* root = _root.Get();
    if (_bridgeKit != nullptr)
    {
        MeshRenderer* renderer = nullptr;
        Platform::SceneNode* node = RenderSetup::CreateMeshObject("BridgeKit", root, _bridgeKit->Mesh(0),
                                                                  _bridgeKit->Material(), renderer);
        _bridgeFilter = node->GetComponent<Platform::MeshFilter>();
        _bridgeRenderer = renderer;
        // The kit draws with its own material, so SetKeyLight has to reach it through this pointer
        // as well as the terrain material.
        _bridgeMaterial = _bridgeKit->Material();
        return;
    }
    _bridgeMesh = TerrainTileBuilder::BuildBridges(&field, metersPerLogicalMeter, linear);
    // Nothing to draw: the filter and renderer stay empty, as Clear left them.
    if (_bridgeMesh == nullptr)
        return;
    MeshRenderer* renderer = nullptr;
    Platform::SceneNode* node =
        RenderSetup::CreateMeshObject("Bridges", root, _bridgeMesh.get(), terrainMaterial, renderer);
    _bridgeFilter = node->GetComponent<Platform::MeshFilter>();
    _bridgeRenderer = renderer;
    _bridgeMaterial = terrainMaterial;
}

void TerrainView::Clear()
{
    // The border was built under _root, so it is cleared while that node still exists.
    if (_border != nullptr)
        _border->Clear();
    _border.reset();
    // Written directly, because SetDiveVisible would first swap levels on tiles that are about to
    // go.
    _diveVisible = false;
    for (auto& mesh : _tileMeshes)
        RenderSetup::DestroySafe(mesh);
    for (auto& mesh : _waterMeshes)
        RenderSetup::DestroySafe(mesh);
    RenderSetup::DestroySafe(_bridgeMesh);
    if (_bridgeKit != nullptr)
        _bridgeKit->Destroy();
    _bridgeKit.reset();
    // The tile, water and bridge nodes were all created under this root.
    RenderSetup::DestroySafe(_root.Get());
    _root.Reset();
    // Only materials made here are destroyed; the pointers to supplied ones are merely dropped
    // further down.
    RenderSetup::DestroySafe(_ownedTerrain);
    RenderSetup::DestroySafe(_ownedWater);
    _tileMeshes.clear();
    _waterMeshes.clear();
    _filters.clear();
    _renderers.clear();
    _waterRenderers.clear();
    _bounds.clear();
    _lods.clear();
    // The pointer and its count change together, as SetLod0Window forms a span from the two.
    _pins.reset();
    _pinCount = 0;
    // An empty field is what tells UpdateLods and SetLod0Window that nothing is built.
    _field.reset();
    _terrainMaterial = nullptr;
    _waterMaterial = nullptr;
    _bridgeFilter.Reset();
    _bridgeRenderer.Reset();
    _bridgeMaterial = nullptr;
    _bridgeKitSkipReason.reset();
    _bridgeLod1 = false;
    _usesLayeredShader = false;
    _tileCountX = 0;
    _tileCountZ = 0;
}

// --- Queries -----------------------------------------------------------------------------------

MeshRenderer* TerrainView::TileRenderer(int32_t tile) const noexcept
{
    // Not range-checked: the tile must be below TileCount. The result can be null if the renderer
    // is gone.
    return _renderers[static_cast<size_t>(tile)].Get();
}

MeshRenderer* TerrainView::WaterRenderer(int32_t tile) const noexcept
{
    return _waterRenderers[static_cast<size_t>(tile)].Get();
}

Mesh* TerrainView::TileMesh(int32_t tile, int32_t lod) const noexcept
{
    // The level is clamped, so 7 gives the mesh of level 2, but the tile index is not.
    return _tileMeshes[static_cast<size_t>(tile) * 3 + static_cast<size_t>(std::clamp(lod, 0, 2))].get();
}

Mesh* TerrainView::WaterMesh(int32_t tile) const noexcept
{
    return _waterMeshes[static_cast<size_t>(tile)].get();
}

Mesh* TerrainView::BridgeMesh() const noexcept
{
    // Answers the kit's level 0 mesh even while level 1 is on screen.
    return _bridgeKit != nullptr ? _bridgeKit->Mesh(0) : _bridgeMesh.get();
}

int32_t TerrainView::VisibleTileTriangles() const noexcept
{
    // Counts the mesh each filter holds now, so the total follows the chosen levels. Water,
    // bridges and border are left out. Indices are summed in 64 bits and divided by three once at
    // the end.
    int64_t n = 0;
    for (size_t t = 0; t < _renderers.size(); ++t)
    {
        const MeshRenderer* r = _renderers[t].Get();
        const Platform::MeshFilter* filter = _filters[t].Get();
        if (r == nullptr || r->ForcedOff() || filter == nullptr || filter->SharedMesh() == nullptr)
            continue;
        n += filter->SharedMesh()->DrawIndexCount(-1);
    }
    return static_cast<int32_t>(n / 3);
}

// --- Per frame ---------------------------------------------------------------------------------

void TerrainView::SetKeyLight(Vector3 direction)
{
    // Goes to the stored materials and again through each renderer, which covers a renderer whose
    // shared material is no longer the one it was built with. Writing the same material twice does
    // no harm.
    const Vector4 v{direction.x, direction.y, direction.z, 0.0f};
    SetKey(_terrainMaterial, v);
    SetKey(_waterMaterial, v);
    for (const auto& r : _renderers)
        if (const MeshRenderer* renderer = r.Get())
            SetKey(renderer->SharedMaterial(), v);
    for (const auto& r : _waterRenderers)
        if (const MeshRenderer* renderer = r.Get())
            SetKey(renderer->SharedMaterial(), v);
    if (const MeshRenderer* bridge = _bridgeRenderer.Get())
        SetKey(bridge->SharedMaterial(), v);
    SetKey(_bridgeMaterial, v);
    if (_border != nullptr)
        _border->SetClipVector(RenderSetup::KeyLightDirId, v);
}

void TerrainView::SetKeyLightFromBoard(const Platform::SceneNode* board)
{
    // KeyLightBoard is a direction in the board's space, turned to world space here; without a
    // board the light stays as it was.
    if (board != nullptr)
        SetKeyLight(board->TransformDirection(KeyLightBoard));
}

void TerrainView::SetDive(float dive)
{
    SetDiveVisible(dive > 0.0f);
    // The clip variant is on only strictly between 0 and 0.55: at 0.3 the border is visible and
    // clipped, at 0.55 visible without the variant, at 0 hidden.
    if (_border != nullptr)
        _border->SetClipVariant(dive > 0.0f && dive < 0.55f);
}

void TerrainView::SetDiveVisible(bool visible)
{
    // Acts on a change only, so calling SetDive each frame does not keep resetting the levels.
    if (visible == _diveVisible)
        return;
    _diveVisible = visible;
    if (_border != nullptr)
        _border->SetVisible(visible);
    // Leaving the dive returns tiles and bridge to full detail. Entering it changes no level; that
    // waits for the next UpdateLods.
    if (!visible)
    {
        SetAllLods(0);
        SetBridgeLod1(false);
    }
}

void TerrainView::UpdateLods(Vector3 eyeWorld)
{
    if (_field == nullptr)
        return;
    // The tile boxes are in this node's local space, so the eye is brought there too. Dividing by
    // k turns local units into logical metres: with k = 0.01 a local distance of 0.3 counts as 30.
    const Vector3 eye = Node().InverseTransformPoint(eyeWorld);
    const double k = _metersPerLogicalMeter;
    for (size_t t = 0; t < _lods.size(); ++t)
    {
        if (_pins[t])
            continue;
        const double d = DistanceToBox(eye, _bounds[t]) / k;
        // Passing the current level along with the hysteresis keeps a tile near a threshold from
        // flipping back and forth.
        SetLod(static_cast<int32_t>(t), TerrainLodPolicy::Select(_lods[t], d, Lod1DistanceM, Lod2DistanceM,
                                                                 LevelCount, TerrainLodPolicy::Hysteresis));
    }
    // The x scale stands for all axes, so the node is expected to be scaled uniformly; the
    // absolute value keeps a mirrored node's scale positive.
    if (_border != nullptr)
        _border->UpdateLods(eye, std::fabs(Node().LossyScale().x), BorderCullDistanceWorldM,
                            BorderLod1DistanceM);
    if (_bridgeKit != nullptr)
    {
        // The kit is a single mesh, so its nearest run decides the level for all of them. Infinity
        // stands until a run is measured.
        double nearest = std::numeric_limits<double>::infinity();
        for (int32_t r = 0; r < _bridgeKit->RunCount(); ++r)
            nearest = std::min(nearest, DistanceToBox(eye, _bridgeKit->RunBounds(r)) / k);
        SetBridgeLod1(PieceLod::DiveNext(_bridgeLod1, nearest));
    }
}

// --- Levels of detail -----------------------------------------------------------------------------

void TerrainView::SetLod(int32_t tile, int32_t lod)
{
    const auto t = static_cast<size_t>(tile);
    // A pin outranks the request: a pinned tile goes to level 0 whatever is asked.
    ForceLod(tile, _pins[t] ? 0 : std::clamp(lod, 0, LevelCount - 1));
}

// Ignores pins and does not clamp, so callers must pass a valid level. An unchanged level returns
// early and leaves the filter alone.
void TerrainView::ForceLod(int32_t tile, int32_t lod)
{
    const auto t = static_cast<size_t>(tile);
    if (_lods[t] == lod)
        return;
    _lods[t] = lod;
    if (Platform::MeshFilter* filter = _filters[t].Get())
        filter->SetSharedMesh(TileMesh(tile, lod));
}

// Goes through SetLod, so pinned tiles stay at level 0.
void TerrainView::SetAllLods(int32_t lod)
{
    for (int32_t t = 0; t < static_cast<int32_t>(_lods.size()); ++t)
        SetLod(t, lod);
}

void TerrainView::SetLod0Window(double minX, double minZ, double maxX, double maxZ, bool south, bool north,
                                bool west, bool east)
{
    if (_field == nullptr)
        return;
    // Replaces the whole previous set of pins. A tile that loses its pin keeps level 0 until
    // something next sets its level. With no side shown, all pins are cleared.
    TerrainTiles::MarkWindowEdges(_field.get(), minX, minZ, maxX, maxZ, south, north, west, east,
                                  std::span<bool>(_pins.get(), _pinCount));
    for (size_t t = 0; t < _pinCount; ++t)
        if (_pins[t])
            ForceLod(static_cast<int32_t>(t), 0);
}

void TerrainView::ClearLod0Pins()
{
    // Levels are not touched here; the next UpdateLods is free to choose them again.
    for (size_t t = 0; t < _pinCount; ++t)
        _pins[t] = false;
}

void TerrainView::SetBridgeLod1(bool lod1)
{
    Platform::MeshFilter* filter = _bridgeFilter.Get();
    // Only the kit has a second level, so with the procedural slab or no bridge the flag is held
    // at false.
    if (_bridgeKit == nullptr || filter == nullptr)
        lod1 = false;
    if (lod1 == _bridgeLod1)
        return;
    _bridgeLod1 = lod1;
    if (filter != nullptr && _bridgeKit != nullptr)
        filter->SetSharedMesh(_bridgeKit->Mesh(lod1 ? 1 : 0));
}

void TerrainView::SetBridgeZoom(double zeta)
{
    // During a dive the bridge level belongs to UpdateLods, which goes by distance; letting the
    // zoom rule act too would have the two overwrite each other.
    if (_bridgeKit != nullptr && !_diveVisible)
        SetBridgeLod1(PieceLod::ScreenNext(_bridgeLod1, zeta));
}

// --- Materials ---------------------------------------------------------------------------------------

bool TerrainView::Usable(const std::shared_ptr<const Platform::Shader>& shader)
{
    // A shader can be found and still not run on the current device, so both conditions count.
    return shader != nullptr && shader->IsSupported();
}

Vector4 TerrainView::Linear(const LinearRgb& c) noexcept
{
    return {static_cast<float>(c.R), static_cast<float>(c.G), static_cast<float>(c.B), 0.0f};
}

bool TerrainView::ConfigureTerrainMaterial(Material* m, float metersPerLogicalMeter)
{
    if (m == nullptr)
        throw ArgumentNullError("m");
    // Stays true only if all four layer textures load; DefaultTerrainMaterial stores the answer in
    // _usesLayeredShader.
    bool all = true;
    for (size_t i = 0; i < LayerTextureNames.size(); ++i)
    {
        Platform::Texture2D* texture = LoadLayerTexture(LayerTextureNames[i]);
        m->SetTexture(LayerMapIds()[i], texture);
        if (texture != nullptr)
            m->SetVector(LayerRefIds()[i], Linear(TerrainLayers::Reference()[i]));
        else
        {
            // A layer without a texture gets ones in place of its reference colour.
            m->SetVector(LayerRefIds()[i], {1.0f, 1.0f, 1.0f, 0.0f});
            all = false;
        }
    }
    // Palette colours are handed over in linear values, the same form as the layer references
    // above.
    m->SetVector(StrataLightId, Linear(TerrainPalette::RockLight.Linear()));
    m->SetVector(StrataDarkId, Linear(TerrainPalette::RockDark.Linear()));
    m->SetVector(WaterShallowId, Linear(TerrainPalette::WaterShallow.Linear()));
    m->SetVector(WaterDeepId, Linear(TerrainPalette::WaterDeep.Linear()));
    m->SetFloat(StrataPeriodId, static_cast<float>(TerrainPalette::StrataPeriodM));
    m->SetFloat(DeepWaterId, static_cast<float>(TerrainPalette::DeepWaterM));
    m->SetFloat(MetersPerLogicalId, metersPerLogicalMeter);
    return all;
}

bool TerrainView::ConfigureWaterMaterial(Material* m)
{
    if (m == nullptr)
        throw ArgumentNullError("m");
    Platform::Texture2D* normal = LoadLayerTexture(WaterNormalTextureName);
    Platform::Texture2D* foam = LoadLayerTexture(FoamTextureName);
    m->SetTexture(WaterNormalId, normal);
    // Set only when the map is missing; otherwise the material keeps the strength it already has.
    if (normal == nullptr)
        m->SetFloat(NormalStrengthId, 0.0f);
    m->SetTexture(FoamMapId, foam);
    m->SetFloat(PresentationMaterials::LayerId, WaterLayerQuanta);
    // A starting value: Build replaces it with the remembered bias through SetWaterDiveBias.
    m->SetFloat(DiveLayerId, WaterDiveLayerQuanta);
    return normal != nullptr && foam != nullptr;
}

std::unique_ptr<Material> TerrainView::InterimMaterial(std::string name)
{
    // Prefers the relief shader and takes the lit fallback when that is absent or unsupported. The
    // fallback is checked for presence only, and its absence raises an error.
    std::shared_ptr<const Platform::Shader> shader =
        Platform::ShaderLibrary::Find(RenderSetup::ReliefShaderName);
    if (!Usable(shader))
        shader = Platform::ShaderLibrary::Find(RenderSetup::FallbackLitShaderName);
    if (shader == nullptr)
        throw InvalidOperationError("[Duskvane.Terrain] no usable terrain shader");
    auto m = std::make_unique<Material>(std::move(shader), std::move(name));
    m->SetRenderQueue(RenderSetup::SceneryQueue);
    RenderSetup::MarkGenerated(m.get());
    return m;
}

Material* TerrainView::DefaultTerrainMaterial(float metersPerLogicalMeter)
{
    // The material is owned by _ownedTerrain and handed out as a plain pointer, valid until the
    // next Clear.
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(TerrainShaderName);
    if (Usable(shader))
    {
        _ownedTerrain = std::make_unique<Material>(std::move(shader), "Duskvane.Terrain");
        _ownedTerrain->SetRenderQueue(RenderSetup::SceneryQueue);
        RenderSetup::MarkGenerated(_ownedTerrain.get());
        _usesLayeredShader = ConfigureTerrainMaterial(_ownedTerrain.get(), metersPerLogicalMeter);
    }
    else
    {
        // _usesLayeredShader stays false on this path, as Clear left it.
        _ownedTerrain = InterimMaterial("Duskvane.TerrainInterim");
    }
    return _ownedTerrain.get();
}

Material* TerrainView::DefaultWaterMaterial(Material* terrain)
{
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(WaterShaderName);
    if (Usable(shader))
    {
        _ownedWater = std::make_unique<Material>(std::move(shader), "Duskvane.Water");
        _ownedWater->SetRenderQueue(RenderSetup::SceneryQueue);
        RenderSetup::MarkGenerated(_ownedWater.get());
        // The result is ignored: water with a missing texture is still drawn with this material.
        ConfigureWaterMaterial(_ownedWater.get());
        return _ownedWater.get();
    }
    // Without a water shader, water shares the terrain material unless that one uses the layered
    // terrain shader. When shared, _ownedWater stays empty and both pointers name one material, so
    // a water setting must be one that material can take or be skipped.
    if (terrain != nullptr && terrain->Shader() != nullptr && terrain->Shader()->Name() != TerrainShaderName)
        return terrain;
    _ownedWater = InterimMaterial("Duskvane.WaterInterim");
    return _ownedWater.get();
}

void TerrainView::SetWaterDiveBias(float quanta)
{
    // NaN is caught first because clamp would pass it through. The stored value survives a
    // rebuild.
    _waterDiveBias = std::isnan(quanta) ? 0.0f : std::clamp(quanta, 0.0f, MaxWaterDiveLayerQuanta);
    SetWaterFloat(_waterMaterial, DiveLayerId, _waterDiveBias);
    for (const auto& r : _waterRenderers)
        if (const MeshRenderer* renderer = r.Get())
            SetWaterFloat(renderer->SharedMaterial(), DiveLayerId, _waterDiveBias);
    if (_border != nullptr)
    {
        // The border's sea is reached both through its renderer and through the border's clip
        // call, so the two forms keep the same bias.
        if (const MeshRenderer* sea = _border->WaterRenderer())
            SetWaterFloat(sea->SharedMaterial(), DiveLayerId, _waterDiveBias);
        _border->SetWaterClipFloat(DiveLayerId, _waterDiveBias);
    }
}

void TerrainView::SetWaterFloat(Material* material, int32_t property, float value)
{
    // Water may be drawn with a terrain or interim material that lacks this property, hence the
    // check before writing.
    if (material != nullptr && material->HasProperty(property))
        material->SetFloat(property, value);
}

void TerrainView::SetKey(Material* material, Vector4 value)
{
    // Null is expected here: the stored materials are empty before Build and after Clear.
    if (material != nullptr)
        material->SetVector(RenderSetup::KeyLightDirId, value);
}

} // namespace Duskvane::Presentation
