#pragma once
// A small picture of the whole map lying on the table: a chart (or a flat terrain picture)
// fitted into a window, with marks for units, structures, alloy fields, derricks and the
// uplink, the footprint of the current view and fading pings. It serves as the standalone
// radar beside the rail, the command deck's radar window and the desk map's picture. The game
// host fits the map into the window (SetContent), binds a chart or the scenario's terrain, and
// every frame hands over marks, the view rectangle and pings between BeginFrame and EndFrame;
// the overlay keeps showing the last frame until the next EndFrame. A steady frame allocates
// nothing.
//
// Local frame: origin at the window's centre, x across its width, z across its depth, y up.
// Content coordinates u and v run 0..1 across the map picture; (0, 0) is its corner at
// (-content width / 2, -content depth / 2).
#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Component.h"
#include "UI/RadarLook.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class SceneNode;
class Shader;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class DeckHousing;
class RadarOverlay;

class RadarView : public Platform::Component
{
public:
    RadarView();
    ~RadarView() override;

    // --- Constants -----------------------------------------------------------------------------
    static constexpr std::string_view ShaderName = "Duskvane/UiRadar";
    // The chart lies this far above the window floor, the overlay as far again above the chart.
    static constexpr float ChartLift = 0.0003f;
    static constexpr float OverlayLift = 0.0003f;
    static constexpr int32_t ChartQueue = 2000;
    static constexpr int32_t OverlayQueue = 2960;
    // The standalone radar's window; its depth is the one at which the mark scale is 1.
    static constexpr float StandardWidth = 0.096f;
    static constexpr float StandardDepth = 0.055f;
    static constexpr float StandardSurface = 0.0005f;
    static constexpr float MinWindow = 0.005f;
    static constexpr float MinMarkScale = 0.1f;
    static constexpr float MaxMarkScale = 20.0f;
    static constexpr int32_t OverlayVertices = 12000;
    static constexpr int32_t OverlayIndices = 36000;
    static constexpr std::string_view ChartMaterialName = "Duskvane.UI.RadarChart";
    static constexpr std::string_view OverlayMaterialName = "Duskvane.UI.RadarOverlay";
    static constexpr std::string_view TerrainTextureName = "Duskvane.UI.RadarTerrain";

    static inline const int32_t MainTexId = Platform::ShaderProperty::ToId("_MainTex");
    static inline const int32_t ChartModeId = Platform::ShaderProperty::ToId("_ChartMode");
    static inline const int32_t SrcBlendId = Platform::ShaderProperty::ToId("_SrcBlend");
    static inline const int32_t DstBlendId = Platform::ShaderProperty::ToId("_DstBlend");
    static inline const int32_t SrcBlendAlphaId = Platform::ShaderProperty::ToId("_SrcBlendAlpha");
    static inline const int32_t DstBlendAlphaId = Platform::ShaderProperty::ToId("_DstBlendAlpha");
    static inline const int32_t ZWriteId = Platform::ShaderProperty::ToId("_ZWrite");

    // --- Building ------------------------------------------------------------------------------
    // A "RadarView" object under the parent at that position (identity rotation) with a view
    // initialized to the standard window, standing in its own deck housing when asked.
    static RadarView* Attach(Platform::SceneNode& parent, Platform::Vector3 localPosition,
                             bool withHousing = false);
    // (Re)configures the window: sides that are NaN or below MinWindow take MinWindow, a NaN
    // surface height is 0. The first call builds the root, meshes and materials; later calls
    // resize and rebuild the chart mesh. Unless MarkScale was set, the mark scale follows the
    // window depth (1 for the standard window).
    void Initialize(float windowWidth, float windowDepth, float surfaceY);
    // Shows the deck housing's radar piece under the view as "Housing", lit and tinted like the
    // deck's ceramic; the mesh stays its maker's, who keeps it alive as long as the view. Once
    // only; null does nothing.
    void ShowHousing(Platform::Mesh* housingMesh);
    // Builds the deck's radar housing and shows it, owned by the view. Once; nothing when a
    // housing shows already or the piece is unavailable.
    void CreateHousing();

    // --- The picture ---------------------------------------------------------------------------
    // The map picture's size; an axis that is NaN, not positive or not below the window's takes
    // the window's. Nothing before Initialize; the chart mesh is rebuilt only on a real change.
    void SetContent(float contentWidth, float contentDepth);
    // The chart to show (not owned; null shows the terrain picture again).
    void SetChart(Platform::Texture2D* texture);
    // Makes the flat terrain picture of the scenario, one texel per cell; a null scenario, an
    // empty grid or a terrain array shorter than the grid leaves none.
    void SetTerrain(const ScenarioDef* scenario);

    // --- One frame of overlay ------------------------------------------------------------------
    void BeginFrame();
    // Sizes are fractions of the content; marks with a NaN position are skipped.
    void AddMark(float u, float v, float sizeU, float sizeV, RadarSymbol symbol, RadarSide side);
    // Corners in any order, clamped to the content and kept just inside its edges.
    void AddViewRect(float u0, float v0, float u1, float v1);
    // radius is a fraction of the content depth; cut at the window's edge, not the content's.
    void AddPing(float u, float v, float radius, float alpha, RadarPingTone tone);
    void EndFrame();

    // --- Settings ------------------------------------------------------------------------------
    // Activates or deactivates the view's object, written only on change.
    void SetVisible(bool visible);
    // Multiplier of every RadarLook length. Setting clamps to MinMarkScale..MaxMarkScale (NaN
    // gives 1) and stops Initialize from deriving it.
    float MarkScale() const noexcept { return _markScale; }
    void SetMarkScale(float scale) noexcept;
    // The local position of a content point, on the overlay's plane.
    Platform::Vector3 UvToLocal(float u, float v) const noexcept;

    // --- The shader --------------------------------------------------------------------------------
    // The radar shader is available and in use (chosen once per process).
    static bool HasRadarShader();
    // Test hook: forgets the shader chosen, so a test can try another set of shaders.
    static void ResetShader() noexcept;

    // --- Inspection ----------------------------------------------------------------------------
    bool IsInitialized() const noexcept { return _root != nullptr; }
    Platform::Vector2 WindowSize() const noexcept { return {_windowW, _windowD}; }
    Platform::Vector2 ContentSize() const noexcept { return {_contentW, _contentD}; }
    float SurfaceY() const noexcept { return _surfaceY; }
    bool HasHousing() const noexcept { return _housingRenderer != nullptr; }
    Platform::Texture2D* Chart() const noexcept { return _chartTexture; }
    Platform::Texture2D* TerrainTexture() const noexcept { return _terrainTexture.get(); }
    const RadarOverlay* Overlay() const noexcept { return _builder.get(); }
    int32_t OverlayVertexCount() const noexcept;
    int32_t OverlayIndexCount() const noexcept;
    int32_t OverlaySkipped() const noexcept;
    Platform::Mesh* ChartMesh() const noexcept { return _chartMesh.get(); }
    Platform::Mesh* OverlayMesh() const noexcept { return _overlayMesh.get(); }
    Platform::Material* ChartMaterial() const noexcept { return _chartMaterial.get(); }
    Platform::Material* OverlayMaterial() const noexcept { return _overlayMaterial.get(); }
    Platform::SceneNode* Root() const noexcept { return _root; }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<Platform::Material> CreateMaterial(bool chart) const;
    void RebuildChart();
    void ApplyTexture();
    // The content position of (u, v).
    float ContentX(float u) const noexcept { return _contentW * u - _contentW / 2.0f; }
    float ContentZ(float v) const noexcept { return _contentD * v - _contentD / 2.0f; }
    // The polygon on an ink polygon whose border has the ink width along the edges.
    void OutlinedPolygon(float x, float z, float radius, int32_t sides, float startAngle,
                         Platform::Color32 fill, Platform::Color32 ink) noexcept;

    static const std::shared_ptr<const Platform::Shader>& RadarShader();

    Platform::SceneNode* _root = nullptr;
    float _windowW = 0.0f;
    float _windowD = 0.0f;
    float _surfaceY = 0.0f;
    float _contentW = 0.0f;
    float _contentD = 0.0f;
    float _markScale = 1.0f;
    bool _markScaleSet = false;
    Platform::Bounds _bounds;
    std::unique_ptr<Platform::Mesh> _chartMesh;
    std::unique_ptr<Platform::Mesh> _overlayMesh;
    Platform::MeshRenderer* _chart = nullptr;
    Platform::MeshRenderer* _overlay = nullptr;
    Platform::MeshRenderer* _housingRenderer = nullptr;
    // The housing this view built itself (CreateHousing), else null.
    std::unique_ptr<DeckHousing> _housing;
    std::unique_ptr<Platform::Material> _chartMaterial;
    std::unique_ptr<Platform::Material> _overlayMaterial;
    Platform::Texture2D* _chartTexture = nullptr;
    std::unique_ptr<Platform::Texture2D> _terrainTexture;
    std::unique_ptr<Platform::PropertyBlock> _block;
    std::unique_ptr<RadarOverlay> _builder;
    bool _inFrame = false;
};

} // namespace Duskvane::UI
