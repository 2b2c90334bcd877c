#pragma once
// The component that holds the mesh a node's MeshRenderer draws. The mesh is not owned: it
// reads as null once its owner destroys it.

#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderObject.h"
#include "Platform/Scene/Component.h"

namespace Duskvane::Platform
{

class MeshFilter : public Component
{
public:
    MeshFilter() = default;
    explicit MeshFilter(Mesh* mesh) : _mesh(mesh) {}

    Mesh* SharedMesh() const noexcept { return _mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { _mesh = RenderRef<Mesh>(mesh); }

private:
    RenderRef<Mesh> _mesh;
};

} // namespace Duskvane::Platform
