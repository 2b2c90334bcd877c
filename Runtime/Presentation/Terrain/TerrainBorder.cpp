/*
 * Turns a border plan into scene objects once, then only switches state on them. Build creates the
 * meshes, clip materials and disabled renderers. After that, SetVisible and UpdateLods maintain
 * two separate flags, _visible and _culled, which ApplyEnabled combines for each chunk, while
 * level changes swap prebuilt meshes in the filters. SetClipVariant exchanges the materials on the
 * same renderers. Clear tears everything down, and an empty _root then makes the visibility, level
 * update and clip switches return early.
 */
#include "Presentation/Terrain/TerrainBorder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainBorderMesh.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainLodPolicy.h"
#include "Presentation/Terrain/TerrainTileBuilder.h"

#include <limits>
#include <vector>

namespace Duskvane::Presentation
{

using Platform::Material;
using Platform::Mesh;
using Platform::MeshRenderer;
using Platform::Vector3;
using Platform::Vector4;

namespace
{

// A null renderer, as for a chunk without geometry, is ignored, and an unchanged state is not
// written again.
void SetEnabledOnChange(MeshRenderer* renderer, bool enabled)
{
    if (renderer != nullptr && renderer->Enabled() != enabled)
        renderer->SetEnabled(enabled);
}

} // namespace

TerrainBorder::TerrainBorder(TerrainBorderPlan plan, float metersPerLogicalMeter)
    : _plan(std::move(plan)), _metersPerLogicalMeter(metersPerLogicalMeter)
{
}

// The root node is held only through a scene reference, so it is destroyed explicitly by Clear and
// not by member destruction.
TerrainBorder::~TerrainBorder()
{
    Clear();
}

std::unique_ptr<TerrainBorder> TerrainBorder::Build(const TerrainField* field, Platform::SceneNode* parent,
                                                    float metersPerLogicalMeter, Material* terrainMaterial,
                                                    Material* waterMaterial, bool linear, double extentM,
                                                    double maxVantageDistanceM)
{
    if (field == nullptr)
        throw ArgumentError("Value cannot be null.", "field");
    if (parent == nullptr)
        throw ArgumentError("Value cannot be null.", "parent");
    // The constructor is private, so std::make_unique cannot call it. From here the unique_ptr
    // owns the border, and an exception in a later step runs the destructor, which clears what was
    // already created.
    std::unique_ptr<TerrainBorder> border(new TerrainBorder(
        TerrainBorderPlan::Build(field, extentM, maxVantageDistanceM), metersPerLogicalMeter));
    TerrainBorder& b = *border;
    const float k = metersPerLogicalMeter;

    Platform::SceneNode* root =
        RenderSetup::MarkGenerated(parent->GetScene().CreateNode("TerrainBorder", parent));
    b._root = root;
    b._terrainMaterial = terrainMaterial;
    b._waterMaterial = waterMaterial;
    b._terrainClip = ClipClone(terrainMaterial);
    // Compared by pointer: if land and sea use the same material, one clone serves both and
    // _waterClip stays null. Two null materials also count as shared.
    b._sharedClip = waterMaterial == terrainMaterial;
    if (!b._sharedClip)
        b._waterClip = ClipClone(waterMaterial);

    const TerrainBorderMesh sea = b._plan.BuildWater();
    b._waterMesh = ToMesh(&sea, "TerrainBorderWater", k, linear);
    MeshRenderer* waterRenderer = nullptr;
    RenderSetup::CreateMeshObject("BorderWater", root, b._waterMesh.get(), waterMaterial, waterRenderer);
    // Matches the initial _visible of false; SetVisible later turns the sea on.
    waterRenderer->SetEnabled(false);
    b._waterRenderer = waterRenderer;

    for (int32_t c = 0; c < ChunkCount; ++c)
    {
        // A chunk without a level 0 mesh gets no node at all. Its renderer reference stays empty,
        // which is how the other methods recognise and skip it.
        const std::optional<TerrainBorderMesh> d0 = b._plan.BuildChunk(c, 0);
        if (!d0.has_value())
            continue;
        const std::optional<TerrainBorderMesh> d1 = b._plan.BuildChunk(c, 1);
        const std::string prefix = "TerrainBorder_" + std::to_string(c) + "_LOD";
        // Both levels of a chunk sit side by side at 2 * chunk + level, so chunk 3 uses slots 6
        // and 7. UpdateLods, SetAllLods and ChunkMesh rely on this layout.
        auto& lod0 = b._chunkMeshes[static_cast<size_t>(2 * c)];
        auto& lod1 = b._chunkMeshes[static_cast<size_t>(2 * c + 1)];
        lod0 = ToMesh(&*d0, prefix + "0", k, linear);
        if (d1.has_value())
            lod1 = ToMesh(&*d1, prefix + "1", k, linear);
        // The box encloses both levels, so the distance measured in UpdateLods does not depend on
        // which level is currently shown.
        Platform::Bounds bounds = lod0->Bounds();
        if (lod1 != nullptr)
            bounds.Encapsulate(lod1->Bounds());
        b._bounds[static_cast<size_t>(c)] = bounds;
        MeshRenderer* renderer = nullptr;
        Platform::SceneNode* node = RenderSetup::CreateMeshObject("BorderChunk_" + std::to_string(c), root,
                                                                  lod0.get(), terrainMaterial, renderer);
        renderer->SetEnabled(false);
        b._filters[static_cast<size_t>(c)] = node->GetComponent<Platform::MeshFilter>();
        b._renderers[static_cast<size_t>(c)] = renderer;
    }
    return border;
}

Material* TerrainBorder::WaterClipMaterial() const noexcept
{
    return _sharedClip ? _terrainClip.get() : _waterClip.get();
}

// Gives null for an index out of range as well as for a chunk that has no renderer.
MeshRenderer* TerrainBorder::ChunkRenderer(int32_t chunk) const noexcept
{
    if (chunk < 0 || chunk >= ChunkCount)
        return nullptr;
    return _renderers[static_cast<size_t>(chunk)].Get();
}

Mesh* TerrainBorder::ChunkMesh(int32_t chunk, int32_t lod) const noexcept
{
    if (chunk < 0 || chunk >= ChunkCount)
        return nullptr;
    // Any positive level means level 1 and anything else level 0: chunk 1 with lod 5 reads slot 3.
    return _chunkMeshes[static_cast<size_t>(2 * chunk + (lod > 0 ? 1 : 0))].get();
}

void TerrainBorder::SetVisible(bool visible)
{
    if (!_root)
        return;
    // Cull flags are left alone, so a chunk that was beyond the cull distance stays off when the
    // border is shown. The sea has no cull flag and follows visibility alone.
    _visible = visible;
    SetEnabledOnChange(_waterRenderer.Get(), visible);
    for (int32_t c = 0; c < ChunkCount; ++c)
        ApplyEnabled(c);
}

void TerrainBorder::ApplyEnabled(int32_t chunk)
{
    if (chunk < 0 || chunk >= ChunkCount)
        return;
    SetEnabledOnChange(_renderers[static_cast<size_t>(chunk)].Get(),
                       _visible && !_culled[static_cast<size_t>(chunk)]);
}

// Chooses a level and a cull state for each built chunk from the eye's distance to its box. It
// does not test _visible, so the flags stay current while the border is hidden and SetVisible can
// apply them directly.
void TerrainBorder::UpdateLods(Vector3 eyeModel, float worldPerModel, float cullDistanceWorld,
                               double lod1DistanceM)
{
    if (!_root)
        return;
    for (int32_t c = 0; c < ChunkCount; ++c)
    {
        const auto slot = static_cast<size_t>(c);
        if (!_renderers[slot])
            continue;
        const Vector3 lo = _bounds[slot].Min();
        const Vector3 hi = _bounds[slot].Max();
        // This distance is in model units, like the bounds. With _metersPerLogicalMeter 0.5 and
        // worldPerModel 10, a distance of 2 becomes 4 logical metres for the level choice and 20
        // world units for culling.
        const double d = TerrainLodPolicy::DistanceToBox(eyeModel.x, eyeModel.y, eyeModel.z, lo.x, lo.y, lo.z,
                                                         hi.x, hi.y, hi.z);
        // The current level is passed in with the hysteresis, so that a chunk near the switching
        // distance does not flip between levels. The infinite distance sets no finite limit here;
        // culling is decided separately below.
        const int32_t lod = TerrainLodPolicy::Select(_lods[slot], d / _metersPerLogicalMeter, lod1DistanceM,
                                                     std::numeric_limits<double>::infinity(), LodCount,
                                                     TerrainLodPolicy::Hysteresis);
        if (lod != _lods[slot])
        {
            _lods[slot] = lod;
            if (Platform::MeshFilter* filter = _filters[slot].Get())
                filter->SetSharedMesh(_chunkMeshes[2 * slot + static_cast<size_t>(lod)].get());
        }
        // A chunk exactly at the cull distance stays visible. The renderer is touched only when
        // the flag changes.
        const bool culled = d * worldPerModel > cullDistanceWorld;
        if (culled != _culled[slot])
        {
            _culled[slot] = culled;
            ApplyEnabled(c);
        }
    }
}

// Forces one level on every built chunk without changing culling. The choice does not last: the
// next UpdateLods selects again, starting from this level.
void TerrainBorder::SetAllLods(int32_t lod)
{
    const int32_t level = lod > 0 ? 1 : 0;
    for (size_t c = 0; c < ChunkCount; ++c)
    {
        if (!_renderers[c])
            continue;
        _lods[c] = level;
        if (Platform::MeshFilter* filter = _filters[c].Get())
            filter->SetSharedMesh(_chunkMeshes[2 * c + static_cast<size_t>(level)].get());
    }
}

void TerrainBorder::SetClipVariant(bool on)
{
    if (!_root)
        return;
    if (on)
    {
        // The clones are refreshed on every call with on set, even when the variant is already
        // active, so that changes to the interior materials reach them. Values meant only for the
        // clones should therefore be set after this call, as the copy may replace them.
        SyncClip(_terrainClip.get(), _terrainMaterial);
        if (!_sharedClip)
            SyncClip(_waterClip.get(), _waterMaterial);
        if (_clipVariant)
            return;
        // Renderers are reassigned only on an actual change of variant.
        _clipVariant = true;
        SwitchMaterials(true);
        return;
    }
    if (!_clipVariant)
        return;
    _clipVariant = false;
    SwitchMaterials(false);
}

void TerrainBorder::SwitchMaterials(bool clip)
{
    // Where no clone exists, the interior material stays in use even in the clip variant.
    Material* terrain = clip && _terrainClip != nullptr ? _terrainClip.get() : _terrainMaterial;
    Material* waterClip = WaterClipMaterial();
    Material* water = clip && waterClip != nullptr ? waterClip : _waterMaterial;
    if (MeshRenderer* sea = _waterRenderer.Get())
        sea->SetSharedMaterial(water);
    for (const auto& renderer : _renderers)
        if (MeshRenderer* r = renderer.Get())
            r->SetSharedMaterial(terrain);
}

void TerrainBorder::SyncClip(Material* clip, const Material* interior)
{
    if (clip == nullptr || interior == nullptr)
        return;
    clip->CopyPropertiesFrom(*interior);
    // Checked after the copy, so that the clip material ends up with the keyword whatever the copy
    // did to its keywords.
    if (!clip->IsKeywordEnabled(ClipKeyword))
        clip->EnableKeyword(ClipKeyword);
    if (clip->RenderQueue() != interior->RenderQueue())
        clip->SetRenderQueue(interior->RenderQueue());
}

// The caller owns the clone; a null interior gives null. A material named "Sea" yields
// "Sea.BorderClip".
std::unique_ptr<Material> TerrainBorder::ClipClone(const Material* interior)
{
    if (interior == nullptr)
        return nullptr;
    auto clone = std::make_unique<Material>(*interior);
    clone->SetName(interior->Name() + ".BorderClip");
    RenderSetup::MarkGenerated(clone.get());
    clone->EnableKeyword(ClipKeyword);
    return clone;
}

void TerrainBorder::SetClipVector(int32_t id, Vector4 value)
{
    if (_terrainClip != nullptr)
        _terrainClip->SetVector(id, value);
    // A shared clone has already received the vector above, so it is not written twice.
    if (!_sharedClip && _waterClip != nullptr)
        _waterClip->SetVector(id, value);
}

// When land and sea share a clone, the value lands on that clone and so affects the land chunks
// too.
void TerrainBorder::SetWaterClipFloat(int32_t id, float value)
{
    if (Material* clip = WaterClipMaterial())
        clip->SetFloat(id, value);
}

// Counts enabled renderers, at most five: the sea and four chunks. Whether the camera actually
// sees them is not considered.
int32_t TerrainBorder::DrawCount() const noexcept
{
    int32_t n = 0;
    if (const MeshRenderer* sea = _waterRenderer.Get(); sea != nullptr && sea->Enabled())
        ++n;
    for (const auto& renderer : _renderers)
        if (const MeshRenderer* r = renderer.Get(); r != nullptr && r->Enabled())
            ++n;
    return n;
}

int32_t TerrainBorder::VisibleTriangles() const noexcept
{
    int64_t n = 0;
    if (const MeshRenderer* sea = _waterRenderer.Get();
        sea != nullptr && sea->Enabled() && _waterMesh != nullptr)
        n += _waterMesh->DrawIndexCount(-1) / 3;
    for (size_t c = 0; c < ChunkCount; ++c)
    {
        const MeshRenderer* r = _renderers[c].Get();
        const Platform::MeshFilter* filter = _filters[c].Get();
        // Reading the mesh from the filter counts the level now shown; three indices make one
        // triangle.
        if (r != nullptr && r->Enabled() && filter != nullptr && filter->SharedMesh() != nullptr)
            n += filter->SharedMesh()->DrawIndexCount(-1) / 3;
    }
    return static_cast<int32_t>(n);
}

// Also run by the destructor, so it can run twice on one border. The plan, the scale and the chunk
// bounds are kept; the other state returns to its starting values.
void TerrainBorder::Clear()
{
    for (auto& mesh : _chunkMeshes)
        RenderSetup::DestroySafe(mesh);
    RenderSetup::DestroySafe(_waterMesh);
    RenderSetup::DestroySafe(_root.Get());
    _root.Reset();
    RenderSetup::DestroySafe(_waterClip);
    RenderSetup::DestroySafe(_terrainClip);
    _sharedClip = false;
    _terrainMaterial = nullptr;
    _waterMaterial = nullptr;
    _waterRenderer.Reset();
    _clipVariant = false;
    for (size_t c = 0; c < ChunkCount; ++c)
    {
        _filters[c].Reset();
        _renderers[c].Reset();
        _lods[c] = 0;
        _culled[c] = false;
    }
    _visible = false;
}

std::unique_ptr<Mesh> TerrainBorder::ToMesh(const TerrainBorderMesh* data, std::string name,
                                            float metersPerLogicalMeter, bool linear)
{
    if (data == nullptr)
        throw ArgumentError("Value cannot be null.", "data");
    // X is filled by TerrainBorderMesh::Freeze, so the data must be frozen before conversion; its
    // length sets the vertex count.
    const size_t n = data->X.size();
    TerrainTileBuilder::Buffers b(static_cast<int32_t>(n), static_cast<int32_t>(data->Triangles.size()));
    const double k = metersPerLogicalMeter;
    for (size_t v = 0; v < n; ++v)
    {
        const size_t o = 4 * v;
        // Positions are scaled to board metres, while the last pair keeps unscaled logical x and
        // z. With k 0.01, an X of 20 gives position 0.2 but coordinate 20. Normals need no change
        // under a uniform scale.
        b.Add({static_cast<float>(data->X[v] * k), static_cast<float>(data->Y[v] * k),
               static_cast<float>(data->Z[v] * k)},
              {data->Nx[v], data->Ny[v], data->Nz[v]}, TerrainTileBuilder::Vertex(data->Colour[v], linear),
              {data->Uv0[o], data->Uv0[o + 1], data->Uv0[o + 2], data->Uv0[o + 3]},
              {data->Uv1[o], data->Uv1[o + 1], data->Uv1[o + 2], data->Uv1[o + 3]},
              {static_cast<float>(data->X[v]), static_cast<float>(data->Z[v])});
    }
    b.Indices.assign(data->Triangles.begin(), data->Triangles.end());
    return b.ToMesh(std::move(name));
}

} // namespace Duskvane::Presentation
