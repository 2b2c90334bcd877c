// The per-frame overlay of the radar: marks, the view rectangle and pings drawn into the fixed
// overlay buffer and uploaded at the frame's end.
#include "UI/RadarView.h"
#include "Platform/Render/Mesh.h"
#include "UI/RadarOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Duskvane::UI
{

namespace
{

constexpr float Pi = std::numbers::pi_v<float>;
// Pings fainter than this show no centre dot.
constexpr float PingDotAlpha = 0.6f;
constexpr float PingShadowAlpha = 0.55f;
// The smallest ping ring, and how far inside the content's edges the view rectangle stays.
constexpr float PingMinRadius = 0.00195f;
constexpr float ViewMargin = 0.00065f;
// The opponent's structures carry a dark core of this share of their sides.
constexpr float OpponentCore = 0.36f;

float SizeOrZero(float value) noexcept
{
    return std::isnan(value) || value < 0.0f ? 0.0f : value;
}

} // namespace

void RadarView::BeginFrame()
{
    if (!IsInitialized())
    {
        return;
    }
    _builder->Clear();
    _inFrame = true;
}

void RadarView::EndFrame()
{
    if (!_inFrame)
    {
        return;
    }
    _inFrame = false;
    _builder->Upload(_overlayMesh.get(), _bounds);
}

void RadarView::OutlinedPolygon(float x, float z, float radius, int32_t sides, float startAngle,
                                Platform::Color32 fill, Platform::Color32 ink) noexcept
{
    // The corner radius grows by 1 / cos(pi / n) so that the border is Ink wide along the edges.
    const float inkRadius = radius + RadarLook::Ink * _markScale / std::cos(Pi / static_cast<float>(sides));
    _builder->Polygon(x, z, inkRadius, sides, startAngle, ink);
    _builder->Polygon(x, z, radius, sides, startAngle, fill);
}

void RadarView::AddMark(float u, float v, float sizeU, float sizeV, RadarSymbol symbol, RadarSide side)
{
    if (!_inFrame || std::isnan(u) || std::isnan(v))
    {
        return;
    }
    const float x = ContentX(u);
    const float z = ContentZ(v);
    const float sx = SizeOrZero(sizeU * _contentW);
    const float sz = SizeOrZero(sizeV * _contentD);
    const float h = std::max(sx, sz) / 2.0f;
    const float k = _markScale;
    const bool neutral = side == RadarSide::Neutral;

    switch (symbol)
    {
    case RadarSymbol::Unit:
        if (side == RadarSide::Opponent)
        {
            OutlinedPolygon(x, z, RadarLook::OpponentUnitRadius * k, 4, 0.0f, RadarLook::OpponentFill,
                            RadarLook::OpponentInk);
        }
        else
        {
            OutlinedPolygon(x, z, RadarLook::UnitRadius * k, 8, Pi / 8.0f, RadarLook::Fill(side),
                            RadarLook::InkOf(side));
        }
        return;
    case RadarSymbol::Structure:
    {
        const float w = std::max(sx, RadarLook::StructureMin * k);
        const float d = std::max(sz, RadarLook::StructureMin * k);
        const float border = 2.0f * RadarLook::StructureInk * k;
        _builder->Rect(x, z, w + border, d + border, RadarLook::InkOf(side));
        _builder->Rect(x, z, w, d, RadarLook::Fill(side));
        if (side == RadarSide::Opponent)
        {
            _builder->Rect(x, z, OpponentCore * w, OpponentCore * d, RadarLook::OpponentInk);
        }
        return;
    }
    case RadarSymbol::AlloyField:
        OutlinedPolygon(x, z, std::max(h, RadarLook::FieldMin * k), 4, 0.0f, RadarLook::FieldFill,
                        RadarLook::FieldInk);
        return;
    case RadarSymbol::Derrick:
        // A corner towards +z.
        OutlinedPolygon(x, z, RadarLook::DerrickRadius * k, 3, Pi / 2.0f,
                        neutral ? RadarLook::BrassFill : RadarLook::Fill(side),
                        neutral ? RadarLook::BrassInk : RadarLook::InkOf(side));
        return;
    default:
    {
        // The uplink, and any kind the picture does not know.
        const float r = RadarLook::UplinkRadius * k;
        if (h > r + RadarLook::CaptureRingWidth * k)
        {
            const float half = RadarLook::CaptureRingWidth * k / 2.0f;
            _builder->Ring(x, z, h - half, h + half, RadarLook::RingSegments, RadarLook::CaptureRing);
        }
        OutlinedPolygon(x, z, r, 6, 0.0f, neutral ? RadarLook::UplinkFill : RadarLook::Fill(side),
                        RadarLook::NeutralInk);
        return;
    }
    }
}

void RadarView::AddViewRect(float u0, float v0, float u1, float v1)
{
    if (!_inFrame || std::isnan(u0) || std::isnan(v0) || std::isnan(u1) || std::isnan(v1))
    {
        return;
    }
    const float uMin = std::clamp(std::min(u0, u1), 0.0f, 1.0f);
    const float uMax = std::clamp(std::max(u0, u1), 0.0f, 1.0f);
    const float vMin = std::clamp(std::min(v0, v1), 0.0f, 1.0f);
    const float vMax = std::clamp(std::max(v0, v1), 0.0f, 1.0f);
    if (!(uMax > uMin) || !(vMax > vMin))
    {
        return;
    }
    // Kept inside the content so that the outlines are not cut by the window's edge. On a
    // content narrower than the margins the rectangle collapses and draws nothing.
    const float m = ViewMargin * _markScale;
    const auto inX = [&](float x)
    { return std::max(-_contentW / 2.0f + m, std::min(_contentW / 2.0f - m, x)); };
    const auto inZ = [&](float z)
    { return std::max(-_contentD / 2.0f + m, std::min(_contentD / 2.0f - m, z)); };
    const float x0 = inX(ContentX(uMin));
    const float x1 = inX(ContentX(uMax));
    const float z0 = inZ(ContentZ(vMin));
    const float z1 = inZ(ContentZ(vMax));

    _builder->RectMinMax(x0, z0, x1, z1, RadarLook::ViewFill);
    _builder->RectOutline(x0, z0, x1, z1, RadarLook::ViewInk * _markScale, RadarLook::ViewShadow);
    _builder->RectOutline(x0, z0, x1, z1, RadarLook::ViewLine * _markScale, RadarLook::ViewBright);
}

void RadarView::AddPing(float u, float v, float radius, float alpha, RadarPingTone tone)
{
    if (!_inFrame || std::isnan(u) || std::isnan(v) || std::isnan(radius) || !(alpha > 0.0f))
    {
        return;
    }
    const float k = _markScale;
    // A ping near the map's edge may spill over the bed but never past the window.
    _builder->SetClip(-_windowW / 2.0f, -_windowD / 2.0f, _windowW / 2.0f, _windowD / 2.0f);
    const float x = ContentX(u);
    const float z = ContentZ(v);
    const float r = std::max(_contentD * radius, PingMinRadius * k);
    const float shadow = RadarLook::PingInk * k / 2.0f;
    const float line = RadarLook::PingLine * k / 2.0f;
    const Platform::Color32 colour = RadarLook::WithAlpha(RadarLook::PingColor(tone), alpha);
    _builder->Ring(x, z, r - shadow, r + shadow, RadarLook::RingSegments,
                   RadarLook::WithAlpha(RadarLook::PingShadow, alpha * PingShadowAlpha));
    _builder->Ring(x, z, r - line, r + line, RadarLook::RingSegments, colour);
    if (alpha > PingDotAlpha)
    {
        _builder->Polygon(x, z, RadarLook::PingDot * k, 8, 0.0f, colour);
    }
    _builder->ClearClip();
}

} // namespace Duskvane::UI
