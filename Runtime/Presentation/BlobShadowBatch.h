#pragma once
// The soft contact shadows under miniatures, wrecks and objective pieces: one quad per shadow
// in one dynamic mesh rebuilt every frame. Each corner carries its place in the blob and the
// shadow's strength (first texture channel) and the pivot of the casting object (second), so
// the blob-shadow shader can shade a soft blob and move the quad with the board's rise.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/MeshTypes.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class BlobShadowBatch
{
public:
    using Vector3 = Platform::Vector3;

    static constexpr int32_t Queue = 2002;
    static constexpr std::string_view ShaderName = "Duskvane/BlobShadow";
    static constexpr std::string_view ObjectName = "BlobShadows";
    // The presenter's capacity.
    static constexpr int32_t BlobShadowCapacity = 160;
    static constexpr Platform::MeshUploadFlags UploadFlags = Platform::MeshUploadFlags::SkipIndexCheck |
                                                             Platform::MeshUploadFlags::SkipUserNotify |
                                                             Platform::MeshUploadFlags::KeepBounds;

    // The mesh "Duskvane.BlobShadows" on a node "BlobShadows" under parent; renderer disabled.
    BlobShadowBatch(Platform::SceneNode* parent, Platform::Material* material, int32_t capacity,
                    Platform::Bounds bounds);
    ~BlobShadowBatch();
    BlobShadowBatch(const BlobShadowBatch&) = delete;
    BlobShadowBatch& operator=(const BlobShadowBatch&) = delete;

    // --- Frame -----------------------------------------------------------------------------------
    void Begin() noexcept;
    // One shadow quad, corners a (-1, -1), b (1, -1), c (1, 1), d (-1, 1) of the blob; a full
    // batch counts it in Dropped instead.
    void Add(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float strength, Vector3 pivot) noexcept;
    void End();
    // Begin then End: an empty mesh and a hidden renderer.
    void Clear();
    void SetBounds(Platform::Bounds bounds) noexcept { _bounds = bounds; }
    // Destroys the mesh, with destroyObject the node too.
    void Release(bool destroyObject);

    // --- Read-only state -------------------------------------------------------------------------
    int32_t Capacity() const noexcept { return _capacity; }
    int32_t Count() const noexcept { return _count; }
    int32_t Dropped() const noexcept { return _dropped; }
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    Platform::MeshRenderer* Renderer() const noexcept { return _renderer.Get(); }
    Platform::SceneNode* Node() const noexcept { return _node.Get(); }
    std::span<const Vector3> Positions() const noexcept { return _positions; }
    std::span<const Vector3> Blob() const noexcept { return _blob; }
    std::span<const Vector3> Pivots() const noexcept { return _pivots; }
    std::span<const int32_t> Indices() const noexcept { return _indices; }

private:
    std::vector<Vector3> _positions;
    std::vector<Vector3> _blob;
    std::vector<Vector3> _pivots;
    std::vector<int32_t> _indices;
    std::unique_ptr<Platform::Mesh> _mesh;
    Platform::SceneRef<Platform::MeshRenderer> _renderer;
    int32_t _count = 0;
    Platform::Bounds _bounds;
    Platform::SceneRef<Platform::SceneNode> _node;
    int32_t _capacity = 0;
    int32_t _dropped = 0;
};

} // namespace Duskvane::Presentation
