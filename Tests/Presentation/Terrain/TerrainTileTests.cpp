/*
 * Checks how the terrain lattice is cut into tiles and triangles, and how a level of detail is
 * chosen for each tile. Fields are built from packed scenarios or small character maps, plans are
 * built from the fields, and CheckPlan compares each plan's triangles, edge runs and resampled
 * heights with the lattice. The remaining tests pin down the distance thresholds, the marking of
 * tiles crossed by a window's edges, and the refusal of bad arguments. A last test runs tile
 * distance, level choice and edge marking together for 120 frames and expects no allocation.
 */
#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainLodPolicy.h"
#include "Presentation/Terrain/TerrainTilePlan.h"
#include "Presentation/Terrain/TerrainTiles.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::PackedIds;
using Testing::Synthetic;

// Every structural promise of a plan: vertices in row-major window order, clockwise non-degenerate
// triangles, no vertex inside any triangle edge (no T-junction), edge runs listing exactly the
// rim vertices in walk order, and the drawn surface within the error bound.
void CheckPlan(const TerrainField& f, const TerrainTilePlan& plan, double maxError)
{
    const auto vi = plan.VertexI();
    const auto vj = plan.VertexJ();
    // An ASSERT in this helper leaves the helper, not the test that called it, so a sweep over
    // many tiles goes on with the next one; the caller's trace names the tile that failed.
    ASSERT_EQ(vi.size(), vj.size());
    std::set<std::pair<int32_t, int32_t>> vertices;
    for (size_t v = 0; v < vi.size(); ++v)
    {
        if (v > 0)
        {
            // Strictly ascending by j, then by i. Strictness also rules out duplicates: two
            // vertices at the same lattice point would fail here.
            ASSERT_TRUE(vj[v - 1] < vj[v] || (vj[v - 1] == vj[v] && vi[v - 1] < vi[v])) << "vertex " << v;
        }
        vertices.insert({vi[v], vj[v]});
    }
    const auto tris = plan.Triangles();
    ASSERT_EQ(tris.size() % 3, 0u);
    std::vector<uint8_t> used(vi.size(), 0);
    for (size_t t = 0; t < tris.size(); t += 3)
    {
        const int32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // Twice the signed area with i to the right and j upwards. For (3, 2), (3, 3), (4, 3) it
        // is 0 * 1 - 1 * 1 = -1, which is clockwise; zero would mean a degenerate triangle and
        // fails as well. The cast comes before the product so that it is formed in 64 bits.
        const int64_t cross = static_cast<int64_t>(vi[b] - vi[a]) * (vj[c] - vj[a]) -
                              static_cast<int64_t>(vi[c] - vi[a]) * (vj[b] - vj[a]);
        ASSERT_LT(cross, 0) << "triangle " << t / 3 << " is not clockwise seen from above";
        for (int32_t v : {a, b, c})
            used[static_cast<size_t>(v)] = 1;
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        {
            const int32_t di = vi[q] - vi[p], dj = vj[q] - vj[p];
            // An edge passes through gcd - 1 lattice points between its ends. From (0, 0) to (4,
            // 2) the gcd is 2, so one point, (2, 1), is looked up. A plan vertex there would
            // belong to a neighbour that splits the edge, and the surfaces could part along it.
            const int32_t g = std::gcd(std::abs(di), std::abs(dj));
            for (int32_t k = 1; k < g; ++k)
                ASSERT_EQ(vertices.count({vi[p] + di / g * k, vj[p] + dj / g * k}), 0u)
                    << "T-junction on edge of triangle " << t / 3;
        }
    }
    // A vertex that no triangle uses would be uploaded for nothing, and on the rim it would grow a
    // skirt the surface does not meet.
    for (uint8_t u : used)
        EXPECT_EQ(u, 1);

    // Edge runs: the rim's vertices in walk order, corners in both runs that meet there.
    std::vector<int32_t> south, east, north, west;
    // The scan follows the row-major order checked above, so each run comes out ascending in i or
    // j. A corner passes two of the four tests, hence independent ifs and no else.
    for (size_t v = 0; v < vi.size(); ++v)
    {
        if (vj[v] == plan.J0())
            south.push_back(static_cast<int32_t>(v));
        if (vi[v] == plan.I1())
            east.push_back(static_cast<int32_t>(v));
        if (vj[v] == plan.J1())
            north.push_back(static_cast<int32_t>(v));
        if (vi[v] == plan.I0())
            west.push_back(static_cast<int32_t>(v));
    }
    // The walk goes round the window: east along the south side, north along the east side, then
    // back west and south. The last two runs therefore descend and have to be turned round.
    std::reverse(north.begin(), north.end());
    std::reverse(west.begin(), west.end());
    // The form with both end iterators also compares the lengths, so a run with missing or extra
    // entries fails.
    EXPECT_TRUE(std::equal(south.begin(), south.end(), plan.SouthEdge().begin(), plan.SouthEdge().end()));
    EXPECT_TRUE(std::equal(east.begin(), east.end(), plan.EastEdge().begin(), plan.EastEdge().end()));
    EXPECT_TRUE(std::equal(north.begin(), north.end(), plan.NorthEdge().begin(), plan.NorthEdge().end()));
    EXPECT_TRUE(std::equal(west.begin(), west.end(), plan.WestEdge().begin(), plan.WestEdge().end()));

    const std::vector<double> drawn = plan.Resample(f);
    // Both window ends are included, hence the + 1: a window from 3 to 9 has 7 columns. Resample
    // returns one height per lattice point, row by row from (I0, J0), also where the plan has no
    // vertex.
    const int32_t w = plan.I1() - plan.I0() + 1;
    for (int32_t j = plan.J0(); j <= plan.J1(); ++j)
        for (int32_t i = plan.I0(); i <= plan.I1(); ++i)
        {
            const double h = drawn[static_cast<size_t>((j - plan.J0()) * w + (i - plan.I0()))];
            // The 1e-12 absorbs rounding in the interpolation; without it a plan checked against a
            // bound of 0 could fail on the last digit.
            ASSERT_LE(std::fabs(h - f.LatticeHeight(i, j)), maxError + 1e-12) << i << ", " << j;
        }
}

TEST(TerrainTilePlan, PackedScenariosEveryTileAndLevel)
{
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const TerrainField f = TerrainField::Build(scenario.get());
        // The tile and level counts below rest on this size, so a scenario with another one stops
        // the test.
        ASSERT_EQ(TerrainTiles::StepsPerTile(f), 64);
        for (int32_t tz = 0; tz < TerrainTiles::TileCountZ(f); ++tz)
            for (int32_t tx = 0; tx < TerrainTiles::TileCountX(f); ++tx)
                for (int32_t lod = 0; lod < TerrainTiles::LodCount; ++lod)
                {
                    SCOPED_TRACE(testing::Message() << "tile " << tx << ", " << tz << " lod " << lod);
                    const TerrainTilePlan plan = TerrainTiles::Plan(&f, tx, tz, lod);
                    EXPECT_EQ(plan.Stride(), TerrainTiles::LodStride(lod));
                    CheckPlan(f, plan, TerrainTilePlan::MaxErrorM);
                    // Level 0 has nothing to refine: each block is kept as one leaf.
                    if (lod == 0)
                    {
                        EXPECT_EQ(plan.Leaves(), plan.Blocks());
                    }
                }
    }
}

TEST(TerrainTilePlan, StrideOneIsTheFullLatticeSplitAlongTheMeshDiagonal)
{
    const auto scenario = LoadPacked("tutorial-delta");
    const TerrainField f = TerrainField::Build(scenario.get());
    // Steps 3 to 9 by 2 to 6 make 6 x 4 = 24 quads, which gives 7 x 5 = 35 vertices and 48
    // triangles. The window starts away from 0 so that a mix-up of window and lattice coordinates
    // would show.
    const TerrainTilePlan plan = TerrainTilePlan::Build(&f, 3, 9, 2, 6, 1, TerrainTilePlan::MaxErrorM);
    EXPECT_EQ(plan.VertexCount(), 7 * 5);
    EXPECT_EQ(plan.TriangleCount(), 2 * 6 * 4);
    EXPECT_EQ(plan.Blocks(), 24);
    EXPECT_EQ(plan.FullResolutionLeaves(), 24);
    // The first quad: (3, 2), (3, 3), (4, 3) and (3, 2), (4, 3), (4, 2).
    const auto t = plan.Triangles();
    const auto at = [&](int32_t v) {
        return std::pair{plan.VertexI()[static_cast<size_t>(v)], plan.VertexJ()[static_cast<size_t>(v)]};
    };
    EXPECT_EQ(at(t[0]), std::pair(3, 2));
    EXPECT_EQ(at(t[1]), std::pair(3, 3));
    EXPECT_EQ(at(t[2]), std::pair(4, 3));
    EXPECT_EQ(at(t[3]), std::pair(3, 2));
    EXPECT_EQ(at(t[4]), std::pair(4, 3));
    EXPECT_EQ(at(t[5]), std::pair(4, 2));
    // With stride 1 the plan is the lattice itself, so the allowed error is 0.
    CheckPlan(f, plan, 0.0);
}

TEST(TerrainTilePlan, FlatBlocksStayCoarseAndSharpFeaturesRefine)
{
    // Ground alone varies by less than the error bound: every 4 x 4 block fits whole.
    const ScenarioDef plain = Synthetic({"........", "........", "........", "........"});
    const TerrainField flat = TerrainField::Build(&plain);
    const TerrainTilePlan coarse = TerrainTilePlan::Build(&flat, 0, 16, 0, 8, 4, TerrainTilePlan::MaxErrorM);
    // 16 x 8 steps at stride 4 give 4 x 2 blocks. None is split, so there are two triangles per
    // block and 5 x 3 shared vertices.
    EXPECT_EQ(coarse.Blocks(), 8);
    EXPECT_EQ(coarse.Leaves(), 8);
    EXPECT_EQ(coarse.TriangleCount(), 16);
    EXPECT_EQ(coarse.VertexCount(), 5 * 3);
    CheckPlan(flat, coarse, TerrainTilePlan::MaxErrorM);

    // Samples are counted from the window's start, and its end is added even when the last step
    // falls short: 10 follows 8. Where the stride lands on the end, as in 2 to 6, the end is
    // listed once.
    EXPECT_EQ(TerrainTilePlan::Samples(0, 10, 4), (std::vector<int32_t>{0, 4, 8, 10}));
    EXPECT_EQ(TerrainTilePlan::Samples(2, 6, 4), (std::vector<int32_t>{2, 6}));

    // One cliff cell: its blocks split to single quads, and neighbours fan or split further.
    const ScenarioDef peak = Synthetic({"........", "........", "...#....", "........"});
    const TerrainField f = TerrainField::Build(&peak);
    const TerrainTilePlan plan = TerrainTilePlan::Build(&f, 0, 16, 0, 8, 4, TerrainTilePlan::MaxErrorM);
    EXPECT_GT(plan.FullResolutionLeaves(), 0);
    // A split block counts as several leaves, so more leaves than blocks proves that the error
    // bound forced refinement.
    EXPECT_GT(plan.Leaves(), plan.Blocks());
    CheckPlan(f, plan, TerrainTilePlan::MaxErrorM);
    // A window of 10 steps at stride 4 makes blocks of 4, 4 and 2.
    const TerrainTilePlan ten = TerrainTilePlan::Build(&f, 0, 10, 0, 4, 4, TerrainTilePlan::MaxErrorM);
    // Ten steps across give 3 blocks and four steps down give 1, so 3 * 1 = 3.
    EXPECT_EQ(ten.Blocks(), 3);
    CheckPlan(f, ten, TerrainTilePlan::MaxErrorM);
}

TEST(TerrainTilePlan, RasterCoversTheEdgesWhicheverWayATriangleTurns)
{
    const ScenarioDef s = Synthetic({"...#", "....", "#..."});
    const TerrainField f = TerrainField::Build(&s);
    // The right triangle (0, 0), (2, 0), (0, 2) on a 3 x 3 window: its legs and its hypotenuse
    // hold six lattice points, one of them (1, 1) on the hypotenuse.
    const auto raster = [&](bool clockwise)
    {
        // NaN marks the points Raster did not write, which a plain height could not do.
        std::vector<double> out(9, std::numeric_limits<double>::quiet_NaN());
        if (clockwise)
            TerrainTilePlan::Raster(f, 0, 0, 0, 2, 2, 0, 0, 0, 3, out);
        else
            TerrainTilePlan::Raster(f, 0, 0, 2, 0, 0, 2, 0, 0, 3, out);
        return out;
    };
    for (const bool clockwise : {false, true})
    {
        const std::vector<double> out = raster(clockwise);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
            {
                const double h = out[static_cast<size_t>(j * 3 + i)];
                // Points with i + j up to 2 lie in the triangle, edges included: three, two and
                // one per row. The other three must stay untouched. An inside test that accepts
                // one sign of the area alone would leave one of the two windings empty.
                if (i + j <= 2)
                    EXPECT_FALSE(std::isnan(h)) << "clockwise " << clockwise << " at " << i << ", " << j;
                else
                    EXPECT_TRUE(std::isnan(h)) << "clockwise " << clockwise << " at " << i << ", " << j;
            }
        // At a corner the interpolation must return the lattice height itself. Entry j * 3 + i
        // puts (2, 0) at 2 and (0, 2) at 6.
        EXPECT_DOUBLE_EQ(out[0], f.LatticeHeight(0, 0));
        EXPECT_DOUBLE_EQ(out[2], f.LatticeHeight(2, 0));
        EXPECT_DOUBLE_EQ(out[6], f.LatticeHeight(0, 2));
    }
}

TEST(TerrainTilePlan, RefusesBadArguments)
{
    const ScenarioDef s = Synthetic({"..", ".."});
    const TerrainField f = TerrainField::Build(&s);
    EXPECT_THROW((void)TerrainTilePlan::Build(nullptr, 0, 1, 0, 1, 1, 0.05), ArgumentNullError);
    EXPECT_THROW((void)TerrainTiles::Plan(nullptr, 0, 0, 0), ArgumentNullError);
    // Written as a try block because the parameter name has to be read from the error, which
    // EXPECT_THROW does not hand out.
    try
    {
        (void)TerrainTilePlan::Build(&f, 0, 1, 0, 1, 0, 0.05);
        ADD_FAILURE();
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(e.ParamName(), "stride");
    }
    // In order: a start before the lattice, an end past it in i, an end past it in j, an empty
    // range, and an inverted one.
    const int32_t windows[][4] = {{-1, 2, 0, 2}, {0, 5, 0, 2}, {0, 2, 0, 5}, {2, 2, 0, 2}, {0, 2, 3, 1}};
    for (const auto& w : windows)
    {
        // The range error's handler stands first, so that such an error is reported as a failure
        // and cannot be taken for the plain argument error expected here.
        try
        {
            (void)TerrainTilePlan::Build(&f, w[0], w[1], w[2], w[3], 1, 0.05);
            ADD_FAILURE();
        }
        catch (const ArgumentOutOfRangeError&)
        {
            ADD_FAILURE() << "a window is an argument error, not a range error";
        }
        catch (const ArgumentError& e)
        {
            EXPECT_STREQ(e.what(), "the range must be a non-empty part of the lattice");
        }
    }
}

TEST(TerrainLodPolicy, SelectFollowsItsHysteresis)
{
    // One call of Select: the level in use, the distance, how many levels exist, and the level
    // expected next.
    struct Case
    {
        int32_t Current;
        double Distance;
        int32_t LodCount;
        int32_t Next;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The switch distances are 24 and 48 with a band of 15 percent: up beyond 27.6 and 55.2, down
    // below 20.4 and 40.8, each tried 0.01 to either side. A far jump skips level 1. A current
    // level out of range is clamped first: 7 counts as 2, and at 30 it falls to 1. NaN keeps the
    // clamped level, and the result stays below the level count, or 0 where there is none.
    const Case cases[] = {
        {0, 27.59, 3, 0}, {0, 27.61, 3, 1},        {1, 20.41, 3, 1},        {1, 20.39, 3, 0},
        {1, 55.19, 3, 1}, {1, 55.21, 3, 2},        {2, 40.81, 3, 2},        {2, 40.79, 3, 1},
        {2, 20.0, 3, 0},  {0, 60.0, 3, 2},         {0, inf, 3, 2},          {7, 30.0, 3, 1},
        {-4, 10.0, 3, 0}, {2, std::nan(""), 3, 2}, {9, std::nan(""), 3, 2}, {1, 100.0, 1, 0},
        {0, 100.0, 0, 0}, {1, 100.0, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainLodPolicy::Select(c.Current, c.Distance, TerrainLodPolicy::Lod1DistanceM,
                                           TerrainLodPolicy::Lod2DistanceM, c.LodCount,
                                           TerrainLodPolicy::Hysteresis),
                  c.Next)
            << c.Current << " at " << c.Distance;
    EXPECT_EQ(TerrainLodPolicy::DistanceToBox(0.5, 0.5, 0.5, 0, 0, 0, 1, 1, 1), 0.0);
    EXPECT_EQ(TerrainLodPolicy::DistanceToBox(1, 1, 1, 0, 0, 0, 1, 1, 1), 0.0);
    // The point is 3 beyond the box in x, 4 in y and within it in z, so the distance is the 5 of a
    // 3-4-5 triangle.
    EXPECT_DOUBLE_EQ(TerrainLodPolicy::DistanceToBox(4, 5, 0.5, 0, 0, 0, 1, 1, 1), 5.0);
}

TEST(TerrainTiles, WindowEdgesMarkTheTilesTheyCross)
{
    // 64 x 48 cells of 500 mm: 2 x 2 tiles (x 0..16 and 16..32, z 0..16 and 16..24).
    ScenarioDef s;
    // The second row of tiles is cut short by the map: 48 cells end at z = 24, not at 32, and
    // TileRect must report the shorter tile.
    s.GridWidth = 64;
    s.GridDepth = 48;
    s.Terrain.assign(64 * 48, TerrainKind::Ground);
    const TerrainField f = TerrainField::Build(&s);
    ASSERT_EQ(TerrainTiles::TileCountX(f), 2);
    ASSERT_EQ(TerrainTiles::TileCountZ(f), 2);
    double x0, x1, z0, z1;
    TerrainTiles::TileRect(f, 1, 1, x0, x1, z0, z1);
    EXPECT_EQ(x0, 16.0);
    EXPECT_EQ(x1, 32.0);
    EXPECT_EQ(z1, 24.0);

    bool crossed[4];
    // Flags are stored by row, x first: entries 0 and 1 are the tiles at low z, entries 2 and 3
    // those behind them.
    const auto marks = [&]() { return std::vector<bool>(crossed, crossed + 4); };
    EXPECT_EQ(TerrainTiles::MarkWindowEdges(&f, 2, 2, 10, 10, true, false, false, false, crossed), 1);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false}));
    // An edge on a tile border marks the tiles on both sides.
    EXPECT_EQ(TerrainTiles::MarkWindowEdges(&f, 2, 2, 16, 10, false, false, false, true, crossed), 2);
    // The side shown lies at x = 16, where tiles 0 and 1 meet. It runs from z = 2 to 10, so the
    // second row is not touched.
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(TerrainTiles::MarkWindowEdges(&f, 2, 2, 20, 20, true, true, true, true, crossed), 4);
    // No side shown, or an inverted window: everything cleared.
    EXPECT_EQ(TerrainTiles::MarkWindowEdges(&f, 2, 2, 20, 20, false, false, false, false, crossed), 0);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    // Set by hand, since the call before left the flags false and the clearing could not be seen
    // otherwise.
    crossed[2] = true;
    EXPECT_EQ(TerrainTiles::MarkWindowEdges(&f, 20, 2, 2, 20, true, true, true, true, crossed), 0);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));

    bool few[3];
    try
    {
        (void)TerrainTiles::MarkWindowEdges(&f, 0, 0, 1, 1, true, true, true, true, few);
        ADD_FAILURE();
    }
    catch (const ArgumentError& e)
    {
        EXPECT_STREQ(e.what(), "one flag per tile");
        EXPECT_EQ(e.ParamName(), "crossed");
    }
    // A span without storage counts as a null argument, while one that is merely too short is the
    // plain argument error above.
    EXPECT_THROW(
        (void)TerrainTiles::MarkWindowEdges(&f, 0, 0, 1, 1, true, true, true, true, std::span<bool>()),
        ArgumentNullError);
    EXPECT_THROW((void)TerrainTiles::MarkWindowEdges(nullptr, 0, 0, 1, 1, true, true, true, true, crossed),
                 ArgumentNullError);
}

TEST(TerrainTiles, TheLevelOfDetailPassAllocatesNothing)
{
    const auto scenario = LoadPacked("harbour-delta");
    const TerrainField f = TerrainField::Build(scenario.get());
    const int32_t countX = TerrainTiles::TileCountX(f), countZ = TerrainTiles::TileCountZ(f);
    std::vector<int32_t> levels(static_cast<size_t>(countX * countZ), 0);
    std::vector<char> flags(levels.size(), 0);
    bool* crossed = reinterpret_cast<bool*>(flags.data());
    int64_t changes = 0;
    // Opened after the field and both buffers exist, so that the frame loop alone is measured.
    Duskvane::Testing::AllocationScope scope;
    for (int32_t frame = 0; frame < 120; ++frame)
    {
        const double eyeX = frame * 0.5, eyeZ = 10.0, eyeY = 6.0;
        for (int32_t tz = 0; tz < countZ; ++tz)
            for (int32_t tx = 0; tx < countX; ++tx)
            {
                double x0, x1, z0, z1;
                TerrainTiles::TileRect(f, tx, tz, x0, x1, z0, z1);
                const double d = TerrainLodPolicy::DistanceToBox(eyeX, eyeY, eyeZ, x0, f.MinHeight(), z0, x1,
                                                                 f.MaxHeight(), z1);
                int32_t& level = levels[static_cast<size_t>(tx + tz * countX)];
                // Tripling the distance makes the levels change within the short walk: level 1
                // begins at 27.6 / 3 = 9.2 metres from a tile, level 2 at 18.4.
                const int32_t next = TerrainLodPolicy::Select(
                    level, d * 3.0, TerrainLodPolicy::Lod1DistanceM, TerrainLodPolicy::Lod2DistanceM,
                    TerrainTiles::LodCount, TerrainLodPolicy::Hysteresis);
                changes += next != level ? 1 : 0;
                level = next;
            }
        changes += TerrainTiles::MarkWindowEdges(&f, eyeX - 4, 2, eyeX + 4, 12, true, true, true, true,
                                                 std::span<bool>(crossed, flags.size()));
    }
    EXPECT_EQ(scope.Close(), 0);
    // Guards against an empty success: a loop that never switched a level or marked a tile would
    // allocate nothing either.
    EXPECT_GT(changes, 0);
}

} // namespace
} // namespace Duskvane::Presentation
