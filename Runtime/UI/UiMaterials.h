#pragma once
// The handful of materials every table-UI view draws with (lit, lit card, ceramic, flat,
// glow), made once per process on first use and shared by every renderer; each renderer is
// tinted through its own property block, never by copying a material. Each plain material
// takes the first usable shader of a fallback chain, so a build that lacks a shader still
// shows the UI in a plainer look. The materials and the glow ramp are never destroyed by the
// views that use them. Main thread only.

#include "Platform/Math/Color.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class PropertyBlock;
class Renderer;
class Shader;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class UiMaterials
{
public:
    UiMaterials() = delete;

    // --- Shader property ids -------------------------------------------------------------------
    static inline const int32_t BaseColorId = Platform::ShaderProperty::ToId("_BaseColor");
    static inline const int32_t ColorId = Platform::ShaderProperty::ToId("_Color");
    static inline const int32_t FaceColorId = Platform::ShaderProperty::ToId("_FaceColor");
    static inline const int32_t AccentColorId = Platform::ShaderProperty::ToId("_AccentColor");
    static inline const int32_t EmissionId = Platform::ShaderProperty::ToId("_Emission");
    static inline const int32_t MetalColorId = Platform::ShaderProperty::ToId("_MetalColor");
    static inline const int32_t KeyLightDirId = Platform::ShaderProperty::ToId("_KeyLightDir");
    static inline const int32_t BaseMapId = Platform::ShaderProperty::ToId("_BaseMap");
    static inline const int32_t MainTexId = Platform::ShaderProperty::ToId("_MainTex");

    // --- Shaders, queues and names ---------------------------------------------------------------
    static constexpr std::string_view LitShaderName = "Duskvane/UiLit";
    static constexpr int32_t CeramicQueue = 2000;
    static constexpr int32_t FlatQueue = 2010;
    static constexpr int32_t GlowQueue = 2950;
    // On the default sprite shader the opaque materials draw with the blended ones.
    static constexpr int32_t CeramicSpriteQueue = 2940;
    static constexpr int32_t FlatSpriteQueue = 2945;
    // The plain materials' shaders, best first.
    static constexpr std::array<std::string_view, 4> CeramicChain{
        Platform::ShaderLibrary::SimpleLitShaderName, Platform::ShaderLibrary::LitShaderName,
        Platform::ShaderLibrary::UnlitShaderName, Platform::ShaderLibrary::SpriteShaderName};
    static constexpr std::array<std::string_view, 2> FlatChain{Platform::ShaderLibrary::UnlitShaderName,
                                                               Platform::ShaderLibrary::SpriteShaderName};
    static constexpr std::array<std::string_view, 2> GlowChain = FlatChain;
    static constexpr std::string_view LitName = "Duskvane.UI.Lit";
    static constexpr std::string_view LitCardName = "Duskvane.UI.LitCard";
    static constexpr std::string_view CeramicName = "Duskvane.UI.Ceramic";
    static constexpr std::string_view FlatName = "Duskvane.UI.Flat";
    static constexpr std::string_view GlowName = "Duskvane.UI.Glow";
    static constexpr std::string_view GlowRampName = "Duskvane.UI.GlowRamp";
    static constexpr int32_t GlowRampWidth = 64;
    static constexpr int32_t GlowRampHeight = 4;

    // --- The shared materials (never destroy them) ----------------------------------------------
    // The lit materials, lit from the rail's and from the cards' key light; Ceramic() when the
    // lit shader is unusable.
    static Platform::Material* Lit();
    static Platform::Material* LitCard();
    // Lit() is the lit material itself and not the ceramic fallback: keys get icon plates.
    static bool HasLitShader();
    // Null when no shader of the chain is usable; the views then leave their renderers off.
    static Platform::Material* Ceramic();
    static Platform::Material* Flat();
    static Platform::Material* Glow();
    // White, with the alpha of each column from GlowFalloff; made on first use.
    static Platform::Texture2D* GlowRamp();

    // --- Per-renderer looks --------------------------------------------------------------------------
    // Refill the caller's reusable block with the colours and apply it; a null renderer is ignored.
    static void Tint(Platform::Renderer* renderer, Platform::PropertyBlock& block, Platform::Color color);
    static void TintLit(Platform::Renderer* renderer, Platform::PropertyBlock& block, Platform::Color shell,
                        Platform::Color accent, Platform::Color emission);
    // No shadows, probes, motion vectors or dynamic occlusion for a UI renderer; null is ignored.
    static void Configure(Platform::Renderer* renderer) noexcept;

    // --- Helpers ---------------------------------------------------------------------------------------
    // Opacity across a glow band: 1 on the bright edge (u = 0) through u = 0.22, easing to 0 at
    // the fading edge (u = 1); u is clamped to 0..1.
    static float GlowFalloff(float u) noexcept;
    // The first usable shader of the chain, with one warning when it is not the first, or one
    // error and null when none is.
    static std::shared_ptr<const Platform::Shader> FindFirst(std::span<const std::string_view> names);

    // --- Test hook -----------------------------------------------------------------------------------
    // Destroys the shared materials and the ramp and forgets which shaders were missing, so a
    // test can try another set of shaders. The program never calls it.
    static void Reset();
};

} // namespace Duskvane::UI
