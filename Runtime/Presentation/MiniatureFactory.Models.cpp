// The part lists of the procedural miniatures, in emission order. Points are model
// millimetres; F is a structure's footprint width in model millimetres.

#include "Presentation/MiniatureFactory.h"

#include <algorithm>

namespace Duskvane::Presentation
{

namespace
{

using Vector3 = Platform::Vector3;

constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
constexpr Vector3 Down{0.0f, -1.0f, 0.0f};
constexpr Vector3 PlusX{1.0f, 0.0f, 0.0f};
constexpr Vector3 PlusZ{0.0f, 0.0f, 1.0f};
constexpr Vector3 MinusZ{0.0f, 0.0f, -1.0f};
// All the stacked discs of UnitBase share this count, so their facets line up.
constexpr int32_t BaseSegments = 28;

} // namespace

// Takes colour and shape from the last SetPalette call: a triangle for the player, a ring for the
// opponent. Callers float the centre 0.3 to 0.45 mm off the surface, because an emblem in the same
// plane would flicker against it.
void MiniatureFactory::Emblem(Vector3 center, Vector3 normal, Vector3 forward, float size)
{
    _b.FactionEmblem(center, normal, forward, size, _emblem, _player);
}

// Stacks open-bottomed discs from y = 0, so nothing is drawn on the underside. Both branches end
// at 1.2 mm (0.9 + 0.12 + 0.18 or 0.9 + 0.3), which keeps the height of the base independent of
// _halos.
void MiniatureFactory::UnitBase()
{
    const Vector3 origin = V(0.0f, 0.0f, 0.0f);
    if (_halos)
    {
        _b.Frustum(origin, Up, UnitBaseHaloRadiusMm, 11.1f, 0.45f, BaseSegments, _backing, false, true);
    }
    _b.Frustum(origin, Up, UnitBaseRadiusMm, 10.1f, 0.9f, BaseSegments, _rim, false, true);
    if (_halos)
    {
        // The backing disc is wider than the shade disc above it (9.4 against 8.8), so a ring of
        // it stays visible.
        _b.Frustum(V(0.0f, 0.9f, 0.0f), Up, 9.4f, 9.4f, 0.12f, BaseSegments, _backing, false, true);
        _b.Frustum(V(0.0f, 1.02f, 0.0f), Up, 8.8f, 8.6f, 0.18f, BaseSegments, _shade, false, true);
    }
    else
    {
        _b.Frustum(V(0.0f, 0.9f, 0.0f), Up, 9.4f, 9.2f, 0.3f, BaseSegments, _shade, false, true);
    }
}

void MiniatureFactory::Skimmer()
{
    _b.Box(V(-9.0f, 0.0f, -4.5f), V(9.0f, 1.2f, 4.5f), _dark);
    _b.Hexahedron(V(-11.0f, 1.0f, -6.0f), V(13.0f, 1.0f, -3.0f), V(13.0f, 1.0f, 3.0f), V(-11.0f, 1.0f, 6.0f),
                  V(-11.0f, 5.0f, -5.0f), V(13.0f, 1.8f, -2.5f), V(13.0f, 1.8f, 2.5f), V(-11.0f, 5.0f, 5.0f), _body);
    // Mirrors the upright fin and the flat side wing across the centre line.
    for (const float s : {-1.0f, 1.0f})
    {
        const float z0 = 3.6f * s - 0.5f;
        const float z1 = 3.6f * s + 0.5f;
        // The fin is a side outline extruded across z, so the "bottom" ring here is its z0 face
        // and the "top" ring its z1 face. The root sits about 0.4 mm inside the sloping hull,
        // leaving no gap: at x = -11 the hull top is 5.0 and the fin starts at 4.6.
        _b.Hexahedron(V(-11.0f, 4.6f, z0), V(-4.0f, 3.7f, z0), V(-8.5f, 11.0f, z0), V(-13.0f, 11.0f, z0),
                      V(-11.0f, 4.6f, z1), V(-4.0f, 3.7f, z1), V(-8.5f, 11.0f, z1), V(-13.0f, 11.0f, z1), _accent);
        _b.Hexahedron(V(-8.0f, 1.8f, 3.6f * s), V(2.0f, 1.8f, 3.6f * s), V(-1.5f, 1.8f, 9.5f * s),
                      V(-6.5f, 1.8f, 9.5f * s), V(-8.0f, 2.6f, 3.6f * s), V(2.0f, 2.6f, 3.6f * s),
                      V(-1.5f, 2.6f, 9.5f * s), V(-6.5f, 2.6f, 9.5f * s), _body);
    }
    // Lies parallel to the sloping hull top, which falls from 5.0 to 1.8 over 24 mm, giving the
    // normal (3.2, 24) / 24.21 = (0.132, 0.991). The centre is the surface point (-1.5, 3.733)
    // moved 0.3 along that normal. Recompute both if the hull corners change.
    Emblem(V(-1.46035f, 4.03070f, 0.0f), V(0.132164f, 0.991228f, 0.0f), PlusX, 5.2f);
    _b.Box(V(9.5f, 1.8f, -1.2f), V(12.6f, 2.5f, 1.2f), _dark);
}

void MiniatureFactory::Bulwark()
{
    _b.Box(V(-12.5f, 0.0f, -8.0f), V(10.5f, 4.0f, -4.8f), _dark);
    _b.Box(V(-12.5f, 0.0f, 4.8f), V(10.5f, 4.0f, 8.0f), _dark);
    _b.Box(V(-11.5f, 2.5f, -6.0f), V(9.5f, 7.5f, 6.0f), _body);
    // Reaches 0.3 mm beyond the turret on each side, so it shows as a band beneath it.
    _b.Box(V(-8.3f, 7.5f, -4.5f), V(1.8f, 8.4f, 4.5f), _accent);
    _b.Box(V(-8.0f, 8.4f, -4.2f), V(1.5f, 11.0f, 4.2f), _body);
    _b.Box(V(1.5f, 8.7f, -0.8f), V(8.0f, 10.0f, 0.8f), _shade);
    // The front blade leans back 1.5 mm over its 11.2 mm height, and the tilted emblem below
    // depends on that slope.
    _b.Hexahedron(V(11.5f, 0.8f, -9.0f), V(13.5f, 0.8f, -9.0f), V(13.5f, 0.8f, 9.0f), V(11.5f, 0.8f, 9.0f),
                  V(10.0f, 12.0f, -8.0f), V(12.0f, 12.0f, -8.0f), V(12.0f, 12.0f, 8.0f), V(10.0f, 12.0f, 8.0f),
                  _body);
    _b.Box(V(9.8f, 12.0f, -8.2f), V(12.2f, 12.9f, 8.2f), _accent);
    // The two struts start at the hull front (9.5) and end inside the blade, whose rear face is at
    // about x = 11.04 at this height.
    _b.Box(V(9.5f, 4.2f, -3.2f), V(11.2f, 5.4f, -2.0f), _dark);
    _b.Box(V(9.5f, 4.2f, 2.0f), V(11.2f, 5.4f, 3.2f), _dark);
    // The normal is (11.2, 1.5) / 11.3, taken from the blade's front face. The centre is that
    // face's point at y = 6.5, x = 12.737, moved 0.3 outwards.
    Emblem(V(13.03395f, 6.53982f, 0.0f), V(0.99115f, 0.13274f, 0.0f), Up, 6.0f);
    Emblem(V(-3.25f, 11.3f, 0.0f), Up, PlusX, 4.4f);
}

void MiniatureFactory::Lancer()
{
    _b.Box(V(-10.0f, 0.0f, -7.5f), V(9.0f, 3.8f, -4.5f), _dark);
    _b.Box(V(-10.0f, 0.0f, 4.5f), V(9.0f, 3.8f, 7.5f), _dark);
    _b.Box(V(-10.0f, 2.5f, -6.0f), V(8.0f, 5.2f, 6.0f), _body);
    // Wider than the hull slabs above and below by 0.2 mm, so it reads as a stripe around them.
    _b.Box(V(-10.2f, 5.2f, -6.2f), V(8.2f, 6.0f, 6.2f), _accent);
    _b.Box(V(-10.0f, 6.0f, -6.0f), V(8.0f, 7.0f, 6.0f), _body);
    _b.Box(V(-6.0f, 7.0f, -3.6f), V(2.0f, 10.5f, 3.6f), _body);
    _b.Box(V(-5.0f, 10.5f, -1.6f), V(-2.0f, 11.8f, 1.6f), _shade);
    _b.Box(V(2.0f, 8.0f, -1.4f), V(3.4f, 9.8f, 1.4f), _dark);
    _b.Cylinder(V(3.4f, 8.9f, 0.0f), PlusX, 0.75f, 19.0f, 8, _body, true);
    // Starts where the barrel ends, 3.4 + 19.0 = 22.4, so a change of barrel length has to move it
    // too.
    _b.Cylinder(V(22.4f, 8.9f, 0.0f), PlusX, 1.1f, 1.6f, 8, _accent, true);
    Emblem(V(5.2f, 7.3f, 0.0f), Up, PlusX, 4.6f);
}

// Each tier starts at the height where the one below ends: 0.6 + 5.2 = 5.8, then 7.2, 13.4 and
// 19.6. Changing one height means shifting everything above it.
void MiniatureFactory::Core(int32_t cells)
{
    const float f = Footprint(cells);
    Plinth(f, 0.6f);
    _b.TaperedBox(V(0.0f, 0.6f, 0.0f), 0.42f * f, 0.42f * f, 0.4f * f, 0.4f * f, 5.2f, _body);
    _b.TaperedBox(V(0.0f, 5.8f, 0.0f), 0.415f * f, 0.415f * f, 0.41f * f, 0.41f * f, 1.4f, _accent);
    _b.TaperedBox(V(0.0f, 7.2f, 0.0f), 0.31f * f, 0.31f * f, 0.29f * f, 0.29f * f, 6.2f, _body);
    _b.TaperedBox(V(0.0f, 13.4f, 0.0f), 0.2f * f, 0.2f * f, 0.19f * f, 0.19f * f, 6.2f, _body);
    _b.Dome(V(0.0f, 19.6f, 0.0f), 0.14f * f, 4, 12, _accent);
    const float top = 19.6f + 0.14f * f;
    // The mast starts 0.6 mm inside the dome and ends at top + 7.9. The lower tip of the bipyramid
    // reaches down to top + 7.4, so the two overlap and no gap shows.
    _b.Cylinder(V(0.0f, top - 0.6f, 0.0f), Up, 0.45f, 8.5f, 6, _dark, true);
    _b.Bipyramid(V(0.0f, top + 8.6f, 0.0f), Up, 1.2f, 1.4f, 1.2f, 6, _glow);
    Emblem(V(0.0f, 16.5f, -0.195f * f - 0.35f), MinusZ, Up, 0.2f * f);
    // The emblem is upright but the wall leans, so its distance is measured from the wall's
    // half-width at mid-height, 0.41 f, plus 0.45. With f = 30 it stands at 12.75, clear of the
    // wall's widest point at 12.6.
    Emblem(V(0.0f, 3.2f, -0.41f * f - 0.45f), MinusZ, Up, 0.13f * f);
}

void MiniatureFactory::Foundry(int32_t cells)
{
    const float f = Footprint(cells);
    Plinth(f, 0.6f);
    _b.Box(V(-0.44f * f, 0.6f, -0.36f * f), V(0.44f * f, 11.4f, 0.3f * f), _body);
    _b.Box(V(-0.45f * f, 11.4f, -0.37f * f), V(0.45f * f, 12.6f, 0.31f * f), _accent);
    const Vector3 ridgeLeft = V(-0.42f * f, 18.0f, -0.03f * f);
    const Vector3 ridgeRight = V(0.42f * f, 18.0f, -0.03f * f);
    // Passing each ridge point twice folds the top face into a line and makes a gable roof. The
    // builder drops the zero-area triangles this leaves.
    _b.Hexahedron(V(-0.42f * f, 12.6f, -0.34f * f), V(0.42f * f, 12.6f, -0.34f * f), V(0.42f * f, 12.6f, 0.28f * f),
                  V(-0.42f * f, 12.6f, 0.28f * f), ridgeLeft, ridgeRight, ridgeRight, ridgeLeft, _shade);
    const float r = 0.085f * f;
    const float cx = -0.3f * f;
    const float cz = 0.17f * f;
    // Needs no base cap because the foot at 12.6 is buried in the roof, which is about 14.5 high
    // at cz. The open top, at 12.6 + 21.0 = 33.6, is closed by the separate disc in the recess
    // colour.
    _b.Frustum(V(cx, 12.6f, cz), Up, 1.12f * r, r, 21.0f, 10, _body, false, false);
    _b.Cylinder(V(cx, 28.1f, cz), Up, 1.18f * r, 1.6f, 10, _accent, true);
    _b.Disc(V(cx, 33.6f, cz), Up, r, 10, _recess);
    const float front = -0.36f * f;
    // The door panel stands 0.5 mm proud of the wall and its frame 0.8 mm, so the panel looks set
    // back without a hole being cut.
    _b.Box(V(-0.17f * f, 0.6f, front - 0.5f), V(0.17f * f, 8.6f, front + 0.3f), _recess);
    _b.Box(V(-0.21f * f, 0.6f, front - 0.8f), V(-0.17f * f, 8.6f, front + 0.2f), _accent);
    _b.Box(V(0.17f * f, 0.6f, front - 0.8f), V(0.21f * f, 8.6f, front + 0.2f), _accent);
    _b.Box(V(-0.21f * f, 8.6f, front - 0.8f), V(0.21f * f, 9.4f, front + 0.2f), _accent);
    Emblem(V(0.32f * f, 7.5f, front - 0.35f), MinusZ, Up, 0.15f * f);
}

void MiniatureFactory::Extractor(int32_t cells)
{
    const float f = Footprint(cells);
    Plinth(f, 0.5f);
    // Four legs lean inwards, from 0.38 f at the plinth to 0.25 f at y = 26. Frame repeats these
    // numbers to find the legs at a given height, so change them together.
    for (const float sx : {-1.0f, 1.0f})
    {
        for (const float sz : {-1.0f, 1.0f})
        {
            const float bx = 0.38f * f * sx;
            const float bz = 0.38f * f * sz;
            const float tx = 0.25f * f * sx;
            const float tz = 0.25f * f * sz;
            constexpr float b = 0.7f;
            constexpr float t = 0.6f;
            _b.Hexahedron(V(bx - b, 0.5f, bz - b), V(bx + b, 0.5f, bz - b), V(bx + b, 0.5f, bz + b),
                          V(bx - b, 0.5f, bz + b), V(tx - t, 26.0f, tz - t), V(tx + t, 26.0f, tz - t),
                          V(tx + t, 26.0f, tz + t), V(tx - t, 26.0f, tz + t), _body);
        }
    }
    Frame(f, 9.0f, 26.0f);
    Frame(f, 19.0f, 26.0f);
    Frame(f, 25.5f, 26.0f);
    const float beam = 0.25f * f - 0.5f;
    _b.Box(V(-beam, 25.0f, -0.5f), V(beam, 26.0f, 0.5f), _body);
    _b.Box(V(-0.5f, 25.0f, -beam), V(0.5f, 26.0f, beam), _body);
    _b.Cylinder(V(0.0f, 10.0f, 0.0f), Up, 0.9f, 16.0f, 8, _dark, true);
    _b.Cylinder(V(0.0f, 12.0f, 0.0f), Up, 0.17f * f, 1.6f, 10, _dark, true);
    // Points downwards from y = 12, putting the tip at 1.5, 1 mm above the plinth top.
    _b.Cone(V(0.0f, 12.0f, 0.0f), Down, 0.15f * f, 10.5f, 10, _accent, true);
    _b.Cylinder(V(0.0f, 25.0f, 0.0f), Up, 0.15f * f, 5.0f, 10, _body, true);
    _b.Cylinder(V(0.0f, 27.0f, 0.0f), Up, 0.165f * f, 1.2f, 10, _accent, true);
    Emblem(V(0.0f, 30.3f, 0.0f), Up, PlusZ, 0.2f * f);
}

void MiniatureFactory::UnitToken()
{
    _b.Hexahedron(V(-13.0f, 0.0f, -6.0f), V(13.0f, 0.0f, -3.6f), V(13.0f, 0.0f, 3.6f), V(-13.0f, 0.0f, 6.0f),
                  V(-12.0f, 7.0f, -5.0f), V(11.0f, 3.85f, -3.1f), V(11.0f, 3.85f, 3.1f), V(-12.0f, 7.0f, 5.0f), _body);
    // Parallel to the top face, which falls 3.15 mm over 23 mm. The centre is the surface point
    // (-2, 5.630) moved 0.3 along the normal.
    Emblem(V(-1.95929f, 5.92766f, 0.0f), V(0.135690f, 0.990751f, 0.0f), PlusX, 5.5f);
}

void MiniatureFactory::StructureToken(int32_t cells)
{
    const float f = Footprint(cells);
    Plinth(f, TokenStructurePlinthMm);
    _b.Box(V(-0.36f * f, 0.6f, -0.36f * f), V(0.36f * f, 12.6f, 0.36f * f), _body);
    _b.Box(V(-0.37f * f, 12.6f, -0.37f * f), V(0.37f * f, 13.6f, 0.37f * f), _accent);
    const float r = 0.27f * f;
    if (_halos)
    {
        // The backing and rim discs together rise 0.25 + 0.55 = 0.8 mm, to 14.4. The emblem sits
        // at a fixed 14.7 for both branches, so the plain cap has to end at the same height.
        _b.Cylinder(V(0.0f, 13.6f, 0.0f), Up, r + 0.9f, 0.25f, 20, _backing, true);
        _b.Cylinder(V(0.0f, 13.85f, 0.0f), Up, r, 0.55f, 20, _rim, true);
    }
    else
    {
        _b.Cylinder(V(0.0f, 13.6f, 0.0f), Up, r, TokenStructureCapMm, 20, _rim, true);
    }
    Emblem(V(0.0f, 14.7f, 0.0f), Up, MinusZ, 0.24f * f);
}

// The top face lands at `lift`, while the foot reaches 6 mm below the model's zero; hence the
// height lift + 6.
void MiniatureFactory::Plinth(float f, float lift)
{
    _b.TaperedBox(V(0.0f, -6.0f, 0.0f), 0.48f * f, 0.48f * f, 0.46f * f, 0.46f * f, lift + 6.0f, _shade);
    if (_halos)
    {
        PlinthCollar(f, lift);
    }
}

// h must equal the plinth's top half-width in Plinth. The rim lies on the backing and is narrower,
// leaving 0.55 mm of backing visible inside it and 0.4 mm outside.
void MiniatureFactory::PlinthCollar(float f, float lift)
{
    const float h = 0.46f * f;
    SquareFrame(h - 0.3f, h + 1.4f, lift - 1.2f, lift + 0.1f, _backing);
    SquareFrame(h + 0.25f, h + 1.0f, lift + 0.1f, lift + 0.35f, _rim);
}

// The z bars run the full outer width and the x bars only fill the space between them, so no
// corner is drawn twice. With inner 5 and outer 6 the bars are 12 and 10 long. Needs inner <
// outer.
void MiniatureFactory::SquareFrame(float inner, float outer, float y0, float y1, Color32 color)
{
    _b.Box(V(-outer, y0, -outer), V(outer, y1, -inner), color);
    _b.Box(V(-outer, y0, inner), V(outer, y1, outer), color);
    _b.Box(V(-outer, y0, -inner), V(-inner, y1, inner), color);
    _b.Box(V(inner, y0, -inner), V(outer, y1, inner), color);
}

// Finds the leg centres at height y by interpolating between plinth and leg top. For y = 9 and
// legTop = 26, t = 8.5 / 25.5 = 1/3 and h is about 0.337 f. The bars leave the outer corners open,
// where the legs, at least 1.2 mm thick, fill them.
void MiniatureFactory::Frame(float f, float y, float legTop)
{
    const float t = std::clamp((y - 0.5f) / (legTop - 0.5f), 0.0f, 1.0f);
    const float h = 0.38f * f + (0.25f * f - 0.38f * f) * t;
    const float y0 = y - 0.5f;
    const float y1 = y + 0.5f;
    _b.Box(V(-h, y0, -h - 0.5f), V(h, y1, -h + 0.5f), _accent);
    _b.Box(V(-h, y0, h - 0.5f), V(h, y1, h + 0.5f), _accent);
    _b.Box(V(-h - 0.5f, y0, -h + 0.5f), V(-h + 0.5f, y1, h - 0.5f), _body);
    _b.Box(V(h - 0.5f, y0, -h + 0.5f), V(h + 0.5f, y1, h - 0.5f), _body);
}

} // namespace Duskvane::Presentation
