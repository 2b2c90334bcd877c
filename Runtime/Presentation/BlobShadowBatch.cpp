/*
 * Collects shadow quads in CPU arrays and uploads them as one mesh. A frame runs Begin, then Add
 * per shadow, then End; Begin resets only the counters, so old array contents stay until
 * overwritten. The quad count ties the steps together: it picks the slot Add writes and limits
 * what End uploads.
 */
#include "Presentation/BlobShadowBatch.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>

namespace Duskvane::Presentation
{

BlobShadowBatch::BlobShadowBatch(Platform::SceneNode* parent, Platform::Material* material, int32_t capacity,
                                 Platform::Bounds bounds)
    : _bounds(bounds), _capacity(std::max(capacity, 0))
{
    // Sized once for the full capacity, four corners and six indices per quad, so Add only
    // overwrites elements and never allocates.
    const auto vertices = static_cast<size_t>(_capacity) * 4;
    _positions.resize(vertices);
    _blob.resize(vertices);
    _pivots.resize(vertices);
    _indices.resize(static_cast<size_t>(_capacity) * 6);
    _mesh = std::make_unique<Platform::Mesh>("Duskvane.BlobShadows");
    RenderSetup::MarkGenerated(_mesh.get());
    _mesh->MarkDynamic();
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    if (scene == nullptr)
    {
        // Without a scene the mesh still exists but the renderer reference stays empty, which is
        // why End tests it.
        return;
    }
    Platform::SceneNode* node = RenderSetup::MarkGenerated(scene->CreateNode(std::string(ObjectName), parent));
    node->AddComponent<Platform::MeshFilter>(_mesh.get());
    Platform::MeshRenderer* renderer = node->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    RenderSetup::ConfigureRenderer(*renderer, true);
    renderer->SetEnabled(false);
    _node = node;
    _renderer = renderer;
}

BlobShadowBatch::~BlobShadowBatch() = default;

void BlobShadowBatch::Begin() noexcept
{
    _count = 0;
    _dropped = 0;
}

void BlobShadowBatch::Add(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float strength, Vector3 pivot) noexcept
{
    if (_count >= _capacity)
    {
        ++_dropped;
        return;
    }
    const auto v = static_cast<size_t>(_count) * 4;
    _positions[v] = a;
    _positions[v + 1] = b;
    _positions[v + 2] = c;
    _positions[v + 3] = d;
    _blob[v] = {-1.0f, -1.0f, strength};
    _blob[v + 1] = {1.0f, -1.0f, strength};
    _blob[v + 2] = {1.0f, 1.0f, strength};
    _blob[v + 3] = {-1.0f, 1.0f, strength};
    for (size_t k = 0; k < 4; ++k)
    {
        _pivots[v + k] = pivot;
    }
    // Two triangles share the a-c diagonal: the second quad (count 1) starts at vertex 4 and
    // writes 4, 7, 6 and 4, 6, 5 from index slot 6.
    const auto first = static_cast<int32_t>(v);
    const auto i = static_cast<size_t>(_count) * 6;
    _indices[i] = first;
    _indices[i + 1] = first + 3;
    _indices[i + 2] = first + 2;
    _indices[i + 3] = first;
    _indices[i + 4] = first + 2;
    _indices[i + 5] = first + 1;
    ++_count;
}

void BlobShadowBatch::End()
{
    if (_mesh == nullptr)
    {
        return;
    }
    // Cleared before the empty check, so a frame without shadows drops the previous quads too.
    _mesh->Clear(true);
    Platform::MeshRenderer* renderer = _renderer.Get();
    if (_count == 0)
    {
        if (renderer != nullptr)
        {
            renderer->SetEnabled(false);
        }
        return;
    }
    // Only the filled front of the arrays is uploaded: 3 shadows send 12 vertices and 18 indices,
    // leaving stale entries behind them unused.
    const int32_t vertices = _count * 4;
    _mesh->SetVertices(_positions, 0, vertices, UploadFlags);
    _mesh->SetUVs(0, std::span<const Vector3>(_blob), 0, vertices, UploadFlags);
    _mesh->SetUVs(1, std::span<const Vector3>(_pivots), 0, vertices, UploadFlags);
    _mesh->SetIndices(_indices, 0, _count * 6, 0, false, 0);
    // The uploads pass KeepBounds, so the bounds come from the caller's box, not from the quads.
    _mesh->SetBounds(_bounds);
    if (renderer != nullptr)
    {
        renderer->SetEnabled(true);
    }
}

void BlobShadowBatch::Clear()
{
    Begin();
    End();
}

void BlobShadowBatch::Release(bool destroyObject)
{
    RenderSetup::DestroySafe(_mesh);
    if (destroyObject)
    {
        RenderSetup::DestroySafe(_node.Get());
        _node.Reset();
        _renderer.Reset();
    }
}

} // namespace Duskvane::Presentation
