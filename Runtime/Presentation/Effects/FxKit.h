#pragma once
// The assets of the textured effects, gathered once when the effect renderer is created: the
// atlas manifest (read into a catalogue), the atlas texture, the fifteen effect meshes with
// their zones baked into colours, and a unit quad; the kit also makes the effect materials on
// request. Loading never fails as a whole: each missing or unreadable asset is reported once
// per run with a warning and only what depends on it stays off. Main thread.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/ShaderProperty.h"
#include "Presentation/Effects/FxCatalog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class FxKit
{
public:
    // --- Names -----------------------------------------------------------------------------------
    static constexpr std::string_view Folder = "Fx/";
    static constexpr std::string_view CatalogName = "fx";
    static constexpr std::string_view AtlasName = "fx_atlas";
    static constexpr std::string_view FormatPrefix = "duskvane-fx/1";
    static constexpr std::string_view ClipShaderName = "Duskvane/FxClip";
    static constexpr std::string_view AdditiveShaderName = "Duskvane/FxAdditive";
    static constexpr std::string_view MultiplyShaderName = "Duskvane/FxMultiply";
    static constexpr std::string_view FireballShaderName = "Duskvane/FxFireball";

    // --- Shader property ids (resolved once, shared) ---------------------------------------------
    // The atlas texture.
    static inline const int32_t BaseMapId = Platform::ShaderProperty::ToId("_BaseMap");
    // Per-instance colours of the solid effect meshes.
    static inline const int32_t FxColorId = Platform::ShaderProperty::ToId("_FxColor");
    // Per-instance parameters of the fireballs.
    static inline const int32_t FxInstanceId = Platform::ShaderProperty::ToId("_FxInstance");

    // --- Zone colours (sRGB) of the effect meshes --------------------------------------------------
    static constexpr Platform::Color ZoneSkin{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Platform::Color ZoneDark{0.42f, 0.40f, 0.38f, 1.0f};
    static constexpr Platform::Color ZoneHot{1.0f, 0.62f, 0.25f, 1.0f};
    static constexpr Platform::Color ZoneCloth{0.91f, 0.87f, 0.78f, 1.0f};

    // --- The manifest's records (a missing key leaves absent, empty, 0 or false) -------------------
    struct RectDto
    {
        std::optional<std::vector<float>> uv;
    };
    struct SequenceDto
    {
        std::optional<std::string> id;
        std::optional<std::string> blend;
        int32_t frames = 0;
        float fps = 0.0f;
        float durationSeconds = 0.0f;
        bool loop = false;
        std::optional<std::vector<std::optional<RectDto>>> rects;
        std::optional<std::vector<float>> solidUv;
    };
    struct AtlasDto
    {
        int32_t sizePx = 0;
        std::optional<std::vector<std::optional<SequenceDto>>> sequences;
    };
    struct CatalogDto
    {
        std::optional<std::string> format;
        std::optional<AtlasDto> atlas;
    };

    ~FxKit();
    FxKit(const FxKit&) = delete;
    FxKit& operator=(const FxKit&) = delete;

    // --- Loading ---------------------------------------------------------------------------------
    // A kit with whatever of "Fx/" could be read; never null and never raises for missing or bad
    // assets.
    static std::unique_ptr<FxKit> Load();

    // --- What was loaded -------------------------------------------------------------------------
    const FxCatalog& Catalog() const noexcept { return _catalog; }
    // The atlas texture (a loaded resource, not owned), null when missing.
    Platform::Texture2D* Atlas() const noexcept { return _atlas; }
    // The unit quad "Duskvane.Fx.Quad", null only once disposed.
    Platform::Mesh* Quad() const noexcept { return _quad.get(); }
    // The mesh of a slot, null when missing, unreadable or outside the set.
    Platform::Mesh* MeshOf(FxMesh mesh) const noexcept;
    int32_t LoadedMeshCount() const noexcept;
    // Atlas present, all fourteen sequences and all fifteen meshes loaded (a diagnostic).
    bool IsComplete() const noexcept;

    // --- Atlas rectangles ------------------------------------------------------------------------
    bool TryGetRect(FxSequence sequence, int32_t frame, FxRect& rect) const noexcept
    {
        return _catalog.TryGetRect(sequence, frame, rect);
    }
    // (U0, V0, U1, V1), all zero when the sequence is not loaded.
    Platform::Vector4 RectVector(FxSequence sequence, int32_t frame) const noexcept;

    // --- Materials -------------------------------------------------------------------------------
    // A new material "Duskvane.Fx.<shader name after its first '/'>" with instancing on and the
    // atlas on "_BaseMap" where the shader has it; null when the shader is missing or not
    // supported. The caller owns it.
    std::unique_ptr<Platform::Material> CreateMaterial(std::string_view shaderName) const;

    // Destroys the meshes and the quad, drops the atlas and empties the catalogue; the kit then
    // answers as an empty one.
    void Dispose();

    // --- Steps -----------------------------------------------------------------------------------
    // Turns the zone code (u) and shade (v) of the first texture channel into vertex colours and
    // a 4-component coordinate (code share, shade, hot flag, 1). Null does nothing.
    static void BakeZones(Platform::Mesh* mesh, bool linear);
    // The unit quad: corners (±1, ±1, 0) facing -z, texture coordinates 0..1.
    static std::unique_ptr<Platform::Mesh> BuildQuad();
    // Logs "[Duskvane.Fx] " + message as a warning unless the bit (modulo 32) was warned of
    // already in this run.
    static void WarnOnce(int32_t bit, std::string_view message);
    // The bits warned of so far: 0 manifest, 1 atlas, 2 + m effect mesh m.
    static uint32_t WarnedMask() noexcept;
    // Forgets the warnings given (tests).
    static void ResetWarnings() noexcept;

    // --- The manifest ----------------------------------------------------------------------------
    // Reads manifest text into the catalogue, keeping every entry that passes and describing the
    // dropped ones in error ("; "-joined). True when at least one sequence loaded; error is then
    // absent when nothing was dropped. Never raises for bad content; a null catalogue raises
    // ArgumentNullError("into").
    static bool ParseCatalog(std::string_view json, FxCatalog* into, std::optional<std::string>& error);
    // "clip", "additive", "multiply" or "any", exactly.
    static bool TryParseBlend(const std::optional<std::string>& text, FxBlend& blend) noexcept;
    // Four numbers within 0..1 forming a rect with positive width and height; the rect is zeroed
    // first. A null uv fails.
    static bool TryRect(const std::vector<float>* uv, FxRect& rect) noexcept;
    // what, or error + "; " + what.
    static std::string Append(const std::optional<std::string>& error, std::string_view what);

private:
    FxKit() = default;

    void LoadCatalog();
    void LoadAtlas();
    void LoadMesh(FxMesh mesh);

    FxCatalog _catalog;
    std::array<std::unique_ptr<Platform::Mesh>, FxMeshes::Count> _meshes;
    Platform::Texture2D* _atlas = nullptr;
    std::unique_ptr<Platform::Mesh> _quad;
};

} // namespace Duskvane::Presentation
