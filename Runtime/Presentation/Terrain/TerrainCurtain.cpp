/*
 * Draws the cut faces of a clipped terrain window from one fixed mesh whose real shape comes from
 * a profile texture and material values. Init builds the resources, SetWindow resamples the edges
 * and sets the zoom-dependent values, and SetRise drives the fade. Both setters end in
 * UpdateVisibility, which shows the strip only when the last window left something on the field
 * and the fade is above zero, and then sets or releases the detail pins on the terrain view. Clear
 * undoes all of this and resets the cached values, so SetWindow and SetRise must be called again
 * after each Init.
 */
#include "Presentation/Terrain/TerrainCurtain.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainCurtainProfile.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Presentation
{

using Platform::Vector2;
using Platform::Vector3;
using Platform::Vector4;

namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

// NaN compares unequal to everything, itself included, so the first SetWindow and the first
// SetBottom can never be mistaken for a repeat of an earlier call.
TerrainCurtain::TerrainCurtain()
    : _lastMinX(NaN), _lastMinZ(NaN), _lastMaxX(NaN), _lastMaxZ(NaN),
      _lastBottom(std::numeric_limits<float>::quiet_NaN())
{
}

TerrainCurtain::~TerrainCurtain()
{
    Clear();
}

void TerrainCurtain::OnDestroy()
{
    Clear();
}

void TerrainCurtain::Init(TerrainView* view)
{
    if (view == nullptr)
        throw ArgumentNullError("view");
    if (view->Field() == nullptr)
        throw InvalidOperationError("[Duskvane.Terrain] build the TerrainView before its curtain");
    Init(view->Field(), view->MetersPerLogicalMeter());
    // Must come after the inner Init, because that one runs Clear, which resets the view
    // reference. Without the reference no tiles would be pinned.
    _view = view;
}

void TerrainCurtain::Init(FieldPtr field, float metersPerLogicalMeter)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    // Written as a negated comparison so that NaN is rejected too.
    if (!(metersPerLogicalMeter > 0.0f) || !std::isfinite(metersPerLogicalMeter))
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    // Arguments are checked before this point, so a call that throws leaves the existing curtain
    // in place. The field was taken by value, so it survives Clear even if this curtain held it
    // before.
    Clear();
    _field = std::move(field);
    _metersPerLogicalMeter = metersPerLogicalMeter;
    std::shared_ptr<const Platform::Shader> shader =
        Platform::ShaderLibrary::Find(TerrainView::TerrainShaderName);
    // The field and scale are already stored, but _material stays null. Available() reports that,
    // and the setters test it before touching other resources.
    if (shader == nullptr || !shader->IsSupported())
        return;
    const bool r16 = Platform::Graphics::SupportsTextureFormat(Platform::TextureFormat::R16);
    // The profile keeps a raw pointer to the field, so _field has to stay set for as long as the
    // profile exists. The last argument must agree with the texture format chosen below, otherwise
    // the texels would be read in the wrong encoding.
    _profile = std::make_unique<TerrainCurtainProfile>(_field.get(), ProfileSamples, !r16);

    _texture = std::make_unique<Platform::Texture2D>(ProfileSamples, TerrainCurtainProfile::Rows,
                                                     r16 ? Platform::TextureFormat::R16
                                                         : Platform::TextureFormat::R16Half,
                                                     false, true, "Duskvane.CurtainProfile");
    _texture->SetFilter(Platform::TextureFilter::Bilinear);
    _texture->SetWrap(Platform::TextureWrap::Clamp);
    _texture->SetAnisotropy(0);
    RenderSetup::MarkGenerated(_texture.get());

    _material = std::make_unique<Platform::Material>(std::move(shader), "Duskvane.TerrainCurtain");
    _material->SetRenderQueue(RenderSetup::SceneryQueue);
    RenderSetup::MarkGenerated(_material.get());
    TerrainView::ConfigureTerrainMaterial(_material.get(), _metersPerLogicalMeter);
    _material->EnableKeyword(CurtainKeyword);
    _material->SetFloat(CurtainId, 1.0f);
    _material->SetFloat(RenderSetup::CullId, 0.0f);
    _material->SetTexture(CurtainProfileId, _texture.get());
    // Lets a normalised texel be turned back into metres as texel x scale + offset. With heights
    // from -2 to 8 the scale is 10 and the offset -2, so 0.5 means 3 m.
    _material->SetVector(CurtainDecodeId, {static_cast<float>(_profile->DecodeScale()),
                                           static_cast<float>(_profile->DecodeOffset()),
                                           static_cast<float>(ProfileSamples), 0.0f});
    // Matches the zero that Clear left in _fade. SetRise writes this value only when it changes,
    // so the two have to start equal.
    _material->SetFloat(CurtainFadeId, 0.0f);
    _material->SetColor(CutColorId, CutColorLinear);

    _mesh = BuildMesh();
    Platform::MeshRenderer* renderer = nullptr;
    _object =
        RenderSetup::CreateMeshObject("TerrainCurtain", &Node(), _mesh.get(), _material.get(), renderer);
    renderer->SetEnabled(false);
    _renderer = renderer;
    // Needs the mesh and material made above. It gives the mesh its first bounds and the material
    // its first vertical range.
    SetBottom(0.0f);
}

// Builds 4 faces x 65 columns x 2 rows = 520 vertices that carry parameters instead of real
// positions: x is the fraction along the edge, y is 0 for the bottom and 1 for the top, z is the
// face number. The mesh therefore does not depend on the window or the field.
std::unique_ptr<Platform::Mesh> TerrainCurtain::BuildMesh()
{
    constexpr int32_t columns = SegmentsPerFace + 1;
    constexpr int32_t vertices = 4 * columns * 2;
    std::vector<Vector3> positions, normals;
    std::vector<Platform::Color32> colours;
    std::vector<Vector4> uv0, uv1;
    std::vector<Vector2> uv2;
    positions.reserve(vertices);
    for (int32_t f = 0; f < 4; ++f)
        for (int32_t j = 0; j < columns; ++j)
            for (int32_t c = 0; c < 2; ++c)
            {
                const float along = static_cast<float>(j) / SegmentsPerFace;
                positions.push_back({along, static_cast<float>(c), static_cast<float>(f)});
                normals.push_back({0.0f, 1.0f, 0.0f});
                colours.push_back({255, 255, 255, 255});
                uv0.push_back({static_cast<float>(f), along, static_cast<float>(c), 0.0f});
                uv1.push_back({0.0f, 0.0f, 0.0f, 1.0f});
                uv2.push_back({0.0f, 0.0f});
            }
    std::vector<int32_t> indices;
    indices.reserve(4 * SegmentsPerFace * 6);
    for (int32_t f = 0; f < 4; ++f)
        for (int32_t q = 0; q < SegmentsPerFace; ++q)
        {
            // Each column adds a bottom and a top vertex, and faces share none. For face 1,
            // segment 0, b is 130 and the triangles are 130, 131, 133 and 130, 133, 132.
            const int32_t b = f * columns * 2 + 2 * q;
            indices.insert(indices.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
        }
    auto mesh = std::make_unique<Platform::Mesh>("TerrainCurtain");
    RenderSetup::MarkGenerated(mesh.get());
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetColors(colours);
    mesh->SetUVs(0, std::span<const Vector4>(uv0));
    mesh->SetUVs(1, std::span<const Vector4>(uv1));
    mesh->SetUVs(2, std::span<const Vector2>(uv2));
    // Bounds taken from these parameter vertices would not enclose the drawn faces; SetBottom
    // supplies the real ones.
    mesh->SetTriangles(indices, 0, false);
    return mesh;
}

void TerrainCurtain::SetWindow(const Platform::Rect& rect, double zeta, const Platform::SceneNode* board)
{
    // Widened to double before adding, so the far edges are not rounded to float. The rectangle's
    // y axis is the terrain's z axis.
    SetWindow(rect.x, rect.y, static_cast<double>(rect.x) + rect.width,
              static_cast<double>(rect.y) + rect.height, zeta, board);
}

void TerrainCurtain::SetWindow(double minX, double minZ, double maxX, double maxZ, double zeta,
                               const Platform::SceneNode* board)
{
    // Done before the material test, so the view receives the zoom even when the curtain itself is
    // unavailable.
    if (TerrainView* view = _view.Get())
        view->SetBridgeZoom(zeta);
    if (_material == nullptr)
        return;
    // Compares the window as passed in, before clamping. An unchanged window skips sampling 4 x
    // 512 edge points and the upload, while zoom and board changes below still apply. A NaN edge
    // never matches, so it is refilled and refused each time.
    if (!(minX == _lastMinX && minZ == _lastMinZ && maxX == _lastMaxX && maxZ == _lastMaxZ))
    {
        _lastMinX = minX;
        _lastMinZ = minZ;
        _lastMaxX = maxX;
        _lastMaxZ = maxZ;
        // On failure the texture and rectangle keep their old contents, and _filled alone hides
        // them.
        _filled = _profile->Fill(minX, minZ, maxX, maxZ);
        if (_filled)
        {
            _texture->SetPixelData(_profile->Texels());
            _texture->Apply(false, false);
            _material->SetVector(
                CurtainRectId, {static_cast<float>(_profile->MinX()), static_cast<float>(_profile->MinZ()),
                                static_cast<float>(_profile->MaxX()), static_cast<float>(_profile->MaxZ())});
            _material->SetVector(CurtainFacesId,
                                 {Shown(TerrainCurtainProfile::South), Shown(TerrainCurtainProfile::North),
                                  Shown(TerrainCurtainProfile::West), Shown(TerrainCurtainProfile::East)});
        }
        _pinsDirty = true;
    }
    const double s =
        ((zeta > 0.0 && std::isfinite(zeta)) ? zeta : MapViewportDefaultZeta) * _metersPerLogicalMeter;
    _material->SetFloat(CurtainLiftId, static_cast<float>(CutToleranceBoardM / s));
    _material->SetFloat(CurtainEdgeId, static_cast<float>(EdgeLineBoardM / s));
    // The board's height is taken into the curtain's own space, since the vertical range and the
    // bounds are expressed there.
    const float bottom = board != nullptr ? Node().InverseTransformPoint(board->Position()).y : 0.0f;
    SetBottom(bottom);
    UpdateVisibility();
}

void TerrainCurtain::SetRise(double rise)
{
    if (_material == nullptr)
        return;
    const auto f = static_cast<float>(TerrainCurtainProfile::Fade(rise));
    if (f != _fade)
    {
        _fade = f;
        _material->SetFloat(CurtainFadeId, f);
    }
    UpdateVisibility();
}

void TerrainCurtain::SetKeyLight(Vector3 direction)
{
    if (_material != nullptr)
        _material->SetVector(RenderSetup::KeyLightDirId, {direction.x, direction.y, direction.z, 0.0f});
}

void TerrainCurtain::SetBottom(float bottomY)
{
    // A NaN would never equal _lastBottom and would force an update on every call.
    if (!std::isfinite(bottomY))
        bottomY = 0.0f;
    if (bottomY == _lastBottom)
        return;
    _lastBottom = bottomY;
    if (_material == nullptr || _field == nullptr)
        return;
    const float k = _metersPerLogicalMeter;
    // The small minimum keeps the top above the bottom even when the board lies higher than the
    // terrain, so the padding below stays positive.
    const float top = std::max(k * static_cast<float>(_field->MaxHeight() + TopMarginM), bottomY + 0.001f);
    _material->SetVector(CurtainYId, {bottomY, top, 0.0f, 0.0f});
    const float d = 2.0f * (top - bottomY);
    Platform::Bounds bounds;
    // Spans the whole field, not just the window, so moving the window needs no new bounds. A
    // bottom of 0 and a top of 0.1 pad each side by 0.2.
    bounds.SetMinMax({-d, bottomY - d, -d}, {static_cast<float>(k * _field->WidthM()) + d, top + d,
                                             static_cast<float>(k * _field->DepthM()) + d});
    if (_mesh != nullptr)
        _mesh->SetBounds(bounds);
}

float TerrainCurtain::Shown(int32_t face) const noexcept
{
    return _profile != nullptr && _profile->FaceShown(face) ? 1.0f : 0.0f;
}

bool TerrainCurtain::Visible() const noexcept
{
    const Platform::MeshRenderer* r = _renderer.Get();
    return r != nullptr && r->Enabled();
}

void TerrainCurtain::UpdateVisibility()
{
    const bool shown = _filled && _fade > 0.0f;
    if (Platform::MeshRenderer* r = _renderer.Get(); r != nullptr && r->Enabled() != shown)
        r->SetEnabled(shown);
    // Called even if the renderer's state did not change, because the window may have moved while
    // the curtain was shown.
    UpdatePins(shown);
}

// The view may be gone, never given, or rebuilt on another field. Pins are set and cleared only
// while it still holds the very field this curtain sampled.
bool TerrainCurtain::ViewHasOurField() const noexcept
{
    const TerrainView* view = _view.Get();
    return view != nullptr && view->Field() != nullptr && view->Field() == _field;
}

void TerrainCurtain::UpdatePins(bool shown)
{
    if (!shown)
    {
        ReleasePins();
        return;
    }
    // If the view does not hold our field, the dirty flag stays as it is and a later update tries
    // again.
    if ((_pinsSet && !_pinsDirty) || !ViewHasOurField())
        return;
    _view->SetLod0Window(
        _profile->MinX(), _profile->MinZ(), _profile->MaxX(), _profile->MaxZ(),
        _profile->FaceShown(TerrainCurtainProfile::South), _profile->FaceShown(TerrainCurtainProfile::North),
        _profile->FaceShown(TerrainCurtainProfile::West), _profile->FaceShown(TerrainCurtainProfile::East));
    _pinsSet = true;
    _pinsDirty = false;
}

void TerrainCurtain::ReleasePins()
{
    if (!_pinsSet)
        return;
    _pinsSet = false;
    if (ViewHasOurField())
        _view->ClearLod0Pins();
}

// Pins go first, because releasing them needs both _view and _field. The profile goes before the
// field it points to. Init, OnDestroy and the destructor all come here, so it has to work when run
// again on an already emptied curtain.
void TerrainCurtain::Clear()
{
    ReleasePins();
    _view.Reset();
    _pinsDirty = false;
    RenderSetup::DestroySafe(_object.Get());
    _object.Reset();
    RenderSetup::DestroySafe(_mesh);
    RenderSetup::DestroySafe(_material);
    RenderSetup::DestroySafe(_texture);
    _renderer.Reset();
    _profile.reset();
    _field.reset();
    _fade = 0.0f;
    _filled = false;
    _lastBottom = std::numeric_limits<float>::quiet_NaN();
    // Together with the NaN bottom, this makes the next Init start without remembered values, so
    // an identical window is sampled again.
    _lastMinX = _lastMinZ = _lastMaxX = _lastMaxZ = NaN;
}

} // namespace Duskvane::Presentation
