// The presenter's blob shadows: in the layered look a soft quad under every shown miniature that
// follows the ground, refilled every frame.

#include "Presentation/BoardPresenter.h"

#include "Platform/Render/MeshRenderer.h"
#include "Presentation/EntityVisual.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Refills the shadow batch from scratch between Begin and End: shown miniatures at full fade,
// wrecks at their own fade, then the objectives. When the layered look, the relief or the ground
// is missing, an existing batch is cleared, so that no quads of an earlier frame stay on the
// board.
void BoardPresenter::EmitBlobShadows(BoardOverlays::Visuals shown, float spread)
{
    if (!_lookV3 || _relief == nullptr || !_ground.has_value())
    {
        if (_shadows != nullptr)
        {
            _shadows->Clear();
        }
        return;
    }
    if (_shadows == nullptr && !EnsureShadows())
    {
        return;
    }
    _shadows->Begin();
    for (const EntityVisual* v : shown)
    {
        AddShadow(*v, spread, 1.0f);
    }
    for (const EntityVisual* w : _wrecks)
    {
        AddShadow(*w, spread, WreckShadowFade(*w));
    }
    AddObjectiveShadows();
    _shadows->End();
}

// Creates the batch on first need. Missing materials only fail this call and are asked for again
// next time, while a missing blob material sets the flag that ends further attempts.
bool BoardPresenter::EnsureShadows()
{
    if (_shadowsUnavailable || _materials == nullptr)
    {
        return false;
    }
    Platform::Material* material = _materials->BlobShadow();
    if (material == nullptr)
    {
        // Looked up once per build: without the material the board simply has no shadows.
        _shadowsUnavailable = true;
        return false;
    }
    const float w = _geo->WidthMeters();
    const float d = _geo->DepthMeters();
    // The bounds are centred on the middle of the board and reach past its edges, because the
    // shadow of a piece at the rim spills over.
    _shadows = std::make_unique<BlobShadowBatch>(
        _relief, material, BlobShadowBatch::BlobShadowCapacity,
        Platform::Bounds({w * 0.5f, 0.0f, d * 0.5f}, {w + 0.6f, 1.0f, d + 0.6f}));
    return true;
}

void BoardPresenter::AddShadow(const EntityVisual& v, float spread, float fade) noexcept
{
    // Written as a negated comparison so that a NaN fade is skipped along with zero and negative
    // ones.
    if (!(fade > 0.0f) || v.IsHeadless())
    {
        return;
    }
    // A piece casts a shadow if its own renderer really draws or if a rigged figure stands in for
    // it.
    const bool rendered = v.Renderer != nullptr && v.Renderer->Enabled() && !v.Renderer->ForcedOff();
    if (!rendered && !v.FigureActive)
    {
        return;
    }
    if (!(v.Pop * spread > EntityVisual::MinVisibleSpread))
    {
        return;
    }
    const float mm = _geo->ModelScale() * 0.001f;
    // A wreck rests on the height kept in WreckBase, not on the base height of a living piece.
    const float ground = v.Wrecked ? v.WreckBase : v.BaseHeight;
    float ax = 0.0f;
    float az = 0.0f;
    float cx = 0.0f;
    float cz = 0.0f;
    float strength = 0.0f;
    if (v.IsUnit)
    {
        const float s = v.Pop * spread;
        const auto type = static_cast<size_t>(v.Type);
        // A type beyond the table gets length 0, which leaves just the padding along the facing.
        const float halfLength = type < _dims.HalfLengthMm.size() ? _dims.HalfLengthMm[type] : 0.0f;
        const float along = s * mm * (halfLength * ShadowAlong + ShadowPadMm);
        const float across = s * mm * (_dims.HalfWidth(v.Type) * ShadowAcross + ShadowPadMm);
        const float c = std::cos(v.FacingRadians);
        const float n = std::sin(v.FacingRadians);
        ax = c * along;
        az = n * along;
        // The across vector is the along direction turned by a quarter: at facing 0 along points
        // to +x and across to +z.
        cx = -n * across;
        cz = c * across;
        strength = v.Hover ? HoverShadowStrength : UnitShadowStrength;
    }
    else
    {
        // Structures are not rotated, so their half axes lie on x and z. Spread does not shrink
        // this quad; it only counts in the visibility test above.
        const float half = v.Pop * v.FootprintSize * StructureShadowReach * 0.5f;
        ax = half;
        cz = half;
        strength = StructureShadowStrength;
        if (v.UnderConstruction && !v.Wrecked)
        {
            // The shadow darkens as the structure grows: 0.49 of full strength at fraction 0,
            // 0.745 at one half and 1 when complete.
            strength = ((0.15f + 0.85f * v.BuildFraction) * 0.6f + 0.4f) * StructureShadowStrength;
        }
    }
    const float lift = ShadowLiftMm * mm;
    const float span = ShadowCornerSpanMm * mm;
    // The corners go round the quad in order, each with its own ground height; swapping two of
    // them would cross its edges.
    _shadows->Add(ShadowCorner(v.X - ax - cx, v.Z - az - cz, ground, lift, span),
                  ShadowCorner(v.X + ax - cx, v.Z + az - cz, ground, lift, span),
                  ShadowCorner(v.X + ax + cx, v.Z + az + cz, ground, lift, span),
                  ShadowCorner(v.X - ax + cx, v.Z - az + cz, ground, lift, span), strength * fade,
                  {v.X, ground + lift, v.Z});
}

// Puts one corner on the faded ground but keeps it within span of the piece's own ground, then
// adds the lift. With ground 0.10 and span 0.02, a corner over a pit at 0.03 stays at 0.08 plus
// lift, so a quad at a cliff is not dragged down the face.
Platform::Vector3 BoardPresenter::ShadowCorner(float x, float z, float ground, float lift,
                                               float span) const noexcept
{
    const float g = FadedGround(_ground->Relief(x, z), x, z);
    return {x, std::min(std::max(g, ground - span), ground + span) + lift, z};
}

} // namespace Duskvane::Presentation
