/*
 * Turns an icon value and an optional digit into triangles appended to the caller's mesh builder.
 * Build picks the icon's case and calls the primitives with fixed coordinates; Stroke and
 * ArcStroke are put together from Bar, Arc and Disc. Straight-edged shapes come down to V and
 * TriUp, while discs and arcs are handed to UiShapes. The functions keep no state of their own, so
 * the result lives in the builder, after whatever it held before. Pieces of one glyph may overlap,
 * since nothing merges them. DigitOf reads the digit to show out of a key's label.
 */
#include "UI/RailGlyphs.h"

#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Duskvane::UI
{

using Platform::Vector2;

namespace
{

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float DegToRad = Pi / 180.0f;

Vector2 P(float x, float y) noexcept
{
    return {x, y};
}

// A box over the given x and y ranges.
void Box(UiMeshBuilder& b, float x0, float x1, float y0, float y1)
{
    // Corners run round from the lower left, in the order Quad needs. Box takes the edges
    // themselves, Rect a centre and a size.
    RailGlyphs::Quad(b, P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1));
}

} // namespace

// --- Primitives -----------------------------------------------------------------------------------------

int32_t RailGlyphs::V(UiMeshBuilder& b, Vector2 p)
{
    return b.Add({p.x, 0.0f, p.y}, {0.0f, 1.0f, 0.0f}, UiShapes::SolidUv);
}

void RailGlyphs::Tri(UiMeshBuilder& b, Vector2 p0, Vector2 p1, Vector2 p2)
{
    const int32_t a = V(b, p0);
    const int32_t c = V(b, p1);
    const int32_t d = V(b, p2);
    // The icons pass their corners in either winding, so which way the face points is left to
    // TriUp.
    b.TriUp(a, c, d);
}

void RailGlyphs::Quad(UiMeshBuilder& b, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3)
{
    const int32_t i0 = V(b, p0);
    const int32_t i1 = V(b, p1);
    const int32_t i2 = V(b, p2);
    const int32_t i3 = V(b, p3);
    // The quad is split along the p0 to p2 diagonal. The corners must follow the outline in order;
    // with two of them swapped the halves would overlap and leave part of the shape open.
    b.TriUp(i0, i1, i2);
    b.TriUp(i0, i2, i3);
}

void RailGlyphs::Rect(UiMeshBuilder& b, float cx, float cy, float w, float h)
{
    Box(b, cx - w / 2.0f, cx + w / 2.0f, cy - h / 2.0f, cy + h / 2.0f);
}

void RailGlyphs::RectOutline(UiMeshBuilder& b, float cx, float cy, float w, float h, float t)
{
    // w and h are outer sizes. The top and bottom bars take the full width and the sides are
    // shortened by 2t, so the four meet without overlapping. For 1.4 by 1.4 with t 0.24 the top
    // bar covers y 0.46 to 0.7 and the sides run from -0.46 to 0.46. t must stay below half of h
    // for the sides to have any height.
    Rect(b, cx, cy + (h - t) / 2.0f, w, t);
    Rect(b, cx, cy - (h - t) / 2.0f, w, t);
    Rect(b, cx - (w - t) / 2.0f, cy, t, h - 2.0f * t);
    Rect(b, cx + (w - t) / 2.0f, cy, t, h - 2.0f * t);
}

void RailGlyphs::Bar(UiMeshBuilder& b, Vector2 from, Vector2 to, float t)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The normal below divides by the length, so coinciding ends have to leave here.
    if (length < 0.000001f)
    {
        return;
    }
    // The segment's left normal, half the thickness long.
    const Vector2 n(-dy / length * (t / 2.0f), dx / length * (t / 2.0f));
    // The ends are cut square at the two points. From (0, -0.3) to (0, 0.92) with t 0.16 the
    // normal is (-0.08, 0), giving a box from x -0.08 to 0.08.
    Quad(b, from + n, to + n, to - n, from - n);
}

void RailGlyphs::Stroke(UiMeshBuilder& b, float t, std::initializer_list<Vector2> points)
{
    // The first point has no predecessor, so a list of k points gives k - 1 bars.
    const Vector2* previous = nullptr;
    for (const Vector2& p : points)
    {
        if (previous != nullptr)
        {
            Bar(b, *previous, p, t);
        }
        previous = &p;
    }
    // A disc as wide as the stroke fills the open wedge on the outside of each bend and rounds the
    // ends, so the stroke reaches t / 2 past its first and last points. A single point gives just
    // a dot.
    for (const Vector2& p : points)
    {
        Disc(b, p.x, p.y, t / 2.0f);
    }
}

void RailGlyphs::Disc(UiMeshBuilder& b, float cx, float cy, float r)
{
    // Larger discs get more segments to stay round: radius 0.12 gives 10 + 3 = 13, radius 0.34
    // gives 10 + 10 = 20.
    const int32_t segments = std::max(8, RoundSegments + static_cast<int32_t>(std::trunc(30.0f * r)));
    UiShapes::Disc(b, cx, cy, r, 0.0f, segments);
}

void RailGlyphs::Ring(UiMeshBuilder& b, float cx, float cy, float r, float t, int32_t n)
{
    Arc(b, cx, cy, r, t, 0.0f, 2.0f * Pi, n);
}

void RailGlyphs::Arc(UiMeshBuilder& b, float cx, float cy, float r, float t, float start, float sweep, int32_t n)
{
    // r is the middle of the band, not its outer edge: r 0.78 with t 0.14 covers radii 0.71 to
    // 0.85.
    UiShapes::Annulus(b, cx, cy, r - t / 2.0f, r + t / 2.0f, 0.0f, start, sweep, n, UiShapes::SolidUv,
                      UiShapes::SolidUv);
}

void RailGlyphs::ArcStroke(UiMeshBuilder& b, float cx, float cy, float r, float t, float startDeg, float sweepDeg)
{
    // One segment for each 12 degrees of sweep, and at least 6. The sign is dropped because the
    // digits sweep by negative angles: -205 gives 17 segments. The finite test and the cap come
    // before the cast, as converting a float that does not fit an int32_t is undefined.
    const float quotient = std::fabs(sweepDeg) / 12.0f;
    const int32_t n = std::isfinite(quotient) ? std::max(6, static_cast<int32_t>(std::min(quotient, 1e6f))) : 6;
    const float start = startDeg * DegToRad;
    const float sweep = sweepDeg * DegToRad;
    Arc(b, cx, cy, r, t, start, sweep, n);
    // Both round ends sit on the middle of the band. Adding a negative sweep to the start gives
    // the right end point as well.
    for (const float a : {start, start + sweep})
    {
        Disc(b, cx + r * std::cos(a), cy + r * std::sin(a), t / 2.0f);
    }
}

void RailGlyphs::EllipseRing(UiMeshBuilder& b, float cx, float cy, float rx, float ry, float t, int32_t n)
{
    if (n <= 0)
    {
        return;
    }
    // The builder may already hold other shapes, so indices count from here. Each step adds an
    // inner and an outer vertex, at first + 2i and first + 2i + 1; the triangles below rely on
    // that order.
    const int32_t first = b.VertexCount();
    for (int32_t i = 0; i < n; ++i)
    {
        const float a = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(n);
        const float c = std::cos(a);
        const float s = std::sin(a);
        const Vector2 point(cx + rx * c, cy + ry * s);
        // This is the direction square to the ellipse at the point. Moving along it keeps the band
        // t wide all the way round, where moving along the radius would thin it in places.
        Vector2 normal(c / rx, s / ry);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
        // A zero radius makes the division above infinite or not a number; the plain radial
        // direction then keeps the vertices finite.
        normal = length > 0.0f && std::isfinite(length) ? Vector2(normal.x / length, normal.y / length) : Vector2(c, s);
        V(b, point - normal * (t / 2.0f));
        V(b, point + normal * (t / 2.0f));
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t inner = first + 2 * i;
        // The last segment wraps to the first pair, so the ring closes without a doubled seam:
        // with n 28, i 27 leads back to first.
        const int32_t next = first + 2 * ((i + 1) % n);
        b.TriUp(inner, next, inner + 1);
        b.TriUp(next, next + 1, inner + 1);
    }
}

void RailGlyphs::Digit(UiMeshBuilder& b, float cx, float cy, float s, int32_t digit)
{
    const float t = 0.12f * s;
    // Maps the digit's own coordinates to the glyph's. The drawn digits stay within 0.4 of the
    // centre vertically, stroke width included, so size 0.92 reaches 0.368.
    const auto at = [cx, cy, s](float x, float y) { return Vector2(cx + s * x, cy + s * y); };
    // After the clamp only 9 reaches the default case. A negative digit would draw as 0, which is
    // why Build tests for one before calling.
    switch (std::clamp(digit, 0, 9))
    {
    case 0:
        EllipseRing(b, cx, cy, 0.19f * s, 0.34f * s, t, 28);
        break;
    case 1:
        Stroke(b, t, {at(-0.13f, 0.2f), at(0.03f, 0.34f), at(0.03f, -0.34f)});
        Stroke(b, t, {at(-0.14f, -0.34f), at(0.2f, -0.34f)});
        break;
    case 2:
    {
        const Vector2 centre = at(0.0f, 0.15f);
        ArcStroke(b, centre.x, centre.y, 0.19f * s, t, 160.0f, -205.0f);
        // The arc ends at 160 - 205 = -45 degrees, and this first point is that end: 0.19 times
        // cos 45 is 0.13435, and 0.15 less the same is 0.01565. Changing the arc means recomputing
        // it.
        Stroke(b, t, {at(0.13435028f, 0.015649721f), at(-0.19f, -0.34f), at(0.2f, -0.34f)});
        break;
    }
    case 3:
    {
        const Vector2 upper = at(0.0f, 0.17f);
        const Vector2 lower = at(0.0f, -0.17f);
        // The upper arc ends at -90 degrees and the lower one starts at 90, so both meet at the
        // digit's centre.
        ArcStroke(b, upper.x, upper.y, 0.17f * s, t, 155.0f, -245.0f);
        ArcStroke(b, lower.x, lower.y, 0.17f * s, t, 90.0f, -245.0f);
        break;
    }
    case 4:
        Stroke(b, t, {at(0.1f, 0.34f), at(-0.2f, -0.1f), at(0.22f, -0.1f)});
        Stroke(b, t, {at(0.1f, 0.34f), at(0.1f, -0.34f)});
        break;
    case 5:
    {
        Stroke(b, t, {at(0.19f, 0.34f), at(-0.15f, 0.34f), at(-0.18f, 0.04f)});
        const Vector2 centre = at(-0.01f, -0.14f);
        // The arc starts near (-0.151, 0.001), about 0.05 from the stem's end, so the round ends
        // of radius 0.06 cover the joint.
        ArcStroke(b, centre.x, centre.y, 0.2f * s, t, 135.0f, -280.0f);
        break;
    }
    case 6:
    {
        const Vector2 centre = at(0.0f, -0.15f);
        Ring(b, centre.x, centre.y, 0.19f * s, t, 24);
        Stroke(b, t, {at(-0.165f, -0.055f), at(0.09f, 0.34f)});
        break;
    }
    case 7:
        Stroke(b, t, {at(-0.19f, 0.34f), at(0.2f, 0.34f), at(-0.05f, -0.34f)});
        break;
    case 8:
    {
        // The centres are 0.335 apart and the radii add up to 0.34, so the two bands share the
        // waist.
        const Vector2 upper = at(0.0f, 0.18f);
        const Vector2 lower = at(0.0f, -0.155f);
        Ring(b, upper.x, upper.y, 0.155f * s, t, 24);
        Ring(b, lower.x, lower.y, 0.185f * s, t, 24);
        break;
    }
    default:
    {
        // The 9 is the 6 turned by half a circle; keep the two in step.
        const Vector2 centre = at(0.0f, 0.15f);
        Ring(b, centre.x, centre.y, 0.19f * s, t, 24);
        Stroke(b, t, {at(0.165f, 0.055f), at(-0.09f, -0.34f)});
        break;
    }
    }
}

// --- Icons -----------------------------------------------------------------------------------------------

void RailGlyphs::Build(UiMeshBuilder& b, RailIcon icon, int32_t digit)
{
    switch (icon)
    {
    case RailIcon::Clear:
        RectOutline(b, 0.0f, 0.0f, 1.4f, 1.4f, 0.24f);
        break;
    case RailIcon::Group:
        EllipseRing(b, 0.0f, 0.24f, 0.78f, 0.5f, 0.19f, 28);
        Stroke(b, 0.19f, {P(-0.16f, -0.25f), P(-0.34f, -0.55f), P(-0.12f, -0.76f), P(0.12f, -0.9f)});
        break;
    case RailIcon::Skimmer:
        // The outline is notched at (0, -0.26), so it is cut down the middle. A cut between the
        // outer corners would fill the notch.
        Tri(b, P(0.0f, 0.9f), P(0.72f, -0.64f), P(0.0f, -0.26f));
        Tri(b, P(0.0f, 0.9f), P(0.0f, -0.26f), P(-0.72f, -0.64f));
        break;
    case RailIcon::Bulwark:
        Box(b, -0.5f, 0.5f, -0.73f, 0.19f);
        Box(b, -0.81f, 0.81f, 0.38f, 0.72f);
        break;
    case RailIcon::Lancer:
        Disc(b, 0.0f, -0.55f, 0.34f);
        Bar(b, P(0.0f, -0.3f), P(0.0f, 0.92f), 0.16f);
        Box(b, -0.15f, 0.15f, 0.84f, 0.96f);
        break;
    case RailIcon::Build:
        RectOutline(b, 0.0f, 0.0f, 1.5f, 1.5f, 0.16f);
        Box(b, -0.46f, 0.46f, -0.12f, 0.12f);
        Box(b, -0.12f, 0.12f, -0.46f, 0.46f);
        break;
    case RailIcon::Produce:
        Box(b, -0.8f, 0.8f, -0.8f, -0.1f);
        // The roof teeth and the chimney start slightly below the body's top edge at -0.1, so no
        // gap can show between them.
        Tri(b, P(-0.8f, -0.12f), P(-0.8f, 0.34f), P(-0.24f, -0.12f));
        Tri(b, P(-0.24f, -0.12f), P(-0.24f, 0.34f), P(0.32f, -0.12f));
        Box(b, 0.42f, 0.68f, -0.13f, 0.85f);
        break;
    case RailIcon::Pause:
        Box(b, -0.47f, -0.17f, -0.7f, 0.7f);
        Box(b, 0.17f, 0.47f, -0.7f, 0.7f);
        break;
    case RailIcon::Back:
        Stroke(b, 0.24f, {P(0.74f, 0.0f), P(-0.68f, 0.0f)});
        Stroke(b, 0.24f, {P(-0.22f, 0.5f), P(-0.72f, 0.0f), P(-0.22f, -0.5f)});
        break;
    case RailIcon::Foundry:
        Box(b, -0.8f, -0.36f, -0.8f, -0.14f);
        Box(b, 0.36f, 0.8f, -0.8f, -0.14f);
        Box(b, -0.8f, 0.8f, -0.14f, 0.24f);
        Box(b, 0.33f, 0.59f, 0.24f, 0.86f);
        break;
    case RailIcon::Extractor:
        Bar(b, P(-0.62f, -0.6f), P(-0.1f, 0.8f), 0.16f);
        Bar(b, P(0.62f, -0.6f), P(0.1f, 0.8f), 0.16f);
        Box(b, -0.23f, 0.23f, 0.74f, 0.9f);
        Bar(b, P(-0.47f, -0.2f), P(0.47f, -0.2f), 0.13f);
        Bar(b, P(-0.3f, 0.28f), P(0.3f, 0.28f), 0.13f);
        Bar(b, P(0.0f, 0.75f), P(0.0f, -0.5f), 0.12f);
        Bar(b, P(-0.88f, -0.62f), P(0.88f, -0.62f), 0.12f);
        Tri(b, P(-0.17f, -0.5f), P(0.17f, -0.5f), P(0.0f, -0.95f));
        break;
    case RailIcon::Queue:
        RectOutline(b, 0.0f, 0.0f, 1.62f, 1.12f, 0.14f);
        // The frame's inside is 0.42 high each way, which leaves room for a digit of this size.
        // Without a digit three squares fill the frame.
        if (digit >= 0)
        {
            Digit(b, 0.0f, 0.0f, 0.92f, digit);
        }
        else
        {
            Box(b, -0.6f, -0.3f, -0.15f, 0.15f);
            Box(b, -0.15f, 0.15f, -0.15f, 0.15f);
            Box(b, 0.3f, 0.6f, -0.15f, 0.15f);
        }
        break;
    case RailIcon::Confirm:
        Stroke(b, 0.26f, {P(-0.62f, 0.02f), P(-0.18f, -0.46f), P(0.7f, 0.56f)});
        break;
    case RailIcon::Cancel:
        Stroke(b, 0.26f, {P(-0.58f, -0.58f), P(0.58f, 0.58f)});
        Stroke(b, 0.26f, {P(-0.58f, 0.58f), P(0.58f, -0.58f)});
        break;
    case RailIcon::Candidate:
        Ring(b, 0.0f, 0.0f, 0.78f, 0.14f, 32);
        if (digit >= 0)
        {
            Digit(b, 0.0f, 0.0f, 1.12f, digit);
        }
        else
        {
            Disc(b, 0.0f, 0.0f, 0.24f);
        }
        break;
    case RailIcon::Resume:
        Tri(b, P(-0.42f, 0.72f), P(0.72f, 0.0f), P(-0.42f, -0.72f));
        break;
    case RailIcon::Restart:
        // Starts at -60 degrees and sweeps 290, to end at 230. Arc leaves its ends square.
        Arc(b, 0.0f, 0.0f, 0.62f, 0.2f, -1.0471976f, 5.061455f, 28);
        // The arrowhead is worked out from the arc's end: its base lies across the band at 230
        // degrees from radius 0.32 to 0.92, and its tip is 0.34 further along the tangent. A
        // change to the arc needs new corners here.
        Tri(b, P(-0.59136456f, -0.704761f), P(-0.20569201f, -0.24513425f), P(-0.13807312f, -0.6934954f));
        break;
    case RailIcon::Recalibrate:
        Ring(b, 0.0f, 0.0f, 0.55f, 0.14f, 28);
        Bar(b, P(0.0f, 0.3f), P(0.0f, 0.95f), 0.13f);
        Bar(b, P(0.0f, -0.3f), P(0.0f, -0.95f), 0.13f);
        Bar(b, P(0.3f, 0.0f), P(0.95f, 0.0f), 0.13f);
        Bar(b, P(-0.3f, 0.0f), P(-0.95f, 0.0f), 0.13f);
        Disc(b, 0.0f, 0.0f, 0.12f);
        break;
    case RailIcon::HeightUp:
        Bar(b, P(-0.85f, -0.66f), P(0.85f, -0.66f), 0.16f);
        Box(b, -0.12f, 0.12f, -0.47f, 0.03f);
        Tri(b, P(-0.5f, 0.02f), P(0.5f, 0.02f), P(0.0f, 0.74f));
        break;
    case RailIcon::HeightDown:
        Bar(b, P(-0.85f, -0.74f), P(0.85f, -0.74f), 0.16f);
        Box(b, -0.12f, 0.12f, -0.05f, 0.71f);
        // The base overlaps the shaft's lower end at -0.05 by 0.01, hiding the seam; HeightUp does
        // the same.
        Tri(b, P(-0.5f, -0.04f), P(0.5f, -0.04f), P(0.0f, -0.56f));
        break;
    case RailIcon::Raise:
        Stroke(b, 0.22f, {P(-0.62f, 0.04f), P(0.0f, 0.64f), P(0.62f, 0.04f)});
        Stroke(b, 0.22f, {P(-0.62f, -0.58f), P(0.0f, 0.02f), P(0.62f, -0.58f)});
        break;
    case RailIcon::Flatten:
        // Raise with its y values negated.
        Stroke(b, 0.22f, {P(-0.62f, -0.04f), P(0.0f, -0.64f), P(0.62f, -0.04f)});
        Stroke(b, 0.22f, {P(-0.62f, 0.58f), P(0.0f, -0.02f), P(0.62f, 0.58f)});
        break;
    case RailIcon::ViewScreen:
        RectOutline(b, 0.0f, 0.14f, 1.7f, 1.06f, 0.16f);
        Box(b, -0.08f, 0.08f, -0.65f, -0.39f);
        Box(b, -0.38f, 0.38f, -0.75f, -0.61f);
        break;
    case RailIcon::ViewHolo:
        Bar(b, P(-0.85f, -0.7f), P(0.85f, -0.7f), 0.16f);
        Tri(b, P(-0.8f, -0.42f), P(0.8f, -0.42f), P(-0.1f, 0.42f));
        Tri(b, P(0.1f, -0.42f), P(0.8f, -0.42f), P(0.45f, 0.06f));
        Stroke(b, 0.16f, {P(0.52f, 0.5f), P(0.52f, 0.86f)});
        Tri(b, P(0.34f, 0.64f), P(0.7f, 0.64f), P(0.52f, 0.95f));
        break;
    case RailIcon::ViewDive:
        EllipseRing(b, 0.0f, -0.5f, 0.78f, 0.3f, 0.15f, 28);
        Bar(b, P(0.0f, 0.9f), P(0.0f, -0.1f), 0.2f);
        Tri(b, P(-0.36f, 0.02f), P(0.36f, 0.02f), P(0.0f, -0.48f));
        break;
    default:
        break;
    }
}

// Only the first digit counts, so "SLOT 3" gives 3 but "SLOT 12" gives 1. "+1 MM" gives 1 too,
// although UsesDigit is false for its icon.
int32_t RailGlyphs::DigitOf(std::string_view label) noexcept
{
    for (const char c : label)
    {
        if (c >= '0' && c <= '9')
        {
            return c - '0';
        }
    }
    return -1;
}

} // namespace Duskvane::UI
