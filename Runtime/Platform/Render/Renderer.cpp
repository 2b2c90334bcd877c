/*
 * Turns a component into draw submissions. Construction registers the object with Graphics as a
 * draw source and destruction takes it out again; in between, RecordDraws adds its draws to the
 * frame it is given. MakeDraw fills what is the same for every sub-mesh, and RecordDraws adds the
 * mesh, material, queue and counts. The setters only store state that is read while recording, so
 * a change shows from the next RecordDraws on.
 */
#include "Platform/Render/Renderer.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/SceneNode.h"

namespace Duskvane::Platform
{

Renderer::Renderer()
{
    // The object is registered before the derived constructor has run, and DrawnMesh() is pure
    // virtual here, so RecordDraws must not be called until construction is complete.
    Graphics::AddDrawSource(this);
}

Renderer::~Renderer()
{
    Graphics::RemoveDrawSource(this);
}

Material* Renderer::SharedMaterial() const noexcept
{
    return GetSharedMaterial(0);
}

void Renderer::SetSharedMaterial(Material* material)
{
    _materials.clear();
    if (material != nullptr)
    {
        _materials.emplace_back(material);
    }
}

Material* Renderer::GetSharedMaterial(int32_t index) const noexcept
{
    if (index < 0 || index >= MaterialCount())
    {
        return nullptr;
    }
    return _materials[static_cast<std::size_t>(index)].Get();
}

void Renderer::SetSharedMaterials(std::span<Material* const> materials)
{
    _materials.clear();
    for (Material* material : materials)
    {
        // Null is stored too, unlike in SetSharedMaterial: dropping it would shift later materials
        // onto the wrong sub-meshes.
        _materials.emplace_back(material);
    }
}

void Renderer::GetSharedMaterials(std::vector<Material*>& out) const
{
    out.clear();
    for (const RenderRef<Material>& material : _materials)
    {
        out.push_back(material.Get());
    }
}

Platform::Bounds Renderer::LocalBounds() const
{
    if (_hasLocalBounds)
    {
        return _localBounds;
    }
    const Mesh* mesh = DrawnMesh();
    return mesh != nullptr ? mesh->Bounds() : Platform::Bounds{};
}

void Renderer::SetLocalBounds(const Platform::Bounds& bounds) noexcept
{
    _localBounds = bounds;
    _hasLocalBounds = true;
}

Platform::Bounds Renderer::WorldBounds() const
{
    return TransformBounds(Node().LocalToWorldMatrix(), LocalBounds());
}

void Renderer::SetPropertyBlock(const PropertyBlock& block)
{
    // An empty block must leave _hasBlock false, so that BlockOrNull() hands the frame null and
    // not a block without values.
    if (block.IsEmpty())
    {
        ClearPropertyBlock();
        return;
    }
    _block.CopyFrom(block);
    _hasBlock = true;
}

void Renderer::ClearPropertyBlock() noexcept
{
    _block.Clear();
    _hasBlock = false;
}

void Renderer::GetPropertyBlock(PropertyBlock& out) const
{
    out.CopyFrom(_block);
}

bool Renderer::IsDrawing() const noexcept
{
    return IsActiveAndEnabled() && !_forcedOff;
}

DrawSubmission Renderer::MakeDraw(DrawKind kind) const
{
    DrawSubmission draw;
    draw.Kind = kind;
    draw.SortingOrder = _sortingOrder;
    draw.ObjectToWorld = Node().LocalToWorldMatrix();
    // Reuses the matrix stored just above, so ObjectToWorld has to be set first.
    draw.WorldBounds = TransformBounds(draw.ObjectToWorld, LocalBounds());
    draw.Layer = Node().Layer();
    draw.CastShadows = _castShadows;
    draw.ReceiveShadows = _receiveShadows;
    draw.LightProbes = _lightProbes;
    draw.ReflectionProbes = _reflectionProbes;
    draw.MotionVectors = _motionVectors;
    draw.Source = this;
    return draw;
}

void Renderer::RecordDraws(RenderFrame& frame) const
{
    Mesh* mesh = DrawnMesh();
    if (mesh == nullptr || !IsDrawing())
    {
        return;
    }
    // The shorter list decides: 3 sub-meshes with 2 materials give draws for sub-meshes 0 and 1.
    const int32_t count = std::min(mesh->SubMeshCount(), MaterialCount());
    for (int32_t subMesh = 0; subMesh < count; ++subMesh)
    {
        Material* material = GetSharedMaterial(subMesh);
        if (material == nullptr)
        {
            continue;
        }
        DrawSubmission draw = MakeDraw(DrawKind::Renderer);
        draw.Mesh = mesh;
        draw.SubMesh = subMesh;
        draw.Material = material;
        draw.RenderQueue = material->RenderQueue();
        const SubMeshRange& descriptor = mesh->SubMesh(subMesh);
        // Three indices make one triangle, so 36 indices count as 12.
        draw.Triangles = descriptor.IndexCount / 3;
        draw.Vertices = descriptor.VertexCount;
        frame.Add(draw, {}, BlockOrNull());
    }
}

} // namespace Duskvane::Platform
