/*
 * Owns the materials the board is drawn with. The constructor picks the shaders and makes the
 * fixed materials; piece, burnt and blob shadow materials are made on first request and then
 * reused. SetReliefScales and SetFrame push shared values into existing materials and remember
 * them, so that later ones start with the same values. One flag, _usingFallback, decides which
 * properties are written, so it must be settled before any material is made. Callers get raw
 * pointers, while ownership stays here until Destroy.
 */
#include "Presentation/PresentationMaterials.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Log.h"
#include "Presentation/Palette.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/RenderSetup.h"

namespace Duskvane::Presentation
{

using Platform::Material;

// Names are resolved to ids once, during static initialisation, so the setters work with integers.
const int32_t PresentationMaterials::BurntId = Platform::ShaderProperty::ToId("_Burnt");
const int32_t PresentationMaterials::InteriorCutId = Platform::ShaderProperty::ToId("_InteriorCut");
const int32_t PresentationMaterials::InteriorBandId = Platform::ShaderProperty::ToId("_InteriorBand");
const int32_t PresentationMaterials::InteriorId = Platform::ShaderProperty::ToId("_Interior");
const int32_t PresentationMaterials::PivotRiseId = Platform::ShaderProperty::ToId("_DvPivotRise");
const int32_t PresentationMaterials::ProjectId = Platform::ShaderProperty::ToId("_DvProject");
const int32_t PresentationMaterials::LayerId = Platform::ShaderProperty::ToId("_DvLayer");

namespace
{

constexpr float EffectsLayer = 6.0f;
constexpr float ReliefAmbient = 0.42f;
// A starting reservation, not a limit; the containers grow past it.
constexpr int32_t PieceCapacity = 24;

} // namespace

PresentationMaterials::PresentationMaterials(ShaderPtr reliefOverride, ShaderPtr overlayOverride)
{
    _pieces.reserve(PieceCapacity);
    _piecesByKey.reserve(PieceCapacity);
    _pieceIsProp.reserve(PieceCapacity);

    // An override that is null or unsupported is passed over in favour of the shader library.
    ShaderPtr relief = Usable(reliefOverride) ? reliefOverride : Platform::ShaderLibrary::Find(RenderSetup::ReliefShaderName);
    ShaderPtr overlay =
        Usable(overlayOverride) ? overlayOverride : Platform::ShaderLibrary::Find(RenderSetup::OverlayShaderName);
    // One unusable shader switches both to the fallbacks, so a single flag can describe the whole
    // set.
    _usingFallback = !(Usable(relief) && Usable(overlay));
    if (_usingFallback)
    {
        Platform::Log::Error("[Duskvane.Presentation] Shaders '" + std::string(RenderSetup::ReliefShaderName) + "' / '" +
                             std::string(RenderSetup::OverlayShaderName) +
                             "' are unavailable or failed to compile; falling back to '" +
                             std::string(RenderSetup::FallbackLitShaderName) + "' / '" +
                             std::string(RenderSetup::FallbackUnlitShaderName) +
                             "' (no vertex colours, no finger fade, overlays depth-tested).");
        // Relief prefers the lit fallback and overlay the unlit one, but each accepts the other,
        // so a build with just one of them still draws.
        relief = FirstUsable(RenderSetup::FallbackLitShaderName, RenderSetup::FallbackUnlitShaderName);
        overlay = FirstUsable(RenderSetup::FallbackUnlitShaderName, RenderSetup::FallbackLitShaderName);
        // Null here means that neither name gave a usable shader. No material exists yet, so
        // throwing leaves nothing to release.
        if (relief == nullptr || overlay == nullptr)
        {
            throw InvalidOperationError(
                "[Duskvane.Presentation] No usable shader for the board: the program's shaders are unsupported on "
                "this device and the pipeline's shaders '" +
                std::string(RenderSetup::FallbackLitShaderName) + "' and '" +
                std::string(RenderSetup::FallbackUnlitShaderName) +
                "' are not in the build. Include both among the shaders that every build contains.");
        }
    }

    // Kept because MiniatureBurnt makes its material long after the constructor has returned.
    _reliefShader = relief;
    _scenery = Relief(relief, "Duskvane.Scenery", RenderSetup::SceneryQueue, Palette::Ground);
    _miniature = Relief(relief, "Duskvane.Miniature", RenderSetup::MiniatureQueue, Palette::Ceramic);
    _miniatureFlash = Relief(relief, "Duskvane.MiniatureFlash", RenderSetup::MiniatureQueue, Palette::White);
    _miniature->SetFloat(PivotRiseId, 1.0f);
    _miniatureFlash->SetFloat(PivotRiseId, 1.0f);
    // Under the fallback the flash shows only through its white tint, as no emission is set.
    if (!_usingFallback)
    {
        _miniatureFlash->SetColor(RenderSetup::EmissionId, FlashEmission);
    }
    // The table and top overlays pass the depth test everywhere and write no depth, so their
    // render queues decide what covers what. Effects are tested against depth and write it.
    _tableOverlay = Overlay(overlay, "Duskvane.TableOverlay", RenderSetup::TableOverlayQueue, CompareAlways, false);
    _effects = Overlay(overlay, "Duskvane.Effects", RenderSetup::EffectsQueue, CompareLessEqual, true);
    _topOverlay = Overlay(overlay, "Duskvane.TopOverlay", RenderSetup::TopOverlayQueue, CompareAlways, false);
    // Has to follow Overlay(), which sets this property to 0 on each material it makes.
    _effects->SetFloat(ProjectId, 1.0f);
    _effects->SetFloat(LayerId, EffectsLayer);
}

PresentationMaterials::~PresentationMaterials()
{
    Destroy();
}

bool PresentationMaterials::Usable(const ShaderPtr& shader)
{
    return shader != nullptr && shader->IsSupported();
}

// Tries the names in order and returns null when neither is usable, leaving it to the caller to
// decide whether that is fatal.
PresentationMaterials::ShaderPtr PresentationMaterials::FirstUsable(std::string_view first, std::string_view second)
{
    if (ShaderPtr shader = Platform::ShaderLibrary::Find(first); Usable(shader))
    {
        return shader;
    }
    if (ShaderPtr shader = Platform::ShaderLibrary::Find(second); Usable(shader))
    {
        return shader;
    }
    return nullptr;
}

std::unique_ptr<Material> PresentationMaterials::Relief(const ShaderPtr& shader, std::string name, int32_t queue,
                                                        Platform::Color fallbackTint) const
{
    auto material = std::make_unique<Material>(shader, std::move(name));
    RenderSetup::MarkGenerated(material.get());
    material->SetRenderQueue(queue);
    material->SetInstancingEnabled(true);
    // The tint stands in for the vertex colours that the fallback shader lacks. With the program's
    // own shader the base colour is white, so it does not alter them.
    material->SetColor(RenderSetup::BaseColorId, _usingFallback ? fallbackTint : Platform::Color::White());
    // These properties are written only for the relief shader; a fallback material keeps its own
    // defaults.
    if (!_usingFallback)
    {
        material->SetColor(RenderSetup::EmissionId, Platform::Color::Black());
        material->SetFloat(RenderSetup::ReliefScaleId, 1.0f);
        material->SetVector(RenderSetup::FingerFadeId,
                            {0.0f, 0.0f, PresentationMath::FingerFadeRadiusMeters, 0.0f});
        material->SetFloat(RenderSetup::FadeKeepId, PresentationMath::FingerFadeKeep);
        material->SetFloat(RenderSetup::AmbientId, ReliefAmbient);
        material->SetFloat(RenderSetup::CullId, CullBack);
    }
    return material;
}

std::unique_ptr<Material> PresentationMaterials::Overlay(const ShaderPtr& shader, std::string name, int32_t queue,
                                                         float zTest, bool zWrite) const
{
    auto material = std::make_unique<Material>(shader, std::move(name));
    RenderSetup::MarkGenerated(material.get());
    material->SetRenderQueue(queue);
    material->SetColor(RenderSetup::BaseColorId, Platform::Color::White());
    material->SetFloat(RenderSetup::CullId, CullOff);
    material->SetFloat(RenderSetup::ZWriteId, zWrite ? 1.0f : 0.0f);
    // The depth comparison is not set under the fallback, so overlays there are depth-tested, as
    // the constructor's log message says.
    if (!_usingFallback)
    {
        material->SetFloat(RenderSetup::ZTestId, zTest);
    }
    material->SetFloat(ProjectId, 0.0f);
    return material;
}

bool PresentationMaterials::SupportsPieces()
{
    // The flag is set apart from the pointer so that a failed lookup is remembered too and not
    // repeated on each call.
    if (!_pieceShaderLooked)
    {
        _pieceShaderLooked = true;
        _pieceShader = Platform::ShaderLibrary::Find(RenderSetup::PieceShaderName);
    }
    return !_usingFallback && Usable(_pieceShader);
}

// The cache goes by key alone. A second call with the same key returns the first material whatever
// textures or flags it passes, so variants such as flash or prop need keys of their own.
Material* PresentationMaterials::Piece(const std::string& key, Platform::Texture2D* albedo,
                                       Platform::Texture2D* normal, Platform::Texture2D* mask, bool flash, bool prop)
{
    if (const auto found = _piecesByKey.find(key); found != _piecesByKey.end() && found->second != nullptr)
    {
        return found->second;
    }
    // Makes sure the shader has been looked up. Whether it is usable is for the caller to learn
    // from SupportsPieces() beforehand.
    if (!_pieceShaderLooked)
    {
        SupportsPieces();
    }
    auto material = std::make_unique<Material>(_pieceShader, "Duskvane.Piece." + key);
    RenderSetup::MarkGenerated(material.get());
    material->SetRenderQueue(RenderSetup::MiniatureQueue);
    material->SetTexture(RenderSetup::BaseMapId, albedo);
    // A missing normal or mask map leaves the shader's default texture in place.
    if (normal != nullptr)
    {
        material->SetTexture(RenderSetup::NormalMapId, normal);
    }
    if (mask != nullptr)
    {
        material->SetTexture(RenderSetup::MaskMapId, mask);
    }
    if (flash)
    {
        material->SetColor(RenderSetup::EmissionId, FlashEmission);
    }
    material->SetFloat(ProjectId, 1.0f);
    material->SetFloat(PivotRiseId, 1.0f);
    // A piece made in the middle of a game starts with the latest scale and light, and so matches
    // its neighbours before the next SetFrame.
    material->SetFloat(RenderSetup::ReliefScaleId, prop ? _sceneryNormalScale : _miniatureNormalScale);
    material->SetVector(RenderSetup::KeyLightDirId, _keyLight);
    // The raw pointer stays valid when the vector grows, because only the owning pointers move and
    // not the materials.
    Material* raw = material.get();
    _pieces.push_back(std::move(material));
    // Must be pushed together with the material: SetReliefScales pairs the two containers by
    // index.
    _pieceIsProp.push_back(prop);
    _piecesByKey[key] = raw;
    return raw;
}

Material* PresentationMaterials::PieceBurnt(const std::string& key, Platform::Texture2D* albedo,
                                            Platform::Texture2D* normal, Platform::Texture2D* mask, bool building)
{
    // The suffix keeps the burnt variant apart from the intact one: key "hull" is stored as
    // "hull.burnt".
    const std::string burntKey = key + ".burnt";
    const auto found = _piecesByKey.find(burntKey);
    // Checked before calling Piece, which inserts the entry and would make every material look as
    // if it had existed.
    const bool existed = found != _piecesByKey.end() && found->second != nullptr;
    Material* material = Piece(burntKey, albedo, normal, mask, false, false);
    if (!existed)
    {
        material->SetFloat(BurntId, 1.0f);
        // Culling is turned off so that the inner faces of a burnt building are drawn as well.
        // This is decided when the material is made; a later call with another value changes
        // nothing.
        if (building)
        {
            material->SetFloat(RenderSetup::CullId, CullOff);
        }
    }
    return material;
}

Material* PresentationMaterials::MiniatureBurnt()
{
    if (_miniatureBurnt == nullptr)
    {
        _miniatureBurnt = Relief(_reliefShader, "Duskvane.MiniatureBurnt", RenderSetup::MiniatureQueue, BurntTint);
        // Relief() applies its tint only under the fallback and uses white otherwise, so the burnt
        // colour is set again here for both cases.
        _miniatureBurnt->SetColor(RenderSetup::BaseColorId, BurntTint);
        _miniatureBurnt->SetFloat(PivotRiseId, 1.0f);
        if (!_usingFallback)
        {
            // Catches up with the scale and light that were set before this material existed.
            _miniatureBurnt->SetFloat(RenderSetup::ReliefScaleId, _miniatureNormalScale);
            _miniatureBurnt->SetVector(RenderSetup::KeyLightDirId, _keyLight);
        }
    }
    return _miniatureBurnt.get();
}

Material* PresentationMaterials::BlobShadow()
{
    // After a failed attempt the flag makes later calls return null at once, so the warning is
    // logged once and not every frame. Destroy clears the flag.
    if (_blobShadow != nullptr || _blobShadowLooked)
    {
        return _blobShadow.get();
    }
    _blobShadowLooked = true;
    ShaderPtr shader = Platform::ShaderLibrary::Find(BlobShadowShaderName);
    if (_usingFallback || !Usable(shader))
    {
        Platform::Log::Warning("[Duskvane.Presentation] '" + std::string(BlobShadowShaderName) +
                               "' is unavailable; no blob shadows.");
        return nullptr;
    }
    _blobShadow = std::make_unique<Material>(shader, "Duskvane.BlobShadow");
    RenderSetup::MarkGenerated(_blobShadow.get());
    _blobShadow->SetRenderQueue(BlobShadowQueue);
    _blobShadow->SetInstancingEnabled(true);
    _blobShadow->SetFloat(ProjectId, 1.0f);
    _blobShadow->SetFloat(PivotRiseId, 1.0f);
    _blobShadow->SetFloat(LayerId, EffectsLayer);
    return _blobShadow.get();
}

// Appends without clearing the vector. The pointers are borrowed, and the fixed materials made in
// the constructor are not among them.
void PresentationMaterials::CollectPieces(std::vector<Material*>& into) const
{
    for (const auto& piece : _pieces)
    {
        into.push_back(piece.get());
    }
    if (_miniatureBurnt != nullptr)
    {
        into.push_back(_miniatureBurnt.get());
    }
    if (_blobShadow != nullptr)
    {
        into.push_back(_blobShadow.get());
    }
}

void PresentationMaterials::SetReliefScales(float sceneryNormalScale, float miniatureNormalScale)
{
    // The fallback materials have no relief scale to set, so the values are not stored either.
    if (_usingFallback)
    {
        return;
    }
    _scenery->SetFloat(RenderSetup::ReliefScaleId, sceneryNormalScale);
    _miniature->SetFloat(RenderSetup::ReliefScaleId, miniatureNormalScale);
    _miniatureFlash->SetFloat(RenderSetup::ReliefScaleId, miniatureNormalScale);
    if (_miniatureBurnt != nullptr)
    {
        _miniatureBurnt->SetFloat(RenderSetup::ReliefScaleId, miniatureNormalScale);
    }
    // Stored for pieces and the burnt miniature, which may be made later.
    _sceneryNormalScale = sceneryNormalScale;
    _miniatureNormalScale = miniatureNormalScale;
    // Walks by index because the prop flag that selects the scale sits at the same position in the
    // other container.
    for (size_t i = 0; i < _pieces.size(); ++i)
    {
        _pieces[i]->SetFloat(RenderSetup::ReliefScaleId, _pieceIsProp[i] ? sceneryNormalScale : miniatureNormalScale);
    }
}

void PresentationMaterials::SetFrame(Platform::Vector3 keyLightWorld, Platform::Vector4 fingerFade, float fadeFloor)
{
    if (_usingFallback)
    {
        return;
    }
    // The light is a direction, so the fourth component is 0.
    const Platform::Vector4 key{keyLightWorld.x, keyLightWorld.y, keyLightWorld.z, 0.0f};
    _scenery->SetVector(RenderSetup::KeyLightDirId, key);
    _miniature->SetVector(RenderSetup::KeyLightDirId, key);
    _miniatureFlash->SetVector(RenderSetup::KeyLightDirId, key);
    if (_miniatureBurnt != nullptr)
    {
        _miniatureBurnt->SetVector(RenderSetup::KeyLightDirId, key);
    }
    for (const auto& piece : _pieces)
    {
        piece->SetVector(RenderSetup::KeyLightDirId, key);
    }
    _keyLight = key;
    // Only the scenery receives the per-frame finger fade; miniatures and pieces keep the fade
    // values they were made with.
    _scenery->SetVector(RenderSetup::FingerFadeId, fingerFade);
    _scenery->SetFloat(RenderSetup::FadeFloorId, fadeFloor);
}

// Also run by the destructor, so it may come a second time after an explicit call. The burnt
// miniature and the blob shadow may never have been made.
void PresentationMaterials::Destroy()
{
    RenderSetup::DestroySafe(_scenery);
    RenderSetup::DestroySafe(_miniature);
    RenderSetup::DestroySafe(_miniatureFlash);
    RenderSetup::DestroySafe(_miniatureBurnt);
    RenderSetup::DestroySafe(_blobShadow);
    // Lets a later BlobShadow() call look for the shader again.
    _blobShadowLooked = false;
    for (auto& piece : _pieces)
    {
        RenderSetup::DestroySafe(piece);
    }
    _pieces.clear();
    // The map holds raw pointers into _pieces, so it has to be emptied with it; otherwise Piece
    // would hand out dangling pointers.
    _piecesByKey.clear();
    _pieceIsProp.clear();
    RenderSetup::DestroySafe(_tableOverlay);
    RenderSetup::DestroySafe(_effects);
    RenderSetup::DestroySafe(_topOverlay);
}

} // namespace Duskvane::Presentation
