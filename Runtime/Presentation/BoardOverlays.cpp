/*
 * Turns game state into flat shapes appended to the caller's OverlayBatch. The emitters take
 * positions either as logical millimetres, which MapPoint scales through the stored geometry, or
 * as metres already held by an EntityVisual. The passes over the active visuals skip null entries
 * and share MarkerColor, SelectionColor and SelectionPulse, so marks of one entity agree in colour
 * and rhythm. Animation comes from the time and blend values passed in, so equal arguments append
 * equal shapes. Within a mark the order of calls matters, since later shapes are meant to cover
 * earlier ones.
 */
#include "Presentation/BoardOverlays.h"

#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Contracts/ScenarioDef.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayIcons.h"
#include "Presentation/TerrainBuilder.h"
#include "Presentation/TokenLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Presentation
{

namespace
{

constexpr float Pi = PresentationMath::Pi;
constexpr float TwoPi = PresentationMath::TwoPi;
// The same height as Lift() and Ground() in the header; the three must change together or flat
// marks end up on different planes.
constexpr float Y = 0.002f;

// max(2, integer part of fraction x full): the segments of a progress arc; fraction is finite and
// positive here, and capped so that the count stays an int.
int32_t ArcSegments(float fraction, int32_t full) noexcept
{
    // The cap comes before the cast because converting a float beyond the int range is undefined.
    // With full = 64, 0.5 gives 32 segments and 0.01 gives 0.64, which truncates to 0 and is
    // raised to 2.
    const float scaled = std::min(fraction * static_cast<float>(full), 1.0e6f);
    return std::max(2, static_cast<int32_t>(scaled));
}

float Fraction(float value) noexcept
{
    // Floor rather than truncation keeps the result at 0 or above for negative input too: -0.25
    // gives 0.75.
    return value - std::floor(value);
}

} // namespace

BoardOverlays::BoardOverlays(BoardGeometry geo, OverlayColors colors) : _geo(std::move(geo)), _colors(colors) {}

float BoardOverlays::SelectionPulse(float time) noexcept
{
    // Shifts the sine from -1 .. 1 to 0 .. 1; time 0 gives 0.5, and one cycle lasts 0.625 s.
    return std::sin(time * TwoPi * SelectionPulseHz) * 0.5f + 0.5f;
}

BoardOverlays::Color32 BoardOverlays::Blend(Color32 a, Color32 b, float t) noexcept
{
    t = PresentationMath::Clamp01(t);
    const auto mix = [t](uint8_t from, uint8_t to) {
        // The subtraction is done in float, so a falling channel does not wrap round as bytes
        // would. From 10 to 20 at 0.75 the value is 17.5, stored as 17.
        const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
        return static_cast<uint8_t>(static_cast<int32_t>(value));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

BoardOverlays::Color32 BoardOverlays::MarkerColor(const EntityVisual& v) const noexcept
{
    const Color32 team = _colors.TeamOf(v.Side);
    // While the flash timer runs, the team colour is moved three quarters of the way to white.
    return v.FlashTimer > 0.0f ? Blend(team, _colors.White, 0.75f) : team;
}

BoardOverlays::Color32 BoardOverlays::SelectionColor(const EntityVisual& v, float pulse) const noexcept
{
    // Pulse 1 shows the plain selection colour and pulse 0 mixes in 35 % of the light team colour,
    // so the highlight still hints at its side.
    return Blend(_colors.Selection, _colors.TeamLightOf(v.Side), std::clamp((1.0f - pulse) * 0.35f, 0.0f, 1.0f));
}

int32_t BoardOverlays::FootprintCells(EntityType type) noexcept
{
    // Only catalogued structures have a footprint; anything else (units, unknown values) one cell.
    return Catalog::IsStructure(type) ? Balance::Structure(type).FootprintCells : 1;
}

BoardOverlays::Vector3 BoardOverlays::MapPoint(LogicalPoint p, float y) const noexcept
{
    // Converts to float before scaling, as the logical coordinates are whole millimetres and the
    // result is a fraction of a metre.
    return {static_cast<float>(p.X) * _geo.MetersPerMm(), y, static_cast<float>(p.Z) * _geo.MetersPerMm()};
}

// --- Board marks ---------------------------------------------------------------------------------

void BoardOverlays::EmitDepositMarks(OverlayBatch& b, std::span<const GridCell> deposits) const
{
    const float cell = _geo.CellMeters();
    for (const GridCell& deposit : deposits)
    {
        // A deposit covers 2 x 2 cells from its stored cell, and the mark is drawn 0.6 mm inside
        // that square. With 0.02 m cells and X = 3 it runs from 0.0606 to 0.0994.
        const float x0 = static_cast<float>(deposit.X) * cell + 0.0006f;
        const float z0 = static_cast<float>(deposit.Z) * cell + 0.0006f;
        const float x1 = x0 + 2.0f * cell - 0.0012f;
        const float z1 = z0 + 2.0f * cell - 0.0012f;
        b.CornerBrackets(x0, z0, x1, z1, Y, 0.0009f, 0.0055f, _colors.DepositMark);
    }
}

void BoardOverlays::EmitRelay(OverlayBatch& b, const ScenarioDef* scenario, float progress, bool contested,
                              bool captured, float time) const
{
    if (scenario == nullptr || !TerrainBuilder::HasRelay(*scenario))
    {
        return;
    }
    const Vector3 c = MapPoint(scenario->Relay, Y);
    const float r = static_cast<float>(scenario->RelayRadiusMm) * _geo.MetersPerMm();
    constexpr int32_t full = 64;
    // The backing spans from 2.2 mm inside the radius to 0.6 mm outside it, wide enough to lie
    // under both the thin track and the thicker progress arc.
    b.Ring(c, r - 0.0022f, r + 0.0006f, full, _colors.Backing);
    b.Ring(c, r - 0.0009f, r, full, captured ? _colors.TeamOf(Side::Player) : _colors.RelayTrack);
    // After capture the ring itself carries the player's colour, so the arc is dropped.
    if (progress > 0.0f && !captured)
    {
        // The arc starts at a quarter turn and sweeps in the negative direction: progress 0.25
        // gives a sweep of -Pi / 2 in 16 segments.
        b.Arc(c, r - 0.0022f, r + 0.0003f, Pi / 2.0f, -progress * TwoPi, ArcSegments(progress, full),
              _colors.TeamOf(Side::Player));
    }
    if (contested)
    {
        // Alternates between the opponent's colour and the candidate colour every 0.125 s.
        const Color32 warning = Fraction(time * 4.0f) < 0.5f ? _colors.TeamOf(Side::Opponent) : _colors.Candidate;
        // Starts 0.6 mm beyond the backing's outer edge, so the warning does not cover the
        // progress arc; the time term keeps it moving.
        b.DashedRing(c, r + 0.0012f, r + 0.0026f, 16, 0.5f, time * 1.5f, warning);
    }
    if (captured)
    {
        // The inner edge stays put while the outer one swings between 1.8 and 3.0 mm beyond the
        // radius.
        const float glow = (std::sin(time * 3.0f) * 0.5f + 0.5f) * 0.0012f;
        b.Ring(c, r + 0.0012f, r + 0.0018f + glow, full, _colors.TeamLightOf(Side::Player));
    }
}

void BoardOverlays::EmitObjective(OverlayBatch& b, LogicalPoint position, int32_t radiusMm, bool owned, Side owner,
                                  float progress, Side capturing) const
{
    const float r = static_cast<float>(radiusMm) * _geo.MetersPerMm();
    // Written as a negated comparison so that NaN is refused too. Above 3 mm the backing's inner
    // radius, r - 2.2 mm, stays positive.
    if (!(r > 0.003f))
    {
        return;
    }
    const Vector3 c = MapPoint(position, Y);
    constexpr int32_t full = 48;
    b.Ring(c, r - 0.0022f, r + 0.0006f, full, _colors.Backing);
    if (owned)
    {
        b.Ring(c, r - 0.0016f, r, full, _colors.TeamOf(owner));
        // A second, lighter line inside the backing's inner edge sets an owned objective apart
        // from a neutral one by shape as well as colour.
        b.Ring(c, r - 0.0035f, r - 0.0029f, full, _colors.TeamLightOf(owner));
    }
    else
    {
        b.Ring(c, r - 0.0009f, r, full, _colors.RelayTrack);
    }
    if (progress > 0.0f)
    {
        // Capped at one full turn so the arc cannot overlap itself. It is drawn over owned rings
        // as well, in the colour of the side capturing rather than the owner's.
        const float p = std::min(progress, 1.0f);
        b.Arc(c, r - 0.0022f, r + 0.0003f, Pi / 2.0f, -p * TwoPi, ArcSegments(p, full), _colors.TeamLightOf(capturing));
    }
}

void BoardOverlays::DotsAlong(OverlayBatch& b, float x, float z, float ux, float uz, float from, float to,
                              int32_t& dots, Color32 colour) const
{
    // The caller owns the dot count, so the cap holds across calls that share it. Both ends count:
    // from 0.010 to 0.022 gives dots at 0.010, 0.015 and 0.020, and a start beyond the end gives
    // none.
    for (float s = from; s <= to && dots < MaxPathDots; s += PathDotSpacing)
    {
        b.Icon(OverlayIcons::Dot(), {x + ux * s, Y, z + uz * s}, 0.0022f, 0.0f, colour);
        ++dots;
    }
}

void BoardOverlays::EmitRallyGuide(OverlayBatch& b, const EntityVisual* producer, float flagX, float flagZ) const
{
    if (producer == nullptr)
    {
        return;
    }
    const Color32 colour = _colors.TeamLightOf(producer->Side);
    const float dx = flagX - producer->X;
    const float dz = flagZ - producer->Z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // With the flag on the producer there is no direction to divide out; the dots are skipped but
    // the ring at the flag is still drawn.
    if (length > 0.00001f)
    {
        const float ux = dx / length;
        const float uz = dz / length;
        // Where the ray leaves the square around the producer's footprint and its marks.
        const float h = producer->FootprintSize / 2.0f + 0.001f + 0.0022f;
        // The ray leaves the square at the nearer of its two side crossings. For a footprint of
        // 0.04, h is 0.0232; with direction (0.6, 0.8) the crossings are at 0.0387 and 0.029, so
        // it leaves at 0.029. A component close to zero gets a huge distance instead of a
        // division, which lets the other axis decide.
        const float far = std::numeric_limits<float>::max();
        const float sx = std::fabs(ux) > 0.0001f ? h / std::fabs(ux) : far;
        const float sz = std::fabs(uz) > 0.0001f ? h / std::fabs(uz) : far;
        int32_t dots = 0;
        // The dots begin 3 mm beyond the square and end 4.5 mm short of the flag, clear of the
        // ring's 3.3 mm outer radius.
        DotsAlong(b, producer->X, producer->Z, ux, uz, std::min(sx, sz) + 0.003f, length - 0.0045f, dots, colour);
    }
    b.Ring({flagX, Y, flagZ}, 0.0021f, 0.0033f, 16, colour);
}

void BoardOverlays::EmitPath(OverlayBatch& b, const EntityVisual* owner, std::span<const LogicalPoint> waypoints,
                             int32_t count) const
{
    // A count of zero or less must be refused here, before the cast to an unsigned size below
    // would turn a negative one into a huge number.
    if (owner == nullptr || !owner->IsUnit || waypoints.empty() || count <= 0)
    {
        return;
    }
    const Color32 colour = _colors.TeamLightOf(owner->Side);
    // The count may exceed the span; the smaller of the two bounds the walk.
    const std::size_t n = std::min(waypoints.size(), static_cast<std::size_t>(count));
    float cx = owner->X;
    float cz = owner->Z;
    float carry = 0.003f; // the first dot 3 mm from the unit
    int32_t dots = 0;
    for (std::size_t k = 0; k < n && dots < MaxPathDots; ++k)
    {
        const Vector3 w = MapPoint(waypoints[k], Y);
        const float dx = w.x - cx;
        const float dz = w.z - cz;
        const float d = std::sqrt(dx * dx + dz * dz);
        // carry is the distance from the start of this leg to the next dot. On a 12 mm first leg
        // the dots fall at 3 and 8 mm and carry ends at 13 mm.
        while (carry <= d && dots < MaxPathDots)
        {
            const float t = d > 0.0f ? carry / d : 0.0f;
            b.Icon(OverlayIcons::Dot(), {cx + dx * t, Y, cz + dz * t}, 0.0022f, 0.0f, colour);
            ++dots;
            carry += PathDotSpacing;
        }
        // The remainder passes to the next leg, which keeps the spacing even around corners: 13 -
        // 12 leaves the next dot 1 mm past the waypoint.
        carry -= d;
        cx = w.x;
        cz = w.z;
    }
    // Marks the last waypoint the loop walked to.
    b.Ring({cx, Y, cz}, 0.0021f, 0.0033f, 16, colour);
}

// --- Visual marks --------------------------------------------------------------------------------

void BoardOverlays::EmitImpostors(OverlayBatch& b, Visuals active, const OverlayFrame& f) const
{
    const float s = PresentationMath::ImpostorScale(f.Blend);
    // Below 2 % of full size the glyphs are not worth drawing, so the whole pass is skipped.
    if (s < 0.02f)
    {
        return;
    }
    for (const EntityVisual* v : active)
    {
        if (v == nullptr)
        {
            continue;
        }
        const float size = v->IsUnit ? TokenLayout::UnitGlyphSize : TokenLayout::StructureGlyphSize(v->FootprintSize);
        // The base height follows the frame's height scale, so the glyph sinks towards the board
        // as that scale goes to zero, and the lift keeps it above the flat marks.
        const Vector3 c{v->X, f.HeightScale * v->BaseHeight + Y + TokenLayout::ImpostorLift, v->Z};
        // Units turn with their facing; structures keep angle 0.
        EmitRoleGlyph(b, v->Type, c, s * size, v->IsUnit ? v->FacingRadians : 0.0f, MarkerColor(*v));
    }
}

void BoardOverlays::EmitRoleGlyph(OverlayBatch& b, EntityType type, Vector3 c, float size, float angle,
                                  Color32 colour) const
{
    // The three layers share centre and angle and must be appended in this order: enlarged dark
    // halo, coloured shape, then the white inner detail for types that have one.
    b.Icon(OverlayIcons::RoleHalo(type), c, size * TokenLayout::GlyphHaloScale, angle, _colors.Backing);
    b.Icon(OverlayIcons::Role(type), c, size, angle, colour);
    if (const OverlayIcons::Glyph* inner = OverlayIcons::RoleInner(type); inner != nullptr)
    {
        b.Icon(*inner, c, size, angle, _colors.White);
    }
}

void BoardOverlays::EmitTokens(OverlayBatch& b, Visuals active, const OverlayFrame& /*f*/) const
{
    for (const EntityVisual* v : active)
    {
        if (v == nullptr)
        {
            continue;
        }
        const Color32 colour = MarkerColor(*v);
        if (v->IsUnit)
        {
            UnitTokenShape(b, Ground(v->X, v->Z), v->Side, 0.0f, 0.0016f, colour, true);
            continue;
        }
        // The outline lies 1 mm outside the footprint. Its backing is another 0.6 mm out with a
        // stroke 1.2 mm wider, which leaves a dark rim around the coloured line.
        const float x0 = v->FootprintX0 - 0.001f;
        const float z0 = v->FootprintZ0 - 0.001f;
        const float x1 = v->FootprintX0 + v->FootprintSize + 0.001f;
        const float z1 = v->FootprintZ0 + v->FootprintSize + 0.001f;
        b.RectOutline(x0 - 0.0006f, z0 - 0.0006f, x1 + 0.0006f, z1 + 0.0006f, Y, 0.0028f, _colors.Backing);
        b.RectOutline(x0, z0, x1, z1, Y, 0.0016f, colour);
    }
}

void BoardOverlays::UnitTokenShape(OverlayBatch& b, Vector3 c, Side side, float offset, float stroke, Color32 colour,
                                   bool backing) const
{
    // Sides differ by shape as well as colour: a rounded triangle for the player, a ring for
    // anyone else. The offset enlarges either one, so the selection highlight follows the token's
    // own outline.
    if (side != Side::Player)
    {
        // The stroke is centred on the ring radius, half to each side.
        const float inner = offset + TokenLayout::RingRadius - stroke / 2.0f;
        const float outer = offset + TokenLayout::RingRadius + stroke / 2.0f;
        if (backing)
        {
            b.Arc(c, inner - 0.0006f, outer + 0.0006f, 0.0f, TwoPi, RingSegments, _colors.Backing);
        }
        b.Arc(c, inner, outer, 0.0f, TwoPi, RingSegments, colour);
        return;
    }
    // Inradius and fillet grow by the same offset, which keeps the larger outline parallel to the
    // token's, corners included.
    const float inradius = offset + TokenLayout::TriangleInradius;
    const float fillet = offset + TokenLayout::TriangleFillet;
    if (backing)
    {
        b.RoundedTriangleStroke(c, inradius, fillet, stroke + 0.0012f, _colors.Backing);
    }
    b.RoundedTriangleStroke(c, inradius, fillet, stroke, colour);
}

void BoardOverlays::EmitHighlights(OverlayBatch& b, Visuals active, const OverlayFrame& f) const
{
    const float pulse = SelectionPulse(f.Time);
    // Runs from 0 to 1 three times a second; candidates show their own colour for the first 62 %
    // of each run, about 0.21 s, then white.
    const float blink = Fraction(f.Time * 3.0f);
    for (const EntityVisual* v : active)
    {
        if (v == nullptr)
        {
            continue;
        }
        // Candidate and selected are tested separately, so an entity that is both gets both marks.
        if (v->Candidate)
        {
            float inner = TokenLayout::CandidateInner;
            float outer = TokenLayout::CandidateOuter;
            if (!v->IsUnit)
            {
                // 0.7071 of the side is half the square's diagonal, so the ring passes outside the
                // corners. A footprint of 0.04 gives 0.0283 + 0.0044 = 0.0327.
                inner = v->FootprintSize * 0.7071f + 0.001f + 0.0034f;
                outer = inner + 0.0016f;
            }
            b.DashedRing(Ground(v->X, v->Z), inner, outer, 12, 0.55f, f.Time * 2.2f,
                         blink < 0.62f ? _colors.Candidate : _colors.White);
        }
        if (v->Selected)
        {
            const Color32 colour = SelectionColor(*v, pulse);
            if (v->IsUnit)
            {
                UnitTokenShape(b, Ground(v->X, v->Z), v->Side, TokenLayout::SelectionOffset(pulse), 0.0016f, colour,
                               false);
            }
            else
            {
                // The margin moves with the pulse, so the outline breathes around the footprint in
                // step with the unit highlights.
                const float m = TokenLayout::StructureSelectionMargin(pulse) + 0.0016f;
                b.RectOutline(v->FootprintX0 - m, v->FootprintZ0 - m, v->FootprintX0 + v->FootprintSize + m,
                              v->FootprintZ0 + v->FootprintSize + m, Y, 0.0016f, colour);
            }
        }
    }
}

void BoardOverlays::EmitStatus(OverlayBatch& b, Visuals active, const OverlayFrame& /*f*/) const
{
    for (const EntityVisual* v : active)
    {
        if (v == nullptr)
        {
            continue;
        }
        // Full health hides the bar unless the entity is selected; the 0.999 limit keeps a
        // rounding error from counting as damage.
        const bool show = v->HealthFraction < 0.999f || v->Selected;
        if (v->IsUnit)
        {
            if (show)
            {
                // A unit's bar is 16 mm wide whatever the unit; its row depends on the side, as
                // the token shapes do.
                HealthBar(b, v->X - 0.008f, v->X + 0.008f, v->Z + TokenLayout::UnitBarCentreZ(v->Side == Side::Player),
                          v->HealthFraction);
            }
            continue;
        }
        const float rowZ = v->FootprintZ0 + TokenLayout::StructureStatusRowZ;
        const float x0 = v->FootprintX0 + TokenLayout::BadgeClearance;
        // The bar begins clear of the badge and ends 1 mm past the footprint or at its maximum
        // width, whichever comes first.
        const float x1 = std::min(v->FootprintX0 + v->FootprintSize + 0.001f,
                                  v->FootprintX0 + TokenLayout::BadgeClearance + TokenLayout::StructureBarMaxWidth);
        if (show)
        {
            HealthBar(b, x0, x1, rowZ, v->HealthFraction);
        }
        // Places the ring's centre from the bar's end: a 0.8 mm gap, the 6 mm radius and 0.6 mm of
        // backing. It uses x1 even when the bar is hidden, so the ring does not jump when the bar
        // appears.
        const Vector3 ring{x1 + 0.0008f + 0.006f + 0.0006f, Y, rowZ};
        // Construction takes precedence over production. A negative production fraction means no
        // ring, while 0 shows the empty track.
        if (v->UnderConstruction)
        {
            ProgressRing(b, ring, v->BuildFraction, _colors.TeamOf(v->Side));
        }
        else if (v->ProductionFraction >= 0.0f)
        {
            ProgressRing(b, ring, v->ProductionFraction, _colors.TeamLightOf(v->Side));
        }
        FactionBadge(b, Ground(v->FootprintX0, v->FootprintZ0), v->Side, MarkerColor(*v));
    }
}

void BoardOverlays::HealthBar(OverlayBatch& b, float x0, float x1, float zCentre, float fraction) const
{
    const float z0 = zCentre - 0.0011f;
    const float z1 = zCentre + 0.0011f;
    // Takes the corners in one fixed order around the rectangle, so the three layers share the
    // same winding.
    const auto quad = [&b](float left, float right, float near, float far, Color32 colour) {
        b.Quad({left, Y, near}, {right, Y, near}, {right, Y, far}, {left, Y, far}, colour);
    };
    quad(x0 - 0.0006f, x1 + 0.0006f, z0 - 0.0006f, z1 + 0.0006f, _colors.Backing);
    quad(x0, x1, z0, z1, _colors.Track);
    // An empty bar shows the bare track instead of a quad of zero width. Otherwise the fill grows
    // from the left: 0.25 of a 16 mm bar is 4 mm.
    if (fraction > 0.0f)
    {
        quad(x0, x0 + (x1 - x0) * std::clamp(fraction, 0.0f, 1.0f), z0, z1, _colors.Health(fraction));
    }
}

void BoardOverlays::ProgressRing(OverlayBatch& b, Vector3 c, float fraction, Color32 colour) const
{
    constexpr int32_t full = 24;
    // The disc reaches 0.6 mm past the ring and also darkens its centre.
    b.Disc(c, 0.0066f, full, _colors.Backing);
    b.Arc(c, 0.0042f, 0.006f, 0.0f, TwoPi, full, _colors.Track);
    const float f = PresentationMath::Clamp01(fraction);
    // Zero must be skipped, because ArcSegments would still return two segments for it. A fraction
    // of 0.5 sweeps half a turn in 12.
    if (f > 0.0f)
    {
        b.Arc(c, 0.0042f, 0.006f, Pi / 2.0f, -f * TwoPi, ArcSegments(f, full), colour);
    }
}

void BoardOverlays::FactionBadge(OverlayBatch& b, Vector3 c, Side side, Color32 colour) const
{
    if (side != Side::Player)
    {
        // The ring's hole has half its outer radius, and the disc behind it shows through the hole
        // and 1 mm around the edge.
        b.Disc(c, 0.0073f, 24, _colors.Backing);
        b.Arc(c, 0.00315f, 0.0063f, 0.0f, TwoPi, 24, colour);
        return;
    }
    // Backing and badge are the same icon at the same centre and angle, differing in size, so the
    // rim depends on FactionBadgeSize staying below 0.01638.
    b.Icon(OverlayIcons::FactionTriangle(), c, 0.01638f, Pi / 2.0f, _colors.Backing);
    b.Icon(OverlayIcons::FactionTriangle(), c, TokenLayout::FactionBadgeSize, Pi / 2.0f, colour);
}

void BoardOverlays::EmitConnectors(OverlayBatch& b, Visuals active, const OverlayFrame& f) const
{
    const float k = 1.0f - f.ConnectorShrink;
    // Growth combines the shrink factor with the blend's stem growth; when either brings it to
    // zero no stem or ring is drawn.
    const float g = k * PresentationMath::StemGrowth(f.Blend);
    if (!(g > 0.0f))
    {
        return;
    }
    const float spread = PresentationMath::MiniatureSpread(f.Blend);
    const float pulse = SelectionPulse(f.Time);
    const float w = g * 0.0012f;
    for (const EntityVisual* v : active)
    {
        if (v == nullptr)
        {
            continue;
        }
        // Shrinking shortens the stems as well as thinning them. Entities at zero height have
        // nothing to connect and are skipped.
        const float h = k * f.HeightScale * v->BaseHeight;
        if (!(h > 0.0f))
        {
            continue;
        }
        if (v->IsUnit)
        {
            // A selected unit's stem is one and a half times as thick as a plain one.
            b.Stem(Ground(v->X, v->Z), h, v->Selected ? g * 0.000825f : g * 0.00055f,
                   v->Selected ? _colors.Selection : _colors.TeamLightOf(v->Side));
        }
        else
        {
            // A structure stands on four stems, each 1.2 mm inside a corner of its footprint.
            constexpr float inset = 0.0012f;
            const float x0 = v->FootprintX0;
            const float z0 = v->FootprintZ0;
            const float x1 = x0 + v->FootprintSize;
            const float z1 = z0 + v->FootprintSize;
            const float half = g * 0.00044f;
            const Color32 colour = _colors.TeamOf(v->Side);
            b.Stem(Ground(x0 + inset, z0 + inset), h, half, colour);
            b.Stem(Ground(x1 - inset, z0 + inset), h, half, colour);
            b.Stem(Ground(x0 + inset, z1 - inset), h, half, colour);
            b.Stem(Ground(x1 - inset, z1 - inset), h, half, colour);
        }
        if (v->Selected)
        {
            // The ring at the top of the stem shrinks with k and the miniature spread. At full
            // growth and spread a footprint of 0.04 gives a radius of 24.8 mm and a band of 1.2
            // mm.
            const float r = k * spread * (v->IsUnit ? _geo.ModelScale() * 0.0085f : v->FootprintSize * 0.62f);
            // The inner radius is r - w, so a ring narrower than its band is left out rather than
            // given a negative radius.
            if (w < r)
            {
                b.Arc({v->X, h + Y + 0.0004f, v->Z}, r - w, r, 0.0f, TwoPi, 24, SelectionColor(*v, pulse));
            }
        }
    }
}

// --- Input marks ---------------------------------------------------------------------------------

void BoardOverlays::EmitBuildPreview(OverlayBatch& b, EntityType type, GridCell cell, bool valid) const
{
    // Slightly above the ordinary marks at 2 mm, so the preview does not share a plane with the
    // tokens and outlines it may overlap.
    constexpr float y = 0.0023f;
    const auto n = static_cast<float>(FootprintCells(type));
    const Color32 colour = valid ? _colors.PreviewValid : _colors.PreviewInvalid;
    const float cellMeters = _geo.CellMeters();
    const float x0 = static_cast<float>(cell.X) * cellMeters;
    const float z0 = static_cast<float>(cell.Z) * cellMeters;
    // The footprint extends from the given cell towards larger x and z: two cells of 0.02 m from X
    // = 3 cover 0.06 to 0.10.
    const float x1 = x0 + n * cellMeters;
    const float z1 = z0 + n * cellMeters;
    b.RectOutline(x0 - 0.0006f, z0 - 0.0006f, x1 + 0.0006f, z1 + 0.0006f, y, 0.0028f, _colors.Backing);
    b.RectOutline(x0, z0, x1, z1, y, 0.0016f, colour);
    b.CornerBrackets(x0 - 0.0026f, z0 - 0.0026f, x1 + 0.0026f, z1 + 0.0026f, y, 0.0016f, 0.0065f, colour);
    // A valid site shows what will be built there; an invalid one gets a cross instead of the
    // glyph.
    if (valid)
    {
        EmitRoleGlyph(b, type, {(x0 + x1) / 2.0f, y, (z0 + z1) / 2.0f}, BuildIconSize, 0.0f, colour);
        return;
    }
    const Vector3 nearLeft{x0 + 0.003f, y, z0 + 0.003f};
    const Vector3 farRight{x1 - 0.003f, y, z1 - 0.003f};
    const Vector3 farLeft{x0 + 0.003f, y, z1 - 0.003f};
    const Vector3 nearRight{x1 - 0.003f, y, z0 + 0.003f};
    // Both backing strokes come before both coloured ones; otherwise the second backing would cut
    // through the first coloured line where they cross.
    b.Line(nearLeft, farRight, 0.0036f, _colors.Backing);
    b.Line(farLeft, nearRight, 0.0036f, _colors.Backing);
    b.Line(nearLeft, farRight, 0.002f, colour);
    b.Line(farLeft, nearRight, 0.002f, colour);
}

void BoardOverlays::EmitLassoAt(OverlayBatch& b, std::span<const Vector3> points, int32_t count) const
{
    // One point has no outline, and the test also stops a negative count before it is cast to an
    // unsigned size.
    if (points.empty() || count <= 1)
    {
        return;
    }
    const std::size_t n = std::min(points.size(), static_cast<std::size_t>(count));
    // The whole outline is laid down in the backing colour first, so no dark segment covers a
    // coloured neighbour at a joint.
    for (const auto& [width, colour] : {std::pair{0.0026f, _colors.Backing}, std::pair{0.0014f, _colors.Lasso}})
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            // The modulo closes the loop: with three points the lines are 0-1, 1-2 and 2-0.
            b.Line(points[j], points[(j + 1) % n], width, colour);
        }
    }
    for (std::size_t j = 0; j < n; ++j)
    {
        // The disc's radius is half the coloured line's width, which rounds off the joints between
        // segments.
        b.Disc(points[j], 0.0007f, 6, _colors.Lasso);
    }
}

void BoardOverlays::EmitLasso(OverlayBatch& b, std::span<const LogicalPoint> points, int32_t count) const
{
    if (points.empty() || count <= 1)
    {
        return;
    }
    const std::size_t n = std::min(points.size(), static_cast<std::size_t>(count));
    // Same two passes as EmitLassoAt, but the points are logical and are mapped as they are used,
    // at 2.4 mm, just above the build preview.
    for (const auto& [width, colour] : {std::pair{0.0026f, _colors.Backing}, std::pair{0.0014f, _colors.Lasso}})
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            b.Line(MapPoint(points[j], 0.0024f), MapPoint(points[(j + 1) % n], 0.0024f), width, colour);
        }
    }
    for (std::size_t j = 0; j < n; ++j)
    {
        b.Disc(MapPoint(points[j], 0.0024f), 0.0007f, 6, _colors.Lasso);
    }
}

void BoardOverlays::EmitCursorAt(OverlayBatch& b, Vector3 c, float heightAboveSurface, bool contact,
                                 float flashProgress) const
{
    // 0 at the surface and 1 from 60 mm upwards; the ring widens, thins and dims as the finger
    // rises.
    const float h = PresentationMath::Clamp01(heightAboveSurface / CursorMaxHeight);
    const Color32 colour = contact ? _colors.White : Blend(_colors.Cursor, _colors.CursorDim, h);
    const float outer = h * 0.007f + 0.003f;
    // The band is 1.6 mm thick at the surface and 0.9 mm at full height. At h = 0.5 the outer
    // radius is 6.5 mm and the inner 5.25 mm.
    const float inner = outer + h * 0.0007f - 0.0016f;
    b.Arc(c, inner - 0.0006f, outer + 0.0006f, 0.0f, TwoPi, 24, _colors.Backing);
    b.Arc(c, inner, outer, 0.0f, TwoPi, 24, colour);
    if (contact)
    {
        b.Disc(c, 0.0021f, 12, _colors.White);
    }
    // A negative progress means no flash. From 0 to 1 the white ring grows from 4 to 13 mm while
    // its band thins from 1.6 to 0.4 mm.
    if (flashProgress >= 0.0f)
    {
        const float q = PresentationMath::Clamp01(flashProgress);
        const float fo = q * 0.009f + 0.004f;
        b.Arc(c, fo - 0.0004f - (1.0f - q) * 0.0012f, fo, 0.0f, TwoPi, 24, _colors.White);
    }
}

void BoardOverlays::EmitCursor(OverlayBatch& b, LogicalPoint p, float heightAboveSurface, bool contact,
                               float flashProgress) const
{
    // 2.5 mm puts the cursor above the lasso and the build preview.
    EmitCursorAt(b, MapPoint(p, 0.0025f), heightAboveSurface, contact, flashProgress);
}

} // namespace Duskvane::Presentation
