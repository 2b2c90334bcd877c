/*
 * Creates, marks, configures and destroys the nodes that the presentation generates.
 * CreateMeshObject picks the scene, marks the new node, then attaches the mesh and a configured
 * renderer. The mark is given only outside play mode and IsGeneratedRoot requires it, so a
 * matching name alone is not enough.
 */
#include "Presentation/RenderSetup.h"

#include "Contracts/Errors.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"

namespace Duskvane::Presentation
{

bool RenderSetup::IsGeneratedRoot(const Platform::SceneNode* obj) noexcept
{
    if (obj == nullptr || !obj->Generated())
    {
        return false;
    }
    const std::string& name = obj->Name();
    return name == ReliefName || name == TableOverlayName || name == EffectsName || name == TopOverlayName;
}

Platform::SceneNode* RenderSetup::CreateMeshObject(std::string name, Platform::SceneNode* parent,
                                                   Platform::Mesh* mesh, Platform::Material* material,
                                                   Platform::MeshRenderer*& renderer)
{
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    if (scene == nullptr)
    {
        // Raised before a node exists, so a failed call leaves the scene and the caller's renderer
        // pointer untouched.
        throw InvalidOperationError("a mesh object needs a parent or an active scene");
    }
    Platform::SceneNode* node = MarkGenerated(scene->CreateNode(std::move(name), parent));
    node->AddComponent<Platform::MeshFilter>(mesh);
    renderer = node->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    ConfigureRenderer(*renderer, false);
    return node;
}

void RenderSetup::ConfigureRenderer(Platform::Renderer& renderer, bool dynamicOverlay) noexcept
{
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetLightProbes(false);
    renderer.SetReflectionProbes(false);
    renderer.SetDynamicOcclusion(false);
    // Without dynamicOverlay the motion vector setting stays as it was; it is not switched on.
    if (dynamicOverlay)
    {
        renderer.SetMotionVectors(false);
    }
}

void RenderSetup::DestroySafe(Platform::SceneNode* obj)
{
    if (obj == nullptr)
    {
        return;
    }
    obj->GetScene().Destroy(obj);
}

} // namespace Duskvane::Presentation
