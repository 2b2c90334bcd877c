/*
 * Hangs a mesh-drawing child under a parent through RenderSetup, then reads the filter back from
 * the new renderer and applies the UI's own renderer settings.
 */
#include "UI/UiObjects.h"

#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "UI/UiMaterials.h"

namespace Duskvane::UI
{

Platform::MeshRenderer* UiObjects::CreateMeshObject(std::string name, Platform::SceneNode* parent,
                                                    Platform::Mesh* mesh, Platform::Material* material,
                                                    Platform::MeshFilter*& filter)
{
    Platform::MeshRenderer* renderer = nullptr;
    Presentation::RenderSetup::CreateMeshObject(std::move(name), parent, mesh, material, renderer);
    filter = renderer->Filter();
    UiMaterials::Configure(renderer);
    // Comes after Configure, so the null-material test has the last word on whether the renderer
    // is enabled.
    renderer->SetEnabled(material != nullptr);
    return renderer;
}

} // namespace Duskvane::UI
