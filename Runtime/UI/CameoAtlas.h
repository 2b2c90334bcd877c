#pragma once
// The portraits on the deck's cameo keys: one packed atlas texture with a small JSON index,
// loaded once per process, answering which rectangle of the atlas shows a cameo for a side (a
// side without a portrait of its own borrows the neutral one). It also owns the one material
// that draws a cameo key with its portrait and hands a key's values to it. Without a usable
// atlas or shader the deck keeps working: cameo keys show their id as text instead.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/ShaderProperty.h"
#include "UI/CameoTeam.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Duskvane::Platform
{
class Material;
class PropertyBlock;
class Renderer;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class CameoAtlas
{
public:
    // --- Resources and shader ------------------------------------------------------------------
    // The packed path of both the texture and the index.
    static constexpr std::string_view Resource = "UiCameos/cameos";
    static constexpr std::string_view ShaderName = "Duskvane/UiCameo";
    static constexpr std::string_view MaterialName = "Duskvane.UI.Cameo";
    static constexpr int32_t MaterialQueue = 2000;
    static inline const int32_t CameoMapId = Platform::ShaderProperty::ToId("_CameoMap");
    static inline const int32_t CameoRectId = Platform::ShaderProperty::ToId("_CameoRect");
    static inline const int32_t PlateRectId = Platform::ShaderProperty::ToId("_PlateRect");
    static inline const int32_t TeamColorId = Platform::ShaderProperty::ToId("_TeamColor");
    static inline const int32_t SaturationId = Platform::ShaderProperty::ToId("_Saturation");

    // --- The process-wide atlas ----------------------------------------------------------------
    // Loaded on first use and kept for the process, usable or not; a failed load is not retried.
    static CameoAtlas& Shared();
    // The cameo material (made at most once), or null without an atlas or a usable shader.
    static Platform::Material* SharedMaterial();

    // --- Building ----------------------------------------------------------------------------------
    // Parsed from text without a texture (tools and tests); Problem() holds the parse error when
    // it failed.
    static std::unique_ptr<CameoAtlas> FromJson(std::string_view json, int32_t textureWidth,
                                                int32_t textureHeight);
    // "", "neutral", "teal" or "rust" in any letter case.
    static bool TryTeam(std::string_view text, CameoTeam& team) noexcept;

    // --- State -------------------------------------------------------------------------------------
    // Set only after a successful load; a packed resource, never destroyed here.
    Platform::Texture2D* Texture() const noexcept { return _texture; }
    // Valid entries read (a repeated id and team counts again) and entries rejected.
    int32_t Count() const noexcept { return _count; }
    int32_t Skipped() const noexcept { return _skipped; }
    // Why the atlas is unusable, or nothing.
    const std::optional<std::string>& Problem() const noexcept { return _problem; }
    bool Available() const noexcept { return _texture != nullptr && _count > 0; }

    // --- Lookup ------------------------------------------------------------------------------------
    // The portrait's rectangle in texture coordinates (x, y, width, height, v upwards), the
    // team's own or else the neutral one; ids compare ignoring ASCII letter case. (0, 0, 0, 0)
    // when none is found.
    bool TryGetUvRect(std::string_view id, CameoTeam team, Platform::Vector4& rect) const noexcept;
    bool Contains(std::string_view id, CameoTeam team) const noexcept;

    // --- Drawing a key -------------------------------------------------------------------------------
    // Refills the block with one key's colours, rectangles (the portrait's in atlas UV, all zero
    // for none; the plate's as x, z, width, depth in the cap's metres), side tint and saturation,
    // and applies it; nothing without a renderer.
    static void Apply(Platform::Renderer* renderer, Platform::PropertyBlock* block, Platform::Color shell,
                      Platform::Color plate, Platform::Color emission, Platform::Vector4 portraitRect,
                      Platform::Vector4 plateRect, Platform::Color teamColor, float saturation);

    // --- Test hook -----------------------------------------------------------------------------------
    // Forgets the shared atlas and destroys the material, so a test can load other resources.
    static void ResetShared();

private:
    // Ordinal comparison ignoring ASCII case, usable with a string_view key without a copy.
    struct IgnoreCaseHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct IgnoreCaseEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using RectMap = std::unordered_map<std::string, Platform::Vector4, IgnoreCaseHash, IgnoreCaseEqual>;

    void LoadFromResources();
    bool Parse(std::string_view json, int32_t textureWidth, int32_t textureHeight, std::string& error);

    std::array<RectMap, CameoTeamCount> _rects;
    Platform::Texture2D* _texture = nullptr;
    int32_t _count = 0;
    int32_t _skipped = 0;
    std::optional<std::string> _problem;

    static std::unique_ptr<CameoAtlas> s_shared;
    static std::unique_ptr<Platform::Material> s_material;
    static bool s_materialTried;
};

} // namespace Duskvane::UI
