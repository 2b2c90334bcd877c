/*
 * Loads the process-wide cameo atlas on first use and builds the single material that draws from
 * it. Shared creates the object and fills it from resources; SharedMaterial takes the texture from
 * Shared, checks the shader and caches its answer, even a null one. Apply uses none of that cached
 * state and passes one key's values to a renderer through a property block. ResetShared clears the
 * three statics together, so the next call starts afresh.
 */
#include "UI/CameoAtlas.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "UI/UiLighting.h"
#include "UI/UiMaterials.h"

#include <exception>

namespace Duskvane::UI
{

std::unique_ptr<CameoAtlas> CameoAtlas::s_shared;
std::unique_ptr<Platform::Material> CameoAtlas::s_material;
bool CameoAtlas::s_materialTried = false;

// --- Building -----------------------------------------------------------------------------------------

CameoAtlas& CameoAtlas::Shared()
{
    if (!s_shared)
    {
        // The object is stored before loading, so a failed load still leaves an atlas here and
        // later calls return it without another attempt.
        s_shared = std::make_unique<CameoAtlas>();
        s_shared->LoadFromResources();
    }
    return *s_shared;
}

void CameoAtlas::LoadFromResources()
{
    try
    {
        Platform::Texture2D* texture = Platform::RenderResources::LoadTexture(Resource);
        std::shared_ptr<const Platform::TextResource> text =
            Platform::Resources::Default()->LoadText(Resource);
        if (texture == nullptr || text == nullptr)
        {
            _problem = "Resources/UiCameos/cameos.png/.json not found";
        }
        else
        {
            std::string error;
            if (Parse(text->Text(), texture->Width(), texture->Height(), error))
            {
                // The texture is kept only once the index has parsed, so Available() stays false
                // for an image without a readable index.
                _texture = texture;
            }
            else
            {
                _problem = std::move(error);
            }
        }
    }
    catch (const std::exception& e)
    {
        _problem = std::string("exception: ") + e.what();
    }
    // Skipped entries are reported only when there is no problem; a failed load gives its reason
    // alone.
    if (_problem)
    {
        Platform::Log::Info("[Duskvane.UI] Cameo atlas unavailable (" + *_problem +
                            "); cameo keys show glyphs instead.");
    }
    else if (_skipped > 0)
    {
        Platform::Log::Warning("[Duskvane.UI] cameos.json: " + std::to_string(_skipped) +
                               " invalid entries ignored.");
    }
}

// --- Material --------------------------------------------------------------------------------------------

Platform::Material* CameoAtlas::SharedMaterial()
{
    // The flag, not the pointer, marks the decision as made, because null is a valid final answer.
    if (s_materialTried)
    {
        return s_material.get();
    }
    CameoAtlas& atlas = Shared();
    if (!atlas.Available())
    {
        // Decided for good: the atlas is never loaded again.
        s_materialTried = true;
        return nullptr;
    }
    // Set before the shader check, so an unusable shader is warned about once and not on every
    // call.
    s_materialTried = true;
    if (!Platform::ShaderLibrary::IsUsable(ShaderName))
    {
        Platform::Log::Warning(
            "[Duskvane.UI] Shader 'Duskvane/UiCameo' is not available in this build; cameo "
            "keys show glyphs.");
        return nullptr;
    }
    s_material = std::make_unique<Platform::Material>(Platform::ShaderLibrary::Find(ShaderName),
                                                      std::string(MaterialName));
    s_material->SetRenderQueue(MaterialQueue);
    s_material->SetInstancingEnabled(true);
    s_material->SetTexture(CameoMapId, atlas.Texture());
    s_material->SetColor(UiMaterials::BaseColorId, Platform::Color{1.0f, 1.0f, 1.0f, 1.0f});
    s_material->SetVector(UiMaterials::KeyLightDirId, UiLighting::RailKeyLight);
    return s_material.get();
}

void CameoAtlas::Apply(Platform::Renderer* renderer, Platform::PropertyBlock* block, Platform::Color shell,
                       Platform::Color plate, Platform::Color emission, Platform::Vector4 portraitRect,
                       Platform::Vector4 plateRect, Platform::Color teamColor, float saturation)
{
    if (renderer == nullptr || block == nullptr)
    {
        return;
    }
    // Clearing first keeps values left from the block's previous use from reaching this key.
    block->Clear();
    block->SetColor(UiMaterials::BaseColorId, shell);
    block->SetColor(UiMaterials::AccentColorId, plate);
    block->SetColor(UiMaterials::EmissionId, emission);
    block->SetVector(CameoRectId, portraitRect);
    block->SetVector(PlateRectId, plateRect);
    block->SetColor(TeamColorId, teamColor);
    block->SetFloat(SaturationId, saturation);
    renderer->SetPropertyBlock(*block);
}

// Pointers from SharedMaterial and references from Shared dangle after this, so callers must fetch
// them again. The flag must be cleared too, or SharedMaterial would keep answering null.
void CameoAtlas::ResetShared()
{
    s_shared.reset();
    s_material.reset();
    s_materialTried = false;
}

} // namespace Duskvane::UI
