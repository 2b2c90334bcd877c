/*
 * Makes the table UI's materials on demand, keeps them in one process-wide state and hands out raw
 * pointers to them. The lit pair tries a single shader and falls back to the ceramic material,
 * while the plain ones walk a shader chain and end in null when nothing in it is usable. Failures
 * are remembered beside the slots, so later calls return at once and log nothing more. Colours
 * that differ between renderers go through property blocks, which leave the shared materials
 * untouched. Reset empties the state, after which the next request looks up its shader afresh.
 */
#include "UI/UiMaterials.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Presentation/RenderSetup.h"
#include "UI/UiLighting.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::UI
{
namespace
{

using Platform::Color;
using Platform::Material;
using ShaderPtr = std::shared_ptr<const Platform::Shader>;

// The process's shared materials. A missing flag stops a chain from being looked up again once
// it came back empty.
struct SharedState
{
    std::unique_ptr<Material> ceramic;
    std::unique_ptr<Material> flat;
    std::unique_ptr<Material> glow;
    std::unique_ptr<Material> lit;
    std::unique_ptr<Material> litCard;
    std::unique_ptr<Platform::Texture2D> ramp;
    bool ceramicMissing = false;
    bool flatMissing = false;
    bool glowMissing = false;
    // One flag serves both lit and litCard, as they use the same shader: a failed attempt for
    // either stops the other from trying and warning again.
    bool litMissing = false;
};

SharedState& State()
{
    static SharedState state;
    return state;
}

const int32_t SmoothnessId = Platform::ShaderProperty::ToId("_Smoothness");
const int32_t MetallicId = Platform::ShaderProperty::ToId("_Metallic");
const int32_t SurfaceId = Platform::ShaderProperty::ToId("_Surface");
const int32_t BlendId = Platform::ShaderProperty::ToId("_Blend");
const int32_t SrcBlendId = Platform::ShaderProperty::ToId("_SrcBlend");
const int32_t DstBlendId = Platform::ShaderProperty::ToId("_DstBlend");
const int32_t SrcBlendAlphaId = Platform::ShaderProperty::ToId("_SrcBlendAlpha");
const int32_t DstBlendAlphaId = Platform::ShaderProperty::ToId("_DstBlendAlpha");
const int32_t ZWriteId = Platform::ShaderProperty::ToId("_ZWrite");

// A lookup that finds nothing and a shader that reports itself unsupported count the same, so a
// chain moves on past either.
bool Usable(const ShaderPtr& shader)
{
    return shader && shader->IsSupported();
}

// Asks the shader the chain settled on, so the queue follows the fallback in use and not the first
// choice.
bool IsSprite(const Material& material)
{
    return material.Shader()->Name() == Platform::ShaderLibrary::SpriteShaderName;
}

// The slot's material, made on first use on the first usable shader of the chain with both
// colour names white and then finished by setUp; null for good (after the chain's one log line)
// when no shader of the chain is usable.
Material* FromChain(std::unique_ptr<Material>& slot, bool& missing, std::span<const std::string_view> chain,
                    std::string_view name, void (*setUp)(Material&))
{
    // Flat and glow walk the same shaders but keep separate flags, so when neither shader is
    // usable each of the two logs its own error.
    if (slot || missing)
    {
        return slot.get();
    }
    ShaderPtr shader = UiMaterials::FindFirst(chain);
    missing = shader == nullptr;
    if (missing)
    {
        return nullptr;
    }
    slot = std::make_unique<Material>(std::move(shader), std::string(name));
    slot->SetColor(UiMaterials::BaseColorId, Color::White());
    slot->SetColor(UiMaterials::ColorId, Color::White());
    setUp(*slot);
    return slot.get();
}

// For settings that only some shaders of a chain declare, such as smoothness, which means nothing
// to an unlit fallback.
void SetWhereDeclared(Material& material, int32_t id, float value)
{
    if (material.HasProperty(id))
    {
        material.SetFloat(id, value);
    }
}

// The key light is stored in the material and is not part of the block TintLit fills, which is why
// rail and cards need a material each.
std::unique_ptr<Material> CreateLit(std::string_view name, Platform::Vector4 keyLight)
{
    SharedState& state = State();
    ShaderPtr shader = Platform::ShaderLibrary::Find(UiMaterials::LitShaderName);
    if (!Usable(shader))
    {
        state.litMissing = true;
        Platform::Log::Warning("[Duskvane.UI] Shader '" + std::string(UiMaterials::LitShaderName) +
                               "' is not available in this build; the table UI falls back to plain ceramic "
                               "(no icon plates, brass or glow from within).");
        return nullptr;
    }
    auto material = std::make_unique<Material>(std::move(shader), std::string(name));
    material->SetRenderQueue(UiMaterials::CeramicQueue);
    material->SetColor(UiMaterials::BaseColorId, Color::White());
    material->SetColor(UiMaterials::MetalColorId, UiPalette::Brass);
    material->SetVector(UiMaterials::KeyLightDirId, keyLight);
    material->SetInstancingEnabled(true);
    return material;
}

// The lit material in the slot, made while the lit shader is not known to be missing; else
// the ceramic material.
Material* LitOrCeramic(std::unique_ptr<Material>& slot, std::string_view name, Platform::Vector4 keyLight)
{
    SharedState& state = State();
    if (!slot && !state.litMissing)
    {
        slot = CreateLit(name, keyLight);
    }
    // The fallback is returned but not stored in the slot, so HasLitShader can still tell the two
    // apart. It can itself be null when the ceramic chain fails too.
    return slot ? slot.get() : UiMaterials::Ceramic();
}

// Blends by the source alpha and leaves depth alone, on shaders that can be switched to it.
void MakeTransparent(Material& material)
{
    // This one property stands for the whole group: a shader without it keeps its own blending,
    // and with it the settings below are written without further checks.
    if (!material.HasProperty(SurfaceId))
    {
        return;
    }
    material.SetFloat(SurfaceId, 1.0f);
    material.SetFloat(BlendId, 0.0f);
    material.SetFloat(SrcBlendId, 5.0f);
    material.SetFloat(DstBlendId, 10.0f);
    material.SetFloat(SrcBlendAlphaId, 1.0f);
    material.SetFloat(DstBlendAlphaId, 10.0f);
    material.SetFloat(ZWriteId, 0.0f);
    material.SetFloat(Presentation::RenderSetup::CullId, 0.0f);
    material.EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
    material.SetTag("RenderType", "Transparent");
}

} // namespace

Material* UiMaterials::Lit()
{
    return LitOrCeramic(State().lit, LitName, UiLighting::RailKeyLight);
}

Material* UiMaterials::LitCard()
{
    return LitOrCeramic(State().litCard, LitCardName, UiLighting::WallKeyLight);
}

bool UiMaterials::HasLitShader()
{
    // Called to fill the slot on first use. Its result cannot answer the question, since the
    // ceramic fallback is usually non-null as well.
    Lit();
    return State().lit != nullptr;
}

Material* UiMaterials::Ceramic()
{
    SharedState& state = State();
    return FromChain(state.ceramic, state.ceramicMissing, CeramicChain, CeramicName,
                     [](Material& material)
                     {
                         // With sprite fallbacks the queues 2940, 2945 and 2950 keep the order
                         // ceramic, flat, glow that 2000, 2010 and 2950 give otherwise.
                         material.SetRenderQueue(IsSprite(material) ? CeramicSpriteQueue : CeramicQueue);
                         SetWhereDeclared(material, SmoothnessId, 0.2f);
                         SetWhereDeclared(material, MetallicId, 0.0f);
                         material.SetInstancingEnabled(true);
                     });
}

Material* UiMaterials::Flat()
{
    SharedState& state = State();
    return FromChain(state.flat, state.flatMissing, FlatChain, FlatName,
                     [](Material& material)
                     {
                         material.SetRenderQueue(IsSprite(material) ? FlatSpriteQueue : FlatQueue);
                         SetWhereDeclared(material, Presentation::RenderSetup::CullId, 0.0f);
                         material.SetInstancingEnabled(true);
                     });
}

Material* UiMaterials::Glow()
{
    SharedState& state = State();
    return FromChain(state.glow, state.glowMissing, GlowChain, GlowName,
                     [](Material& material)
                     {
                         // GlowRamp fills a slot of its own, so calling it while the glow material
                         // is being set up does not re-enter FromChain.
                         material.SetTexture(BaseMapId, GlowRamp());
                         material.SetTexture(MainTexId, GlowRamp());
                         MakeTransparent(material);
                         material.SetRenderQueue(GlowQueue);
                     });
}

Platform::Texture2D* UiMaterials::GlowRamp()
{
    SharedState& state = State();
    if (state.ramp)
    {
        return state.ramp.get();
    }
    auto ramp =
        std::make_unique<Platform::Texture2D>(GlowRampWidth, GlowRampHeight, Platform::TextureFormat::RGBA32,
                                              false, true, std::string(GlowRampName));
    // Clamping keeps bilinear filtering at u = 1 from mixing the transparent last column with the
    // opaque first one, which would show as a faint line on the fading edge.
    ramp->SetWrap(Platform::TextureWrap::Clamp);
    ramp->SetFilter(Platform::TextureFilter::Bilinear);
    std::vector<Platform::Color32> texels(static_cast<std::size_t>(GlowRampWidth * GlowRampHeight));
    for (int32_t x = 0; x < GlowRampWidth; ++x)
    {
        // Dividing by the width less one puts the first column at u = 0 and the last at u = 1.
        // Column 13 lies at 13/63, about 0.206, and so is still fully opaque.
        const float u = static_cast<float>(x) / static_cast<float>(GlowRampWidth - 1);
        // Ties to even, like every byte the UI quantises.
        const auto alpha = static_cast<uint8_t>(std::nearbyint(GlowFalloff(u) * 255.0f));
        // Each row repeats the same alpha, so the v coordinate has no effect on the look.
        for (int32_t y = 0; y < GlowRampHeight; ++y)
        {
            texels[static_cast<std::size_t>(y * GlowRampWidth + x)] = {255, 255, 255, alpha};
        }
    }
    ramp->SetPixelData(std::span<const Platform::Color32>(texels));
    ramp->Apply(false, true);
    state.ramp = std::move(ramp);
    return state.ramp.get();
}

void UiMaterials::Tint(Platform::Renderer* renderer, Platform::PropertyBlock& block, Color color)
{
    if (renderer == nullptr)
    {
        return;
    }
    // Drops what an earlier use left in the block, such as the accent and emission of a TintLit
    // call.
    block.Clear();
    block.SetColor(BaseColorId, color);
    block.SetColor(ColorId, color);
    renderer->SetPropertyBlock(block);
}

void UiMaterials::TintLit(Platform::Renderer* renderer, Platform::PropertyBlock& block, Color shell,
                          Color accent, Color emission)
{
    if (renderer == nullptr)
    {
        return;
    }
    block.Clear();
    block.SetColor(BaseColorId, shell);
    // BaseColorId keeps the shell's own alpha, while a shader that reads ColorId sees the same
    // colour fully opaque.
    block.SetColor(ColorId, UiPalette::WithAlpha(shell, 1.0f));
    block.SetColor(AccentColorId, accent);
    block.SetColor(EmissionId, emission);
    renderer->SetPropertyBlock(block);
}

void UiMaterials::Configure(Platform::Renderer* renderer) noexcept
{
    if (renderer != nullptr)
    {
        Presentation::RenderSetup::ConfigureRenderer(*renderer, true);
    }
}

float UiMaterials::GlowFalloff(float u) noexcept
{
    u = std::clamp(u, 0.0f, 1.0f);
    if (u <= 0.22f)
    {
        return 1.0f;
    }
    // Here a falls from 1 at u = 0.22 to 0 at u = 1, so the curve joins the plateau without a
    // jump. For u = 0.61, a is 0.5 and the result is 0.7 x 0.25 x 2 = 0.35, which the ramp stores
    // as 89.
    const float a = 1.0f - (u - 0.22f) / 0.78f;
    return (0.4f + 0.6f * a) * a * a * (3.0f - 2.0f * a);
}

std::shared_ptr<const Platform::Shader> UiMaterials::FindFirst(std::span<const std::string_view> names)
{
    // Both log messages below read names.front(), which an empty span does not have.
    if (names.empty())
    {
        return nullptr;
    }
    for (const std::string_view name : names)
    {
        // Nothing is cached here: a direct caller repeats the search and its log line on each
        // call, and only FromChain's flags prevent that for the shared materials.
        ShaderPtr shader = Platform::ShaderLibrary::Find(name);
        if (!Usable(shader))
        {
            continue;
        }
        if (name != names.front())
        {
            Platform::Log::Warning("[Duskvane.UI] Shader '" + std::string(names.front()) +
                                   "' is not available in this build; using '" + std::string(name) + "'.");
        }
        return shader;
    }
    Platform::Log::Error("[Duskvane.UI] None of the table-UI shaders are available (first choice '" +
                         std::string(names.front()) +
                         "'). Add the render pipeline's unlit and simple lit shaders to the build's "
                         "always-included shaders.");
    return nullptr;
}

void UiMaterials::Reset()
{
    // Pointers handed out earlier dangle after this, so renderers must be given newly requested
    // materials.
    State() = SharedState{};
}

} // namespace Duskvane::UI
