/*
 * Checks the meshes a TerrainBorderPlan makes for the surroundings of a map: optional land per
 * chunk and level of detail, and one sea mesh. Plans come either from packed scenarios or from an
 * all-water grid with hand-placed islands, where vertex counts can be worked out exactly. The sea
 * tests pass their mesh through one shared winding check and compare the area it returns with that
 * of the band around the map, so a missing or doubled patch shows up as a wrong sum.
 */
#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainBorderPlan.h"
#include "Presentation/Terrain/TerrainPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::PackedIds;

// Every triangle clockwise from above with an area; answers the summed area seen from above.
double CheckWinding(const TerrainBorderMesh& m)
{
    // For (0,0), (0,1), (1,0) in x and z, cross is 0 * 0 - 1 * 1 = -1, which adds 0.5. A triangle
    // without area gives 0 and fails the strict test. EXPECT lets the loop go on, and a triangle
    // turned the wrong way lowers the sum.
    double area = 0.0;
    const auto& t = m.Triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
    {
        const auto a = static_cast<size_t>(t[k]), b = static_cast<size_t>(t[k + 1]), c = static_cast<size_t>(t[k + 2]);
        const double cross = (m.X[b] - m.X[a]) * (m.Z[c] - m.Z[a]) - (m.Z[b] - m.Z[a]) * (m.X[c] - m.X[a]);
        EXPECT_LT(cross, 0.0) << "triangle " << k / 3;
        area -= cross / 2.0;
    }
    return area;
}

// Only the grid size and the terrain are set, and everything else keeps its defaults. The terrain
// needs one entry per cell, hence w * d.
ScenarioDef Open(int32_t w, int32_t d)
{
    ScenarioDef s;
    s.GridWidth = w;
    s.GridDepth = d;
    s.Terrain.assign(static_cast<size_t>(w * d), TerrainKind::Water);
    return s;
}

// The values are positional and must follow the field order of TerrainBorderFeature. Only the
// position and a vary between tests; the value after a is 0.6 of it, so 8 gives 4.8.
TerrainBorderFeature Island(double x, double z, double a)
{
    return {TerrainBorderKind::Island, x, z, 1.0, 0.0, a, a * 0.6, 1.2, 1.0, 0.3, 1.1, 2.0, 0.7, 1};
}

TEST(TerrainBorderGeometry, PackedBordersCoverTheBandAndColourTheirLand)
{
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const TerrainField f = TerrainField::Build(scenario.get());
        const TerrainBorderPlan plan = TerrainBorderPlan::Build(&f);
        const double ws = f.WaterSurfaceY();
        for (int32_t chunk = 0; chunk < TerrainBorderPlan::ChunkCount; ++chunk)
            for (int32_t lod = 0; lod < TerrainBorderPlan::LodCount; ++lod)
            {
                const std::optional<TerrainBorderMesh> land = plan.BuildChunk(chunk, lod);
                const int32_t count = plan.FeatureCount(chunk);
                // An empty chunk answers with no mesh at all rather than an empty one, so the
                // optional must agree with the feature count before it is read.
                ASSERT_EQ(land.has_value(), count > 0);
                if (!land)
                    continue;
                // Features share no vertices, so the total is a plain multiple: three features
                // give 579 at level 0 and 147 at each coarser level.
                EXPECT_EQ(land->VertexCount(), count * (lod == 0 ? 193 : 49));
                CheckWinding(*land);
                for (size_t v = 0; v < land->Y.size(); ++v)
                {
                    // Each vertex owns four floats in either array. The surface weights are split
                    // over both: three in Uv0 and the last in Uv1, whose second float carries the
                    // height.
                    const float* u0 = &land->Uv0[4 * v];
                    const float* u1 = &land->Uv1[4 * v];
                    EXPECT_NEAR(u0[0] + u0[1] + u0[2] + u1[0], 1.0f, 1e-5f);
                    EXPECT_EQ(u0[3], 0.0f); // no road beyond the map
                    EXPECT_FLOAT_EQ(u1[1], static_cast<float>(land->Y[v]));
                    if (land->Y[v] <= ws - 0.06)
                    {
                        EXPECT_EQ(u1[0], 1.0f);
                    }
                }
            }
        // The sea fills the band from the map edge to the extent exactly: the foam rings' fans
        // close the holes the islands leave.
        const TerrainBorderMesh sea = plan.BuildWater();
        const double e = plan.ExtentM();
        // The band is the outer rectangle less the map. A 20 by 10 map with an extent of 5 would
        // give 30 * 20 - 200 = 400.
        const double band = (f.WidthM() + 2 * e) * (f.DepthM() + 2 * e) - f.WidthM() * f.DepthM();
        EXPECT_NEAR(CheckWinding(sea), band, band * 1e-9);
        for (size_t v = 0; v < sea.Y.size(); ++v)
        {
            EXPECT_EQ(sea.Y[v], ws);
            EXPECT_EQ(sea.Ny[v], 1.0f);
            EXPECT_EQ(sea.Uv1[4 * v], 1.0f);
        }
        int32_t rings = 0;
        for (size_t k = 0; k < plan.Features().size(); ++k)
            rings += plan.HasFoamRing(static_cast<int32_t>(k)) ? 1 : 0;
        EXPECT_GT(rings, 0);
        const int32_t loops = 2 * (f.GridWidth() + f.GridDepth());
        // This is a lower bound: one vertex per cell side along the map edge and 65 per foam ring.
        // Taking 1 off turns the strict comparison into "at least"; the loops further out are not
        // counted.
        EXPECT_GT(sea.VertexCount(), loops + rings * 65 - 1);
    }
}

TEST(TerrainBorderGeometry, EmptyChunksAndTheMapEdgeLoop)
{
    const ScenarioDef s = Open(10, 6);
    const TerrainField f = TerrainField::Build(&s);
    const TerrainBorderPlan plan(&f, 256.0, 230.0, 1u, {});
    for (int32_t chunk = 0; chunk < 4; ++chunk)
    {
        EXPECT_FALSE(plan.BuildChunk(chunk, 0).has_value());
        EXPECT_FALSE(plan.BuildChunk(chunk, 3).has_value());
    }
    // Chunks run from 0 to 3. An index outside that range throws, while a valid chunk without
    // features just gives no mesh.
    EXPECT_THROW((void)plan.BuildChunk(4, 0), ArgumentOutOfRangeError);
    EXPECT_THROW((void)plan.BuildChunk(-1, 0), ArgumentOutOfRangeError);
    const TerrainBorderMesh sea = plan.BuildWater();
    const double c = f.CellSizeM();
    // The first 32 vertices are the map-edge loop: side 0 at x = 0, c, .. 9c, then side 3 from (10c, 0).
    for (int32_t i = 0; i < 10; ++i)
    {
        EXPECT_DOUBLE_EQ(sea.X[static_cast<size_t>(i)], i * c);
        EXPECT_EQ(sea.Z[static_cast<size_t>(i)], 0.0);
    }
    // The corner belongs to the next side and appears once. Likewise the loop ends at vertex 31,
    // one cell short of (0, 0), without repeating its first vertex.
    EXPECT_DOUBLE_EQ(sea.X[10], 10 * c);
    EXPECT_EQ(sea.Z[10], 0.0);
    EXPECT_DOUBLE_EQ(sea.X[31], 0.0);
    EXPECT_DOUBLE_EQ(sea.Z[31], c);
    // The depth at the map edge is the true depth below the water surface.
    EXPECT_FLOAT_EQ(sea.Uv0[0], static_cast<float>(f.WaterSurfaceY() - f.LatticeHeight(0, 0)));
    const double band = (f.WidthM() + 512) * (f.DepthM() + 512) - f.WidthM() * f.DepthM();
    EXPECT_NEAR(CheckWinding(sea), band, band * 1e-9);
}

TEST(TerrainBorderGeometry, FoamRingsOnlyWhereTheyStandFree)
{
    const ScenarioDef s = Open(20, 12);
    const TerrainField f = TerrainField::Build(&s);
    // One island whose foot would cross the middle loop's rectangle, one far out.
    const TerrainBorderPlan plan(&f, 256.0, 230.0, 1u, {Island(5.0, -6.0, 6.0), Island(5.0, 80.0, 8.0)});
    EXPECT_FALSE(plan.HasFoamRing(0));
    EXPECT_TRUE(plan.HasFoamRing(1));
    const TerrainBorderMesh sea = plan.BuildWater();
    const int32_t inner = 2 * (20 + 12);
    const int32_t ring = 1 + 2 * 32;
    // Counts the vertices of a closed rectangle lying o outside the map. Each side is cut into
    // pieces no longer than spacing, at least one, so a length of 20 with spacing 8 gives
    // ceil(2.5) = 3. A closed loop has as many vertices as pieces.
    const auto loopVertices = [&](double o, double spacing) {
        const auto n = [&](double len) { return std::max(1, static_cast<int32_t>(std::ceil(len / spacing))); };
        return 2 * (n(f.WidthM() + 2 * o) + n(f.DepthM() + 2 * o));
    };
    // Only the far island adds its 65 vertices, because the near one has no foam ring.
    EXPECT_EQ(sea.VertexCount(), inner + loopVertices(2, 8) + loopVertices(256, 32) + ring);
    const double band = (f.WidthM() + 512) * (f.DepthM() + 512) - f.WidthM() * f.DepthM();
    EXPECT_NEAR(CheckWinding(sea), band, band * 1e-9);

    // Two islands whose foot rings overlap cannot be triangulated: the sea falls back to a plain
    // band without foam rings.
    const TerrainBorderPlan crowded(&f, 256.0, 230.0, 1u, {Island(5.0, 80.0, 8.0), Island(9.0, 80.0, 8.0)});
    // Each island passes the ring test on its own. The overlap only matters in BuildWater, so
    // HasFoamRing can be true for a sea that ends up without rings.
    ASSERT_TRUE(crowded.HasFoamRing(0));
    ASSERT_TRUE(crowded.HasFoamRing(1));
    const TerrainBorderMesh plain = crowded.BuildWater();
    EXPECT_EQ(plain.VertexCount(), inner + loopVertices(2, 8) + loopVertices(256, 32));
    EXPECT_NEAR(CheckWinding(plain), band, band * 1e-9);

    // The first four numbers are the segment's ends and the last four the box, here the unit
    // square. In the third case the segment lies on x + z = 2.2, while the nearest corner (1, 1)
    // reaches only 2.
    EXPECT_TRUE(TerrainBorderPlan::SegmentClearOfBox(-10, -10, -5, -10, 0, 0, 1, 1));
    EXPECT_FALSE(TerrainBorderPlan::SegmentClearOfBox(-1, 0.5, 2, 0.5, 0, 0, 1, 1));
    EXPECT_TRUE(TerrainBorderPlan::SegmentClearOfBox(-0.2, 2.4, 2.4, -0.2, 0, 0, 1, 1)); // boxes overlap, line misses
}

TEST(TerrainBorderGeometry, LandTintIsHalfWhenHillsAreGroundHigh)
{
    TerrainFieldSettings flat;
    // With hills level with the ground there is no height range to place a vertex in, so the tint
    // must be 0.5 at every height.
    flat.HillY = flat.GroundY;
    const ScenarioDef s = Open(20, 12);
    const TerrainField f = TerrainField::Build(&s, &flat);
    const TerrainBorderPlan plan(&f, 256.0, 230.0, 1u, {Island(5.0, 80.0, 8.0)});
    const std::optional<TerrainBorderMesh> land = plan.BuildChunk(1, 0);
    ASSERT_TRUE(land.has_value());
    for (size_t v = 0; v < land->Y.size(); ++v)
    {
        const float* u0 = &land->Uv0[4 * v];
        // Rebuilds the weights from the two arrays as the mesh stores them, with the road share
        // fixed at 0. The expected colour must use the same settings the field was built with.
        const TerrainSplat w(u0[0], u0[1], u0[2], 0.0f, land->Uv1[4 * v]);
        const LinearRgb expected = TerrainPalette::Surface(flat, w, land->Y[v], 0.5);
        EXPECT_DOUBLE_EQ(land->Colour[v].R, expected.R);
        EXPECT_DOUBLE_EQ(land->Colour[v].B, expected.B);
    }
}

} // namespace
} // namespace Duskvane::Presentation
