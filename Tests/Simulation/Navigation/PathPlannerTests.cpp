#include "Simulation/Fixtures/ScenarioFixtures.h"
#include "Simulation/Navigation/GridPathfinder.h"
#include "Simulation/Navigation/NavGrid.h"
#include "Simulation/Navigation/PathPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

constexpr int32_t Unlimited = std::numeric_limits<int32_t>::max();

// Waypoints as text, so that a failure prints them readably.
std::vector<std::string> Texts(const PathPlanner& planner, int32_t count)
{
    std::vector<std::string> points;
    for (int32_t i = 0; i < count; ++i)
    {
        points.push_back(planner.GetWaypoint(i).ToString());
    }
    return points;
}

std::vector<std::string> Texts(std::initializer_list<LogicalPoint> expected)
{
    std::vector<std::string> points;
    for (const LogicalPoint p : expected)
    {
        points.push_back(p.ToString());
    }
    return points;
}

std::vector<int32_t> PathCells(const GridPathfinder& search)
{
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < search.PathLength(); ++i)
    {
        cells.push_back(search.GetPathCell(i));
    }
    return cells;
}

// --- Grid search ------------------------------------------------------------------------------------

TEST(GridPathfinderTest, HeuristicIsOctile)
{
    EXPECT_EQ(GridPathfinder::Heuristic(0, 0, 0, 0), 0);
    EXPECT_EQ(GridPathfinder::Heuristic(0, 0, 3, 0), 30);
    EXPECT_EQ(GridPathfinder::Heuristic(5, 5, 2, 1), 10 * 4 + 4 * 3);
    EXPECT_EQ(GridPathfinder::Heuristic(-2, 7, 1, 7), 30);
}

TEST(GridPathfinderTest, UnwalkableGoalFailsWithoutExpanding)
{
    NavGrid grid(Fixtures::FromPicture({
        "..~#.",
        ".....",
    }));
    grid.Occupy(GridCell{4, 1}, 1, 9);
    GridPathfinder search(grid);
    for (const int32_t goal : {grid.IndexOf(2, 0), grid.IndexOf(3, 0), grid.IndexOf(4, 1)})
    {
        EXPECT_FALSE(search.FindPath(0, goal, Unlimited)) << goal;
        EXPECT_EQ(search.LastExpanded(), 0) << goal;
        EXPECT_EQ(search.PathLength(), 0) << goal;
    }
}

TEST(GridPathfinderTest, NodeLimitStopsAfterTheStart)
{
    const NavGrid grid(Fixtures::OpenField(5, 5));
    GridPathfinder search(grid);
    EXPECT_FALSE(search.FindPath(0, 24, 1));
    EXPECT_EQ(search.LastExpanded(), 1);
    EXPECT_TRUE(search.FindPath(0, 24, Unlimited));
    EXPECT_EQ(search.LastExpanded(), 5) << "the diagonal is straight to the goal";
    EXPECT_EQ(PathCells(search), (std::vector<int32_t>{0, 6, 12, 18, 24}));
}

TEST(GridPathfinderTest, DiagonalMayNotCutACorner)
{
    // Start (0,0), goal (1,1); (1,0) and (0,1) blocked.
    const NavGrid closed(Fixtures::FromPicture({
        ".~",
        "~.",
    }));
    GridPathfinder closedSearch(closed);
    EXPECT_FALSE(closedSearch.FindPath(0, 3, Unlimited));

    // One side open: still no cut; the path goes round through it.
    const NavGrid oneSide(Fixtures::FromPicture({
        "..",
        "~.",
    }));
    GridPathfinder search(oneSide);
    ASSERT_TRUE(search.FindPath(0, 3, Unlimited));
    EXPECT_EQ(PathCells(search), (std::vector<int32_t>{0, 1, 3}));
}

TEST(GridPathfinderTest, StartCellIsNeverTested)
{
    NavGrid grid(Fixtures::OpenField(4, 1));
    grid.Occupy(GridCell{0, 0}, 1, 3);
    GridPathfinder search(grid);
    ASSERT_TRUE(search.FindPath(0, 3, Unlimited));
    EXPECT_EQ(PathCells(search), (std::vector<int32_t>{0, 1, 2, 3}));
}

// --- Planner ----------------------------------------------------------------------------------------

TEST(PathPlannerTest, StartAndGoalInOneCell)
{
    const NavGrid grid(Fixtures::OpenField(4, 4));
    PathPlanner planner(grid);
    EXPECT_EQ(planner.Plan({1200, 1300}, {1200, 1300}, Unlimited), 0);
    ASSERT_EQ(planner.Plan({1200, 1300}, {1900, 1001}, Unlimited), 1);
    EXPECT_EQ(planner.GetWaypoint(0), LogicalPoint(1900, 1001));
}

TEST(PathPlannerTest, GoalOnWaterCliffOrStructureHasNoPath)
{
    NavGrid grid(Fixtures::FromPicture({
        "....",
        ".~#.",
        "....",
    }));
    grid.Occupy(GridCell{3, 2}, 1, 4);
    PathPlanner planner(grid);
    for (const LogicalPoint goal :
         {LogicalPoint{1500, 1500}, LogicalPoint{2500, 1500}, LogicalPoint{3500, 2500}})
    {
        EXPECT_EQ(planner.Plan({500, 500}, goal, Unlimited), -1) << goal.ToString();
        EXPECT_EQ(planner.Pathfinder().LastExpanded(), 0) << goal.ToString();
    }
}

TEST(PathPlannerTest, UnreachableGoalExhaustsItsRegion)
{
    const NavGrid grid(Fixtures::FromPicture({
        "..~..",
        "..~..",
    }));
    PathPlanner planner(grid);
    EXPECT_EQ(planner.Plan({500, 500}, {4500, 1500}, Unlimited), -1);
    EXPECT_EQ(planner.Pathfinder().LastExpanded(), 4) << "every cell of the start's region, then no more";
    EXPECT_EQ(planner.Pathfinder().PathLength(), 0);

    // A failed plan writes nothing: the waypoints of the last successful one can still be read.
    ASSERT_EQ(planner.Plan({500, 500}, {1500, 1300}, Unlimited), 1);
    EXPECT_EQ(planner.Plan({500, 500}, {4500, 1500}, Unlimited), -1);
    EXPECT_EQ(planner.GetWaypoint(0), LogicalPoint(1500, 1300));
}

TEST(PathPlannerTest, StraightCorridorGivesOnlyTheGoal)
{
    const NavGrid grid(Fixtures::FromPicture({
        "~~~~~~~~",
        "........",
        "~~~~~~~~",
    }));
    PathPlanner planner(grid);
    ASSERT_EQ(planner.Plan({200, 1500}, {7900, 1400}, Unlimited), 1);
    EXPECT_EQ(planner.GetWaypoint(0), LogicalPoint(7900, 1400));
}

TEST(PathPlannerTest, PathAroundAnObstacleKeepsTheCornersItCannotSkip)
{
    // A wall at x = 2 from z = 0 to 3; the way round is below it.
    const NavGrid grid(Fixtures::FromPicture({
        "..#..",
        "..#..",
        "..#..",
        "..#..",
        ".....",
    }));
    PathPlanner planner(grid);
    const int32_t count = planner.Plan({500, 500}, {4321, 678}, Unlimited);
    ASSERT_EQ(count, 3);
    // (3,4)'s centre is skipped; (4,3)'s is not, as that segment passes exactly through the
    // corner of the wall's end cell (2,3).
    EXPECT_EQ(Texts(planner, count), Texts({{1500, 4500}, {3500, 4500}, {4321, 678}}));
}

TEST(PathPlannerTest, EqualCostRoutesAreChosenByKeyAndNeverVary)
{
    // Around a blocked centre the routes over the top and the bottom cost the same; the open
    // set's keys (f, then h, then the lower cell index) pick the top every time.
    const NavGrid grid(Fixtures::FromPicture({
        "...",
        ".~.",
        "...",
    }));
    PathPlanner planner(grid);
    const std::vector<std::string> expected = Texts({{500, 500}, {2500, 500}, {2500, 1500}});
    ASSERT_EQ(planner.Plan({500, 1500}, {2500, 1500}, Unlimited), 3);
    EXPECT_EQ(Texts(planner, 3), expected);
    EXPECT_EQ(PathCells(planner.Pathfinder()), (std::vector<int32_t>{3, 0, 1, 2, 5}));

    // The same after other searches (stamps, not clearing) and with a fresh planner.
    EXPECT_EQ(planner.Plan({2500, 2500}, {500, 500}, Unlimited), 2);
    for (int run = 0; run < 3; ++run)
    {
        ASSERT_EQ(planner.Plan({500, 1500}, {2500, 1500}, Unlimited), 3);
        EXPECT_EQ(Texts(planner, 3), expected) << run;
    }
    PathPlanner fresh(grid);
    ASSERT_EQ(fresh.Plan({500, 1500}, {2500, 1500}, Unlimited), 3);
    EXPECT_EQ(Texts(fresh, 3), expected);
}

TEST(PathPlannerTest, EqualCostPrefersTheLowerEstimate)
{
    // From (0,0) to (3,1): two moves east and one diagonal cost the same in any order. After
    // the start, (1,0) and (1,1) tie on f = 34; (1,1) has the lower estimate (20 against 24)
    // and is taken first, so the diagonal comes first.
    const NavGrid grid(Fixtures::OpenField(4, 2));
    GridPathfinder search(grid);
    ASSERT_TRUE(search.FindPath(0, grid.IndexOf(3, 1), Unlimited));
    EXPECT_EQ(PathCells(search), (std::vector<int32_t>{0, 5, 6, 7}));
}

TEST(PathPlannerTest, BlockedStartStillPlansFromTheNextPoint)
{
    NavGrid grid(Fixtures::OpenField(4, 1));
    grid.Occupy(GridCell{0, 0}, 1, 3);
    PathPlanner planner(grid);
    const int32_t count = planner.Plan({500, 500}, {3500, 500}, Unlimited);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Texts(planner, count), Texts({{1500, 500}, {3500, 500}}));
}

TEST(PathPlannerTest, GreedyScanStopsAtTheFirstBlockedSegment)
{
    // The cell chain from (5,0) to (5,3) is (5,1), (4,1), (4,2), (4,3). From the start, the
    // centre of (4,1) lies exactly beyond the corner of water (4,0), so that test fails; the
    // centre of (4,2) would be visible again, but the scan has stopped: the first waypoint
    // is (5,1)'s centre.
    const NavGrid grid(Fixtures::FromPicture({
        "....~.",
        ".~~...",
        ".~.~.~",
        "~~.~..",
        "......",
    }));
    PathPlanner planner(grid);
    ASSERT_TRUE(grid.IsSegmentClear({5500, 500}, {4500, 2500}));
    const int32_t count = planner.Plan({5500, 500}, {5500, 3500}, Unlimited);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(Texts(planner, count), Texts({{5500, 1500}, {4500, 1500}, {4500, 3500}, {5500, 3500}}));
}

TEST(PathPlannerTest, PointsOffTheMapAreClampedForTheSearch)
{
    const NavGrid grid(Fixtures::OpenField(3, 3));
    PathPlanner planner(grid);
    ASSERT_EQ(planner.Plan({-700, -700}, {2500, 2500}, Unlimited), 2);
    // The off-map start cannot see anything, so the first waypoint is the next chain point.
    EXPECT_EQ(Texts(planner, 2), Texts({{1500, 1500}, {2500, 2500}}));
}

// --- Properties on random maps ---------------------------------------------------------------------

// The cost of the cheapest 8-direction walk without corner cutting, by plain Dijkstra; -1 when
// the goal cannot be reached.
int32_t ReferenceCost(const NavGrid& grid, int32_t start, int32_t goal)
{
    if (!grid.IsWalkable(goal))
    {
        return -1;
    }
    const int32_t count = grid.CellCount();
    std::vector<int32_t> cost(static_cast<size_t>(count), Unlimited);
    std::vector<bool> done(static_cast<size_t>(count), false);
    cost[static_cast<size_t>(start)] = 0;
    while (true)
    {
        int32_t best = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!done[static_cast<size_t>(i)] && cost[static_cast<size_t>(i)] != Unlimited &&
                (best < 0 || cost[static_cast<size_t>(i)] < cost[static_cast<size_t>(best)]))
            {
                best = i;
            }
        }
        if (best < 0)
        {
            return -1;
        }
        if (best == goal)
        {
            return cost[static_cast<size_t>(best)];
        }
        done[static_cast<size_t>(best)] = true;
        const int32_t x = grid.CellX(best);
        const int32_t z = grid.CellZ(best);
        for (size_t d = 0; d < 8; ++d)
        {
            const int32_t nx = x + GridPathfinder::DirX[d];
            const int32_t nz = z + GridPathfinder::DirZ[d];
            if (!grid.IsWalkable(nx, nz) || (d >= 4 && (!grid.IsWalkable(nx, z) || !grid.IsWalkable(x, nz))))
            {
                continue;
            }
            const int32_t next = grid.IndexOf(nx, nz);
            const int32_t step = d >= 4 ? GridPathfinder::DiagonalCost : GridPathfinder::OrthogonalCost;
            cost[static_cast<size_t>(next)] =
                std::min(cost[static_cast<size_t>(next)], cost[static_cast<size_t>(best)] + step);
        }
    }
}

TEST(PathPlannerTest, RandomMapsGiveCheapestLegalPathsAndClearWaypoints)
{
    std::mt19937 random(20240611u);
    int32_t found = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        ScenarioDef s = Fixtures::OpenField(11, 9, 700);
        for (TerrainKind& kind : s.Terrain)
        {
            const uint32_t roll = random() % 10;
            kind = roll < 2 ? TerrainKind::Water : (roll < 3 ? TerrainKind::Cliff : TerrainKind::Ground);
        }
        NavGrid grid(s);
        if (trial % 3 == 0)
        {
            grid.Occupy(GridCell{static_cast<int32_t>(random() % 11), static_cast<int32_t>(random() % 9)}, 2,
                        1);
        }
        PathPlanner planner(grid);
        const LogicalPoint start{static_cast<int32_t>(random() % grid.WidthMm()),
                                 static_cast<int32_t>(random() % grid.DepthMm())};
        const LogicalPoint goal{static_cast<int32_t>(random() % grid.WidthMm()),
                                static_cast<int32_t>(random() % grid.DepthMm())};
        const int32_t startCell = grid.CellIndexOf(start);
        const int32_t goalCell = grid.CellIndexOf(goal);
        const int32_t count = planner.Plan(start, goal, Unlimited);
        const int32_t expectedCost = ReferenceCost(grid, startCell, goalCell);
        ASSERT_EQ(count < 0, expectedCost < 0) << "trial " << trial;
        if (count < 0)
        {
            continue;
        }
        ++found;

        // The cell chain: from start to goal, each step to a walkable neighbour without cutting
        // a corner, at the cheapest total cost.
        const GridPathfinder& search = planner.Pathfinder();
        ASSERT_EQ(search.GetPathCell(0), startCell) << "trial " << trial;
        ASSERT_EQ(search.GetPathCell(search.PathLength() - 1), goalCell) << "trial " << trial;
        int32_t cost = 0;
        for (int32_t i = 1; i < search.PathLength(); ++i)
        {
            const int32_t a = search.GetPathCell(i - 1);
            const int32_t b = search.GetPathCell(i);
            const int32_t dx = grid.CellX(b) - grid.CellX(a);
            const int32_t dz = grid.CellZ(b) - grid.CellZ(a);
            ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dz) <= 1 && (dx != 0 || dz != 0)) << "trial " << trial;
            ASSERT_TRUE(grid.IsWalkable(b)) << "trial " << trial;
            if (dx != 0 && dz != 0)
            {
                ASSERT_TRUE(grid.IsWalkable(grid.CellX(a) + dx, grid.CellZ(a)) &&
                            grid.IsWalkable(grid.CellX(a), grid.CellZ(a) + dz))
                    << "trial " << trial;
                cost += GridPathfinder::DiagonalCost;
            }
            else
            {
                cost += GridPathfinder::OrthogonalCost;
            }
        }
        EXPECT_EQ(cost, expectedCost) << "trial " << trial;

        // Waypoints: the last is the goal, and every leg after a walkable start is clear.
        if (count > 0)
        {
            EXPECT_EQ(planner.GetWaypoint(count - 1), goal) << "trial " << trial;
        }
        if (grid.IsWalkable(startCell))
        {
            LogicalPoint from = start;
            for (int32_t i = 0; i < count; ++i)
            {
                EXPECT_TRUE(grid.IsSegmentClear(from, planner.GetWaypoint(i)))
                    << "trial " << trial << " leg " << i;
                from = planner.GetWaypoint(i);
            }
        }
    }
    EXPECT_GT(found, 150) << "the random maps should mostly have a path";
}

} // namespace
} // namespace Duskvane
