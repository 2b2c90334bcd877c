#pragma once
// The two object functions every table-UI view uses: a named child that draws one mesh with
// one material, and destroying what a view made, at the end of the frame while the game runs
// and at once otherwise.

#include "Presentation/RenderSetup.h"

#include <memory>
#include <string>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class UiObjects
{
public:
    UiObjects() = delete;

    // A new child of parent (placed in its local space) with a filter showing mesh and a renderer
    // set up by UiMaterials::Configure drawing with material; the renderer is left disabled when
    // the material is null (a shader chain that came back empty).
    static Platform::MeshRenderer* CreateMeshObject(std::string name, Platform::SceneNode* parent,
                                                    Platform::Mesh* mesh, Platform::Material* material,
                                                    Platform::MeshFilter*& filter);

    // Null does nothing.
    static void DestroySafe(Platform::SceneNode* object) { Presentation::RenderSetup::DestroySafe(object); }
    template <typename T>
    static void DestroySafe(std::unique_ptr<T>& object)
    {
        Presentation::RenderSetup::DestroySafe(object);
    }
};

} // namespace Duskvane::UI
