/*
 * Builds terrain fields from packed scenarios and from small maps drawn as text, then checks
 * heights, surface weights, normals, bridge decks and point queries against rules or worked
 * values. In a drawn map the first string is the row z = 0 and each character is one cell. The
 * lattice has two steps per cell, so cell c has its borders at indices 2c and 2c + 2 and its
 * centre at 2c + 1; many of the indices below follow from that.
 */
#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::PackedIds;
using Testing::Synthetic;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares each cell with the one it lands on when the map is turned by 180 degrees: on a 6 x 4
// grid, (1, 0) is compared with (4, 3).
bool HalfTurnSymmetric(const ScenarioDef& s)
{
    for (int32_t z = 0; z < s.GridDepth; ++z)
        for (int32_t x = 0; x < s.GridWidth; ++x)
            if (s.TerrainAt({x, z}) != s.TerrainAt({s.GridWidth - 1 - x, s.GridDepth - 1 - z}))
                return false;
    return true;
}

TEST(TerrainField, PackedScenariosKeepSymmetryDecksSplatsAndNormals)
{
    int symmetricMaps = 0;
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const TerrainField f = TerrainField::Build(scenario.get());
        const double ws = f.WaterSurfaceY();
        const double lowestDeck = ws + f.Settings().BridgeClearance;
        const bool symmetric = HalfTurnSymmetric(*scenario);
        // Counted so that the check at the end fails if no map turns out symmetric and the
        // mirrored comparisons are silently skipped.
        symmetricMaps += symmetric ? 1 : 0;
        for (int32_t j = 0; j < f.LatticeZ(); ++j)
            for (int32_t i = 0; i < f.LatticeX(); ++i)
            {
                const TerrainSplat w = f.LatticeSplat(i, j);
                EXPECT_NEAR(w.Sum(), 1.0f, 1e-5f);
                for (float v : {w.Grass, w.Sand, w.Rock, w.Road, w.Water})
                {
                    // The weights are floats, so a tiny negative rounding error is allowed.
                    EXPECT_GE(v, -1e-6f);
                }
                float nx, ny, nz;
                f.LatticeNormal(i, j, nx, ny, nz);
                EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0f, 1e-5f);
                // A positive y means the surface never stands vertical or folds over at a lattice
                // point.
                EXPECT_GT(ny, 0.0f);
                // Point decks meet the banks' heights at landings; the cell decks below keep the rule.
                double deck;
                if (!symmetric)
                    continue;
                const int32_t ri = f.LatticeX() - 1 - i, rj = f.LatticeZ() - 1 - j;
                // Stops the whole test at the first mismatch, because one broken symmetry would
                // otherwise be reported for a great many points.
                ASSERT_NEAR(f.LatticeHeight(i, j), f.LatticeHeight(ri, rj), 1e-9) << i << ", " << j;
                const TerrainSplat r = f.LatticeSplat(ri, rj);
                // Water is not compared directly: both sums are near 1, so four matching weights
                // leave little room for the fifth to differ.
                EXPECT_NEAR(w.Grass, r.Grass, 1e-5f);
                EXPECT_NEAR(w.Rock, r.Rock, 1e-5f);
                EXPECT_NEAR(w.Sand, r.Sand, 1e-5f);
                EXPECT_NEAR(w.Road, r.Road, 1e-5f);
                float rx, ry, rz;
                f.LatticeNormal(ri, rj, rx, ry, rz);
                EXPECT_NEAR(nx, -rx, 1e-5f); // the half turn reverses the slope's direction
                EXPECT_NEAR(ny, ry, 1e-5f);
                EXPECT_NEAR(nz, -rz, 1e-5f);
                double rdeck;
                // The deck heights are read only when both calls return true.
                const bool a = f.TryLatticeDeck(i, j, deck), b = f.TryLatticeDeck(ri, rj, rdeck);
                EXPECT_EQ(a, b);
                if (a && b)
                {
                    EXPECT_NEAR(deck, rdeck, 1e-9);
                }
            }
        for (int32_t cz = 0; cz < f.GridDepth(); ++cz)
            for (int32_t cx = 0; cx < f.GridWidth(); ++cx)
            {
                if (f.ClassAt(cx, cz) == TerrainClass::Bridge)
                {
                    EXPECT_GE(f.CellDeck(cx, cz), lowestDeck);
                    const double x = (cx + 0.5) * f.CellSizeM(), z = (cz + 0.5) * f.CellSizeM();
                    double deck;
                    ASSERT_TRUE(f.TryDeckHeightAt(x, z, deck));
                    // At the centre of a bridge cell the surface is the deck, not the ground or
                    // water under it.
                    EXPECT_EQ(f.SurfaceHeightAt(x, z), deck);
                }
                else
                {
                    // NaN marks a cell without a deck. It compares unequal even to itself, so
                    // isnan is needed.
                    EXPECT_TRUE(std::isnan(f.CellDeck(cx, cz)));
                }
            }
        EXPECT_LE(f.MinHeight(), f.MaxHeight());
    }
    EXPECT_EQ(symmetricMaps, 2); // harbour-delta and last-harbor
}

TEST(TerrainField, BuildRefusesBadScenariosWithTheirTexts)
{
    // Authored is borrowed, and null means that no heights are given; the vector it points to must
    // outlive the table.
    struct Case
    {
        ScenarioDef Scenario;
        const std::vector<double>* Authored;
        const char* Message;
        const char* Param;
    };
    // Each bad scenario below is a copy of this valid one with a single thing broken, so only the
    // check under test can refuse it.
    ScenarioDef flat = Synthetic({"..", ".."});
    ScenarioDef narrow = flat;
    narrow.GridWidth = 0;
    ScenarioDef noCells = flat;
    noCells.CellMm = 0;
    ScenarioDef shortTerrain = flat;
    shortTerrain.Terrain.pop_back();
    // Three values for a grid of four cells.
    const std::vector<double> three(3, 0.5);
    const Case cases[] = {
        {narrow, nullptr, "grid must be at least 1 x 1", "scenario"},
        {noCells, nullptr, "cell size must be positive", "scenario"},
        {shortTerrain, nullptr, "terrain must have GridWidth x GridDepth cells", "scenario"},
        {flat, &three, "authored heights must have one value per cell", "authoredCellHeights"},
    };
    for (const Case& c : cases)
    {
        try
        {
            (void)TerrainField::Build(&c.Scenario, nullptr, c.Authored);
            // Reached only when Build accepts the bad input.
            ADD_FAILURE() << "no error: " << c.Message;
        }
        catch (const ArgumentError& e)
        {
            EXPECT_STREQ(e.what(), c.Message);
            EXPECT_EQ(e.ParamName(), c.Param);
        }
    }
    try
    {
        (void)TerrainField::Build(nullptr);
        ADD_FAILURE();
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "scenario");
    }
    // Non-finite authored heights stand for the class target; the rest are used.
    const std::vector<double> authored{NaN, std::numeric_limits<double>::infinity(), 0.9, 0.9};
    const TerrainField a = TerrainField::Build(&flat, nullptr, &authored);
    // Point (3, 3) is the centre of cell (1, 1), authored at 0.9. Point (1, 1) is the centre of
    // cell (0, 0), whose NaN falls back to the lower ground target.
    EXPECT_GT(a.LatticeHeight(3, 3), a.LatticeHeight(1, 1));
}

TEST(TerrainField, GroundOnlyMapIsFreeGrassNearGroundLevel)
{
    ScenarioDef plain = Synthetic({"......", "......", "......", "......"});
    plain.Terrain[3] = static_cast<TerrainKind>(9); // a kind outside the enumeration reads as Ground
    const TerrainField f = TerrainField::Build(&plain);
    // Cells are stored row by row, so Terrain[3] is cell (3, 0).
    EXPECT_EQ(f.ClassAt(3, 0), TerrainClass::Ground);
    for (int32_t j = 0; j < f.LatticeZ(); ++j)
        for (int32_t i = 0; i < f.LatticeX(); ++i)
        {
            // With one class on the whole map there is no border to blend across, and only small
            // variation around the ground level remains.
            EXPECT_NEAR(f.LatticeHeight(i, j), 0.656, 0.02 + 1e-12);
            EXPECT_FLOAT_EQ(f.LatticeSplat(i, j).Grass, 1.0f);
            EXPECT_EQ(f.LatticeCliff(i, j), 0.0f);
        }
}

TEST(TerrainField, CliffsAndHillsByWater)
{
    // Cells 1 to 3 are cliff on both axes, which is lattice 2 to 8. Points 4 to 6 cover the middle
    // cell, which has cliff on all sides.
    const ScenarioDef block = Synthetic({".....", ".###.", ".###.", ".###.", "....."});
    const TerrainField f = TerrainField::Build(&block);
    const double top = f.Settings().CliffTopY();
    // The interior of the block: cliff mask 1, cliff top plus cliff noise, all land weight rock.
    for (int32_t j = 4; j <= 6; ++j)
        for (int32_t i = 4; i <= 6; ++i)
        {
            EXPECT_EQ(f.LatticeCliff(i, j), 1.0f);
            EXPECT_NEAR(f.LatticeHeight(i, j), top, f.Settings().CliffNoise + 1e-12);
            EXPECT_FLOAT_EQ(f.LatticeSplat(i, j).Rock, 1.0f);
        }
    // Its rim takes the level of the ground around it.
    EXPECT_EQ(f.LatticeCliff(2, 5), 0.85f);
    // Index 2 is the border between ground cell 0 and cliff cell 1. The mask is already 0.85
    // there, yet the height stays near the ground.
    EXPECT_LT(f.LatticeHeight(2, 5), 0.8);

    // A hill beside water drops straight to the water's level.
    const ScenarioDef shore = Synthetic({"^^~~", "^^~~"});
    // Cells 0 and 1 are hill, 2 and 3 are water, so lattice column 4 is the border between them.
    const TerrainField g = TerrainField::Build(&shore);
    const double ws = g.WaterSurfaceY();
    EXPECT_LT(g.CellLevel(2, 0), ws);
    EXPECT_NEAR(g.CellLevel(1, 0), g.Settings().HillY, 1e-12); // no diffusion across the hard pair
    EXPECT_LT(g.LatticeHeight(4, 1), ws);                      // the border takes only the water side
}

TEST(TerrainField, BridgeDecksFollowTheirBanks)
{
    const TerrainFieldSettings defaults;
    // No deck may lie below this, even when its banks do.
    const double lowest = defaults.WaterSurfaceY + defaults.BridgeClearance;
    // Three bridge cells between equal ground banks, water above and below.
    const ScenarioDef even = Synthetic({"~~~~~", ".===.", "~~~~~"});
    const TerrainField f = TerrainField::Build(&even);
    const double bank = f.CellLevel(0, 1);
    for (int32_t cx = 1; cx <= 3; ++cx)
    {
        // Equal banks make the line between them level, so all three decks share one height.
        EXPECT_NEAR(f.CellDeck(cx, 1), std::max(bank, lowest), 1e-12);
    }

    // Banks at different heights: the decks follow the straight line between them.
    const ScenarioDef uneven = Synthetic({"~~~~~~", ",====^", "~~~~~~"});
    const TerrainField g = TerrainField::Build(&uneven);
    const double lo = g.CellLevel(0, 1), hi = g.CellLevel(5, 1);
    // Without a real difference between the banks the loop below could not tell a sloping deck
    // from a level one.
    ASSERT_LT(lo, hi);
    for (int32_t cx = 1; cx <= 4; ++cx)
    {
        // The banks are cells 0 and 5, so cell 2 gets (3 * lo + 2 * hi) / 5.
        const double expected = (lo * (5 - cx) + hi * cx) / 5.0;
        EXPECT_NEAR(g.CellDeck(cx, 1), std::max(expected, lowest), 1e-12) << cx;
    }

    // A bridge cell with water all round.
    const ScenarioDef lone = Synthetic({"~~~", "~=~", "~~~"});
    const TerrainField h = TerrainField::Build(&lone);
    // There is no bank to follow here; the deck stands 0.12 above the 0.208 read over open water
    // below.
    EXPECT_NEAR(h.CellDeck(1, 1), 0.328, 1e-12);
    // x = 0.725 is slightly off the centre of the cell, and the deck height is the same there.
    EXPECT_NEAR(h.SurfaceHeightAt(1.25 * 0.5 + 0.1, 0.75), 0.328, 1e-12);
    EXPECT_DOUBLE_EQ(h.SurfaceHeightAt(0.1, 0.1), 0.208); // open water
}

TEST(TerrainField, PointQueriesClampAndAgree)
{
    const ScenarioDef s = Synthetic({"~.^", ".#,", "=.."});
    const TerrainField f = TerrainField::Build(&s);
    const double w = f.WidthM(), d = f.DepthM();
    // Beyond the far border: the border's value.
    EXPECT_DOUBLE_EQ(f.HeightAt(w + 5.0, d + 9.0), f.LatticeHeight(f.LatticeX() - 1, f.LatticeZ() - 1));
    EXPECT_DOUBLE_EQ(f.MeshHeightAt(-3.0, -3.0), f.LatticeHeight(0, 0));
    // On a quad's diagonal both triangles of the drawn surface agree.
    for (double t : {0.0, 0.3, 0.5, 0.9})
    {
        // Walks from lattice point (1, 2) to (2, 3). Both triangles share this edge, so the height
        // is linear along it: t = 0.5 gives the mean of the two corners.
        const double x = (1.0 + t) * f.StepM(), z = (2.0 + t) * f.StepM();
        const double a = f.LatticeHeight(1, 2), dd = f.LatticeHeight(2, 3);
        EXPECT_NEAR(f.MeshHeightAt(x, z), a + (dd - a) * t, 1e-12);
    }
    // NaN and infinite coordinates read the clamped lattice, never an index made from them.
    int32_t p;
    double fu, fv;
    f.Locate(NaN, NaN, p, fu, fv);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(fu, 0.0);
    EXPECT_EQ(fv, 0.0);
    f.Locate(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), p, fu, fv);
    // The map is 3 cells wide, so the lattice has 7 columns and the last quad starts at column 5.
    // The far border is that quad at fu = 1, not a quad of its own, and z at minus infinity
    // selects row 0.
    EXPECT_EQ(p, f.LatticeX() - 2);
    EXPECT_EQ(fu, 1.0);
    EXPECT_EQ(f.CellX(NaN), 0);
    // Converting 1e300 to an integer is undefined in C++, so the clamp has to come before the
    // conversion.
    EXPECT_EQ(f.CellZ(1e300), f.GridDepth() - 1);
    // The point clamps to cell (0, 2), the bridge in the last row.
    EXPECT_EQ(f.ClassAtPoint(-1.0, 1e9), TerrainClass::Bridge);
    double nx, ny, nz;
    f.NormalAt(NaN, 0.3, nx, ny, nz);
    // Even a NaN coordinate must give a unit normal.
    EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 1e-12);
    EXPECT_NEAR(f.KindWeights(0.4, 0.6).Sum(), 1.0f, 1e-5f);

    // A 1 x 1 grid: a 3 x 3 lattice whose quads all start at 0 or 1.
    const ScenarioDef one = Synthetic({"."});
    const TerrainField g = TerrainField::Build(&one);
    EXPECT_EQ(g.LatticeX(), 3);
    for (double x : {-1.0, 0.0, 0.2, 0.3, 0.5, 2.0})
    {
        // The step is 0.25, so 0.2 falls in quad 0 and 0.3 in quad 1. The border at 0.5 and the
        // outside point 2.0 must stay in quad 1, since a quad starting at 2 would read past the
        // lattice.
        g.Locate(x, 0.0, p, fu, fv);
        EXPECT_TRUE(p == 0 || p == 1) << x;
    }
}

} // namespace
} // namespace Duskvane::Presentation
