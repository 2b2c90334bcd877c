#pragma once
// The vertices and indices of one part (terrain, water, slab, features) inside a combined mesh.

#include <cstdint>

namespace Duskvane::Presentation
{

struct MeshRange
{
    int32_t VertexStart = 0;
    int32_t VertexCount = 0;
    int32_t IndexStart = 0;
    int32_t IndexCount = 0;

    constexpr MeshRange() noexcept = default;
    constexpr MeshRange(int32_t vertexStart, int32_t vertexCount, int32_t indexStart, int32_t indexCount) noexcept
        : VertexStart(vertexStart), VertexCount(vertexCount), IndexStart(indexStart), IndexCount(indexCount)
    {
    }

    constexpr bool IsEmpty() const noexcept { return IndexCount == 0; }
};

} // namespace Duskvane::Presentation
