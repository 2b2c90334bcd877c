/*
 * Builds and keeps the objects the radar is drawn with: a chart mesh holding the map picture and
 * the bed around it, and an overlay mesh that lies just above and takes each frame's marks.
 * Initialize comes before any frame, because it makes the root node, the overlay buffer and both
 * meshes. Window and content sizes feed RebuildChart, while the chart and terrain setters meet in
 * ApplyTexture, which picks the one texture shown. The shader is chosen once and shared by all
 * views through file statics. OnDestroy takes everything down, renderers before the meshes they
 * draw.
 */
#include "UI/RadarView.h"

#include "Contracts/ScenarioDef.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "UI/DeckHousing.h"
#include "UI/DeckHousings.h"
#include "UI/RadarOverlay.h"
#include "UI/UiMaterials.h"
#include "UI/UiMeshBuilder.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::UI
{

namespace
{

constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};
// Two sizes closer than this are the same size.
constexpr float SameSize = 0.000001f;

// Blend factors of the radar shader.
constexpr float BlendZero = 0.0f;
constexpr float BlendOne = 1.0f;
constexpr float BlendSrcAlpha = 5.0f;
constexpr float BlendOneMinusSrcAlpha = 10.0f;

std::shared_ptr<const Platform::Shader> s_shader;
// Kept apart from s_shader because a search that finds nothing also leaves the pointer null;
// without the flag each new material would search and log the warning again.
bool s_shaderTried = false;
bool s_isRadarShader = false;

float NanAsZero(float value) noexcept
{
    return std::isnan(value) ? 0.0f : value;
}

bool Differs(float a, float b) noexcept
{
    // The tolerance is relative: around 0.096 it is about 0.000000096. The tiny floor lets two
    // zeros count as equal, since 0 < 0 would be false.
    const float tolerance = std::max(SameSize * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    // Written as a negated "less than" so that a NaN on either side counts as different.
    return !(std::fabs(a - b) < tolerance);
}

// A quad from (x0, z0) to (x1, z1), facing up.
void Quad(UiMeshBuilder& builder, float x0, float z0, float x1, float z1, float y, Platform::Color32 colour,
          bool mapped)
{
    const Platform::Vector3 up{0.0f, 1.0f, 0.0f};
    const auto uv = [mapped](float u, float v) {
        return mapped ? Platform::Vector2{u, v} : Platform::Vector2{};
    };
    // The indices below rely on Add handing out four consecutive numbers, counted from a.
    const int32_t a = builder.Add({x0, y, z0}, up, uv(0.0f, 0.0f), colour);
    builder.Add({x1, y, z0}, up, uv(1.0f, 0.0f), colour);
    builder.Add({x1, y, z1}, up, uv(1.0f, 1.0f), colour);
    builder.Add({x0, y, z1}, up, uv(0.0f, 1.0f), colour);
    // With x0 < x1 and z0 < z1 both triangles turn so that the cross product of their edges points
    // to +y. Swapping just one pair of bounds would turn the quad face down.
    builder.Tri(a, a + 3, a + 2);
    builder.Tri(a, a + 2, a + 1);
}

} // namespace

// Constructor and destructor stand here because the header only forward-declares types held by
// unique_ptr members, and destroying those needs the full types.
RadarView::RadarView() = default;
RadarView::~RadarView() = default;

RadarView* RadarView::Attach(Platform::SceneNode& parent, Platform::Vector3 localPosition, bool withHousing)
{
    Platform::SceneNode* node = parent.GetScene().CreateNode("RadarView", &parent);
    node->SetLocalPose(localPosition, Platform::Quaternion::Identity());
    auto* view = node->AddComponent<RadarView>();
    view->Initialize(StandardWidth, StandardDepth, StandardSurface);
    if (withHousing)
    {
        view->CreateHousing();
    }
    return view;
}

// Answers null when neither the radar shader nor the sprite shader is usable, so callers must test
// the result.
const std::shared_ptr<const Platform::Shader>& RadarView::RadarShader()
{
    if (!s_shaderTried)
    {
        s_shaderTried = true;
        if (Platform::ShaderLibrary::IsUsable(ShaderName))
        {
            s_shader = Platform::ShaderLibrary::Find(ShaderName);
            s_isRadarShader = true;
        }
        else
        {
            constexpr std::string_view sprite = Platform::ShaderLibrary::SpriteShaderName;
            Platform::Log::Warning(
                "[Duskvane.UI] Shader 'Duskvane/UiRadar' is not available in this build; the radar "
                "falls back to " +
                std::string(sprite) + " (no opaque bed).");
            if (Platform::ShaderLibrary::IsUsable(sprite))
            {
                s_shader = Platform::ShaderLibrary::Find(sprite);
            }
        }
    }
    return s_shader;
}

bool RadarView::HasRadarShader()
{
    // Forces the choice first; otherwise the flag would read false merely because no material had
    // been made yet.
    RadarShader();
    return s_isRadarShader;
}

void RadarView::ResetShader() noexcept
{
    s_shader.reset();
    s_shaderTried = false;
    s_isRadarShader = false;
}

// Null without a shader. Under the sprite fallback only the render queue is set, as the other
// properties belong to the radar shader.
std::unique_ptr<Platform::Material> RadarView::CreateMaterial(bool chart) const
{
    const auto& shader = RadarShader();
    if (!shader)
    {
        return nullptr;
    }
    auto material = std::make_unique<Platform::Material>(
        shader, std::string(chart ? ChartMaterialName : OverlayMaterialName));
    if (s_isRadarShader)
    {
        // The chart is an opaque bed that writes depth; the overlay blends over it.
        material->SetFloat(ChartModeId, chart ? 1.0f : 0.0f);
        material->SetFloat(SrcBlendId, chart ? BlendOne : BlendSrcAlpha);
        material->SetFloat(DstBlendId, chart ? BlendZero : BlendOneMinusSrcAlpha);
        // Alpha has its own source factor of one, so coverage adds up properly: alpha 0.5 over an
        // opaque 1 gives 0.5 + 0.5 x 1 = 1, where the colour's factor would give 0.25 + 0.5 =
        // 0.75.
        material->SetFloat(SrcBlendAlphaId, BlendOne);
        material->SetFloat(DstBlendAlphaId, chart ? BlendZero : BlendOneMinusSrcAlpha);
        material->SetFloat(ZWriteId, chart ? 1.0f : 0.0f);
        material->SetTag("RenderType", chart ? "Opaque" : "Transparent");
    }
    material->SetRenderQueue(chart ? ChartQueue : OverlayQueue);
    return material;
}

void RadarView::Initialize(float windowWidth, float windowDepth, float surfaceY)
{
    // NaN has to become 0 first, because std::max with NaN as its first argument returns the NaN.
    _windowW = std::max(NanAsZero(windowWidth), MinWindow);
    _windowD = std::max(NanAsZero(windowDepth), MinWindow);
    _surfaceY = NanAsZero(surfaceY);
    if (!_markScaleSet)
    {
        // A window 0.11 deep gives 0.11 / 0.055 = 2, so marks are drawn at twice their standard
        // size.
        _markScale = _windowD / StandardDepth;
    }
    // The first call finds a content of 0 and fills the window. Later a content that still fits is
    // kept, even in a larger window, but if one axis no longer fits both are reset, which loses
    // the map's proportions until SetContent is called again.
    if (_contentW <= 0.0f || _contentW > _windowW + SameSize || _contentD > _windowD + SameSize)
    {
        _contentW = _windowW;
        _contentD = _windowD;
    }

    if (_root == nullptr)
    {
        _block = std::make_unique<Platform::PropertyBlock>();
        _builder = std::make_unique<RadarOverlay>(OverlayVertices, OverlayIndices);
        _root = Node().GetScene().CreateNode("Radar", &Node());
    }
    _bounds = Platform::Bounds({0.0f, _surfaceY + ChartLift, 0.0f}, {_windowW, 0.001f, _windowD});
    // The buffer stamps this height on each vertex as it is written, so it must be set before any
    // shape is added. The standard surface gives 0.0005 + 0.0003 + 0.0003 = 0.0011.
    _builder->Y = _surfaceY + ChartLift + OverlayLift;

    RebuildChart();

    if (_overlayMesh == nullptr)
    {
        _overlayMesh = _builder->CreateMesh("RadarOverlay", _bounds);
        _overlayMaterial = CreateMaterial(false);
        Platform::MeshFilter* filter = nullptr;
        _overlay =
            UiObjects::CreateMeshObject("Overlay", _root, _overlayMesh.get(), _overlayMaterial.get(), filter);
    }
    // Ends any open frame and uploads an empty buffer, since marks placed for the old window would
    // now lie in the wrong spots.
    _inFrame = false;
    _builder->Clear();
    _builder->Upload(_overlayMesh.get(), _bounds);
}

void RadarView::RebuildChart()
{
    const float y = _surfaceY + ChartLift;
    const float cw = _contentW / 2.0f;
    const float cd = _contentD / 2.0f;
    const float ww = _windowW / 2.0f;
    const float wd = _windowD / 2.0f;
    // The bars outside the picture are the bed; their alpha 0 tells the shader so.
    Platform::Color32 bed = RadarLook::Bed;
    bed.a = 0;

    UiMeshBuilder builder;
    Quad(builder, -cw, -cd, cw, cd, y, UiMeshBuilder::s_white, true);
    // A content 0.055 wide in the standard 0.096 window leaves a bar of 0.048 - 0.0275 = 0.0205 on
    // each side.
    if (cw < ww - SameSize)
    {
        Quad(builder, -ww, -wd, -cw, wd, y, bed, false);
        Quad(builder, cw, -wd, ww, wd, y, bed, false);
    }
    // These bars span only the content's width; the side bars already run the full depth and cover
    // the corners, so nothing overlaps.
    if (cd < wd - SameSize)
    {
        Quad(builder, -cw, -wd, cw, -cd, y, bed, false);
        Quad(builder, -cw, cd, cw, wd, y, bed, false);
    }

    // Rewriting the same mesh keeps the renderer's pointer to it valid, and the material keeps its
    // texture.
    if (_chartMesh != nullptr)
    {
        builder.WriteTo(*_chartMesh);
        return;
    }
    _chartMesh = builder.ToMesh("RadarChart");
    _chartMaterial = CreateMaterial(true);
    Platform::MeshFilter* filter = nullptr;
    _chart = UiObjects::CreateMeshObject("Chart", _root, _chartMesh.get(), _chartMaterial.get(), filter);
    // Picks up a chart or terrain set before Initialize, when ApplyTexture found no material and
    // returned.
    ApplyTexture();
}

void RadarView::ApplyTexture()
{
    if (_chartMaterial == nullptr)
    {
        return;
    }
    // A bound chart wins over the terrain. With neither, white is bound explicitly so that the
    // material does not go on naming a texture that was taken away.
    Platform::Texture2D* texture = _chartTexture != nullptr ? _chartTexture : _terrainTexture.get();
    _chartMaterial->SetTexture(MainTexId, texture != nullptr ? texture : &Platform::Texture2D::White());
}

void RadarView::ShowHousing(Platform::Mesh* housingMesh)
{
    if (_housingRenderer != nullptr || housingMesh == nullptr)
    {
        return;
    }
    Platform::MeshFilter* filter = nullptr;
    // Hangs from the view's own node, not from the root, so it works before Initialize; OnDestroy
    // must therefore remove it separately.
    _housingRenderer =
        UiObjects::CreateMeshObject("Housing", &Node(), housingMesh, UiMaterials::Lit(), filter);
    if (_block == nullptr)
    {
        _block = std::make_unique<Platform::PropertyBlock>();
    }
    UiMaterials::TintLit(_housingRenderer, *_block, UiPalette::Ceramic, UiPalette::Groove, NoEmission);
}

void RadarView::CreateHousing()
{
    if (_housingRenderer != nullptr)
    {
        return;
    }
    std::unique_ptr<DeckHousing> housing = DeckHousings::Create(DeckHousingKind::Radar, DeckHousings::Bottom);
    if (housing == nullptr)
    {
        return;
    }
    ShowHousing(housing->Mesh());
    // The renderer draws this housing's mesh, so the view has to hold the housing until the
    // renderer is gone.
    _housing = std::move(housing);
}

void RadarView::SetContent(float contentWidth, float contentDepth)
{
    if (!IsInitialized())
    {
        return;
    }
    // Each axis is fitted alone: 0.2 x 0.03 in the standard window becomes 0.096 x 0.03.
    const auto fit = [](float size, float window)
    { return !std::isnan(size) && size > 0.0f && size < window ? size : window; };
    const float w = fit(contentWidth, _windowW);
    const float d = fit(contentDepth, _windowD);
    if (!Differs(w, _contentW) && !Differs(d, _contentD))
    {
        return;
    }
    _contentW = w;
    _contentD = d;
    // Only the chart moves here. Marks already uploaded were placed with the old size and stay
    // there until the next EndFrame.
    RebuildChart();
}

void RadarView::SetChart(Platform::Texture2D* texture)
{
    // The caller must keep the texture alive while it is bound, and pass null before destroying
    // it.
    _chartTexture = texture;
    ApplyTexture();
}

void RadarView::SetTerrain(const ScenarioDef* scenario)
{
    // The old picture goes first, so each way out of this method calls ApplyTexture to rebind the
    // material.
    UiObjects::DestroySafe(_terrainTexture);
    if (scenario == nullptr || scenario->GridWidth <= 0 || scenario->GridDepth <= 0 ||
        scenario->GridWidth > Platform::Texture2D::MaxSize ||
        scenario->GridDepth > Platform::Texture2D::MaxSize)
    {
        ApplyTexture();
        return;
    }
    // The checks above must come first: a negative size would turn into a huge one here. Widening
    // before multiplying keeps the product from overflowing 32 bits.
    const auto cells =
        static_cast<std::size_t>(scenario->GridWidth) * static_cast<std::size_t>(scenario->GridDepth);
    if (scenario->Terrain.size() < cells)
    {
        ApplyTexture();
        return;
    }
    // Texel (x, z) is the cell at z x width + x: the texture's rows run along the map's depth.
    std::vector<Platform::Color32> texels(cells);
    for (std::size_t i = 0; i < cells; ++i)
    {
        // In a grid 4 wide, cell 6 is x 2, z 1. Terrain entries beyond the grid are ignored.
        texels[i] = RadarLook::Terrain(scenario->Terrain[i]);
    }
    _terrainTexture = std::make_unique<Platform::Texture2D>(scenario->GridWidth, scenario->GridDepth,
                                                            Platform::TextureFormat::RGBA32, false, false,
                                                            std::string(TerrainTextureName));
    // With repeat, bilinear filtering would blend the map's opposite edges into each other along
    // the border.
    _terrainTexture->SetWrap(Platform::TextureWrap::Clamp);
    _terrainTexture->SetFilter(Platform::TextureFilter::Bilinear);
    _terrainTexture->SetPixelData(std::span<const Platform::Color32>(texels));
    _terrainTexture->Apply(false, true);
    ApplyTexture();
}

void RadarView::SetVisible(bool visible)
{
    if (Node().ActiveSelf() != visible)
    {
        Node().SetActive(visible);
    }
}

void RadarView::SetMarkScale(float scale) noexcept
{
    // NaN is tested apart because std::clamp would let it through. Marks already added keep their
    // old size.
    _markScale = std::isnan(scale) ? 1.0f : std::clamp(scale, MinMarkScale, MaxMarkScale);
    _markScaleSet = true;
}

Platform::Vector3 RadarView::UvToLocal(float u, float v) const noexcept
{
    // Values outside 0..1 are not clamped and give points beyond the content; (0.5, 0.5) is the
    // window's centre.
    return {ContentX(u), _surfaceY + ChartLift + OverlayLift, ContentZ(v)};
}

int32_t RadarView::OverlayVertexCount() const noexcept
{
    // Counts the buffer being filled, not the mesh on show: it drops to 0 at BeginFrame and
    // matches the picture again after EndFrame.
    return _builder == nullptr ? 0 : _builder->VertexCount;
}

int32_t RadarView::OverlayIndexCount() const noexcept
{
    return _builder == nullptr ? 0 : _builder->IndexCount;
}

int32_t RadarView::OverlaySkipped() const noexcept
{
    return _builder == nullptr ? 0 : _builder->Skipped;
}

void RadarView::OnDestroy()
{
    // The objects go first: their renderers draw the meshes. The housing mesh and the chart
    // texture are their makers'.
    UiObjects::DestroySafe(_root);
    // A null root makes IsInitialized false, so a late BeginFrame does nothing.
    _root = nullptr;
    _chart = nullptr;
    _overlay = nullptr;
    if (_housingRenderer != nullptr)
    {
        UiObjects::DestroySafe(&_housingRenderer->Node());
        _housingRenderer = nullptr;
    }
    if (_housing != nullptr)
    {
        _housing->Destroy();
        _housing.reset();
    }
    UiObjects::DestroySafe(_chartMesh);
    UiObjects::DestroySafe(_overlayMesh);
    UiObjects::DestroySafe(_chartMaterial);
    UiObjects::DestroySafe(_overlayMaterial);
    UiObjects::DestroySafe(_terrainTexture);
    _chartTexture = nullptr;
    // EndFrame and the drawing methods test only this flag, so it must be cleared now that the
    // overlay mesh is gone.
    _inFrame = false;
}

} // namespace Duskvane::UI
