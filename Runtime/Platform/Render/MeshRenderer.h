#pragma once
// Draws the mesh of the MeshFilter on the same node, one sub-mesh per material.

#include "Platform/Render/Renderer.h"

namespace Duskvane::Platform
{

class MeshFilter;

class MeshRenderer : public Renderer
{
public:
    MeshRenderer() = default;

    // The MeshFilter on the same node, or null.
    MeshFilter* Filter() const noexcept;

    // --- Renderer --------------------------------------------------------------------------
    // The filter's mesh, or null.
    Mesh* DrawnMesh() const noexcept override;
};

} // namespace Duskvane::Platform
