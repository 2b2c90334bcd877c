// The V3 half's emission: every frame each pool is redrawn from its records' ages through the
// pure timelines, as construction-site sparks in the overlay batch and as atlas quads and
// instanced meshes in the effect renderer. Points stay in relief space until a helper applies
// the view's drawn height.

#include "Presentation/EffectsSystem.h"

#include "Presentation/Effects/EffectsPools.h"
#include "Presentation/Effects/FxBatch.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/Effects/Pure/FxBarrage.h"
#include "Presentation/Effects/Pure/FxConstructionSparks.h"
#include "Presentation/Effects/Pure/FxCrater.h"
#include "Presentation/Effects/Pure/FxDebris.h"
#include "Presentation/Effects/Pure/FxDustWake.h"
#include "Presentation/Effects/Pure/FxExplosion.h"
#include "Presentation/Effects/Pure/FxFlames.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxRepairPulse.h"
#include "Presentation/Effects/Pure/FxShell.h"
#include "Presentation/Effects/Pure/FxSmokeColumn.h"
#include "Presentation/OverlayBatch.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

using EffectsPools::Started;
using Vector3 = Platform::Vector3;
using Vector4 = Platform::Vector4;
using Matrix4x4 = Platform::Matrix4x4;
using Color32 = Platform::Color32;

// The puff of a small explosion is drawn for ages from 0.15 up to, but not including, 0.75.
// SmallSmokeSeconds must stay equal to the difference, 0.6, because EmitExplosions divides by it
// to get a 0..1 progress.
constexpr float SmallSmokeFrom = 0.15f;
constexpr float SmallSmokeUntil = 0.75f;
constexpr float SmallSmokeSeconds = 0.6f;
// Multiplied by a record's U to give the uniform scale that Solid bakes into missile and shell
// matrices; a U of 0.01 gives a scale of 10.
constexpr float MeshScalePerU = 1000.0f;
// The clip batch takes coverage as its own argument, which leaves the colour's alpha free to carry
// a depth layer, stored as 255 minus the layer. These two constants are the precomputed form of
// what Layered255 does, for quads whose layer is fixed.
constexpr uint8_t GroundAlpha = 255 - EffectsSystem::FxGroundDepthLayer;
constexpr uint8_t FlameAlpha = 255 - EffectsSystem::FxFlameDepthLayer;

Color32 WithAlpha(Color32 color, uint8_t alpha) noexcept
{
    return {color.r, color.g, color.b, alpha};
}

// A 0..1 value in bytes, halves to even.
uint8_t UnitByte(float v) noexcept
{
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. An input of 0.5 gives 127.5, which rounds to the even neighbour 128 in the
    // default rounding mode.
    return static_cast<uint8_t>(std::nearbyint(FxMath::Clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// --- Colour and matrix helpers -------------------------------------------------------------------

EffectsSystem::Color32 EffectsSystem::Layered255(Color32 color, int32_t layer) noexcept
{
    // Inverting the bits and keeping the low byte equals 255 - layer for layers 0 to 255, so layer
    // 3 becomes 252. A layer outside that range wraps instead of clamping. The tint's own alpha is
    // discarded.
    return {color.r, color.g, color.b, static_cast<uint8_t>(~static_cast<uint32_t>(layer) & 0xFFu)};
}

// Additive quads carry their brightness in alpha, so the incoming alpha is replaced, not
// multiplied. The comparison with zero is false for NaN, which keeps NaN away from the byte cast
// in UnitByte.
EffectsSystem::Color32 EffectsSystem::Strength(Color32 color, float strength) noexcept
{
    // A non-number strength counts as none.
    return {color.r, color.g, color.b, strength > 0.0f ? UnitByte(strength) : uint8_t{0}};
}

// Instanced meshes take their colour as floats. The source alpha is dropped and w is fixed at 1,
// so a layer or strength stored in alpha has no effect here.
Platform::Vector4 EffectsSystem::Tint(Color32 color) noexcept
{
    return {static_cast<float>(color.r) / 255.0f, static_cast<float>(color.g) / 255.0f,
            static_cast<float>(color.b) / 255.0f, 1.0f};
}

// The axes become the first three columns unchanged, so any scale must already be in their
// lengths. The position goes in the fourth column and is used as given, which means callers
// convert it with Visual first.
Platform::Matrix4x4 EffectsSystem::Basis(Vector3 position, Vector3 x, Vector3 y, Vector3 z) noexcept
{
    return Matrix4x4::FromColumns({x.x, x.y, x.z, 0.0f}, {y.x, y.y, y.z, 0.0f}, {z.x, z.y, z.z, 0.0f},
                                  {position.x, position.y, position.z, 1.0f});
}

// Builds the rotation from the axis-angle formula, each column being the image of one mesh axis.
// With axis (0, 1, 0) and a quarter turn, c = 0, s = 1 and k = 1, so mesh x maps to (0, 0, -1) and
// mesh z to (1, 0, 0), each times the scale.
Platform::Matrix4x4 EffectsSystem::AxisAngle(Vector3 position, Vector3 axis, float angle,
                                             float scale) noexcept
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = 1.0f - c;
    // The formula holds for a unit axis only; any other length would stretch and skew the mesh.
    const Vector3 a = axis.Normalized();
    return Basis(position,
                 Vector3(c + a.x * a.x * k, a.x * a.y * k + a.z * s, a.x * a.z * k - a.y * s) * scale,
                 Vector3(a.x * a.y * k - a.z * s, c + a.y * a.y * k, a.y * a.z * k + a.x * s) * scale,
                 Vector3(a.x * a.z * k + a.y * s, a.y * a.z * k - a.x * s, c + a.z * a.z * k) * scale);
}

// Compresses a finished matrix along the vertical by scaling the y entry of its three axis
// columns. It has to run after the rotation is built, otherwise the mesh would shrink along its
// own axis instead of the drawn vertical.
void EffectsSystem::SquashY(Platform::Matrix4x4& m) const noexcept
{
    // Written as a negated comparison so that a NaN factor also leaves the matrix alone, as do
    // factors of 1 or more.
    if (_flattened || !(_flatten < 1.0f))
    {
        return;
    }
    // Stops before the fourth column: the translation has already been through Visual, and scaling
    // it again would move the mesh off its drawn point.
    for (int column = 0; column < 3; ++column)
    {
        m.m[static_cast<size_t>(column * 4 + 1)] *= _flatten;
    }
}

// Orients a mesh whose x axis is its nose. Forward (1, 0, 0) gives v = (0, 0, 1) and w = (0, 1,
// 0), so mesh y points up and mesh z sideways.
Platform::Matrix4x4 EffectsSystem::Solid(Vector3 p, Vector3 forward, float scale) const noexcept
{
    // The position's height is adapted to the view by Visual, so the direction's vertical part is
    // scaled too; otherwise the nose would not follow the path as drawn. This must precede the
    // normalising below.
    if (!_flattened)
    {
        forward.y *= _heightScale;
    }
    const float length = forward.Length();
    // A forward too short to normalise falls back to the x axis rather than dividing by nearly
    // zero.
    const Vector3 f = length > 1e-6f ? forward / length : Vector3(1.0f, 0.0f, 0.0f);
    // The cross product with world up vanishes as the direction becomes vertical, so from |f.y| =
    // 0.99 on, z serves as the reference. Either way the product is long enough to normalise.
    const Vector3 r = std::fabs(f.y) < 0.99f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 v = Vector3::Cross(f, r).Normalized();
    // No normalising needed: v and f are perpendicular unit vectors, so their cross product has
    // unit length.
    const Vector3 w = Vector3::Cross(v, f);
    Matrix4x4 m = Basis(Visual(p), f * scale, w * scale, v * scale);
    SquashY(m);
    return m;
}

// --- Quad helpers --------------------------------------------------------------------------------

void EffectsSystem::AdditiveBillboard(Vector3 p, float half, FxSequence sequence, int32_t frame,
                                      float strength, Color32 tint) noexcept
{
    // The negated tests reject NaN along with zero and negative values, so no degenerate quad
    // reaches the batch.
    if (!(half > 0.0f) || !(strength > 0.0f))
    {
        return;
    }
    // Converted before Facing is called, so the quad turns to the eye from where it is drawn, not
    // from its relief-space point.
    const Vector3 c = Visual(p);
    Vector3 right;
    Vector3 up;
    Vector3 toEye;
    Facing(c, right, up, toEye);
    _renderer->Additive().Billboard(c, right, up, half, half, _renderer->Rect(sequence, frame), 0.0f, 1.0f,
                                    Strength(tint, strength));
}

void EffectsSystem::ClipBillboard(Vector3 p, float half, FxSequence sequence, int32_t frame, float emissive,
                                  float coverage, Color32 tint, int32_t layer) noexcept
{
    if (!(half > 0.0f) || !(coverage > 0.0f))
    {
        return;
    }
    const Vector3 c = Visual(p);
    Vector3 right;
    Vector3 up;
    Vector3 toEye;
    Facing(c, right, up, toEye);
    // Coverage and layer travel separately: coverage as an argument, the layer in the colour's
    // alpha through Layered255.
    _renderer->Clip().Billboard(c, right, up, half, half, _renderer->Rect(sequence, frame), emissive,
                                coverage, Layered255(tint, layer));
}

// Draws a flat square turned about the vertical, with half as half its side. At angle 0 and half 2
// the corners are (-2, -2), (2, -2), (2, 2) and (-2, 2) around g; a quarter turn moves the first
// to (2, -2). The four corners share the centre's height, so the quad does not follow sloping
// relief.
void EffectsSystem::GroundQuad(FxBatch& batch, Vector3 g, float half, float angle, Platform::Vector4 rect,
                               float emissive, float coverage, Color32 color) noexcept
{
    if (!(half > 0.0f) || !(coverage > 0.0f))
    {
        return;
    }
    // The lift is added after the height conversion, so the gap above the ground stays the same
    // however strongly the view scales heights.
    const float y = DrawnHeight(g.y) + GroundFxLift;
    const float a = half * std::cos(angle);
    const float b = half * std::sin(angle);
    batch.Quad({g.x - a + b, y, g.z - a - b}, {g.x + a + b, y, g.z - a + b}, {g.x + a - b, y, g.z + a + b},
               {g.x - a - b, y, g.z + a - b}, {g.x, y, g.z}, rect, emissive, coverage, color);
}

void EffectsSystem::StandingQuad(FxBatch& batch, Vector3 base, float width, float height, Vector3 lean,
                                 Platform::Vector4 rect, float emissive, float coverage,
                                 Color32 color) noexcept
{
    if (!(width > 0.0f) || !(height > 0.0f) || !(coverage > 0.0f))
    {
        return;
    }
    const float y0 = DrawnHeight(base.y);
    // The top is converted as a height of its own instead of adding height to y0, so the quad's
    // drawn height follows the view's vertical scaling.
    const float y1 = DrawnHeight(base.y + height);
    const Vector3 foot(base.x, y0, base.z);
    Vector3 right;
    Vector3 up;
    Vector3 toEye;
    Facing(foot, right, up, toEye);
    const Vector3 w = right * (width * 0.5f);
    // The lean moves the top sideways only; it is not height-scaled.
    const Vector3 top(base.x + lean.x, y1, base.z + lean.z);
    // Corners run foot left, foot right, top right, top left. The foot is also passed as the
    // quad's reference point, so it stays on the ground while lean shifts the top.
    batch.Quad(foot - w, foot + w, top + w, top - w, foot, rect, emissive, coverage, color);
}

// --- Emission ------------------------------------------------------------------------------------

void EffectsSystem::EmitV3(OverlayBatch& fx) noexcept
{
    if (!_v3)
    {
        return;
    }
    // Sparks go into the overlay batch and need no renderer, so they come before the null test and
    // are still drawn without one.
    EmitSiteSparks(fx);
    // The emitters below dereference _renderer without testing it, so this check must stay ahead
    // of them.
    if (_renderer == nullptr)
    {
        return;
    }
    _renderer->Begin();
    EmitMissiles();
    EmitShells();
    EmitExplosions();
    EmitColumns();
    EmitCraters();
    EmitDust();
    EmitSprites();
    EmitFlares();
    EmitRepairs();
    EmitFlames();
    // The batches are filled even when headless or when the overlay has no node; just the
    // submission is skipped, since it needs the node's transform and layer.
    if (!_renderer->Headless() && fx.Node() != nullptr)
    {
        _renderer->Submit(fx.Node()->LocalToWorldMatrix(), fx.Bounds(), fx.Node()->Layer());
    }
}

// Streaks have no records of their own: each is recomputed from the clock, the site's seed and the
// streak index, and skipped when Streak returns false.
void EffectsSystem::EmitSiteSparks(OverlayBatch& fx) noexcept
{
    for (const Site& site : _sites)
    {
        if (!site.Alive)
        {
            continue;
        }
        for (int32_t k = 0; k < FxConstructionSparks::StreaksPerBurst; ++k)
        {
            FxVec3 head;
            FxVec3 tail;
            float width = 0.0f;
            float heat = 0.0f;
            if (!FxConstructionSparks::Streak(k, _clock, site.Seed, F(site.Base), site.Footprint, site.Cut,
                                              site.U, head, tail, width, heat))
            {
                continue;
            }
            const Vector3 h = Visual(V(head));
            const Vector3 t = Visual(V(tail));
            const float d = (h - t).Length();
            // Measured between drawn points, since the height conversion can shorten a streak.
            // Skipping tiny lengths protects the division in the next step.
            if (d < 1e-6f)
            {
                continue;
            }
            Vector3 toEye;
            const Vector3 side = Across((h - t) / d, h, toEye);
            const float cooled = 1.0f - heat;
            // Two ramps: hot to cool up to SparkCoolAt, then cool to ember. The 0.7 divisor ends
            // the second ramp exactly at the ember when SparkCoolAt is 0.3, so the two must change
            // together.
            const Color32 color = cooled < SparkCoolAt
                                      ? LerpColor(_sparkHot, _sparkCool, cooled / SparkCoolAt)
                                      : LerpColor(_sparkCool, _sparkEmber, (cooled - SparkCoolAt) / 0.7f);
            // The triangle has its point at the tail and its full width at the head, giving a
            // tapering streak.
            fx.Triangle(t, h - side * (width * 0.5f), h + side * (width * 0.5f), color);
        }
    }
}

void EffectsSystem::EmitMissiles() noexcept
{
    for (const Missile& r : _missiles)
    {
        if (!Started(r))
        {
            continue;
        }
        FxVec3 position;
        FxVec3 forward;
        if (FxMissile::Body(r.Arc, r.Age, r.Flight, position, forward))
        {
            _renderer->AddInstance(FxRenderer::Group::Missile,
                                   Solid(V(position), V(forward), r.U * MeshScalePerU), Tint(r.Body));
            FxVec3 exhaust;
            float size = 0.0f;
            if (FxMissile::Exhaust(r.Arc, r.Age, r.Flight, r.Seed, r.U, exhaust, size))
            {
                AdditiveBillboard(V(exhaust), size, FxSequence::MuzzleFlashC, 0, 1.0f, r.Exhaust);
            }
        }
        // The trail is tested apart from the body, so puffs can still be drawn when Body returns
        // false.
        const int32_t puffs = FxMissile::TrailPuffCount(r.Flight);
        for (int32_t k = 0; k < puffs; ++k)
        {
            FxVec3 puff;
            float size = 0.0f;
            int32_t frame = 0;
            if (FxMissile::TrailPuff(r.Arc, k, r.Age, r.Flight, r.Seed, r.U, puff, size, frame))
            {
                // Taking k modulo the layer count deals the puffs over the puff layers in turn,
                // and the layer of a given puff stays the same from frame to frame.
                ClipBillboard(V(puff), size, FxSequence::SmokePuff, frame, 0.0f, 1.0f, r.Smoke,
                              FxPuffDepthLayer0 + k % FxPuffDepthLayers);
            }
        }
    }
}

void EffectsSystem::EmitShells() noexcept
{
    const Vector4 ringRect = _renderer->Rect(FxSequence::TargetRing, 0);
    float ringRadius = 0.0f;
    float spin = 0.0f;
    float coverage = 0.0f;
    for (const Shell& r : _shells)
    {
        if (!Started(r))
        {
            continue;
        }
        FxVec3 position;
        FxVec3 forward;
        if (FxShell::Body(F(r.From), F(r.To), r.Apex, r.Age, r.Flight, position, forward))
        {
            _renderer->AddInstance(FxRenderer::Group::Shell,
                                   Solid(V(position), V(forward), r.U * MeshScalePerU), Tint(r.Body));
        }
        // The ring is independent of the body test above. Its outputs are shared by both loops and
        // are read only after TargetRing returns true.
        if (FxShell::TargetRing(r.Age, r.Flight, r.Ring, ringRadius, spin, coverage))
        {
            GroundQuad(_renderer->Clip(), r.To, ringRadius, spin, ringRect, 0.0f, coverage,
                       WithAlpha(r.RingTint, GroundAlpha));
        }
    }
    for (const Rain& r : _rain)
    {
        if (!Started(r))
        {
            continue;
        }
        FxVec3 position;
        FxVec3 forward;
        if (FxBarrage::RainShell(r.Age, F(r.Impact), r.Seed, r.U, position, forward))
        {
            _renderer->AddInstance(FxRenderer::Group::Shell,
                                   Solid(V(position), V(forward), r.U * MeshScalePerU), Tint(r.Body));
        }
        // Rain shells share one fall time, so the ring is timed by that constant instead of a
        // per-record flight.
        if (FxShell::TargetRing(r.Age, FxBarrage::RainFallSeconds, r.Ring, ringRadius, spin, coverage))
        {
            GroundQuad(_renderer->Clip(), r.Impact, ringRadius, spin, ringRect, 0.0f, coverage,
                       WithAlpha(r.RingTint, GroundAlpha));
        }
    }
}

void EffectsSystem::EmitExplosions() noexcept
{
    for (const Explosion& r : _explosions)
    {
        if (!Started(r))
        {
            continue;
        }
        const Vector3 centre = V(FxExplosion::Centre(F(r.Ground), r.Radius));
        float shaderAge = 0.0f;
        float scale = 0.0f;
        int32_t frame = 0;
        if (FxExplosion::Fireball(r.Age, r.Radius, shaderAge, scale, frame))
        {
            if (r.Large)
            {
                // For fireballs the instance vector holds shader parameters, not a tint. The
                // remainder keeps the seed's share between 0 and about 13.05; seed 1000 leaves 3
                // and gives 0.0393.
                const Vector4 parameters(shaderAge, static_cast<float>(r.Seed % 997u) * 0.0131f, 0.0f, 0.0f);
                _renderer->AddInstance(
                    FxRenderer::Group::Fireball,
                    Basis(Visual(centre), {scale, 0.0f, 0.0f}, {0.0f, scale, 0.0f}, {0.0f, 0.0f, scale}),
                    parameters);
            }
            else
            {
                ClipBillboard(centre, scale, FxSequence::Fireball, frame, 1.0f, 1.0f, r.Flash,
                              FxFireballDepthLayer);
            }
        }
        float size = 0.0f;
        float intensity = 0.0f;
        if (FxExplosion::Flash(r.Age, r.Radius, size, intensity))
        {
            AdditiveBillboard(centre, size, FxSequence::MuzzleFlashC, 0, intensity, r.Flash);
        }
        if (r.Large)
        {
            float ringRadius = 0.0f;
            if (FxExplosion::Shockwave(r.Age, r.Radius, ringRadius, intensity))
            {
                GroundQuad(_renderer->Additive(), r.Ground, ringRadius, 0.0f,
                           _renderer->Rect(FxSequence::Shockwave, 0), 0.0f, 1.0f,
                           Strength(r.Flash, intensity));
            }
            // The count and each chunk's pose are derived from the seed and age, so the debris
            // needs no stored state and repeats the same for a given seed.
            const int32_t chunks = FxDebris::Count(r.Seed);
            for (int32_t j = 0; j < chunks; ++j)
            {
                FxDebrisPose pose;
                if (!FxDebris::Chunk(j, r.Age, r.Seed, F(centre), r.Ground.y, r.UnitLength, r.U, pose))
                {
                    continue;
                }
                Matrix4x4 m = AxisAngle(Visual(V(pose.Position)), V(pose.Axis), pose.Angle, pose.Scale);
                SquashY(m);
                // Every third chunk, starting with the first, takes ChunkB: of seven chunks, 0, 3
                // and 6 do and the other four take ChunkA.
                _renderer->AddInstance(FxRenderer::Group::DebrisGroup, m,
                                       Tint(j % 3 == 0 ? r.ChunkB : r.ChunkA), pose.Mesh);
            }
        }
        else if (r.Age >= SmallSmokeFrom && r.Age < SmallSmokeUntil)
        {
            const float t = r.Age - SmallSmokeFrom;
            // The puff rises by 0.6 of the radius over its life while its half-size grows from
            // 0.45 of the radius. Coverage holds at 1 until 60% of the life, then fades: at t =
            // 0.48 progress is 0.8, Smoothstep gets 0.5 and coverage is one half.
            ClipBillboard({centre.x, centre.y + r.Radius * t, centre.z},
                          r.Radius * (0.45f + 0.35f * FxMath::EaseOut(t / SmallSmokeSeconds)),
                          FxSequence::SmokePuff, FxSequences::FrameAt(FxSequence::SmokePuff, t), 0.0f,
                          1.0f - FxMath::Smoothstep((t / SmallSmokeSeconds - 0.6f) / 0.4f), r.Flash,
                          FxPuffDepthLayer0);
        }
    }
}

void EffectsSystem::EmitColumns() noexcept
{
    for (const Column& r : _columns)
    {
        if (!Started(r))
        {
            continue;
        }
        FxColumnPose pose;
        if (FxSmokeColumn::Column(r.Age, r.Life, r.HeightMm, r.Seed, r.U, pose))
        {
            // The pose's coverage is multiplied by the burn's, so if either is zero StandingQuad
            // drops the column.
            StandingQuad(_renderer->Clip(), r.Base, pose.Width, pose.Height, V(pose.Lean),
                         _renderer->Rect(FxSequence::SmokeColumn, pose.Frame), 0.0f,
                         pose.Coverage * FxSmokeColumn::BurnCoverage(r.Burn), {255, 255, 255, GroundAlpha});
        }
    }
}

void EffectsSystem::EmitCraters() noexcept
{
    const Vector4 rect = _renderer->Rect(FxSequence::Crater, 0);
    for (const Crater& r : _craters)
    {
        if (!Started(r))
        {
            continue;
        }
        float radius = 0.0f;
        float coverage = 0.0f;
        float rotation = 0.0f;
        if (FxCrater::Decal(r.Age, r.Life, r.Radius, r.Seed, radius, coverage, rotation))
        {
            // The multiply batch reads the decal's coverage from the colour's alpha.
            GroundQuad(_renderer->Multiply(), r.Ground, radius, rotation, rect, 0.0f, 1.0f,
                       {255, 255, 255, UnitByte(FxMath::Clamp01(coverage))});
        }
    }
}

void EffectsSystem::EmitDust() noexcept
{
    // Iterated by index because the slot number picks the depth layer; a puff keeps its layer for
    // as long as it keeps its slot.
    for (int32_t i = 0; i < DustCapacity; ++i)
    {
        const Dust& r = _dust[static_cast<size_t>(i)];
        if (!r.Alive)
        {
            continue;
        }
        FxVec3 position;
        float size = 0.0f;
        int32_t frame = 0;
        if (FxDustWake::Puff(r.Age, r.Seed, F(r.Origin), F(r.Back), r.U, position, size, frame))
        {
            ClipBillboard(V(position), size, FxSequence::Dust, frame, 0.0f, 1.0f, r.Tint,
                          FxPuffDepthLayer0 + i % FxPuffDepthLayers);
        }
    }
}

void EffectsSystem::EmitSprites() noexcept
{
    for (const Sprite& r : _sprites)
    {
        if (!Started(r))
        {
            continue;
        }
        // Life must be above zero, as it divides the age. The clamp holds a sprite older than its
        // life at its final state.
        const float l = FxMath::Clamp01(r.Age / r.Life);
        const float e = FxMath::Clamp01(FxMath::EaseOut(l));
        const float half = r.Size0 + (r.Size1 - r.Size0) * e;
        // The frame follows the raw age, not the life fraction, so the animation's pace does not
        // depend on how long the sprite lives.
        const int32_t frame = FxSequences::FrameAt(r.Sequence, r.Age);
        const Vector3 position = r.Position + Vector3(0.0f, r.Age * r.Rise, 0.0f);
        if (r.Additive)
        {
            // Brightness falls with the square of the remaining life: halfway through, a quarter
            // of Strength is left. Clip sprites instead stay solid until 60% of their life and
            // then fade.
            AdditiveBillboard(position, half, r.Sequence, frame, r.Strength * (1.0f - l) * (1.0f - l),
                              r.Tint);
        }
        else
        {
            ClipBillboard(position, half, r.Sequence, frame, r.Emissive,
                          1.0f - FxMath::Smoothstep((l - 0.6f) / 0.4f), r.Tint, r.Layer);
        }
    }
}

void EffectsSystem::EmitFlares() noexcept
{
    for (const Flare& r : _flares)
    {
        if (!r.Alive)
        {
            continue;
        }
        FxVec3 position;
        float size = 0.0f;
        float intensity = 0.0f;
        if (FxBarrage::Flare(r.Age, r.Seed, F(r.Centre), r.U, position, size, intensity))
        {
            AdditiveBillboard(V(position), size, FxSequence::Flare, 0, intensity, r.Tint);
        }
    }
}

void EffectsSystem::EmitRepairs() noexcept
{
    const Vector4 rect = _renderer->Rect(FxSequence::RepairPulse, 0);
    for (const Repair& r : _repairs)
    {
        if (!r.Alive)
        {
            continue;
        }
        for (int32_t k = 0; k < FxRepairPulse::Pulses; ++k)
        {
            float ringRadius = 0.0f;
            float intensity = 0.0f;
            // Each pulse of a repair is timed on its own from the same age, so several rings can
            // be visible together.
            if (FxRepairPulse::Pulse(k, r.Age, r.Radius, ringRadius, intensity))
            {
                GroundQuad(_renderer->Additive(), r.Centre, ringRadius, 0.0f, rect, 0.0f, 1.0f,
                           Strength(r.Tint, intensity));
            }
        }
    }
}

void EffectsSystem::EmitFlames() noexcept
{
    for (int32_t s = 0; s < BurnCapacity; ++s)
    {
        const Burn& r = _burns[static_cast<size_t>(s)];
        if (!r.Alive)
        {
            continue;
        }
        // Must not exceed BurnAnchorsPerSlot: the anchors of all slots lie in one flat array, and
        // a larger index would read the next slot's.
        const int32_t n = FxFlames::ActiveAnchors(r.Hp, r.Anchors);
        for (int32_t k = 0; k < n; ++k)
        {
            float height = 0.0f;
            float width = 0.0f;
            int32_t frame = 0;
            // Flame gets both the running clock and the time since the burn began. It returns
            // height before width, while StandingQuad takes width first.
            if (FxFlames::Flame(k, r.Anchors, r.Hp, _clock, _clock - r.Since, r.Seed, r.U, height, width,
                                frame))
            {
                StandingQuad(_renderer->Clip(), _burnAnchors[static_cast<size_t>(s * BurnAnchorsPerSlot + k)],
                             width, height, Vector3::Zero(), _renderer->Rect(FxSequence::Flames, frame), 1.0f,
                             1.0f, {255, 255, 255, FlameAlpha});
            }
        }
    }
}

} // namespace Duskvane::Presentation
