/*
 * Builds the static scenery meshes of a board: a vertex-coloured height grid, a translucent-toned
 * water sheet, the slab with its rim, and the deposits, relay and docks. Scenery is the entry
 * point and gathers the chosen parts into one SceneryData. The two grids index cells through the
 * same corner numbering, while the slab and the features are drawn into a MeshBuilder one after
 * the other. Grid parts work in board metres; features are modelled in model millimetres and
 * brought to metres by the builder's transform. Variation comes from Hash01 alone, so the same
 * input gives the same meshes.
 */
#include "Presentation/TerrainBuilder.h"

#include "Platform/Math/Quaternion.h"
#include "Presentation/BoardGeometry.h"
#include "Presentation/ChartGround.h"
#include "Presentation/MeshBuilder.h"
#include "Presentation/Palette.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Duskvane::Presentation
{

using Platform::Color;
using Platform::Color32;
using Platform::Vector3;

namespace
{

// Colours the ground of a cell by its kind. Water cells get the seabed colour because the water
// itself is a separate sheet laid above them by WaterData; a kind without its own case falls back
// to plain ground.
Color KindColor(TerrainKind kind) noexcept
{
    switch (kind)
    {
    case TerrainKind::Water:
        return Palette::Seabed;
    case TerrainKind::Cliff:
        return Palette::Cliff;
    case TerrainKind::Hill:
        return Palette::Hill;
    case TerrainKind::Shore:
        return Palette::Shore;
    default:
        return Palette::Ground;
    }
}

// Limits v to [0, 1]. A NaN fails both comparisons and comes back unchanged.
float Clamp01(float v) noexcept
{
    return v <= 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v);
}

// The two triangles of every cell of a (W + 1) x (D + 1) corner grid; `keep` chooses the cells.
template <typename Keep>
void CellTriangles(int32_t w, int32_t d, std::vector<int32_t>& indices, Keep keep)
{
    for (int32_t row = 0; row < d; ++row)
    {
        for (int32_t col = 0; col < w; ++col)
        {
            if (!keep(col, row))
                continue;
            // Corners are numbered row by row with w + 1 to a row. With w = 4, column 1 of row 2
            // has c = 11 and yields the triangles 11, 16, 17 and 11, 17, 12, which share the
            // diagonal from 11 to 17.
            const int32_t c = row * (w + 1) + col;
            indices.insert(indices.end(), {c, c + w + 1, c + w + 2, c, c + w + 2, c + 1});
        }
    }
}

// A rectangle in the board plane, in metres. Grown moves each side outwards by the same amount, so
// a rectangle centred on the board stays centred, which FrameWall relies on for its wall
// directions.
struct Rect
{
    float X0, Z0, X1, Z1;
    Rect Grown(float by) const noexcept { return {X0 - by, Z0 - by, X1 + by, Z1 + by}; }
};

// Draws an upright quad between y0 and y1 above the line p0 to p1. The heights of p0, p1 and
// centre are ignored; only their x and z count.
void Wall(MeshBuilder& b, Vector3 p0, Vector3 p1, float y0, float y1, Color32 colour, float sign,
          Vector3 centre)
{
    const Vector3 mid{(p0.x + p1.x) * 0.5f, 0.0f, (p0.z + p1.z) * 0.5f};
    // The direction runs level from the centre through the middle of the wall. It is square to the
    // wall only when the centre lies opposite that middle, and sign -1 turns it inwards.
    const Vector3 out = MeshBuilder::Normalise({mid.x - centre.x, 0.0f, mid.z - centre.z}) * sign;
    b.Quad({p0.x, y0, p0.z}, {p1.x, y0, p1.z}, {p1.x, y1, p1.z}, {p0.x, y1, p0.z}, colour, out);
}

// Draws the four walls of a rectangle around the board's centre: sign 1 makes them face away from
// the board, -1 towards it. The corner order is the same for both, so only the direction passed to
// Quad differs.
void FrameWall(MeshBuilder& b, Rect r, float y0, float y1, Color32 colour, float sign, float boardW,
               float boardD)
{
    const Vector3 centre{boardW * 0.5f, (y0 + y1) * 0.5f, boardD * 0.5f};
    Wall(b, {r.X0, 0, r.Z0}, {r.X1, 0, r.Z0}, y0, y1, colour, sign, centre);
    Wall(b, {r.X1, 0, r.Z0}, {r.X1, 0, r.Z1}, y0, y1, colour, sign, centre);
    Wall(b, {r.X1, 0, r.Z1}, {r.X0, 0, r.Z1}, y0, y1, colour, sign, centre);
    Wall(b, {r.X0, 0, r.Z1}, {r.X0, 0, r.Z0}, y0, y1, colour, sign, centre);
}

// Fills the ring between the outer rectangle o at height oy and the inner one i at height iy with
// four quads that meet along the corner diagonals. Equal heights give a flat band, different ones
// a bevel.
void FrameBand(MeshBuilder& b, Rect o, float oy, Rect i, float iy, Color32 colour)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    b.Quad({o.X0, oy, o.Z0}, {o.X1, oy, o.Z0}, {i.X1, iy, i.Z0}, {i.X0, iy, i.Z0}, colour, up);
    b.Quad({o.X1, oy, o.Z0}, {o.X1, oy, o.Z1}, {i.X1, iy, i.Z1}, {i.X1, iy, i.Z0}, colour, up);
    b.Quad({o.X1, oy, o.Z1}, {o.X0, oy, o.Z1}, {i.X0, iy, i.Z1}, {i.X1, iy, i.Z1}, colour, up);
    b.Quad({o.X0, oy, o.Z1}, {o.X0, oy, o.Z0}, {i.X0, iy, i.Z0}, {i.X0, iy, i.Z1}, colour, up);
}

// One crystal of a deposit cluster, in model millimetres relative to the deposit's anchor. Light
// picks the paler of the two crystal colours.
struct CrystalRow
{
    float X, Z, Lift, Radius, Height;
    bool Light;
};

constexpr std::array<CrystalRow, 6> Crystals{{{0.0f, 0.0f, 1.0f, 2.6f, 12.5f, false},
                                              {4.6f, 2.0f, 0.9f, 2.0f, 8.5f, true},
                                              {-4.2f, 3.0f, 0.9f, 2.1f, 9.5f, false},
                                              {2.2f, -4.6f, 0.8f, 1.8f, 7.5f, false},
                                              {-3.6f, -3.4f, 0.8f, 1.7f, 6.5f, true},
                                              {6.2f, -2.2f, 0.7f, 1.5f, 5.5f, false}}};

} // namespace

// Hashes a grid position and a salt to a repeatable value from 0 to 1, both ends included. The
// arithmetic is unsigned so that negative inputs and overflow wrap in a defined way. Callers use
// different salts to keep their patterns apart: 17 for terrain, 5 for water, 3 and 4 for crystal
// tilt.
float TerrainBuilder::Hash01(int32_t x, int32_t z, int32_t salt) noexcept
{
    uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u) ^
                 (static_cast<uint32_t>(salt) * 83492791u);
    h ^= h >> 13;
    h *= 1540483477u;
    // Only 24 bits are kept because a float holds each such integer exactly; dividing by 16777215,
    // the largest of them, puts the top of the range at exactly 1.
    return static_cast<float>((h ^ (h >> 15)) & 0xFFFFFFu) / 16777215.0f;
}

// Without a chart ground the height is sampled at the relay's centre point only; with one, it
// comes from the footprint of the whole square base.
float TerrainBuilder::RelayBaseHeight(const BoardGeometry& g, const ScenarioDef& scenario,
                                      const ChartGround* ground)
{
    const float x = g.MmToMeters(static_cast<float>(scenario.Relay.X));
    const float z = g.MmToMeters(static_cast<float>(scenario.Relay.Z));
    if (ground == nullptr)
        return g.SampleHeight(x, z);
    // The base half-width is in model millimetres, so it needs the model scale as well as the step
    // to metres, unlike the relay's position, which MmToMeters converts.
    const float half = RelayBaseHalfMm * g.ModelScale() * 0.001f;
    return ground->Footprint(x - half, z - half, x + half, z + half);
}

// Finds where a deposit stands. A deposit covers two by two cells with min as its lowest cell, so
// its centre is the corner one cell in from min on both axes.
Vector3 TerrainBuilder::DepositAnchor(const BoardGeometry& g, GridCell min, const ChartGround* ground)
{
    const float c = g.CellMeters();
    const float x0 = static_cast<float>(min.X) * c;
    const float z0 = static_cast<float>(min.Z) * c;
    float y = 0.0f;
    if (ground != nullptr)
    {
        y = ground->Footprint(x0, z0, x0 + 2.0f * c, z0 + 2.0f * c);
    }
    else
    {
        // Takes the highest of the nine corners of the two by two cells, so that no corner stands
        // above the anchor. The search starts from 0, hence the result is never negative.
        for (int32_t j = min.Z; j <= min.Z + 2; ++j)
            for (int32_t i = min.X; i <= min.X + 2; ++i)
                y = std::max(y, g.CornerHeight(i, j));
    }
    return {x0 + c, y, z0 + c};
}

// Leaving out the terrain or water leaves that entry of the result at its initial value, while the
// slab and features are added in every case. The ground affects only deposits and the relay.
SceneryData TerrainBuilder::Scenery(const BoardGeometry& g, const ScenarioDef& scenario, bool linear,
                                    bool includeTerrain, bool includeWater, const ChartGround* ground,
                                    bool includeRelay, bool includeCrystals)
{
    SceneryData data;
    if (includeTerrain)
        data.Terrain = data.Add(TerrainData(g, scenario, linear));
    if (includeWater)
        data.Water = data.Add(WaterData(g, linear));
    MeshBuilder builder;
    // Without the terrain mesh the slab's sides stop at the water surface instead of following the
    // corner heights.
    SlabGeometry(builder, g, linear, includeTerrain);
    data.Slab = data.Add(builder);
    // The one builder serves both meshes, so the slab must be added to data before this clears it
    // for the features.
    builder.Clear();
    FeatureGeometry(builder, g, scenario, linear, ground, includeRelay, includeCrystals);
    data.Features = data.Add(builder);
    return data;
}

// Builds one vertex per grid corner, with a normal from the neighbouring heights and a colour
// blended from the touching cells. The grid needs at least one cell each way, or the spans divided
// by below would be zero.
TerrainBuilder::GridMeshData TerrainBuilder::TerrainData(const BoardGeometry& g, const ScenarioDef& scenario,
                                                         bool linear)
{
    const int32_t w = g.GridWidth();
    const int32_t d = g.GridDepth();
    GridMeshData grid;
    const size_t corners = static_cast<size_t>(w + 1) * static_cast<size_t>(d + 1);
    grid.Positions.reserve(corners);
    grid.Normals.reserve(corners);
    grid.Colors.reserve(corners);
    for (int32_t row = 0; row <= d; ++row)
    {
        for (int32_t col = 0; col <= w; ++col)
        {
            grid.Positions.push_back(g.CellCornerLocal(col, row, g.CornerHeight(col, row)));
            // Neighbours are held inside the grid, so an inner corner is measured across two cells
            // and a border corner across one; dividing by cr - cl keeps the slope right in both
            // cases.
            const int32_t cl = std::max(col - 1, 0), cr = std::min(col + 1, w);
            const int32_t rl = std::max(row - 1, 0), rr = std::min(row + 1, d);
            const float nx = -(g.CornerHeight(cr, row) - g.CornerHeight(cl, row)) /
                             (g.CellMeters() * static_cast<float>(cr - cl));
            const float nz = -(g.CornerHeight(col, rr) - g.CornerHeight(col, rl)) /
                             (g.CellMeters() * static_cast<float>(rr - rl));
            // For a surface of height h, the upward normal is (-dh/dx, 1, -dh/dz) before it is
            // brought to unit length.
            grid.Normals.push_back(MeshBuilder::Normalise({nx, 1.0f, nz}));
            Color sum{0, 0, 0, 0};
            int32_t n = 0;
            // Averages the cells that touch this corner: four inside the grid, two along an edge,
            // one at a map corner. This softens the colour change between terrain kinds over a
            // cell.
            for (int32_t dz = -1; dz <= 0; ++dz)
            {
                for (int32_t dx = -1; dx <= 0; ++dx)
                {
                    const int32_t cx = col + dx, cz = row + dz;
                    if (cx < 0 || cz < 0 || cx >= w || cz >= d)
                        continue;
                    const Color k = KindColor(PresentationMath::KindAt(scenario.Terrain, w, d, cx, cz));
                    sum = {sum.r + k.r, sum.g + k.g, sum.b + k.b, sum.a + k.a};
                    ++n;
                }
            }
            const Color average = n > 0 ? Color{sum.r / n, sum.g / n, sum.b / n, sum.a / n} : Palette::Ground;
            // The hash varies brightness between 0.94 and 1.04 of the average, so wide areas of
            // one kind do not look flat.
            grid.Colors.push_back(
                Palette::Vertex(Palette::Scale(average, 0.94f + 0.1f * Hash01(col, row, 17)), linear, 1.0f));
        }
    }
    CellTriangles(w, d, grid.Indices, [](int32_t, int32_t) { return true; });
    return grid;
}

// Builds a level sheet at the water surface. It emits every corner, even those no kept cell uses,
// so that CellTriangles' numbering stays valid.
TerrainBuilder::GridMeshData TerrainBuilder::WaterData(const BoardGeometry& g, bool linear)
{
    const int32_t w = g.GridWidth();
    const int32_t d = g.GridDepth();
    const float s = g.ModelScale();
    const float surface = g.WaterSurfaceHeight();
    GridMeshData grid;
    for (int32_t row = 0; row <= d; ++row)
    {
        for (int32_t col = 0; col <= w; ++col)
        {
            grid.Positions.push_back(g.CellCornerLocal(col, row, surface));
            grid.Normals.push_back({0.0f, 1.0f, 0.0f});
            const float edge = static_cast<float>(std::min(std::min(col, w - col), std::min(row, d - row)));
            // Blends towards the deep colour by water depth (weight 0.7, full at 0.004 * s) and by
            // closeness to the map edge (weight 0.3, fading out over six cells). A corner 0.002 *
            // s deep and three cells from the edge gets 0.7 * 0.5 + 0.3 * 0.5 = 0.5.
            const float t = 0.7f * Clamp01((surface - g.CornerHeight(col, row)) / (0.004f * s)) +
                            0.3f * Clamp01(1.0f - edge / 6.0f);
            const Color c = Palette::Scale(Palette::Mix(Palette::WaterShallow, Palette::WaterDeep, t),
                                           0.97f + 0.06f * Hash01(col, row, 5));
            grid.Colors.push_back(Palette::Vertex(c, linear, 0.55f));
        }
    }
    // The margin above the surface keeps cells that are only just clear of the water, so the sheet
    // runs on under the shoreline.
    const float dry = surface + 0.0015f * s;
    CellTriangles(w, d, grid.Indices,
                  [&](int32_t col, int32_t row)
                  {
                      // A cell is dropped only when all four corners are above the margin; one
                      // lower corner keeps it, since the ground may cut the surface inside that
                      // cell.
                      return !(g.CornerHeight(col, row) > dry && g.CornerHeight(col + 1, row) > dry &&
                               g.CornerHeight(col, row + 1) > dry && g.CornerHeight(col + 1, row + 1) > dry);
                  });
    return grid;
}

// Draws the sides of the board from height 0 upwards, then a raised rim around them.
void TerrainBuilder::SlabGeometry(MeshBuilder& b, const BoardGeometry& g, bool linear, bool followTerrain)
{
    const Color32 top = Palette::Vertex(Palette::SkirtTop, linear, 1.0f);
    const Color32 bottom = Palette::Vertex(Palette::SkirtBottom, linear, 1.0f);
    const float surface = g.WaterSurfaceHeight();
    // Where the ground lies below the water, the side still rises to the surface, so the edge of
    // the water sheet is not left open.
    const auto edgeTop = [&](int32_t i, int32_t j)
    { return followTerrain ? std::max(g.CornerHeight(i, j), surface) : surface; };
    const auto skirt = [&](int32_t i0, int32_t j0, int32_t i1, int32_t j1, Vector3 out)
    {
        const Vector3 p0 = g.CellCornerLocal(i0, j0, 0.0f);
        const Vector3 p1 = g.CellCornerLocal(i1, j1, 0.0f);
        const float t0 = edgeTop(i0, j0);
        const float t1 = edgeTop(i1, j1);
        // Each side strip is split at 55 percent of the height at each end, darker colour entry
        // below and top entry above. Scaling each end separately lets the split follow the
        // terrain: ends of 0.02 and 0.04 split at 0.011 and 0.022.
        b.Quad({p0.x, 0.0f, p0.z}, {p1.x, 0.0f, p1.z}, {p1.x, 0.55f * t1, p1.z}, {p0.x, 0.55f * t0, p0.z},
               bottom, out);
        b.Quad({p0.x, 0.55f * t0, p0.z}, {p1.x, 0.55f * t1, p1.z}, {p1.x, t1, p1.z}, {p0.x, t0, p0.z}, top,
               out);
    };
    const int32_t w = g.GridWidth();
    const int32_t d = g.GridDepth();
    for (int32_t i = 0; i < w; ++i)
    {
        skirt(i, 0, i + 1, 0, {0.0f, 0.0f, -1.0f});
        skirt(i, d, i + 1, d, {0.0f, 0.0f, 1.0f});
    }
    for (int32_t j = 0; j < d; ++j)
    {
        skirt(0, j, 0, j + 1, {-1.0f, 0.0f, 0.0f});
        skirt(w, j, w, j + 1, {1.0f, 0.0f, 0.0f});
    }
    const float s = g.ModelScale();
    // Rim profile for s = 1, in metres: 0.0045 wide, its top 0.0018 above the water, flat down to
    // 0.00171 from the board, then sloping to 0.0009 above the water at the board edge.
    const float a = 0.0045f * s;
    const float oy = surface + 0.0018f * s;
    const float grow = 0.38f * a;
    const float iy = oy - 0.0009f * s;
    const float bw = g.WidthMeters();
    const float bd = g.DepthMeters();
    const Rect board{0.0f, 0.0f, bw, bd};
    FrameWall(b, board.Grown(a), 0.0f, oy, Palette::Vertex(Palette::RimOuter, linear, 1.0f), 1.0f, bw, bd);
    FrameBand(b, board.Grown(a), oy, board.Grown(grow), oy, Palette::Vertex(Palette::Rim, linear, 1.0f));
    FrameBand(b, board.Grown(grow), oy, board, iy, Palette::Vertex(Palette::RimBevel, linear, 1.0f));
    // The inner wall faces the board and closes the rim from height 0 up to the lower end of the
    // bevel.
    FrameWall(b, board, 0.0f, iy, Palette::Vertex(Palette::Rim, linear, 1.0f), -1.0f, bw, bd);
}

// Draws the deposits, relay and docks. The include flags drop the crystals or the relay only;
// deposit plates and docks are still drawn.
void TerrainBuilder::FeatureGeometry(MeshBuilder& b, const BoardGeometry& g, const ScenarioDef& scenario,
                                     bool linear, const ChartGround* ground, bool includeRelay,
                                     bool includeCrystals)
{
    // Turns model millimetres into board metres. The transforms below scale by it, so a length
    // already in metres must be divided by u before it is used as a local size.
    const float u = g.ModelScale() * 0.001f;
    const Vector3 scale{u, u, u};
    if (scenario.Deposits.has_value())
    {
        const Color32 plate = Palette::Vertex(Palette::AlloyDeep, linear, 0.8f);
        const Color32 crystalA = Palette::Vertex(Palette::Alloy, linear, 0.25f);
        const Color32 crystalB =
            Palette::Vertex(Palette::Mix(Palette::Alloy, Palette::White, 0.45f), linear, 0.15f);
        const std::vector<GridCell>& deposits = *scenario.Deposits;
        for (size_t salt = 0; salt < deposits.size(); ++salt)
        {
            // The position in the deposit list seeds the crystal tilt below, so reordering the
            // list changes how the clusters look.
            b.SetTransform(DepositAnchor(g, deposits[salt], ground), Platform::Quaternion::Identity(), scale);
            const float h = 0.86f * g.CellMeters() / u;
            b.TaperedBox({0.0f, -1.2f, 0.0f}, h, h, 0.94f * h, 0.94f * h, 1.8f, plate);
            if (!includeCrystals)
                continue;
            for (size_t index = 0; index < Crystals.size(); ++index)
            {
                const CrystalRow& c = Crystals[index];
                const int32_t s = static_cast<int32_t>(salt);
                const int32_t i = static_cast<int32_t>(index);
                // Crystals lean away from the middle of the cluster by 0.03 per millimetre of
                // offset, plus a random part of up to 0.25 either way on each axis.
                const Vector3 axis =
                    MeshBuilder::Normalise({0.03f * c.X + 0.5f * (Hash01(s, i, 3) - 0.5f), 1.0f,
                                            0.03f * c.Z + 0.5f * (Hash01(s, i, 4) - 0.5f)});
                // The same 0.25 * Height + Lift gives the centre's height and the last length,
                // tying the lower tip to the anchor's level. For the first row that is 4.125, with
                // 9.375 for the upper length.
                b.Bipyramid({c.X, 0.25f * c.Height + c.Lift, c.Z}, axis, c.Radius, 0.75f * c.Height,
                            0.25f * c.Height + c.Lift, 5, c.Light ? crystalB : crystalA);
            }
        }
    }
    if (includeRelay && HasRelay(scenario))
    {
        const Vector3 at{g.MmToMeters(static_cast<float>(scenario.Relay.X)),
                         RelayBaseHeight(g, scenario, ground),
                         g.MmToMeters(static_cast<float>(scenario.Relay.Z))};
        b.SetTransform(at, Platform::Quaternion::Identity(), scale);
        const Color32 shade = Palette::Vertex(Palette::CeramicShade, linear, 1.0f);
        const Color32 ceramic = Palette::Vertex(Palette::Ceramic, linear, 1.0f);
        const Color32 glow = Palette::Vertex(Palette::RelayGlow, linear, 0.15f);
        const Color32 leg =
            Palette::Vertex(Palette::Mix(Palette::RelayGlow, Palette::Ceramic, 0.4f), linear, 0.6f);
        const Color32 metal = Palette::Vertex(Palette::DarkMetal, linear, 1.0f);
        // The base reaches 5 below the relay's height so that uneven ground does not leave a gap
        // under it. The parts above stack without gaps: 9 to 21 and 27 to 38 are legs, with solid
        // blocks between.
        b.Box({-6.5f, -5.0f, -6.5f}, {6.5f, 2.5f, 6.5f}, shade);
        b.Box({-4.2f, 2.5f, -4.2f}, {4.2f, 9.0f, 4.2f}, ceramic);
        b.Box({-3.6f, 21.0f, -3.6f}, {3.6f, 27.0f, 3.6f}, ceramic);
        b.Box({-3.0f, 38.0f, -3.0f}, {3.0f, 43.0f, 3.0f}, ceramic);
        // The glowing band stands 0.25 proud of the block it surrounds, so it shows and shares no
        // side plane with it.
        b.Box({-3.85f, 23.4f, -3.85f}, {3.85f, 24.6f, 3.85f}, glow);
        for (const float sx : {-1.0f, 1.0f})
        {
            for (const float sz : {-1.0f, 1.0f})
            {
                b.Box({sx * 3.0f - 0.55f, 9.0f, sz * 3.0f - 0.55f},
                      {sx * 3.0f + 0.55f, 21.0f, sz * 3.0f + 0.55f}, leg);
                b.Box({sx * 2.5f - 0.5f, 27.0f, sz * 2.5f - 0.5f},
                      {sx * 2.5f + 0.5f, 38.0f, sz * 2.5f + 0.5f}, leg);
            }
        }
        b.Box({-1.2f, 43.0f, -1.2f}, {1.2f, 46.5f, 1.2f}, metal);
        const Vector3 axis = MeshBuilder::Normalise({0.0f, 1.0f, -0.88f});
        b.Frustum({0.0f, 47.0f, -0.5f}, axis, 2.0f, 8.0f, 3.0f, 14, ceramic, true, true);
        // This point and the next lie 3 and 8.6 along the axis from the dish's origin (0, 47,
        // -0.5). They are written out as numbers, so moving or tilting the dish means working both
        // out again.
        b.Cylinder({0.0f, 49.25214f, -2.4818838f}, axis, 0.35f, 5.0f, 6, metal, true);
        b.Bipyramid({0.0f, 53.456135f, -6.1814003f}, axis, 1.1f, 1.3f, 0.8f, 6, glow);
    }
    Docks(b, g, scenario, linear);
    // The deposits, relay and docks each leave their own transform set; this keeps it from
    // reaching whatever the caller draws next.
    b.ResetTransform();
}

// Looks for water beside a cell in the order -z, +z, -x, +x and reports the first hit, so a cell
// with water on several sides has a fixed direction. Neighbours off the grid are skipped, and
// failure sets both directions to 0.
bool TerrainBuilder::WaterNeighbour(const ScenarioDef& scenario, int32_t x, int32_t z, int32_t& dirX,
                                    int32_t& dirZ) noexcept
{
    static constexpr std::array<std::array<int32_t, 2>, 4> Steps{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    for (const auto& step : Steps)
    {
        const int32_t nx = x + step[0];
        const int32_t nz = z + step[1];
        if (nx < 0 || nz < 0 || nx >= scenario.GridWidth || nz >= scenario.GridDepth)
            continue;
        if (PresentationMath::KindAt(scenario.Terrain, scenario.GridWidth, scenario.GridDepth, nx, nz) ==
            TerrainKind::Water)
        {
            dirX = step[0];
            dirZ = step[1];
            return true;
        }
    }
    dirX = 0;
    dirZ = 0;
    return false;
}

// Places up to MaxDocks docks on shore cells that touch water. Cells are taken greedily in scan
// order, low z first and then low x, so earlier docks block later ones.
void TerrainBuilder::Docks(MeshBuilder& b, const BoardGeometry& g, const ScenarioDef& scenario, bool linear)
{
    const float u = g.ModelScale() * 0.001f;
    const Color32 plank = Palette::Vertex(Palette::Wood, linear, 1.0f);
    const Color32 post = Palette::Vertex(Palette::Scale(Palette::Wood, 0.7f), linear, 1.0f);
    std::array<GridCell, MaxDocks> placed{};
    int32_t count = 0;
    for (int32_t z = 0; z < scenario.GridDepth && count < MaxDocks; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth && count < MaxDocks; ++x)
        {
            if (PresentationMath::KindAt(scenario.Terrain, scenario.GridWidth, scenario.GridDepth, x, z) !=
                TerrainKind::Shore)
                continue;
            int32_t dirX, dirZ;
            if (!WaterNeighbour(scenario, x, z, dirX, dirZ))
                continue;
            bool clear = true;
            // The larger of the x and z distances must exceed 6: with a dock at (10, 4), the cell
            // (16, 4) is refused and (17, 4) accepted.
            for (int32_t d = 0; d < count && clear; ++d)
                clear = std::max(std::abs(placed[static_cast<size_t>(d)].X - x),
                                 std::abs(placed[static_cast<size_t>(d)].Z - z)) > 6;
            if (!clear)
                continue;
            placed[static_cast<size_t>(count++)] = GridCell{x, z};
            const float deckY = g.WaterSurfaceHeight() + 0.0012f * g.ModelScale();
            // The angle turns local +Z, along which the dock is built, towards the water: (0, 1)
            // gives 0 degrees, (1, 0) gives 90 and (0, -1) gives 180.
            const float yaw = std::atan2(static_cast<float>(dirX), static_cast<float>(dirZ)) * 180.0f /
                              std::numbers::pi_v<float>;
            b.SetTransform({(static_cast<float>(x) + 0.5f) * g.CellMeters(), deckY,
                            (static_cast<float>(z) + 0.5f) * g.CellMeters()},
                           Platform::Quaternion::AngleAxis(yaw, {0.0f, 1.0f, 0.0f}), {u, u, u});
            const float w = 0.42f * g.CellMeters() / u;
            // Measured from the centre of the shore cell, 1.4 cells reach 0.9 of a cell past its
            // edge over the water.
            const float length = 1.4f * g.CellMeters() / u;
            b.Box({-w / 2.0f, -0.8f, 0.0f}, {w / 2.0f, 0.0f, length}, plank);
            // Local height 0 is the deck, so -h is board height 0: posts run from there to 1 above
            // the deck. They stand 0.63 and 1.33 cells out, both beyond the shore cell's edge at
            // 0.5.
            const float h = deckY / u;
            for (const auto& [px, pz] : std::array<std::array<float, 2>, 4>{{{-w / 2.0f, 0.45f * length},
                                                                             {w / 2.0f, 0.45f * length},
                                                                             {-w / 2.0f, 0.95f * length},
                                                                             {w / 2.0f, 0.95f * length}}})
            {
                b.Cylinder({px, -h, pz}, {0.0f, 1.0f, 0.0f}, 0.6f, h + 1.0f, 6, post, true);
            }
        }
    }
}

} // namespace Duskvane::Presentation
