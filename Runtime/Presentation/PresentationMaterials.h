#pragma once
// Every material of the board presentation: the relief (scenery), the procedural miniatures
// with their hit-flash and burnt variants, the three overlay layers, the blob shadows and one
// material per loaded piece texture set. Finds the program's shaders by name, falls back to the
// render pipeline's plain shaders when they are missing, and keeps the per-frame shader inputs
// (key light, relief normal scales, finger fade) in step on all of its materials.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Material.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{
class Shader;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class PresentationMaterials
{
public:
    using ShaderPtr = std::shared_ptr<const Platform::Shader>;

    // Engine values of the cull and depth-compare switches.
    static constexpr float CullOff = 0.0f;
    static constexpr float CullBack = 2.0f;
    static constexpr float CompareLessEqual = 4.0f;
    static constexpr float CompareAlways = 8.0f;
    static constexpr int32_t BlobShadowQueue = 2002;
    static constexpr std::string_view BlobShadowShaderName = "Duskvane/BlobShadow";
    static constexpr Platform::Color BurntTint{0.27f, 0.25f, 0.24f, 1.0f};
    static constexpr Platform::Color FlashEmission{0.85f, 0.85f, 0.78f, 0.0f};

    // --- Property ids of the look and of the view's per-material switches -----------------------
    static const int32_t BurntId;
    static const int32_t InteriorCutId;
    static const int32_t InteriorBandId;
    static const int32_t InteriorId;
    static const int32_t PivotRiseId;
    static const int32_t ProjectId;
    static const int32_t LayerId;

    // Builds the six fixed materials. The overrides are shaders assigned in the scene; null
    // means the shader is looked up by its name. InvalidOperationError when neither the
    // program's nor the pipeline's shaders are usable.
    PresentationMaterials(ShaderPtr reliefOverride, ShaderPtr overlayOverride);
    ~PresentationMaterials();
    PresentationMaterials(const PresentationMaterials&) = delete;
    PresentationMaterials& operator=(const PresentationMaterials&) = delete;

    // --- The fixed materials ---------------------------------------------------------------------
    Platform::Material* Scenery() const noexcept { return _scenery.get(); }
    Platform::Material* Miniature() const noexcept { return _miniature.get(); }
    Platform::Material* MiniatureFlash() const noexcept { return _miniatureFlash.get(); }
    Platform::Material* TableOverlay() const noexcept { return _tableOverlay.get(); }
    Platform::Material* Effects() const noexcept { return _effects.get(); }
    Platform::Material* TopOverlay() const noexcept { return _topOverlay.get(); }
    // The program's relief or overlay shader was unusable and the plain shaders are in use.
    bool UsingFallback() const noexcept { return _usingFallback; }

    // --- Shader look-ups --------------------------------------------------------------------------
    static bool Usable(const ShaderPtr& shader);
    // The shader named first when usable, else the one named second when usable, else null.
    static ShaderPtr FirstUsable(std::string_view first, std::string_view second);

    // --- Material set-ups --------------------------------------------------------------------------
    std::unique_ptr<Platform::Material> Relief(const ShaderPtr& shader, std::string name, int32_t queue,
                                               Platform::Color fallbackTint) const;
    std::unique_ptr<Platform::Material> Overlay(const ShaderPtr& shader, std::string name, int32_t queue,
                                                float zTest, bool zWrite) const;

    // --- Pieces ----------------------------------------------------------------------------------
    // Looks the piece shader up on first call; loaded pieces are used only when this is true.
    bool SupportsPieces();
    // The material of a piece texture set, made on first request of its key (later requests
    // ignore their textures). Callers check SupportsPieces first.
    Platform::Material* Piece(const std::string& key, Platform::Texture2D* albedo, Platform::Texture2D* normal,
                              Platform::Texture2D* mask, bool flash, bool prop);
    Platform::Material* PieceBurnt(const std::string& key, Platform::Texture2D* albedo, Platform::Texture2D* normal,
                                   Platform::Texture2D* mask, bool building);
    int32_t PieceMaterialCount() const noexcept { return static_cast<int32_t>(_pieces.size()); }

    // --- Materials made on demand ------------------------------------------------------------------
    Platform::Material* MiniatureBurnt();
    // Null, with one warning, when the blob-shadow shader is unusable or in fallback mode.
    Platform::Material* BlobShadow();
    // Every piece material, then the burnt miniature and blob-shadow materials when they exist.
    void CollectPieces(std::vector<Platform::Material*>& into) const;

    // --- Per-frame inputs --------------------------------------------------------------------------
    // The relief shader applies the finger fade itself.
    bool FadesRelief() const noexcept { return !_usingFallback; }
    void SetReliefScales(float sceneryNormalScale, float miniatureNormalScale);
    // fingerFade: (centre x, centre z in the board's local metres, radius, strength).
    void SetFrame(Platform::Vector3 keyLightWorld, Platform::Vector4 fingerFade, float fadeFloor);

    // Destroys everything it made.
    void Destroy();

private:
    std::unique_ptr<Platform::Material> _scenery;
    std::unique_ptr<Platform::Material> _miniature;
    std::unique_ptr<Platform::Material> _miniatureFlash;
    std::unique_ptr<Platform::Material> _tableOverlay;
    std::unique_ptr<Platform::Material> _effects;
    std::unique_ptr<Platform::Material> _topOverlay;
    bool _usingFallback = false;
    std::vector<std::unique_ptr<Platform::Material>> _pieces;
    std::unordered_map<std::string, Platform::Material*> _piecesByKey;
    std::vector<bool> _pieceIsProp;
    float _sceneryNormalScale = 1.0f;
    ShaderPtr _pieceShader;
    bool _pieceShaderLooked = false;
    float _miniatureNormalScale = 1.0f;
    Platform::Vector4 _keyLight{-0.35f, 0.85f, -0.4f, 0.0f};
    ShaderPtr _reliefShader;
    std::unique_ptr<Platform::Material> _miniatureBurnt;
    std::unique_ptr<Platform::Material> _blobShadow;
    bool _blobShadowLooked = false;
};

} // namespace Duskvane::Presentation
