/*
 * Splits small triangle meshes along x and z grid lines with ViewSeaCells::Split and checks the
 * separate mesh that comes back for each touched cell. The test meshes carry attributes that are
 * known functions of position, and cell vertices are looked up through the cell's Index by Key.
 * Where a split makes new vertices, CheckCells compares attributes, winding and summed area with
 * the source, so lost, doubled or flipped pieces show up without a list of expected triangles. The
 * last two tests cover refused arguments and the contents of keys and carriers.
 */
#include "View/ViewSeaCells.h"

#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::View;
using Duskvane::Interaction::Testing::ExpectError;
using Key = ViewSeaCells::Key;

namespace
{

// A mesh whose two attributes per vertex are linear in x and z, so every interpolated vertex
// can be checked exactly: a0 = 2x + 3z + 1, a1 = x - z.
struct Mesh
{
    // X and Z run in parallel, Attributes holds two floats for each of their entries, and
    // Triangles holds vertex indices in threes. Add keeps the first three in step; tests write to
    // Triangles directly when they want a malformed list.
    std::vector<double> X;
    std::vector<double> Z;
    std::vector<float> Attributes;
    std::vector<int> Triangles;

    // Returns the new vertex's index for use in Triangle and in keys. Add(1, 3) stores 2 + 9 + 1 =
    // 12 and 1 - 3 = -2.
    int Add(double x, double z)
    {
        X.push_back(x);
        Z.push_back(z);
        Attributes.push_back(static_cast<float>(2 * x + 3 * z + 1));
        Attributes.push_back(static_cast<float>(x - z));
        return static_cast<int>(X.size()) - 1;
    }
    void Triangle(int a, int b, int c)
    {
        Triangles.insert(Triangles.end(), {a, b, c});
    }
    std::vector<ViewSeaCells::Cell> Split(const std::vector<double>& xLines, const std::vector<double>& zLines) const
    {
        return ViewSeaCells::Split(&X, &Z, &Attributes, 2, &Triangles, &xLines, &zLines);
    }
};

// Half the cross product of the edges from corner 0 to corners 1 and 2, so the sign gives the
// winding. Corners (1,1), (3,1), (1,3) give 0.5 * (2 * 2 - 0 * 0) = 2, and swapping the last two
// gives -2.
double SignedArea(const ViewSeaCells::Cell& cell, int t)
{
    const auto v = [&](int k) { return static_cast<size_t>(cell.Triangles[static_cast<size_t>(t * 3 + k)]); };
    return 0.5 * ((cell.X[v(1)] - cell.X[v(0)]) * (cell.Z[v(2)] - cell.Z[v(0)]) -
                  (cell.Z[v(1)] - cell.Z[v(0)]) * (cell.X[v(2)] - cell.X[v(0)]));
}

// Every vertex carries the linear attributes of its position; every triangle has the source's
// winding; the areas add up.
double CheckCells(const std::vector<ViewSeaCells::Cell>& cells, double sourceSign)
{
    // sourceSign is 1 or -1 for the winding that all source triangles must share. The sum keeps
    // its sign, so callers passing -1 expect a negative total.
    double area = 0.0;
    for (const auto& cell : cells)
    {
        EXPECT_EQ(2, cell.Stride);
        EXPECT_EQ(cell.Attributes.size(), static_cast<size_t>(cell.VertexCount()) * 2);
        for (int i = 0; i < cell.VertexCount(); ++i)
        {
            const double x = cell.X[static_cast<size_t>(i)];
            const double z = cell.Z[static_cast<size_t>(i)];
            // The attributes are floats, hence 1e-5; the areas come from doubles alone and callers
            // hold them to 1e-12.
            EXPECT_NEAR(2 * x + 3 * z + 1, cell.Attributes[static_cast<size_t>(i) * 2], 1e-5);
            EXPECT_NEAR(x - z, cell.Attributes[static_cast<size_t>(i) * 2 + 1], 1e-5);
        }
        for (int t = 0; t < cell.TriangleCount(); ++t)
        {
            const double a = SignedArea(cell, t);
            // Strictly greater, so a triangle of zero area left over from clipping fails just as a
            // flipped one does.
            EXPECT_GT(a * sourceSign, 0.0);
            area += a;
        }
    }
    return area;
}

} // namespace

TEST(ViewSeaCells, ATriangleInsideOneCellComesOutUnchanged)
{
    Mesh mesh;
    {
        const int v0 = mesh.Add(1, 1);
        const int v1 = mesh.Add(3, 1);
        const int v2 = mesh.Add(1, 3);
        mesh.Triangle(v0, v1, v2);
    }
    const auto cells = mesh.Split({0, 4, 8}, {0, 4, 8});
    ASSERT_EQ(1u, cells.size());
    const auto& cell = cells[0];
    EXPECT_EQ(0, cell.Ix);
    EXPECT_EQ(0, cell.Iz);
    EXPECT_EQ(std::vector<int>({0, 1, 2}), cell.Source);
    EXPECT_EQ(std::vector<int>({0, 1, 2}), cell.Triangles);
    // Compared exactly: an original vertex must carry its attributes over unchanged.
    EXPECT_EQ(mesh.Attributes, cell.Attributes);
    EXPECT_EQ(0, cell.Index.at(Key::Original(2)) - 2);
}

TEST(ViewSeaCells, ACrossingTriangleSplitsWithTheSameCutInBothCells)
{
    Mesh mesh;
    {
        const int v0 = mesh.Add(1, 1);
        const int v1 = mesh.Add(7, 2);
        const int v2 = mesh.Add(2, 3);
        mesh.Triangle(v0, v1, v2);
    }
    const auto cells = mesh.Split({0, 4, 8}, {0, 8});
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ(0, cells[0].Ix);
    EXPECT_EQ(1, cells[1].Ix);
    // Both cells hold the cuts of edges 0-1 and 1-2 by x line 1, at the same point.
    for (const Key key : {Key::Cut(0, 1, 0, 1), Key::Cut(1, 2, 0, 1)})
    {
        // A cut is named by its edge's two vertices, the axis (0 for x) and the line's number, so
        // both cells can be asked for the same point although each numbers its own vertices.
        const int a = cells[0].Index.at(key);
        const int b = cells[1].Index.at(key);
        // Exact equality here and below: if neighbouring cells differed even by rounding, a gap
        // could open along the line.
        EXPECT_EQ(4.0, cells[0].X[static_cast<size_t>(a)]);
        EXPECT_EQ(cells[0].Z[static_cast<size_t>(a)], cells[1].Z[static_cast<size_t>(b)]);
        EXPECT_EQ(cells[0].Attributes[static_cast<size_t>(a) * 2], cells[1].Attributes[static_cast<size_t>(b) * 2]);
        EXPECT_EQ(-1, cells[0].Source[static_cast<size_t>(a)]);
    }
    EXPECT_NEAR(5.5, CheckCells(cells, 1.0), 1e-12);
}

TEST(ViewSeaCells, TrianglesSharingAnEdgeShareItsCut)
{
    Mesh mesh;
    const int a = mesh.Add(1, 1);
    const int b = mesh.Add(7, 1);
    const int c = mesh.Add(7, 6);
    const int d = mesh.Add(1, 6);
    // The two triangles walk the diagonal in opposite directions, a to c here and c back to a in
    // the next, so the cut must get the same key whichever way its edge is walked.
    mesh.Triangle(a, c, b);
    mesh.Triangle(a, d, c);
    const auto cells = mesh.Split({0, 4, 8}, {0, 4, 8});
    ASSERT_EQ(4u, cells.size());
    EXPECT_NEAR(-30.0, CheckCells(cells, -1.0), 1e-12);

    // In the lower left cell the diagonal a-c is cut by x line 1 once, for both triangles; the
    // grid corner (4, 4) inside the upper triangle is a vertex of its own.
    const auto& first = cells[0];
    ASSERT_EQ(0, first.Ix);
    ASSERT_EQ(0, first.Iz);
    EXPECT_EQ(5, first.VertexCount()); // a, the cuts of a-c, a-b and a-d, the corner
    const int shared = first.Index.at(Key::Cut(a, c, 0, 1));
    EXPECT_EQ(4.0, first.X[static_cast<size_t>(shared)]);
    EXPECT_EQ(3.5, first.Z[static_cast<size_t>(shared)]);
    int uses = 0;
    for (int t = 0; t < first.TriangleCount(); ++t)
    {
        bool used = false;
        for (int k = 0; k < 3; ++k)
        {
            used = used || first.Triangles[static_cast<size_t>(t * 3 + k)] == shared;
        }
        uses += used ? 1 : 0;
    }
    // The lower triangle uses the cut once in this cell. The upper one leaves a four-sided piece
    // that uses it in one or two triangles, depending on how it is divided, so two is the least
    // that shows sharing.
    EXPECT_GE(uses, 2);
    const int corner = first.Index.at(Key::Corner(1, 1));
    EXPECT_EQ(4.0, first.X[static_cast<size_t>(corner)]);
    EXPECT_EQ(4.0, first.Z[static_cast<size_t>(corner)]);
}

TEST(ViewSeaCells, ACornerInsideATriangleTakesBarycentricAttributes)
{
    Mesh mesh;
    {
        const int v0 = mesh.Add(1, 1);
        const int v1 = mesh.Add(1, 9);
        const int v2 = mesh.Add(9, 1);
        mesh.Triangle(v0, v1, v2);
    }
    // The slanted side is x + z = 10, so the grid point (4, 4) lies inside and on no edge.
    const auto cells = mesh.Split({0, 4, 8}, {0, 4, 8});
    const ViewSeaCells::Cell* lower = nullptr;
    for (const auto& cell : cells)
    {
        if (cell.Ix == 0 && cell.Iz == 0)
        {
            lower = &cell;
        }
    }
    ASSERT_NE(nullptr, lower);
    const int corner = lower->Index.at(Key::Corner(1, 1));
    EXPECT_EQ(-1, lower->Source[static_cast<size_t>(corner)]);
    EXPECT_NEAR(2 * 4 + 3 * 4 + 1, lower->Attributes[static_cast<size_t>(corner) * 2], 1e-5);
    // Legs of 8 give an area of 32; x = 8 and z = 8 each cut off a tip with legs of 1, leaving 32
    // - 2 * 0.5 = 31.
    EXPECT_NEAR(-31.0, CheckCells(cells, -1.0), 1e-12); // less the two tips past the last lines
    // Cells come z row by z row, x increasing within a row.
    for (size_t i = 1; i < cells.size(); ++i)
    {
        EXPECT_TRUE(cells[i - 1].Iz < cells[i].Iz || (cells[i - 1].Iz == cells[i].Iz && cells[i - 1].Ix < cells[i].Ix));
    }
}

TEST(ViewSeaCells, EdgesOnLinesSliversAndTrianglesOutsideTheGrid)
{
    Mesh mesh;
    // Ends exactly on x line 1: does not enter the next cell.
    {
        const int v0 = mesh.Add(1, 1);
        const int v1 = mesh.Add(4, 1);
        const int v2 = mesh.Add(1, 3);
        mesh.Triangle(v0, v1, v2);
    }
    // Wholly before the first line: no cell.
    {
        const int v0 = mesh.Add(-5, 1);
        const int v1 = mesh.Add(-4, 1);
        const int v2 = mesh.Add(-5, 2);
        mesh.Triangle(v0, v1, v2);
    }
    // Collinear sliver: no triangle.
    {
        const int v0 = mesh.Add(5, 5);
        const int v1 = mesh.Add(6, 5);
        const int v2 = mesh.Add(7, 5);
        mesh.Triangle(v0, v1, v2);
    }
    // Partly beyond the last line: clipped away there.
    {
        const int v0 = mesh.Add(6, 1);
        const int v1 = mesh.Add(10, 1);
        const int v2 = mesh.Add(6, 3);
        mesh.Triangle(v0, v1, v2);
    }
    mesh.Triangles.push_back(0); // a trailing index is ignored
    const auto cells = mesh.Split({0, 4, 8}, {0, 8});
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ(0, cells[0].Ix);
    EXPECT_EQ(1, cells.back().Ix);
    EXPECT_EQ(1, cells[0].TriangleCount());
    double maxX = 0;
    for (const double x : cells.back().X)
    {
        maxX = std::max(maxX, x);
    }
    EXPECT_EQ(8.0, maxX);
    // The first triangle has area 3. The last has 4 and loses a tip of base 2 and height 1 beyond
    // x = 8.
    EXPECT_NEAR(3.0 + 3.0, CheckCells(cells, 1.0), 1e-12); // the last triangle keeps x <= 8
}

TEST(ViewSeaCells, RefusesBadInputWithTheNamedErrors)
{
    Mesh mesh;
    {
        const int v0 = mesh.Add(1, 1);
        const int v1 = mesh.Add(3, 1);
        const int v2 = mesh.Add(1, 3);
        mesh.Triangle(v0, v1, v2);
    }
    const std::vector<double> lines{0, 4};
    const std::vector<double> one{0};
    const std::vector<double> flat{0, 4, 4};
    const std::vector<float> shortAttributes{1, 2, 3};
    ExpectError<ArgumentNullError>(
        [&] { ViewSeaCells::Split(nullptr, &mesh.Z, &mesh.Attributes, 2, &mesh.Triangles, &lines, &lines); },
        "Value cannot be null.", "x");
    ExpectError<ArgumentNullError>(
        [&] { ViewSeaCells::Split(&mesh.X, nullptr, &mesh.Attributes, 2, &mesh.Triangles, &lines, &lines); },
        "Value cannot be null.", "z");
    ExpectError<ArgumentNullError>(
        [&] { ViewSeaCells::Split(&mesh.X, &mesh.Z, nullptr, 2, &mesh.Triangles, &lines, &lines); },
        "Value cannot be null.", "attributes");
    ExpectError<ArgumentNullError>(
        [&] { ViewSeaCells::Split(&mesh.X, &mesh.Z, &mesh.Attributes, 2, nullptr, &lines, &lines); },
        "Value cannot be null.", "triangles");
    ExpectError<ArgumentError>([&] { mesh.Split(one, lines); }, "at least two x lines", "xLines");
    // A null line list is reported as too few lines, unlike the null mesh arrays above, which have
    // their own error type.
    ExpectError<ArgumentError>(
        [&] { ViewSeaCells::Split(&mesh.X, &mesh.Z, &mesh.Attributes, 2, &mesh.Triangles, nullptr, &lines); },
        "at least two x lines", "xLines");
    ExpectError<ArgumentError>([&] { mesh.Split(lines, one); }, "at least two z lines", "zLines");
    ExpectError<ArgumentError>(
        [&] { ViewSeaCells::Split(&mesh.X, &mesh.Z, &shortAttributes, 2, &mesh.Triangles, &lines, &lines); },
        "attributes too short", "attributes");
    ExpectError<ArgumentError>(
        [&] { ViewSeaCells::Split(&mesh.X, &mesh.Z, &mesh.Attributes, -1, &mesh.Triangles, &lines, &lines); },
        "attributes too short", "attributes");
    ExpectError<ArgumentError>([&] { mesh.Split(flat, lines); }, "x lines must increase", "xLines");
    // Comparisons with NaN are false, so a check must demand next > previous to refuse it; one
    // that looks for next <= previous would let it pass.
    ExpectError<ArgumentError>([&] { mesh.Split(lines, {0, std::numeric_limits<double>::quiet_NaN()}); },
                               "z lines must increase", "zLines");

    // An index outside the vertex arrays is refused instead of read past their end.
    Mesh bad = mesh;
    bad.Triangles = {0, 1, 7};
    ExpectError<ArgumentOutOfRangeError>([&] { bad.Split(lines, lines); }, "triangle index outside the vertex arrays",
                                         "triangles");
    bad.Triangles = {0, -1, 2};
    ExpectError<ArgumentOutOfRangeError>([&] { bad.Split(lines, lines); }, "triangle index outside the vertex arrays",
                                         "triangles");
}

TEST(ViewSeaCells, KeyHashAndCarriers)
{
    const Key key = Key::Cut(2, 5, 1, 3);
    // Starts from 1 and, for each of 2, 5, 1 and 3, multiplies by 397 and then xors, since * binds
    // tighter than ^. This gives 399, 158406 and 62887183; the last product passes 32 bits and
    // wraps, which is defined for unsigned values but not for signed ones.
    const uint32_t expected = ((((1u * 397u) ^ 2u) * 397u ^ 5u) * 397u ^ 1u) * 397u ^ 3u;
    EXPECT_EQ(static_cast<int32_t>(expected), key.GetHashCode());
    EXPECT_EQ(Key::Cut(2, 5, 1, 3), key);
    EXPECT_FALSE(Key::Cut(2, 5, 0, 3) == key);
    // An edge keeps its smaller vertex index in A, so the order of the arguments does not matter.
    const auto edge = ViewSeaCells::Carrier::Edge(9, 4);
    EXPECT_FALSE(edge.IsLine);
    EXPECT_EQ(4, edge.A);
    EXPECT_EQ(9, edge.B);
    const auto line = ViewSeaCells::Carrier::OnLine(1, 6);
    EXPECT_TRUE(line.IsLine);
    EXPECT_EQ(6, line.A);
    EXPECT_EQ(1, line.B);
}
