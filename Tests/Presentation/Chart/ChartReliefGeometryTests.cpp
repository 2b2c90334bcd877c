/*
 * Builds small synthetic height fields and checks the meshes ChartReliefGeometry makes from them:
 * flat terrace tops, upright walls between bands, skirts around the board and the sea sheet. A
 * test passes a height function to Field, derives ChartMetrics from the field at scale K, builds
 * the relief or the sea, and reads the packed vertex arrays back through Triangles, P, Flag and
 * Sheet. Those readers fix the vertex layout that the assertions rest on, so a change of stride or
 * colour channel has to be made there. Expected triangle counts follow from the sample grid, which
 * has three quads along each cell edge.
 */
#include "Presentation/Chart/Pure/ChartReliefGeometry.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartHeightField;
using Presentation::ChartMeshData;
using Presentation::ChartMetrics;
using Presentation::ChartReliefGeometry;

constexpr double K = 0.025;

// A field of gw x gd cells of 1 m whose samples take height(x, z).
ChartHeightField Field(int32_t gw, int32_t gd, const std::function<float(int32_t, int32_t)>& height)
{
    // Three samples per cell plus a closing one, with border samples shared by neighbouring cells:
    // 2 cells give 7 samples and so 6 quads.
    const int32_t sx = gw * 3 + 1;
    const int32_t sz = gd * 3 + 1;
    std::vector<float> h(static_cast<size_t>(sx * sz));
    // Row by row with x running fastest, so sample (x, z) sits at x + z * sx.
    for (int32_t z = 0; z < sz; ++z)
        for (int32_t x = 0; x < sx; ++x)
            h[static_cast<size_t>(x + z * sx)] = height(x, z);
    // Heights come per sample but terrain kinds per cell: a 2 x 1 field has 7 * 4 = 28 heights and
    // only 2 kinds.
    return ChartHeightField(gw, gd, 1.0, 0.104, std::move(h),
                            std::vector<TerrainKind>(static_cast<size_t>(gw * gd), TerrainKind::Ground));
}

// Vertex numbers in winding order; the order decides which way the face points.
struct Triangle
{
    int32_t A, B, C;
};

std::vector<Triangle> Triangles(const ChartMeshData& m)
{
    std::vector<Triangle> t;
    // Written as i + 2 < size because size() - 2 would wrap around to a huge unsigned number on an
    // empty mesh.
    for (size_t i = 0; i + 2 < m.Indices.size(); i += 3)
        t.push_back({m.Indices[i], m.Indices[i + 1], m.Indices[i + 2]});
    return t;
}

float P(const ChartMeshData& m, int32_t v, int32_t axis)
{
    // Three floats per vertex, axis 0 to 2 for x, y and z with y as the height: the height of
    // vertex 5 is at 5 * 3 + 1 = 16.
    return m.Positions[static_cast<size_t>(v) * 3 + axis];
}

uint8_t Flag(const ChartMeshData& m, int32_t v)
{
    // First of four colour bytes per vertex: 0 on tops, 255 on walls and skirts.
    return m.Colors[static_cast<size_t>(v) * 4];
}

uint8_t Sheet(const ChartMeshData& m, int32_t v)
{
    // Third colour byte. On walls and skirts it is 0 at the lower end and 255 at the upper end.
    return m.Colors[static_cast<size_t>(v) * 4 + 2];
}

// Top triangles (flag 0) at height y lying wholly inside [0, x1] x [0, z1].
int32_t TopsInside(const ChartMeshData& m, double y, double x1, double z1)
{
    int32_t n = 0;
    for (const Triangle& t : Triangles(m))
    {
        bool inside = true;
        for (const int32_t v : {t.A, t.B, t.C})
        {
            // All three corners must pass, so a triangle reaching into another terrace or past the
            // rectangle is not counted. The 1e-7 slack absorbs the gap between float positions and
            // double bounds.
            inside = inside && Flag(m, v) == 0 && std::abs(P(m, v, 1) - y) < 1e-7 &&
                     P(m, v, 0) <= x1 + 1e-7 && P(m, v, 2) <= z1 + 1e-7;
        }
        n += inside ? 1 : 0;
    }
    return n;
}

TEST(ChartReliefGeometryTest, AnAllSeaMapHasNoReliefAndAFourCornerSea)
{
    // Height -0.5 lies below level 0, so all samples are sea and no land is left to mesh.
    const ChartHeightField f = Field(2, 2, [](int32_t, int32_t) { return -0.5f; });
    const ChartMetrics m = ChartMetrics::For(&f, K);
    const ChartMeshData relief = ChartReliefGeometry::BuildRelief(&f, &m);
    EXPECT_EQ(0, relief.VertexCount());
    EXPECT_EQ(0, relief.TriangleCount());
    const ChartMeshData sea = ChartReliefGeometry::BuildSea(&f, &m);
    EXPECT_EQ(4, sea.VertexCount());
    // Both triangles share the diagonal from vertex 0 to vertex 3, the far corner checked below at
    // full board width and depth.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3, 0, 3, 1}), sea.Indices);
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_EQ(static_cast<float>(m.SeaLevelM()), P(sea, v, 1));
    EXPECT_EQ(static_cast<float>(m.BoardWidthM()), P(sea, 3, 0));
    EXPECT_EQ(static_cast<float>(m.BoardDepthM()), P(sea, 3, 2));
    EXPECT_THROW(ChartReliefGeometry::BuildRelief(nullptr, &m), ArgumentNullError);
    EXPECT_THROW(ChartReliefGeometry::BuildSea(&f, nullptr), ArgumentNullError);
}

TEST(ChartReliefGeometryTest, OneLandBandIsOneFanWithSkirtsOnEveryEdge)
{
    // 2 x 1 cells: 6 x 3 quads, one rectangle (18 > 9) fanned around its centre.
    const ChartHeightField f = Field(2, 1, [](int32_t, int32_t) { return 2.5f; });
    const ChartMetrics m = ChartMetrics::For(&f, K);
    const ChartMeshData relief = ChartReliefGeometry::BuildRelief(&f, &m);
    // A height of 2.5 falls in band 2, and the whole terrace is drawn flat at that band's top
    // rather than at the sampled height.
    const double top = m.TerraceTopM(2);
    int32_t tops = 0;
    int32_t skirtFeet = 0;
    for (const Triangle& t : Triangles(relief))
    {
        const bool isTop = Flag(relief, t.A) == 0;
        tops += isTop ? 1 : 0;
        // Tops face up; skirts face out of the board.
        const double ux = P(relief, t.B, 0) - P(relief, t.A, 0), uy = P(relief, t.B, 1) - P(relief, t.A, 1),
                     uz = P(relief, t.B, 2) - P(relief, t.A, 2);
        const double vx = P(relief, t.C, 0) - P(relief, t.A, 0), vy = P(relief, t.C, 1) - P(relief, t.A, 1),
                     vz = P(relief, t.C, 2) - P(relief, t.A, 2);
        // The y part of the cross product (B - A) x (C - A); heights do not enter it. For B - A =
        // (0, 0, 1) and C - A = (1, 0, 1) it is 1 * 1 - 0 * 1 = 1, a face pointing up.
        const double ny = uz * vx - ux * vz;
        if (isTop)
        {
            EXPECT_GT(ny, 0.0);
        }
        (void)uy;
        (void)vy;
    }
    for (int32_t v = 0; v < relief.VertexCount(); ++v)
    {
        if (Flag(relief, v) == 255)
        {
            // Skirt vertices have just two possible heights: exactly 0 at the foot, or the terrace
            // top.
            EXPECT_TRUE(P(relief, v, 1) == 0.0f || std::abs(P(relief, v, 1) - top) < 1e-7);
            EXPECT_EQ(P(relief, v, 1) == 0.0f ? 0 : 255, Sheet(relief, v));
            skirtFeet += P(relief, v, 1) == 0.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(2 * 6 + 2 * 3, tops) << "one fan triangle per perimeter sample";
    // The outline has 18 unit edges, giving 36 feet, because neighbouring edges keep their own
    // foot vertices instead of sharing them.
    EXPECT_EQ(2 * (6 + 6 + 3 + 3), skirtFeet) << "two feet per unit edge of the board's outline";
}

TEST(ChartReliefGeometryTest, SmallRectanglesAreQuadPairsAndLargerOnesFans)
{
    // Band 2 on samples x <= 2 and z <= zMax, band 3 elsewhere: a flat rectangle of 2 x zMax quads.
    const auto flatCorner = [](int32_t zMax)
    { return Field(1, 2, [zMax](int32_t x, int32_t z) { return x <= 2 && z <= zMax ? 2.5f : 3.5f; }); };
    const ChartHeightField square = flatCorner(2);
    const ChartMetrics m = ChartMetrics::For(&square, K);
    // One sample step on the board, a third of a 1 m cell, so 2 * s is the far side of the flat
    // corner.
    const double s = m.MetersPerLogicalMeter() / 3.0;
    EXPECT_EQ(8, TopsInside(ChartReliefGeometry::BuildRelief(&square, &m), m.TerraceTopM(2), 2 * s, 2 * s))
        << "2 x 2 quads (4 <= 4) are four quad pairs";
    const ChartHeightField tall = flatCorner(3);
    // The perimeter has 2 * (2 + 3) = 10 unit edges with one triangle each. Splitting the 6 quads
    // into pairs would give 12, so the count tells the two methods apart.
    EXPECT_EQ(10, TopsInside(ChartReliefGeometry::BuildRelief(&tall, &m), m.TerraceTopM(2), 2 * s, 3 * s))
        << "2 x 3 quads are a fan of ten around the centre";
}

TEST(ChartReliefGeometryTest, WallsRunFromTheBandBelowToTheBandAbove)
{
    // A step from band 2 to band 3 across the map, and a shore from the sea to band 0.
    const ChartHeightField step = Field(2, 1, [](int32_t x, int32_t) { return x <= 2 ? 2.5f : 3.5f; });
    const ChartMetrics m = ChartMetrics::For(&step, K);
    const ChartMeshData relief = ChartReliefGeometry::BuildRelief(&step, &m);
    int32_t lower = 0, upper = 0;
    for (int32_t v = 0; v < relief.VertexCount(); ++v)
    {
        if (Flag(relief, v) != 255 || P(relief, v, 1) == 0.0f)
            continue;
        // Skirt tops carry the same two colour bytes as the upper end of a wall but sit at band 2
        // or band 3 depending on the terrace beside them. Without this filter those at band 2
        // would fail the upper check below.
        const bool onEdge = P(relief, v, 2) == 0.0f || std::abs(P(relief, v, 2) - m.BoardDepthM()) < 1e-7 ||
                            P(relief, v, 0) == 0.0f || std::abs(P(relief, v, 0) - m.BoardWidthM()) < 1e-7;
        if (onEdge && Sheet(relief, v) == 255)
            continue; // skirt tops
        if (Sheet(relief, v) == 0)
        {
            EXPECT_NEAR(m.TerraceTopM(2), P(relief, v, 1), 1e-7);
            ++lower;
        }
        else
        {
            EXPECT_NEAR(m.TerraceTopM(3), P(relief, v, 1), 1e-7);
            ++upper;
        }
    }
    EXPECT_GT(lower, 0);
    EXPECT_GT(upper, 0);

    const ChartHeightField shore = Field(2, 1, [](int32_t x, int32_t) { return x <= 2 ? -0.5f : 0.5f; });
    const ChartMeshData coast = ChartReliefGeometry::BuildRelief(&shore, &m);
    bool seaFoot = false;
    for (int32_t v = 0; v < coast.VertexCount(); ++v)
        seaFoot = seaFoot || (Flag(coast, v) == 255 && Sheet(coast, v) == 0 &&
                              std::abs(P(coast, v, 1) - m.SeaLevelM()) < 1e-7);
    EXPECT_TRUE(seaFoot) << "a shoreline wall starts at the sea surface";
}

TEST(ChartReliefGeometryTest, AWallAlongASmoothSlopeSharesItsVertices)
{
    // A steady ramp along x: every crossing of a level is shared by the walls of the two triangles
    // of the edge, so each wall vertex is used by more than one triangle.
    const ChartHeightField ramp = Field(2, 2, [](int32_t x, int32_t) { return 0.5f + 0.33f * x; });
    const ChartMetrics m = ChartMetrics::For(&ramp, K);
    const ChartMeshData relief = ChartReliefGeometry::BuildRelief(&ramp, &m);
    std::vector<int32_t> uses(static_cast<size_t>(relief.VertexCount()), 0);
    for (const int32_t i : relief.Indices)
        ++uses[static_cast<size_t>(i)];
    int32_t shared = 0;
    for (int32_t v = 0; v < relief.VertexCount(); ++v)
    {
        // A normal with y of 0 belongs to an upright face, and a negative x points down the slope
        // because the ramp rises with x. More than one use means the vertex was reused rather than
        // duplicated.
        if (Flag(relief, v) == 255 && P(relief, v, 1) > 0.0f && uses[static_cast<size_t>(v)] > 1 &&
            relief.Normals[static_cast<size_t>(v) * 3 + 1] == 0.0f &&
            relief.Normals[static_cast<size_t>(v) * 3] < 0.0f)
            ++shared;
    }
    EXPECT_GT(shared, 0) << "walls face down the slope (-x) and share vertices";
}

} // namespace
} // namespace Duskvane::Tests
