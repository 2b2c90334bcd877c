/*
 * The filter and its mesh are looked up on every call and nothing is cached, so a swapped mesh is
 * picked up at once.
 */
#include "Platform/Render/MeshRenderer.h"

#include "Platform/Render/MeshFilter.h"
#include "Platform/Scene/SceneNode.h"

namespace Duskvane::Platform
{

MeshFilter* MeshRenderer::Filter() const noexcept
{
    return GetComponent<MeshFilter>();
}

Mesh* MeshRenderer::DrawnMesh() const noexcept
{
    const MeshFilter* filter = Filter();
    return filter != nullptr ? filter->SharedMesh() : nullptr;
}

} // namespace Duskvane::Platform
