#pragma once
// The conventions for the scene objects, meshes and materials that the presentation generates
// at run time: render queues, the names of the presenter's root objects and of the program's
// shaders, the shader property ids, and how a generated object is marked, created, configured
// and destroyed. Everything the presentation makes passes through MarkGenerated and is
// destroyed through DestroySafe by the object that made it.

#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class Renderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class RenderSetup
{
public:
    // --- Render queues ---------------------------------------------------------------------------
    static constexpr int32_t SceneryQueue = 2000;
    static constexpr int32_t TableOverlayQueue = 2001;
    static constexpr int32_t MiniatureQueue = 2003;
    static constexpr int32_t EffectsQueue = 2004;
    static constexpr int32_t TopOverlayQueue = 3050;

    // --- Root object names -----------------------------------------------------------------------
    static constexpr std::string_view ReliefName = "Relief";
    static constexpr std::string_view TableOverlayName = "TableOverlay";
    static constexpr std::string_view EffectsName = "Effects";
    static constexpr std::string_view TopOverlayName = "TopOverlay";

    // --- Shader names ----------------------------------------------------------------------------
    static constexpr std::string_view ReliefShaderName = "Duskvane/ReliefLit";
    static constexpr std::string_view OverlayShaderName = "Duskvane/Overlay";
    static constexpr std::string_view PieceShaderName = "Duskvane/PieceLit";
    static constexpr std::string_view FallbackLitShaderName = Platform::ShaderLibrary::SimpleLitShaderName;
    static constexpr std::string_view FallbackUnlitShaderName = Platform::ShaderLibrary::UnlitShaderName;

    // --- Shader property ids (resolved once) -----------------------------------------------------
    static inline const int32_t BaseColorId = Platform::ShaderProperty::ToId("_BaseColor");
    static inline const int32_t EmissionId = Platform::ShaderProperty::ToId("_Emission");
    static inline const int32_t BaseMapId = Platform::ShaderProperty::ToId("_BaseMap");
    static inline const int32_t NormalMapId = Platform::ShaderProperty::ToId("_NormalMap");
    static inline const int32_t MaskMapId = Platform::ShaderProperty::ToId("_MaskMap");
    static inline const int32_t KeyLightDirId = Platform::ShaderProperty::ToId("_KeyLightDir");
    static inline const int32_t ReliefScaleId = Platform::ShaderProperty::ToId("_ReliefScale");
    static inline const int32_t FingerFadeId = Platform::ShaderProperty::ToId("_FingerFade");
    static inline const int32_t FadeFloorId = Platform::ShaderProperty::ToId("_FadeFloor");
    static inline const int32_t FadeKeepId = Platform::ShaderProperty::ToId("_FadeKeep");
    static inline const int32_t AmbientId = Platform::ShaderProperty::ToId("_Ambient");
    static inline const int32_t CullId = Platform::ShaderProperty::ToId("_Cull");
    static inline const int32_t ZTestId = Platform::ShaderProperty::ToId("_ZTest");
    static inline const int32_t ZWriteId = Platform::ShaderProperty::ToId("_ZWrite");

    // --- Generated objects -----------------------------------------------------------------------
    // Outside play mode (the scene being edited) gives the object the do-not-save mark; in play
    // mode does nothing. Null passes through.
    template <typename T>
    static T* MarkGenerated(T* obj) noexcept
    {
        if (obj != nullptr && !Platform::Application::IsPlaying())
        {
            obj->SetGenerated(true);
        }
        return obj;
    }
    // A root left behind by an earlier edit-mode build: marked and named like one of the
    // presenter's roots.
    static bool IsGeneratedRoot(const Platform::SceneNode* obj) noexcept;
    // A new node under parent (in the parent's scene, or the active scene for a root) with a
    // mesh filter holding mesh and a renderer drawing it with material, configured by
    // ConfigureRenderer(renderer, false).
    static Platform::SceneNode* CreateMeshObject(std::string name, Platform::SceneNode* parent, Platform::Mesh* mesh,
                                                 Platform::Material* material, Platform::MeshRenderer*& renderer);
    // Shadows, probes and dynamic occlusion off; with dynamicOverlay no motion vectors either.
    static void ConfigureRenderer(Platform::Renderer& renderer, bool dynamicOverlay) noexcept;

    // Destroyed at the end of the frame in play mode, at once otherwise; null does nothing.
    static void DestroySafe(Platform::SceneNode* obj);
    template <typename T>
    static void DestroySafe(std::unique_ptr<T>& obj)
    {
        if (obj == nullptr)
        {
            return;
        }
        Platform::Scene* scene = Platform::Scene::Active();
        if (Platform::Application::IsPlaying() && scene != nullptr)
        {
            scene->DestroyObject(std::move(obj));
        }
        obj.reset();
    }
};

} // namespace Duskvane::Presentation
