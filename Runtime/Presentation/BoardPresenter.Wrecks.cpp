// The wrecks of destroyed miniatures: kept out of the pool for a few seconds, a vehicle burns and
// sinks, a rigged figure falls and sinks, and a structure collapses, tilts, settles and turns into
// a pile of rubble or a low stump before it sinks too. The wrecks also tell the battle effects
// where their smoke rises.

#include "Presentation/BoardPresenter.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Palette.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/Pieces/WrightActivity.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Duskvane::Presentation
{

// Carries a destroyed piece from its last living frame until its visual returns to the pool.
// StartWreck restarts the visual's wreck clock and appends it to _wrecks; UpdateWrecks then adds
// the elapsed time and hands it to one of three timelines, for structures, rigged figures or
// vehicles, and a timeline that returns true ends the wreck. Positions are computed from WreckBase
// and the clock, not from the previous position, so uneven time steps add no drift. Smoke anchors
// and the shadow fade read the transform that the last update left behind.
float BoardPresenter::Smooth(float t) noexcept
{
    const float x = PresentationMath::Clamp01(t);
    return x * x * (3.0f - 2.0f * x);
}

// Units and structures have limits of their own, counted by PooledAsUnit, so a wave of lost units
// cannot use up the slots of the structures.
bool BoardPresenter::WreckSlotsFull(bool unit) const noexcept
{
    const auto taken = std::count_if(_wrecks.begin(), _wrecks.end(),
                                     [unit](const EntityVisual* w) { return w->PooledAsUnit == unit; });
    return taken >= (unit ? UnitWreckLimit : StructureWreckLimit);
}

// A false return leaves the visual unchanged and out of the list. On true the list holds a plain
// pointer to it, and UpdateWrecks or ReleaseWrecks gives it back to the pool.
bool BoardPresenter::StartWreck(EntityVisual& v)
{
    if (v.IsHeadless() || !PresentationTuning::WrecksFor(v.Type, _lookV3) || WreckSlotsFull(v.PooledAsUnit))
    {
        return false;
    }
    v.WreckTime = 0.0f;
    // Shared by two timelines: a figure reads 0 as not yet charred, and a structure compares it
    // with StructureCollapsing, which has to be this same 0 for a collapse to play.
    v.WreckStage = 0;
    v.WreckBase = v.BaseHeight;
    v.Wrecked = true;
    v.WreckStartHeight = ConstructionHeight(v);
    v.Selected = false;
    v.Candidate = false;
    v.Flashing = false;
    v.FlashTimer = 0.0f;

    // The tilt a collapsing structure ends in, from a hash of its id.
    const uint32_t h = static_cast<uint32_t>(v.EntityId) * 2654435761u;
    // The 16 hash bits become a fraction from 0 to 1 and so a tilt of 2 to 4 degrees. Id 1 gives
    // the bits 14201, a fraction of 0.217 and a tilt of about 2.43 degrees.
    v.WreckTiltDeg = 2.0f + 2.0f * static_cast<float>((h >> 8) & 0xFFFFu) / 65535.0f;
    // The axis lies flat in the ground plane, so the structure leans over and does not spin. For
    // id 1 the byte is 54, about 76 degrees round the circle.
    const float axis = static_cast<float>((h >> 3) & 0xFFu) / 255.0f * (2.0f * std::numbers::pi_v<float>);
    v.WreckRotation = Platform::Quaternion::AngleAxis(v.WreckTiltDeg, {std::cos(axis), 0.0f, std::sin(axis)});

    if (v.FigureActive && v.Figure != nullptr)
    {
        // A figure falls in its normal materials; UpdateFigureWreck swaps in the burnt ones when
        // the fall is over.
        v.FigureState = FigureState::Fall;
        v.Figure->Play(WrightActivity::ClipName(FigureState::Fall), 0.1f, 1.0f);
        v.UseMaterials(&v.Look.Normal, v.FigureLook != nullptr ? v.FigureLook->Normal : nullptr);
    }
    else if (!v.Look.Burnt.empty())
    {
        v.UseMaterials(&v.Look.Burnt, nullptr);
    }
    _wrecks.push_back(&v);
    return true;
}

void BoardPresenter::UpdateWrecks(float dt, float spread)
{
    // Runs from the back because of the swap below: the wreck moved into slot i has already had
    // its step in this pass, so none is skipped or advanced twice.
    for (size_t i = _wrecks.size(); i-- > 0;)
    {
        EntityVisual& v = *_wrecks[i];
        v.WreckTime += dt;
        const bool finished = !v.IsUnit ? UpdateStructureWreck(v)
                                        : (v.FigureActive ? UpdateFigureWreck(v) : UpdateVehicleWreck(v, dt));
        if (!finished)
        {
            v.ApplyScale(spread);
            continue;
        }
        // The order of the list is not kept: the last wreck takes the freed slot.
        _wrecks[i] = _wrecks.back();
        _wrecks.pop_back();
        v.Wrecked = false;
        _pool->Release(&v);
    }
}

bool BoardPresenter::UpdateVehicleWreck(EntityVisual& v, float dt)
{
    // The turret's recoil and slew settle while the hull burns.
    if (v.Turret != nullptr && v.TurretActive)
    {
        v.Turret->Tick(dt);
    }
    const float t = v.WreckTime;
    const float sinkEnd = WreckBurnSeconds + WreckSinkSeconds;
    if (t >= sinkEnd)
    {
        return true;
    }
    if (t >= WreckBurnSeconds)
    {
        // The extra 1 takes the highest point below the base height. With a top of 10, halfway
        // through the sinking Smooth gives 0.5 and the hull is 0.5 * 11 = 5.5 model millimetres
        // down.
        const float depth =
            Smooth((t - WreckBurnSeconds) / WreckSinkSeconds) * (_dims.Top(v.Type) + 1.0f) * ModelMm();
        v.SceneTransform->SetLocalPosition({v.X, v.WreckBase - depth, v.Z});
    }
    return false;
}

bool BoardPresenter::UpdateFigureWreck(EntityVisual& v)
{
    const float t = v.WreckTime;
    if (t < FigureFallSeconds)
    {
        return false;
    }
    if (v.WreckStage == 0)
    {
        // Serves as a one-time latch, so the materials are swapped once and not on each later
        // update.
        v.WreckStage = 1;
        if (!v.Look.Burnt.empty())
        {
            v.UseMaterials(&v.Look.Burnt, v.FigureLook != nullptr ? v.FigureLook->Burnt : nullptr);
        }
    }
    const float end = FigureFallSeconds + WreckSinkSeconds;
    if (t >= end)
    {
        return true;
    }
    // The figure is lying down by now, so the depth counts only half its standing top.
    const float depth =
        Smooth((t - FigureFallSeconds) / WreckSinkSeconds) * (_dims.Top(v.Type) * 0.5f + 1.0f) * ModelMm();
    v.SceneTransform->SetLocalPosition({v.X, v.WreckBase - depth, v.Z});
    return false;
}

bool BoardPresenter::RevealLookOf(const EntityVisual& v) const noexcept
{
    const int32_t look = EntityVisualPool::MeshIndex(v.Type, v.Side);
    return look >= 0 && look < LookCount && _revealLooks[static_cast<size_t>(look)];
}

// Gives the height left as a fraction of the full one. From 1.0 down to a stump of, say, 0.2, half
// the collapse time gives 1.0 - 0.5 * 0.8 = 0.6. A structure that starts below CollapseStump has
// its own height as the stump, so it does not grow while collapsing.
float BoardPresenter::CollapseHeight(const EntityVisual& v) const noexcept
{
    const float stump = std::min(v.WreckStartHeight, CollapseStump);
    if (v.WreckStage != StructureCollapsing)
    {
        return stump;
    }
    return v.WreckStartHeight - Smooth(v.WreckTime / CollapseSeconds) * (v.WreckStartHeight - stump);
}

// Collapse and settling share the first stage. The call after it picks rubble or stump, and from
// then on the wreck rests, if it is a pile, and sinks.
bool BoardPresenter::UpdateStructureWreck(EntityVisual& v)
{
    const float t = v.WreckTime;
    const float mm = ModelMm();
    const float top = _dims.Top(v.Type);
    const float settled = CollapseSeconds + SettleSeconds;
    if (v.WreckStage == StructureCollapsing)
    {
        const float h = CollapseHeight(v);
        if (RevealLookOf(v))
        {
            SetBuildCut(v, mm * top * h);
        }
        else
        {
            v.Squash = h;
            v.ScaleSquash = h;
        }
        // After collapsing it settles 3 mm into the ground and tilts.
        const float d = Smooth((t - CollapseSeconds) / SettleSeconds);
        // Before the collapse ends the settling fraction is negative and Smooth clamps it to 0, so
        // the structure stays level at its base height until then.
        v.SceneTransform->SetLocalPosition({v.X, v.WreckBase - SettleSinkMm * mm * d, v.Z});
        v.SceneTransform->SetLocalRotation(
            Platform::Quaternion::Slerp(Platform::Quaternion::Identity(), v.WreckRotation, d));
        if (t >= settled)
        {
            v.WreckStage = StructureSettled;
        }
        return false;
    }
    if (v.WreckStage == StructureSettled)
    {
        Platform::Mesh* rubble = Rubble(v.FootprintCells);
        // Without a pile the wreck ends as a stump, which keeps the collapsed shape and the tilt.
        v.WreckStage = rubble != nullptr ? StructureRubble : StructureStump;
        if (rubble != nullptr)
        {
            UpdateBuildCut(v, false, 1.0f);
            v.HideTurret();
            v.Filter->SetSharedMesh(rubble);
            v.Renderer->SetSharedMaterials(_miniNormal);
            const Platform::Vector3 size = rubble->Bounds().Size();
            const float larger = std::max(size.x, size.z);
            // Fits the pile's longer ground side to 85 percent of the footprint: a footprint of
            // 0.04 and a side of 0.05 give 0.68. Empty bounds give 1 and avoid a division by zero.
            v.Pop = larger > 0.000001f ? v.FootprintSize * 0.85f / larger : 1.0f;
            v.Squash = 1.0f;
            v.ScaleSquash = 1.0f;
            // Turns neighbouring piles differently but repeatably: id 1 gives 183 degrees and id 2
            // gives 6.
            const uint32_t yaw = static_cast<uint32_t>(v.EntityId) * 40503u % 360u;
            v.SceneTransform->SetLocalRotation(
                Platform::Quaternion::AngleAxis(static_cast<float>(yaw), Platform::Vector3::Up()));
        }
    }
    // Resting, then sinking.
    const float since = t - settled;
    const bool isRubble = v.WreckStage == StructureRubble;
    const float rest = isRubble ? RubbleSeconds : 0.0f;
    if (since >= rest + WreckSinkSeconds)
    {
        return true;
    }
    const float stump = std::min(v.WreckStartHeight, CollapseStump);
    // The pile starts at the base height again, while the stump carries on from the settled
    // height, since starting at the base would make it jump up.
    const float start = isRubble ? v.WreckBase : v.WreckBase - SettleSinkMm * mm;
    const float depth = isRubble ? 7.0f * mm * v.Pop : (1.0f + top * stump) * mm;
    const float sink = since > rest ? Smooth((since - rest) / WreckSinkSeconds) : 0.0f;
    v.SceneTransform->SetLocalPosition({v.X, start - depth * sink, v.Z});
    return false;
}

// Returns null for a missing or unreadable file, and the structure then ends as a stump. The model
// scale is baked into the vertices, so a mesh fits only the board scale it was loaded for.
std::unique_ptr<Platform::Mesh> BoardPresenter::LoadRubble(std::string_view file) const
{
    std::shared_ptr<const Platform::TextResource> bytes =
        Platform::Resources::Default()->LoadText("Fx/" + std::string(file));
    if (bytes == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<Platform::Mesh> mesh;
    try
    {
        mesh = PieceMeshLoader::Load(bytes->Bytes(), "Duskvane.Rubble." + std::string(file));
    }
    catch (const std::exception&)
    {
        // An unreadable pile: the structures end as stumps, without a word.
        mesh = nullptr;
    }
    Platform::Resources::Release(bytes);
    if (mesh == nullptr)
    {
        return nullptr;
    }
    const float scale = _geo->ModelScale();
    std::vector<Platform::Vector3> positions(mesh->Vertices().begin(), mesh->Vertices().end());
    for (Platform::Vector3& p : positions)
    {
        p = p * scale;
    }
    mesh->SetVertices(positions);
    std::vector<Platform::Vector2> uvs;
    mesh->GetUVs(0, uvs);
    const Platform::Color base = Palette::Scale(Palette::CeramicShade, 0.42f);
    std::vector<Platform::Color32> colors(positions.size());
    for (size_t i = 0; i < colors.size(); ++i)
    {
        const bool hasUv = i < uvs.size();
        // The first UV coordinate picks the colour zone, the second the brightness: 0 gives 0.55,
        // 0.5 gives 0.775 and 1 gives 1. A vertex without a UV gets the base colour at full
        // brightness.
        const Platform::Color zone = hasUv && uvs[i].x >= 0.5f ? Palette::Recess : base;
        const float brightness = hasUv ? 0.55f + 0.45f * PresentationMath::Clamp01(uvs[i].y) : 1.0f;
        colors[i] = Palette::Vertex(Palette::Scale(zone, brightness), _lookLinear, 1.0f);
    }
    mesh->SetColors(colors);
    // UpdateStructureWreck sizes the pile from these bounds, which must match the scaled vertices.
    mesh->RecalculateBounds();
    RenderSetup::MarkGenerated(mesh.get());
    return mesh;
}

EntityVisual* BoardPresenter::FindWreck(int32_t entityId) const noexcept
{
    const auto it = std::find_if(_wrecks.begin(), _wrecks.end(),
                                 [entityId](const EntityVisual* w) { return w->EntityId == entityId; });
    return it != _wrecks.end() ? *it : nullptr;
}

// The index is a place in _wrecks and may name another wreck after UpdateWrecks has removed one,
// so across updates a wreck is told apart by its EntityId. On failure the anchor is left at its
// default.
bool BoardPresenter::TryGetWreckAnchor(int32_t index, WreckAnchor& anchor) const
{
    anchor = WreckAnchor();
    if (!_initialized || index < 0 || index >= static_cast<int32_t>(_wrecks.size()))
    {
        return false;
    }
    const EntityVisual& v = *_wrecks[static_cast<size_t>(index)];
    if (v.IsHeadless())
    {
        return false;
    }
    const float t = v.WreckTime;
    const float mm = ModelMm();
    const float top = _dims.Top(v.Type);
    const Platform::SceneNode& node = *v.SceneTransform;
    const Platform::Vector3 pos = node.LocalPosition();
    const Platform::Quaternion rot = node.LocalRotation();
    const Platform::Vector3 scale = node.LocalScale();
    WreckKind kind = WreckKind::Structure;
    Platform::Vector3 smoke;
    float burn = 0.0f;
    float sizeMm = 0.0f;
    if (v.IsUnit)
    {
        kind = v.FigureActive ? WreckKind::Figure : WreckKind::Vehicle;
        smoke = pos + rot * Platform::Vector3(0.0f, mm * 0.75f * top * scale.y, 0.0f);
        // The fire flares up, then dies down over the last second before the hull sinks.
        burn = kind == WreckKind::Figure ? 0.0f
                                         : PresentationMath::Clamp01(t / BurnFlareSeconds) *
                                               PresentationMath::Clamp01(WreckBurnSeconds - t);
        sizeMm = 2.0f * _dims.HalfWidth(v.Type);
    }
    else
    {
        const float since = t - (CollapseSeconds + SettleSeconds);
        if (v.WreckStage == StructureRubble)
        {
            smoke = pos + Platform::Vector3(0.0f, 4.0f * mm, 0.0f);
            // Reaches 0 just as the rest ends, so the pile sinks without a fire.
            burn = 1.0f - PresentationMath::Clamp01(since / RubbleSeconds);
        }
        else
        {
            const float h = CollapseHeight(v);
            Platform::Vector3 roof(0.0f, top, 0.0f);
            bool onTurret = false;
            _dims.TryGetAnchorMm(v.Type, RoofFireAnchor, 0, roof, onTurret);
            // A reveal look is cut, not scaled, so the roof point comes down with the cut.
            const float k = RevealLookOf(v) ? h : 1.0f;
            // For a squashed look the node's scale already holds the drop, so k stays 1 to avoid
            // counting it twice.
            smoke = pos + rot * Platform::Vector3(mm * roof.x * scale.x, mm * k * roof.y * scale.y,
                                                  mm * roof.z * scale.z);
            burn = v.WreckStage == StructureStump ? 1.0f - PresentationMath::Clamp01(since / WreckSinkSeconds)
                                                  : PresentationMath::Clamp01(t / BurnFlareSeconds);
        }
        sizeMm = mm > 0.0f ? v.FootprintSize / mm : 0.0f;
    }
    const Platform::SceneNode* parent = node.Parent();
    const Platform::Vector3 world = parent != nullptr ? parent->TransformPoint(smoke) : smoke;
    anchor = WreckAnchor(v.EntityId, v.Type, v.Side, kind, smoke, world, burn, t, sizeMm);
    return true;
}

bool BoardPresenter::TryWreckSmoke(const EntityVisual& wreck, Platform::Vector3& local, float& burn)
{
    local = Platform::Vector3::Zero();
    burn = 0.0f;
    const auto it = std::find(_wrecks.begin(), _wrecks.end(), &wreck);
    WreckAnchor anchor;
    if (it == _wrecks.end() || !TryGetWreckAnchor(static_cast<int32_t>(it - _wrecks.begin()), anchor))
    {
        // The effects let the column die out.
        return false;
    }
    local = anchor.SmokeLocal;
    burn = anchor.Kind == WreckKind::Figure ? 0.0f : anchor.Burn;
    return true;
}

float BoardPresenter::WreckShadowFade(const EntityVisual& v) const noexcept
{
    if (v.IsHeadless())
    {
        return 1.0f;
    }
    // The shadow is gone once the wreck has sunk by half its top: with a top of 10, a depth of 2.5
    // model millimetres leaves 0.5. The lower bound prevents a division by zero.
    const float half = std::max(_dims.Top(v.Type) * 0.5f * ModelMm(), 0.00001f);
    return 1.0f - PresentationMath::Clamp01((v.WreckBase - v.SceneTransform->LocalPosition().y) / half);
}

void BoardPresenter::EmitWreckEffects()
{
    if (!_effects->V3() || !EffectsSystem::WreckSmokeFromAnchors)
    {
        return;
    }
    const int32_t count = WreckAnchorCount();
    for (int32_t i = 0; i < count; ++i)
    {
        WreckAnchor anchor;
        if (TryGetWreckAnchor(i, anchor) && anchor.Kind != WreckKind::Figure)
        {
            _effects->TrackWreckSmoke(anchor.EntityId, anchor.SmokeLocal, anchor.Burn, anchor.AgeSeconds,
                                      anchor.Kind == WreckKind::Structure, _geo->ModelScale() * 0.001f);
        }
    }
}

void BoardPresenter::ReleaseWrecks()
{
    for (EntityVisual* w : _wrecks)
    {
        // The mark is cleared before the visual goes back, as in UpdateWrecks, so it does not
        // enter the pool as a wreck.
        w->Wrecked = false;
        if (_pool != nullptr)
        {
            _pool->Release(w);
        }
    }
    _wrecks.clear();
}

} // namespace Duskvane::Presentation
