#include "Presentation/Terrain/SeaTriangulator.h"
#include "Presentation/Terrain/TerrainBorderMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

TEST(TerrainBorderMesh, TrianglesAreStoredClockwiseAndFlatOnesDropped)
{
    TerrainBorderMesh m;
    const int32_t a = m.Add(0, 0, 0), b = m.Add(1, 5, 0), c = m.Add(0, -2, 1), d = m.Add(2, 9, 0);
    m.Tri(a, b, d); // collinear seen from above, whatever the heights
    EXPECT_EQ(m.TriangleCount(), 0);
    m.Tri(a, b, c);
    m.Tri(a, c, b);
    m.Freeze();
    ASSERT_EQ(m.Triangles.size(), 6u);
    EXPECT_EQ(std::vector<int32_t>(m.Triangles.begin(), m.Triangles.begin() + 3),
              std::vector<int32_t>(m.Triangles.begin() + 3, m.Triangles.end()));
    EXPECT_EQ(m.Triangles[0], a); // the first index keeps its place
    const auto t = m.Triangles;
    const double cross = (m.X[t[1]] - m.X[t[0]]) * (m.Z[t[2]] - m.Z[t[0]]) - (m.Z[t[1]] - m.Z[t[0]]) * (m.X[t[2]] - m.X[t[0]]);
    EXPECT_LT(cross, 0.0); // clockwise with x right and z up
}

TEST(TerrainBorderMesh, NormalsAndFreezing)
{
    TerrainBorderMesh m;
    const int32_t centre = m.Add(0, 1, 0);
    std::vector<int32_t> rim;
    for (int k = 0; k < 6; ++k)
        rim.push_back(m.Add(std::cos(k * 1.0471975511965976), 1, std::sin(k * 1.0471975511965976)));
    for (int k = 0; k < 6; ++k)
        m.Tri(centre, rim[static_cast<size_t>(k)], rim[static_cast<size_t>((k + 1) % 6)]);
    const int32_t lone = m.Add(5, 5, 5);
    m.ComputeNormals(0);
    for (int32_t v = 0; v <= lone; ++v)
    {
        EXPECT_NEAR(m.Nx[static_cast<size_t>(v)], 0.0f, 1e-6f);
        EXPECT_NEAR(m.Ny[static_cast<size_t>(v)], 1.0f, 1e-6f); // faces up, and the isolated vertex too
    }
    m.SetAttributes(lone, LinearRgb(0.1, 0.2, 0.3), 1, 2, 3, 4, 5, 6, 7, 8);

    TerrainBorderMesh big;
    for (int k = 0; k < 100; ++k)
        big.Add(k, 0, k % 7);
    EXPECT_EQ(big.Y.size(), 128u);
    big.Freeze();
    EXPECT_EQ(big.Y.size(), 100u);
    EXPECT_EQ(big.X.size(), 100u);
    EXPECT_EQ(big.Uv0.size(), 400u);
    EXPECT_EQ(big.Uv1.size(), 400u);
    EXPECT_EQ(big.Colour.size(), 100u);
    m.Freeze();
    EXPECT_EQ(m.Uv1[4 * static_cast<size_t>(lone) + 3], 8.0f);
    EXPECT_EQ(m.Colour[static_cast<size_t>(lone)].G, 0.2);
}

double Area(const std::vector<double>& px, const std::vector<double>& pz, const std::vector<int32_t>& tris)
{
    double total = 0.0;
    for (size_t t = 0; t < tris.size(); t += 3)
    {
        const double o = SeaTriangulator::Orient(px, pz, tris[t], tris[t + 1], tris[t + 2]);
        EXPECT_GT(o, 0.0) << "triangle " << t / 3 << " is not counter-clockwise";
        total += o / 2.0;
    }
    return total;
}

TEST(SeaTriangulator, SquareWithHoles)
{
    // Outer square 0..10 counter-clockwise; inner square 4..6 clockwise.
    const std::vector<double> px{0, 10, 10, 0, 4, 4, 6, 6, 5, 5, 6, 6, 7.5, 7.5, 8.5, 8.5};
    const std::vector<double> pz{0, 0, 10, 10, 4, 6, 6, 4, 1, 2, 2, 1, 1, 2, 2, 1};
    const std::vector<int32_t> outer{0, 1, 2, 3};
    const std::vector<std::vector<int32_t>> oneHole{{4, 5, 6, 7}};
    const auto tris = SeaTriangulator::Triangulate(px, pz, outer, oneHole);
    ASSERT_TRUE(tris.has_value());
    EXPECT_EQ(tris->size(), 24u); // 8 triangles
    EXPECT_NEAR(Area(px, pz, *tris), 100.0 - 4.0, 1e-9);

    // The outer ring turned clockwise cannot be triangulated, with or without the hole.
    const std::vector<int32_t> clockwise{0, 3, 2, 1};
    EXPECT_FALSE(SeaTriangulator::Triangulate(px, pz, clockwise, oneHole).has_value());
    EXPECT_FALSE(SeaTriangulator::Triangulate(px, pz, clockwise, {}).has_value());

    // Three holes, the first two with their rightmost points on the same x (bridged in order).
    const std::vector<std::vector<int32_t>> three{{4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
    const auto many = SeaTriangulator::Triangulate(px, pz, outer, three);
    ASSERT_TRUE(many.has_value());
    EXPECT_NEAR(Area(px, pz, *many), 100.0 - 6.0, 1e-9);

    // A hole crossing the outer ring fails rather than producing a broken sea.
    const std::vector<double> qx{0, 10, 10, 0, 8, 8, 12, 12};
    const std::vector<double> qz{0, 0, 10, 10, 4, 6, 6, 4};
    const std::vector<std::vector<int32_t>> crossing{{4, 5, 6, 7}};
    EXPECT_FALSE(SeaTriangulator::Triangulate(qx, qz, outer, crossing).has_value());

    // Indices outside the point table, or an empty hole, give nothing instead of a bad read.
    const std::vector<int32_t> wild{0, 1, 99};
    EXPECT_FALSE(SeaTriangulator::Triangulate(px, pz, wild, {}).has_value());
    const std::vector<std::vector<int32_t>> empty{{}};
    EXPECT_FALSE(SeaTriangulator::Triangulate(px, pz, outer, empty).has_value());
    EXPECT_TRUE(SeaTriangulator::Triangulate(px, pz, std::vector<int32_t>{0, 1}, {})->empty());
}

TEST(SeaTriangulator, RepeatedPointsAreDroppedWithoutATriangle)
{
    const std::vector<double> px{0, 4, 4, 4, 0};
    const std::vector<double> pz{0, 0, 3, 3, 3};
    const std::vector<int32_t> ring{0, 1, 2, 3, 4};
    const auto tris = SeaTriangulator::Triangulate(px, pz, ring, {});
    ASSERT_TRUE(tris.has_value());
    EXPECT_EQ(tris->size(), 6u);
    EXPECT_NEAR(Area(px, pz, *tris), 12.0, 1e-12);
    // A concave ring prefers its well-shaped ears and still covers its area exactly.
    const std::vector<double> lx{0, 6, 6, 2, 2, 0};
    const std::vector<double> lz{0, 0, 2, 2, 6, 6};
    const auto l = SeaTriangulator::Triangulate(lx, lz, std::vector<int32_t>{0, 1, 2, 3, 4, 5}, {});
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->size(), 12u);
    EXPECT_NEAR(Area(lx, lz, *l), 20.0, 1e-12);
}

} // namespace
} // namespace Duskvane::Presentation
