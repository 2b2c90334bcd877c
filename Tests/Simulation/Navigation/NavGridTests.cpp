/*
 * Checks the navigation grid on small hand-drawn maps: geometry, walkability, occupancy, floods,
 * region labels and segment traces. The tests build a NavGrid from an open field or a picture,
 * some change it with Occupy and Release, and then compare its answers with values worked out by
 * hand. Cells are numbered row by row as x + z * width, so the bare indices in the tables depend
 * on the width of the map beside them. A flood leaves its result inside the grid, to be read
 * through Reached, FloodOrder and FloodStepsTo, so it has to be read before the next flood
 * replaces it.
 */
#include "Simulation/Navigation/NavGrid.h"

#include "Contracts/Errors.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Duskvane
{
namespace
{

// A seed list of length zero, unlike the table case "no seeds" below, which passes one entry with
// a count of 0.
constexpr std::array<int32_t, 0> NoSeeds{};

// --- Construction and geometry ----------------------------------------------------------------------

TEST(NavGridTest, SizesComeFromTheScenario)
{
    const NavGrid grid(Fixtures::OpenField(7, 5, 333));
    EXPECT_EQ(grid.Width(), 7);
    EXPECT_EQ(grid.Depth(), 5);
    EXPECT_EQ(grid.CellMm(), 333);
    EXPECT_EQ(grid.CellCount(), 35);
    EXPECT_EQ(grid.WidthMm(), 7 * 333);
    EXPECT_EQ(grid.DepthMm(), 5 * 333);
    EXPECT_EQ(grid.Version(), 0);
    // Width and depth differ here so that mixing up the axes shows: (3,2) is 3 + 2 * 7 = 17, and
    // back again 17 % 7 = 3 and 17 / 7 = 2.
    EXPECT_EQ(grid.IndexOf(3, 2), 3 + 2 * 7);
    EXPECT_EQ(grid.CellX(17), 3);
    EXPECT_EQ(grid.CellZ(17), 2);
}

TEST(NavGridTest, ScenarioThatCannotFormAGridIsRefused)
{
    ScenarioDef shortTerrain = Fixtures::OpenField(4, 4);
    // Leaves 15 terrain entries for 16 cells.
    shortTerrain.Terrain.pop_back();
    EXPECT_THROW(NavGrid{shortTerrain}, ArgumentError);

    ScenarioDef noCellSize = Fixtures::OpenField(4, 4);
    noCellSize.CellMm = 0;
    EXPECT_THROW(NavGrid{noCellSize}, ArgumentError);
}

TEST(NavGridTest, CellIndexOfClampsOntoTheGrid)
{
    const NavGrid grid(Fixtures::OpenField(4, 3, 1000));
    struct Case
    {
        LogicalPoint Point;
        int32_t X;
        int32_t Z;
    };
    // Each axis is clamped on its own: {4000, 1500} lies one cell past the east edge, so x drops
    // from 4 to 3 while z stays 1. The smallest int32_t is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {
        {{0, 0}, 0, 0},       {{999, 999}, 0, 0},   {{1000, 0}, 1, 0},      {{-1, -5000}, 0, 0},
        {{3999, 2999}, 3, 2}, {{4000, 1500}, 3, 1}, {{123456, 3000}, 3, 2}, {{-2147483647 - 1, 2500}, 0, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(grid.CellIndexOf(c.Point), c.X + c.Z * 4) << c.Point.ToString();
    }
}

TEST(NavGridTest, CellCenterTruncatesTheHalfCell)
{
    const NavGrid odd(Fixtures::OpenField(4, 4, 333));
    // 333 / 2 is 166 in integer division, so the centre of (2,3) is (832, 1165).
    EXPECT_EQ(odd.CellCenter(odd.IndexOf(2, 3)), LogicalPoint(2 * 333 + 166, 3 * 333 + 166));
    const NavGrid even(Fixtures::OpenField(4, 4, 1000));
    EXPECT_EQ(even.CellCenter(0), LogicalPoint(500, 500));
}

// --- Walkability, occupancy and Version -------------------------------------------------------------

TEST(NavGridTest, TerrainKindsDecideWalkabilityAndFire)
{
    // With a single row, x is also the cell index, so the index and coordinate overloads can be
    // compared in one loop.
    const NavGrid grid(Fixtures::FromPicture({".~#^,="}));
    const bool walkable[] = {true, false, false, true, true, true};
    for (int32_t x = 0; x < 6; ++x)
    {
        EXPECT_EQ(grid.IsTerrainWalkable(x), walkable[x]) << x;
        EXPECT_EQ(grid.IsWalkable(x), walkable[x]) << x;
        EXPECT_EQ(grid.IsWalkable(x, 0), walkable[x]) << x;
        EXPECT_EQ(grid.Passable(x, 0, true), x != 2) << x; // only Cliff stops fire
    }
    // The coordinate overloads accept positions off the grid and answer false. The index overload
    // has no such answer: a bad index is caught by a debug check, as the death test at the end
    // shows.
    EXPECT_FALSE(grid.IsWalkable(-1, 0));
    EXPECT_FALSE(grid.IsWalkable(6, 0));
    EXPECT_FALSE(grid.IsWalkable(0, 1));
    EXPECT_FALSE(grid.Passable(0, -1, true));
}

TEST(NavGridTest, OccupyAndReleaseFollowTheOwnerAndAlwaysCountAVersion)
{
    NavGrid grid(Fixtures::OpenField(5, 5));
    grid.Occupy(GridCell{3, 3}, 3, 7); // runs off the grid: only 2 x 2 cells land
    EXPECT_EQ(grid.Version(), 1);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(3, 3)), 7);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(4, 4)), 7);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(2, 3)), 0);
    EXPECT_FALSE(grid.IsWalkable(grid.IndexOf(4, 4)));
    EXPECT_TRUE(grid.IsTerrainWalkable(grid.IndexOf(4, 4)));

    // Occupying overwrites: (4,4) passes from 7 to 9. The 2 x 2 release that follows covers that
    // cell too, but clears only cells still held by 7.
    grid.Occupy(GridCell{4, 4}, 1, 9); // another id over one cell
    grid.Release(GridCell{3, 3}, 2, 7);
    EXPECT_EQ(grid.Version(), 3);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(3, 3)), 0);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(4, 4)), 9) << "a cell held by another id stays held";

    grid.Release(GridCell{4, 4}, 1, 7); // not the owner: nothing changes, the version still grows
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(4, 4)), 9);
    EXPECT_EQ(grid.Version(), 4);
    // Neither call touches a cell, yet each one raises the version, from 4 to 6.
    grid.Occupy(GridCell{-10, -10}, 2, 5); // wholly off the grid
    grid.Release(GridCell{0, 0}, 0, 5);    // empty square
    EXPECT_EQ(grid.Version(), 6);

    grid.ResetVersion();
    EXPECT_EQ(grid.Version(), 0);
    EXPECT_EQ(grid.OccupantAt(grid.IndexOf(4, 4)), 9) << "resetting the version keeps footprints";
}

TEST(NavGridTest, HugeFootprintIsClippedToTheGrid)
{
    NavGrid grid(Fixtures::OpenField(6, 4));
    // Rows from -1000 up cover the whole depth, while columns start at 2. The square has 10^16
    // cells, so the footprint has to be cut to the grid before its cells are visited, not tested
    // cell by cell.
    grid.Occupy(GridCell{2, -1000}, 100000000, 3);
    for (int32_t z = 0; z < 4; ++z)
    {
        for (int32_t x = 0; x < 6; ++x)
        {
            EXPECT_EQ(grid.OccupantAt(grid.IndexOf(x, z)), x >= 2 ? 3 : 0) << x << "," << z;
        }
    }
}

// --- Floods ------------------------------------------------------------------------------------------

TEST(NavGridTest, FloodVisitsWestEastSouthNorth)
{
    const NavGrid grid(Fixtures::OpenField(3, 3));
    const int32_t seeds[] = {4};
    // After the seeds and their count come the corners of an excluded rectangle: min x, min z, max
    // x, max z, all inclusive. 1, 1, 0, 0 has its maximum below its minimum and so excludes
    // nothing.
    ASSERT_EQ(grid.Flood(seeds, 1, 1, 1, 0, 0), 9);
    // Centre, then its W, E, S, N; then the corners as their parents reach them.
    const int32_t expected[] = {4, 3, 5, 1, 7, 0, 6, 2, 8};
    // South is the lower z. Cell 3 is expanded before 5, so it adds 0 and 6 first, and 5 then adds
    // 2 and 8. As all nine cells are reached, i serves both as visit position and as cell index.
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(grid.FloodOrder(i), expected[i]) << i;
        EXPECT_TRUE(grid.Reached(i));
    }
}

TEST(NavGridTest, FloodSeedsAndExcludedRectangle)
{
    // A corridor of five cells below a wall of water.
    NavGrid grid(Fixtures::FromPicture({
        ".....",
        "~~~~~",
        "..~..",
    }));
    struct Case
    {
        const char* Name;
        std::vector<int32_t> Seeds;
        // How many entries of Seeds are used; it may be smaller than the list, and a negative
        // count acts like 0.
        int32_t SeedCount;
        std::array<int32_t, 4> Box;
        // Expected number of cells reached, with the accepted seeds included.
        int32_t Reached;
    };
    // Row 0 is cells 0 to 4, and the water row keeps a flood from going down. Excluding cell 2
    // leaves 0 and 1 for a seed at 0, and a second seed at 4 adds 3 and 4, giving 4. On the bottom
    // row, seeds 10, 10 and 11 give 2, as cell 12 is water.
    const Case cases[] = {
        {"no seeds", {0}, 0, {1, 1, 0, 0}, 0},
        {"negative seed count", {0}, -3, {1, 1, 0, 0}, 0},
        {"empty rectangle excludes nothing", {0}, 1, {1, 1, 0, 0}, 5},
        {"seed on water is not counted", {5}, 1, {1, 1, 0, 0}, 0},
        {"seed inside the rectangle is not counted", {0}, 1, {0, 0, 0, 0}, 0},
        {"rectangle cuts the corridor", {0}, 1, {2, 0, 2, 0}, 2},
        {"a second seed beyond the cut", {0, 4}, 2, {2, 0, 2, 0}, 4},
        {"seed count limits the seeds used", {0, 4}, 1, {2, 0, 2, 0}, 2},
        {"a repeated seed is entered once", {10, 10, 11}, 3, {1, 1, 0, 0}, 2},
    };
    for (const Case& c : cases)
    {
        const int32_t count = grid.Flood(c.Seeds, c.SeedCount, c.Box[0], c.Box[1], c.Box[2], c.Box[3]);
        EXPECT_EQ(count, c.Reached) << c.Name;
        int32_t reached = 0;
        for (int32_t i = 0; i < grid.CellCount(); ++i)
        {
            reached += grid.Reached(i) ? 1 : 0;
        }
        EXPECT_EQ(reached, c.Reached) << c.Name << ": Reached must agree with the count";
    }
}

TEST(NavGridTest, EachFloodForgetsTheLastOne)
{
    NavGrid grid(Fixtures::FromPicture({
        "..~..",
    }));
    EXPECT_FALSE(grid.Reached(0)) << "nothing is reached before the first flood";
    const int32_t left[] = {0};
    const int32_t right[] = {4};
    EXPECT_EQ(grid.Flood(left, 1, 1, 1, 0, 0), 2);
    EXPECT_EQ(grid.Flood(right, 1, 1, 1, 0, 0), 2);
    EXPECT_FALSE(grid.Reached(0));
    EXPECT_FALSE(grid.Reached(1));
    EXPECT_TRUE(grid.Reached(3));
    // Even a flood that enters no cell has to drop the marks of the flood before it.
    EXPECT_EQ(grid.Flood(NoSeeds, 0, 1, 1, 0, 0), 0);
    EXPECT_FALSE(grid.Reached(3)) << "an empty flood leaves nothing reached";
}

TEST(NavGridTest, FloodStepsRecordsDistancesUpToTheLimit)
{
    NavGrid grid(Fixtures::FromPicture({
        ".....",
        ".~~~.",
        ".....",
    }));
    EXPECT_EQ(grid.FloodSteps(grid.IndexOf(2, 1), 5), 0) << "an unwalkable seed reaches nothing";
    EXPECT_FALSE(grid.Reached(grid.IndexOf(2, 1)));

    EXPECT_EQ(grid.FloodSteps(0, 0), 1);
    EXPECT_TRUE(grid.Reached(0));
    EXPECT_FALSE(grid.Reached(1));

    // The walkable cells form a ring of 12. Three steps both ways from the corner give 1 + 3 + 3 =
    // 7 cells; (4,0) is four steps away and stays out. Without an effective limit the two fronts
    // meet at (4,2), six steps from the start.
    EXPECT_EQ(grid.FloodSteps(0, 3), 7);
    EXPECT_EQ(grid.FloodStepsTo(grid.IndexOf(3, 0)), 3);
    EXPECT_EQ(grid.FloodStepsTo(grid.IndexOf(1, 2)), 3);
    EXPECT_FALSE(grid.Reached(grid.IndexOf(4, 0)));

    EXPECT_EQ(grid.FloodSteps(0, 100), 12);
    EXPECT_EQ(grid.FloodStepsTo(grid.IndexOf(4, 2)), 6);
    EXPECT_EQ(grid.FloodOrder(0), 0);
}

// --- Regions -----------------------------------------------------------------------------------------

TEST(NavGridTest, RegionsSplitWhenACorridorIsBlockedAndJoinWhenFreed)
{
    NavGrid grid(Fixtures::FromPicture({
        "..~~~..",
        ".......",
        "..~~~..",
        "~~~~~~~",
        "...~...",
    }));
    const int32_t west = grid.IndexOf(0, 0);
    const int32_t east = grid.IndexOf(6, 2);
    // Labels follow the lowest cell index of each region, and unwalkable cells get -1. Blocking
    // the corridor makes the east part a region of its own, first met at (5,0), so it takes label
    // 1 and the two bottom regions move up to 2 and 3. A label is therefore not a lasting name for
    // a region.
    EXPECT_EQ(grid.ComponentOf(west), 0);
    EXPECT_EQ(grid.ComponentOf(east), 0);
    EXPECT_EQ(grid.ComponentOf(grid.IndexOf(0, 4)), 1);
    EXPECT_EQ(grid.ComponentOf(grid.IndexOf(6, 4)), 2);
    EXPECT_EQ(grid.ComponentOf(grid.IndexOf(3, 0)), -1);

    grid.Occupy(GridCell{3, 1}, 1, 42); // a structure across the corridor
    EXPECT_EQ(grid.ComponentOf(west), 0);
    EXPECT_EQ(grid.ComponentOf(east), 1) << "the labels split on the next call";
    EXPECT_EQ(grid.ComponentOf(grid.IndexOf(3, 1)), -1);
    EXPECT_EQ(grid.ComponentOf(grid.IndexOf(6, 4)), 3);

    grid.Release(GridCell{3, 1}, 1, 42);
    EXPECT_EQ(grid.ComponentOf(east), grid.ComponentOf(west));

    grid.Occupy(GridCell{3, 1}, 1, 42);
    // The version falls from 3 to 0 here, so a rebuild test that only looked for a higher version
    // would keep the joined labels.
    grid.ResetVersion(); // as after placing the start structures: labels must still be rebuilt
    EXPECT_NE(grid.ComponentOf(east), grid.ComponentOf(west));
}

TEST(NavGridTest, RebuildingRegionsKeepsTheLastFloodsReachedCells)
{
    NavGrid grid(Fixtures::FromPicture({
        "..~..",
    }));
    const int32_t seeds[] = {0};
    grid.Flood(seeds, 1, 1, 1, 0, 0);
    // Changing the footprint makes the labels stale, so the ComponentOf call below has to rebuild
    // them. Cell 3 is walkable and gets a label in that pass; it would show as reached if
    // relabelling wrote into the flood's marks.
    grid.Occupy(GridCell{4, 0}, 1, 1);
    (void)grid.ComponentOf(0);
    EXPECT_TRUE(grid.Reached(0));
    EXPECT_TRUE(grid.Reached(1));
    EXPECT_FALSE(grid.Reached(3));
}

// --- Traces ------------------------------------------------------------------------------------------

struct TraceCase
{
    const char* Name;
    LogicalPoint A;
    LogicalPoint B;
    // Expected IsSegmentClear: both ends on the map and no water, cliff or structure in the way,
    // the start cell included.
    bool Segment;
    // Expected IsLineOfFireClear, which water and structures do not stop but cliffs do.
    bool Fire;
};

TEST(NavGridTest, TraceWalksTheCellsTheSegmentCrosses)
{
    // 1000 mm cells; (1,0) is Water and (2,2) Cliff, (3,3) holds a structure.
    //   z0  . ~ . .
    //   z1  . . . .
    //   z2  . . # .
    //   z3  . . . S
    ScenarioDef s = Fixtures::FromPicture({
        ".~..",
        "....",
        "..#.",
        "....",
    });
    NavGrid grid(s);
    grid.Occupy(GridCell{3, 3}, 1, 5);
    // A cell owns its low edge: x = 2000 still belongs to cell 2, while 1999 is in cell 1. The far
    // edge, 4000, is therefore already off the map. In the cases beside a corner, (500,500) to
    // (1500,1501) reaches z = 1000 at about x = 999.5 and so passes through (0,1); ending at
    // (1501,1500) instead takes it through the water at (1,0).
    const TraceCase cases[] = {
        {"a point to itself", {500, 1500}, {500, 1500}, true, true},
        {"a point to itself on water", {1500, 500}, {1500, 500}, false, true},
        {"end on the far map edge", {500, 1500}, {4000, 1500}, false, false},
        {"end on the near map edge row", {500, 1500}, {500, 4000}, false, false},
        {"start below zero", {-1, 1500}, {500, 1500}, false, false},
        {"last millimetre of the map", {500, 1500}, {3999, 1999}, true, true},
        {"exact corner onto water", {500, 1500}, {1500, 500}, false, true},
        {"exact corner between open cells", {500, 1500}, {1500, 2500}, true, true},
        {"corner with water beside: segment refused, fire passes", {500, 500}, {1500, 1500}, false, true},
        {"one millimetre beside the corner, away from water", {500, 500}, {1500, 1501}, true, true},
        {"one millimetre beside the corner, into water", {500, 500}, {1501, 1500}, false, true},
        {"fire over water", {500, 500}, {2500, 500}, false, true},
        {"fire not over cliff", {2500, 1500}, {2500, 3500}, false, false},
        {"fire over a structure", {3500, 1500}, {3500, 3500}, false, true},
        {"end on the low edge of the next cell going +X", {500, 500}, {1000, 500}, false, true},
        {"end on the low edge of this cell going -X", {2500, 500}, {2000, 500}, true, true},
        {"one millimetre into water going -X", {2500, 500}, {1999, 500}, false, true},
        {"anti-diagonal through corners, one beside the cliff", {100, 3900}, {3900, 100}, false, false},
        {"anti-diagonal through open corners", {100, 2900}, {2900, 100}, false, true},
        {"diagonal through the cliff corner", {1500, 1500}, {2500, 2500}, false, false},
    };
    for (const TraceCase& c : cases)
    {
        EXPECT_EQ(grid.IsSegmentClear(c.A, c.B), c.Segment) << c.Name;
        EXPECT_EQ(grid.IsLineOfFireClear(c.A, c.B), c.Fire) << c.Name;
    }
}

TEST(NavGridTest, ExactCornerNeedsBothSideCells)
{
    // Segment (500,500) -> (1500,1500) passes exactly through the corner (1000,1000).
    const LogicalPoint a{500, 500};
    const LogicalPoint b{1500, 1500};
    // The segment's own cells, (0,0) and (1,1), are open in each picture, so only the side cells
    // (1,0) and (0,1) decide the result.
    const char* pictures[][2] = {{"..", ".."}, {".~", ".."}, {"..", "~."}, {".#", ".."}};
    const bool segment[] = {true, false, false, false};
    const bool fire[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i)
    {
        const NavGrid grid(Fixtures::FromPicture({pictures[i][0], pictures[i][1]}));
        EXPECT_EQ(grid.IsSegmentClear(a, b), segment[i]) << i;
        EXPECT_EQ(grid.IsSegmentClear(b, a), segment[i]) << i << " reversed";
        EXPECT_EQ(grid.IsLineOfFireClear(a, b), fire[i]) << i;
    }
}

#ifndef NDEBUG
// Compiled only without NDEBUG, since these checks are expected to stop the program in debug
// builds alone.
TEST(NavGridDeathTest, BadIndexIsCaughtInDebugBuilds)
{
    const NavGrid grid(Fixtures::OpenField(4, 4));
    EXPECT_DEATH((void)grid.IsWalkable(16), "bad cell index");
    EXPECT_DEATH((void)grid.OccupantAt(-1), "bad cell index");
    EXPECT_DEATH((void)grid.ComponentOf(99), "bad cell index");
    EXPECT_DEATH((void)grid.FloodSteps(16, 1), "bad seed");
    const int32_t seeds[] = {0, 77};
    EXPECT_DEATH((void)grid.Flood(seeds, 2, 1, 1, 0, 0), "bad seed");
    // A count of 3 over two seeds would read past the end of the array, so the count itself has to
    // be checked.
    EXPECT_DEATH((void)grid.Flood(seeds, 3, 1, 1, 0, 0), "seedCount");
    // x + z * width would give 4, a valid index that belongs to (0,1), so the coordinates have to
    // be checked rather than the result.
    EXPECT_DEATH((void)grid.IndexOf(4, 0), "off the grid");
}
#endif

} // namespace
} // namespace Duskvane
