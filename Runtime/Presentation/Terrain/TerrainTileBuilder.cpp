/*
 * Turns the terrain field's lattice into meshes for ground tiles, water sheets and bridge decks.
 * Each builder samples heights and classes, fills a Buffers object and converts it with ToMesh.
 * Ground tiles follow a plan that lists lattice points, triangles and rim edges; their top
 * vertices must be added before the skirts, which look them up by plan index. Water and bridges
 * work on grid cells two lattice steps wide, and return null when there is nothing to draw. The
 * factor k scales positions only, so texture channels keep logical metres.
 */
#include "Presentation/Terrain/TerrainTileBuilder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainPalette.h"
#include "Presentation/Terrain/TerrainTilePlan.h"

#include <cmath>

namespace Duskvane::Presentation
{

using Platform::Color32;
using Platform::Vector2;
using Platform::Vector3;
using Platform::Vector4;

namespace
{

const Vector3 South{0.0f, 0.0f, -1.0f};
const Vector3 East{1.0f, 0.0f, 0.0f};
const Vector3 North{0.0f, 0.0f, 1.0f};
const Vector3 West{-1.0f, 0.0f, 0.0f};
const Vector3 Up{0.0f, 1.0f, 0.0f};

// The products are formed in double and narrowed to float last, which limits rounding of large
// coordinates.
Vector3 BoardPoint(double x, double y, double z, float k) noexcept
{
    return {static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(z * k)};
}

// A bridge cell's side gets a wall when it looks onto open water, a cliff or the map's edge.
bool WallToward(const TerrainField& f, int32_t cx, int32_t cz) noexcept
{
    // This test comes first so that ClassAt is not asked about a cell beyond the grid.
    if (!TerrainField::InGrid(cx, cz, f.GridWidth(), f.GridDepth()))
        return true;
    const TerrainClass c = f.ClassAt(cx, cz);
    return c == TerrainClass::Water || c == TerrainClass::Cliff;
}

} // namespace

TerrainTileBuilder::Buffers::Buffers(int32_t vertices, int32_t indices)
{
    // A negative count becomes 0 here; cast directly to size_t it would turn into a huge
    // reservation.
    const auto v = static_cast<size_t>(std::max(vertices, 0));
    Positions.reserve(v);
    Normals.reserve(v);
    Colours.reserve(v);
    Channel0.reserve(v);
    Channel1.reserve(v);
    Channel2.reserve(v);
    Indices.reserve(static_cast<size_t>(std::max(indices, 0)));
}

// Appends to all six arrays together, so one index addresses the same vertex in each. Count reads
// Positions alone and relies on this.
void TerrainTileBuilder::Buffers::Add(Vector3 position, Vector3 normal, Color32 colour, Vector4 channel0,
                                      Vector4 channel1, Vector2 channel2)
{
    Positions.push_back(position);
    Normals.push_back(normal);
    Colours.push_back(colour);
    Channel0.push_back(channel0);
    Channel1.push_back(channel1);
    Channel2.push_back(channel2);
}

void TerrainTileBuilder::Buffers::Tri(int32_t a, int32_t b, int32_t c)
{
    Indices.push_back(a);
    Indices.push_back(b);
    Indices.push_back(c);
}

std::unique_ptr<Platform::Mesh> TerrainTileBuilder::Buffers::ToMesh(std::string name) const
{
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    RenderSetup::MarkGenerated(mesh.get());
    // The choice depends on the final vertex count, so all vertices must have been added by now.
    if (Count() > static_cast<int32_t>(Platform::Mesh::MaxBits16Index))
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    mesh->SetVertices(Positions);
    mesh->SetNormals(Normals);
    mesh->SetColors(Colours);
    mesh->SetUVs(0, std::span<const Vector4>(Channel0));
    mesh->SetUVs(1, std::span<const Vector4>(Channel1));
    mesh->SetUVs(2, std::span<const Vector2>(Channel2));
    mesh->SetTriangles(Indices, 0, true);
    mesh->RecalculateBounds();
    return mesh;
}

uint8_t TerrainTileBuilder::Byte(double v) noexcept
{
    // Written as a negation so that NaN also ends here instead of reaching the integer cast.
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    const double x = v * 255.0;
    double r = std::floor(x);
    const double rest = x - r;
    // An exact half goes to the even neighbour: 0.5 gives 127.5, whose floor 127 is odd, so the
    // result is 128. A half above an even floor stays down.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return static_cast<uint8_t>(r);
}

Color32 TerrainTileBuilder::Vertex(const LinearRgb& c, bool linear) noexcept
{
    if (linear)
        return {Byte(c.R), Byte(c.G), Byte(c.B), 255};
    const Srgb s = c.ToSrgb();
    return {s.R, s.G, s.B, 255};
}

std::unique_ptr<Platform::Mesh> TerrainTileBuilder::BuildTile(const TerrainField* f, int32_t tx, int32_t tz,
                                                              int32_t lod, float k, bool linear)
{
    // The field is checked before the plan is made from it. The plan is a local that lives until
    // the other overload returns.
    if (f == nullptr)
        throw ArgumentNullError("f");
    const TerrainTilePlan plan = TerrainTiles::Plan(f, tx, tz, lod);
    return BuildTile(f, &plan,
                     "TerrainTile_" + std::to_string(tx) + "_" + std::to_string(tz) + "_LOD" +
                         std::to_string(lod),
                     k, linear);
}

std::unique_ptr<Platform::Mesh> TerrainTileBuilder::BuildTile(const TerrainField* f,
                                                              const TerrainTilePlan* plan, std::string name,
                                                              float k, bool linear)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    if (plan == nullptr)
        throw ArgumentNullError("plan");
    // An edge of n vertices yields 2n skirt vertices and n - 1 quads of six indices, so the four
    // edges together need 6 * rim - 24 indices. With 9 vertices per edge, rim is 36, giving 72
    // extra vertices and 192 extra indices.
    const int32_t rim = static_cast<int32_t>(plan->SouthEdge().size() + plan->EastEdge().size() +
                                             plan->NorthEdge().size() + plan->WestEdge().size());
    Buffers b(plan->VertexCount() + 2 * rim, 3 * plan->TriangleCount() + 6 * rim - 24);
    const double step = f->StepM();
    const auto vi = plan->VertexI();
    const auto vj = plan->VertexJ();
    // Vertices enter the empty buffer in plan order, so a plan index is also a buffer index. The
    // plan's triangles and the skirts both depend on that.
    for (int32_t v = 0; v < plan->VertexCount(); ++v)
    {
        const int32_t i = vi[static_cast<size_t>(v)];
        const int32_t j = vj[static_cast<size_t>(v)];
        const double h = f->LatticeHeight(i, j);
        const double x = i * step;
        const double z = j * step;
        float nx = 0.0f, ny = 1.0f, nz = 0.0f;
        f->LatticeNormal(i, j, nx, ny, nz);
        const TerrainSplat s = f->LatticeSplat(i, j);
        b.Add(BoardPoint(x, h, z, k), {nx, ny, nz}, Vertex(TerrainPalette::Surface(*f, i, j), linear),
              {s.Grass, s.Sand, s.Rock, s.Road},
              {s.Water, static_cast<float>(h), f->LatticeCliff(i, j), 0.0f},
              {static_cast<float>(x), static_cast<float>(z)});
    }
    const auto tris = plan->Triangles();
    // Comparing t + 2 with the size avoids unsigned wraparound on an empty list and skips an
    // incomplete last triple.
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        b.Tri(tris[t], tris[t + 1], tris[t + 2]);
    Skirt(b, *f, *plan, plan->SouthEdge(), South, k, linear);
    Skirt(b, *f, *plan, plan->EastEdge(), East, k, linear);
    Skirt(b, *f, *plan, plan->NorthEdge(), North, k, linear);
    Skirt(b, *f, *plan, plan->WestEdge(), West, k, linear);
    return b.ToMesh(std::move(name));
}

// The strip gets its own vertices, even along the top, because it needs the outward normal, full
// rock weight and the wall flag, which the ground vertices at the same points do not have.
void TerrainTileBuilder::Skirt(Buffers& buffers, const TerrainField& f, const TerrainTilePlan& plan,
                               std::span<const int32_t> edge, Vector3 outward, float /*k*/, bool linear)
{
    const int32_t base = buffers.Count();
    const double step = f.StepM();
    const auto vi = plan.VertexI();
    const auto vj = plan.VertexJ();
    // Height 0 falls in a dark strata band, so the foot of the skirt is RockDark. The colour is
    // the same for the whole edge and is computed once.
    const Color32 bottom = Vertex(TerrainPalette::Skirt(0.0), linear);
    for (const int32_t v : edge)
    {
        const int32_t i = vi[static_cast<size_t>(v)];
        const int32_t j = vj[static_cast<size_t>(v)];
        const double h = f.LatticeHeight(i, j);
        // Taken by value, since the Add calls below may reallocate Positions and would invalidate
        // a reference into it.
        const Vector3 top = buffers.Positions[static_cast<size_t>(v)];
        const Vector2 xz{static_cast<float>(i * step), static_cast<float>(j * step)};
        buffers.Add(top, outward, Vertex(TerrainPalette::Skirt(h), linear), {0.0f, 0.0f, 1.0f, 0.0f},
                    {0.0f, static_cast<float>(h), 1.0f, 1.0f}, xz);
        buffers.Add({top.x, 0.0f, top.z}, outward, bottom, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                    xz);
    }
    for (int32_t q = 0; q + 1 < static_cast<int32_t>(edge.size()); ++q)
    {
        // Each edge point added a top vertex and then a bottom one, so pair q starts at base + 2q.
        // With base 100 and q = 1 the triangles are 103, 102, 104 and 103, 104, 105. The order of
        // points along the edge decides which way they face. An edge of fewer than two points
        // makes no triangle.
        const int32_t t = base + 2 * q;
        buffers.Tri(t + 1, t, t + 2);
        buffers.Tri(t + 1, t + 2, t + 3);
    }
}

std::unique_ptr<Platform::Mesh> TerrainTileBuilder::BuildWater(const TerrainField* f, int32_t tx, int32_t tz,
                                                               float k, bool linear)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    TileRange(*f, tx, tz, i0, i1, j0, j1);
    // A cell spans two lattice steps. The start is rounded down and the end up, so a half-covered
    // last cell is included: i0 = 16 and i1 = 32 give cx0 = 8 and cw = 8, while i1 = 33 gives cw =
    // 9.
    const int32_t cx0 = i0 / 2;
    const int32_t cz0 = j0 / 2;
    const int32_t cw = (i1 + 1) / 2 - cx0;
    const int32_t ch = (j1 + 1) / 2 - cz0;
    if (cw <= 0 || ch <= 0)
        return nullptr;
    const double ws = f->WaterSurfaceY();
    const auto wet = [&](int32_t cx, int32_t cz)
    {
        // Tests all nine lattice points of the cell, borders included, so one low point on a
        // shared border makes both neighbours wet. A point exactly at the surface counts as dry.
        for (int32_t b = 0; b <= 2; ++b)
            for (int32_t a = 0; a <= 2; ++a)
                if (f->LatticeHeight(2 * (cx0 + cx) + a, 2 * (cz0 + cz) + b) < ws)
                    return true;
        return false;
    };
    int32_t wetCells = 0;
    for (int32_t cz = 0; cz < ch; ++cz)
        for (int32_t cx = 0; cx < cw; ++cx)
            if (wet(cx, cz))
                ++wetCells;
    if (wetCells == 0)
        return nullptr;
    // Four vertices per wet cell is an upper limit, as neighbouring cells share corners through
    // the map.
    Buffers b(4 * wetCells, 6 * wetCells);
    // One slot for each cell corner, hence one more than the cells in both directions; -1 marks a
    // corner without a vertex.
    std::vector<int32_t> map(static_cast<size_t>(cw + 1) * static_cast<size_t>(ch + 1), -1);
    const float y = static_cast<float>(ws * k);
    for (int32_t cz = 0; cz < ch; ++cz)
        for (int32_t cx = 0; cx < cw; ++cx)
        {
            if (!wet(cx, cz))
                continue;
            const int32_t a = Corner(b, *f, map, cw, cx0, cz0, cx, cz, y, ws, k, Up, linear);
            const int32_t u = Corner(b, *f, map, cw, cx0, cz0, cx + 1, cz, y, ws, k, Up, linear);
            const int32_t v = Corner(b, *f, map, cw, cx0, cz0, cx, cz + 1, y, ws, k, Up, linear);
            const int32_t w = Corner(b, *f, map, cw, cx0, cz0, cx + 1, cz + 1, y, ws, k, Up, linear);
            // Both triangles run so that the cross product of their edges points up, matching the
            // Up normal. The ground quads of the bridge deck use the same order.
            b.Tri(a, v, w);
            b.Tri(a, w, u);
        }
    return b.ToMesh("TerrainWater_" + std::to_string(tx) + "_" + std::to_string(tz));
}

int32_t TerrainTileBuilder::Corner(Buffers& buffers, const TerrainField& f, std::vector<int32_t>& map,
                                   int32_t cw, int32_t cx0, int32_t cz0, int32_t cx, int32_t cz, float y,
                                   double ws, float k, Vector3 up, bool linear)
{
    // Rows are cw + 1 corners wide: with cw = 8, corner (3, 2) has slot 3 + 9 * 2 = 21. The caller
    // must pass the same map and cw for the whole sheet.
    const size_t slot = static_cast<size_t>(cx) + static_cast<size_t>(cw + 1) * static_cast<size_t>(cz);
    if (map[slot] >= 0)
        return map[slot];
    const int32_t i = 2 * (cx0 + cx);
    const int32_t j = 2 * (cz0 + cz);
    // A corner of a wet cell may itself be above the water. Its depth ws - h is then negative: the
    // colour clamps to shallow, but channel 0 keeps the negative value.
    const double h = f.LatticeHeight(i, j);
    const double x = i * f.StepM();
    const double z = j * f.StepM();
    // Read before Add, when the count equals the index the new vertex will get.
    const int32_t index = buffers.Count();
    buffers.Add({static_cast<float>(x * k), y, static_cast<float>(z * k)}, up,
                Vertex(TerrainPalette::Water(ws - h), linear), {static_cast<float>(ws - h), 0.0f, 0.0f, 0.0f},
                {1.0f, static_cast<float>(ws), 0.0f, 0.0f}, {static_cast<float>(x), static_cast<float>(z)});
    map[slot] = index;
    return index;
}

std::unique_ptr<Platform::Mesh> TerrainTileBuilder::BuildBridges(const TerrainField* f, float k, bool linear)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    int32_t n = 0;
    for (int32_t cz = 0; cz < f->GridDepth(); ++cz)
        for (int32_t cx = 0; cx < f->GridWidth(); ++cx)
            if (f->ClassAt(cx, cz) == TerrainClass::Bridge)
                ++n;
    if (n == 0)
        return nullptr;
    // Upper limits per cell: 9 deck vertices plus 4 walls of 6 make 33, and 4 deck quads plus 4
    // walls of 2 quads make 12 * 6 = 72 indices. Cells with fewer walls use less.
    Buffers b(33 * n, 72 * n);
    const Color32 top = Vertex(TerrainPalette::DeckTop.Linear(), linear);
    const Color32 wall = Vertex(TerrainPalette::DeckSide.Linear(), linear);
    const double thickness = f->Settings().BridgeDeckThickness;
    const double step = f->StepM();
    const Vector4 road{0.0f, 0.0f, 0.0f, 1.0f};
    struct Side
    {
        int32_t dx, dz;
        Vector3 normal;
        // Column and row, each 0..2, of the three deck points along this side.
        int32_t a[3], b[3];
    };
    // The points of each side are listed in the direction that makes the wall triangles face along
    // the side's normal. Reversing a list would turn that wall inward.
    static const Side sides[4] = {
        {0, -1, South, {0, 1, 2}, {0, 0, 0}},
        {1, 0, East, {2, 2, 2}, {0, 1, 2}},
        {0, 1, North, {2, 1, 0}, {2, 2, 2}},
        {-1, 0, West, {0, 0, 0}, {2, 1, 0}},
    };
    for (int32_t cz = 0; cz < f->GridDepth(); ++cz)
        for (int32_t cx = 0; cx < f->GridWidth(); ++cx)
        {
            if (f->ClassAt(cx, cz) != TerrainClass::Bridge)
                continue;
            // Deck vertices are not shared between cells, so the cell's 3 by 3 block starts here
            // and later indices are offsets from it.
            const int32_t first = b.Count();
            for (int32_t pb = 0; pb <= 2; ++pb)
                for (int32_t pa = 0; pa <= 2; ++pa)
                {
                    const int32_t i = 2 * cx + pa;
                    const int32_t j = 2 * cz + pb;
                    double d = 0.0;
                    // Where the lattice point has no deck height, the terrain height is used
                    // instead.
                    if (!f->TryLatticeDeck(i, j, d))
                        d = f->LatticeHeight(i, j);
                    b.Add(BoardPoint(i * step, d, j * step, k), Up, top, road,
                          {0.0f, static_cast<float>(d), 0.0f, 0.0f},
                          {static_cast<float>(i * step), static_cast<float>(j * step)});
                }
            for (int32_t qb = 0; qb < 2; ++qb)
                for (int32_t qa = 0; qa < 2; ++qa)
                {
                    // The block has three vertices per row, so p + 3 is the point one row further
                    // in z. For qa = 1 and qb = 1 the quad starts at first + 4, the centre point.
                    const int32_t p = first + qa + 3 * qb;
                    const int32_t q = p + 3;
                    b.Tri(p, q, q + 1);
                    b.Tri(p, q + 1, p + 1);
                }
            for (const Side& side : sides)
            {
                // Sides facing another bridge cell or walkable ground such as shore stay open, so
                // no wall is built inside the deck.
                if (!WallToward(*f, cx + side.dx, cz + side.dz))
                    continue;
                const int32_t t = b.Count();
                for (int32_t r = 0; r < 3; ++r)
                {
                    const int32_t topIndex = first + side.a[r] + 3 * side.b[r];
                    // Position and channel 2 are copied out before the Add calls, which may move
                    // the arrays. Reusing the deck's own values keeps wall and deck edges at
                    // identical coordinates.
                    const Vector3 upper = b.Positions[static_cast<size_t>(topIndex)];
                    const Vector2 xz = b.Channel2[static_cast<size_t>(topIndex)];
                    const Vector3 lower{upper.x, upper.y - static_cast<float>(thickness * k), upper.z};
                    // Positions are already scaled, so the height is divided by k to return to
                    // logical metres; k must not be 0.
                    b.Add(upper, side.normal, wall, road, {0.0f, upper.y / k, 0.0f, 1.0f}, xz);
                    b.Add(lower, side.normal, wall, road, {0.0f, lower.y / k, 0.0f, 1.0f}, xz);
                }
                // Upper points are t, t + 2 and t + 4, with the lower ones directly after each, so
                // the wall is two quads side by side.
                b.Tri(t + 1, t, t + 2);
                b.Tri(t + 1, t + 2, t + 3);
                b.Tri(t + 3, t + 2, t + 4);
                b.Tri(t + 3, t + 4, t + 5);
            }
        }
    return b.ToMesh("TerrainBridges");
}

} // namespace Duskvane::Presentation
