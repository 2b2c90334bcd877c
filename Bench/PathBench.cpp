// Cost of the battle's path work. On a 128 x 128 map of 500 mm cells cut by a river with one
// bridge: a unit's full plan across the river, a plan whose goal lies in another region (the
// search exhausts its own), the node-capped plan of a group join, a region flood, and the
// bridge-sealing test of a placement check. On a 256 x 256 harbour (three canals with four
// bridges, a dock basin with dead-end piers, warehouse blocks whose merged walls make a maze, a
// structure in each open yard): the corner-to-corner plan, and its grid search alone.
//
//     build/<dir>/Bench/PathBench --benchmark_filter=Harbour

#include "Contracts/GridCell.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Navigation/BridgeMap.h"
#include "Simulation/Navigation/NavGrid.h"
#include "Simulation/Navigation/PathPlanner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using Duskvane::BridgeMap;
using Duskvane::GridCell;
using Duskvane::GridPathfinder;
using Duskvane::LogicalPoint;
using Duskvane::NavGrid;
using Duskvane::PathPlanner;
using Duskvane::Ruleset;
using Duskvane::ScenarioDef;
using Duskvane::Simulation;
using Duskvane::TerrainKind;

constexpr int32_t Size = 128;
constexpr int32_t CellMm = 500;
constexpr int32_t Unlimited = std::numeric_limits<int32_t>::max();

// A winding river six cells wide crossing the map from top to bottom, a four-cell bridge at
// row 100, some cliffs on the west bank and a walled-off lake island on the east bank.
ScenarioDef RiverMap()
{
    ScenarioDef s;
    s.Id = "bench-river";
    s.GridWidth = Size;
    s.GridDepth = Size;
    s.CellMm = CellMm;
    s.Terrain.assign(static_cast<size_t>(Size * Size), TerrainKind::Ground);
    const auto set = [&](int32_t x, int32_t z, TerrainKind kind)
    { s.Terrain[static_cast<size_t>(x + z * Size)] = kind; };
    for (int32_t z = 0; z < Size; ++z)
    {
        const int32_t bend = (z / 16) % 2 == 0 ? (z % 16) / 2 : 8 - (z % 16) / 2;
        for (int32_t x = 60 + bend; x < 66 + bend; ++x)
        {
            set(x, z, z >= 100 && z < 104 ? TerrainKind::Bridge : TerrainKind::Water);
        }
    }
    for (int32_t z = 20; z < 90; z += 10)
    {
        for (int32_t x = 10; x < 50; ++x)
        {
            set(x, z, TerrainKind::Cliff);
        }
    }
    for (int32_t z = 30; z < 50; ++z)
    {
        for (int32_t x = 90; x < 110; ++x)
        {
            const bool edge = z == 30 || z == 49 || x == 90 || x == 109;
            set(x, z, edge ? TerrainKind::Water : TerrainKind::Ground);
        }
    }
    return s;
}

struct Map
{
    Map() : Scenario(RiverMap()), Grid(Scenario), Planner(Grid), Bridges(BridgeMap::Build(Scenario)) {}
    ScenarioDef Scenario;
    NavGrid Grid;
    PathPlanner Planner;
    std::unique_ptr<BridgeMap> Bridges;
};

Map& SharedMap()
{
    static Map map;
    return map;
}

// From the north-west corner to the south-east corner: over the cliffs and the bridge.
void BM_PlanAcrossTheRiver(benchmark::State& state)
{
    Map& map = SharedMap();
    const LogicalPoint start{1 * CellMm + 250, 1 * CellMm + 250};
    const LogicalPoint goal{126 * CellMm + 250, 5 * CellMm + 250};
    int64_t expanded = 0;
    for (auto _ : state)
    {
        const int32_t waypoints = map.Planner.Plan(start, goal, Unlimited);
        benchmark::DoNotOptimize(waypoints);
        expanded += map.Planner.Pathfinder().LastExpanded();
    }
    state.counters["nodes"] =
        benchmark::Counter(static_cast<double>(expanded) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlanAcrossTheRiver);

// A goal on the walled island: the search expands every cell it can reach and fails.
void BM_PlanToAnotherRegion(benchmark::State& state)
{
    Map& map = SharedMap();
    const LogicalPoint start{1 * CellMm + 250, 1 * CellMm + 250};
    const LogicalPoint goal{100 * CellMm + 250, 40 * CellMm + 250};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Planner.Plan(start, goal, Unlimited));
    }
}
BENCHMARK(BM_PlanToAnotherRegion);

// The short plan of a group join, capped at 200 nodes.
void BM_PlanGroupJoinCapped(benchmark::State& state)
{
    Map& map = SharedMap();
    const LogicalPoint start{30 * CellMm + 250, 95 * CellMm + 250};
    const LogicalPoint goal{40 * CellMm + 250, 102 * CellMm + 250};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Planner.Plan(start, goal, 200));
    }
}
BENCHMARK(BM_PlanGroupJoinCapped);

// A flood of the whole west bank, as the placement route test runs one per candidate site.
void BM_FloodWestBank(benchmark::State& state)
{
    Map& map = SharedMap();
    const int32_t seeds[] = {map.Grid.IndexOf(1, 1)};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Grid.Flood(seeds, 1, 30, 60, 32, 62));
    }
}
BENCHMARK(BM_FloodWestBank);

// The sealing test for a 3 x 3 site beside the bridge (inside its window).
void BM_WouldSealBesideTheBridge(benchmark::State& state)
{
    Map& map = SharedMap();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Bridges->WouldSeal(map.Grid, 55, 98, 3));
    }
}
BENCHMARK(BM_WouldSealBesideTheBridge);

// --- The 256 x 256 harbour -----------------------------------------------------------------------

constexpr int32_t HarbourSize = 256;

// xorshift32 with a fixed seed: the same layout on every run and with every compiler.
uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// From the south-west corner to the north-east corner the way leads over three canals that run
// the full width, each crossed only by bridges placed far apart (east, then west or the middle,
// then east), so the search must cross whole districts sideways instead of following its
// estimate. Each district is a grid of warehouse blocks 12 x 8 cells with streets 3 cells wide;
// about a third of the blocks are merged with a neighbour across the street between them, which
// makes long walls and dead ends, and one in eight is an open yard. A quay street runs along
// each canal and the map's west and east edges stay open, so every district stays connected.
// Between the second and the third canal a dock basin opens off the second canal with three
// piers that end in the water. The lowest cell of a 4 x 4 structure in the middle of each open
// yard is appended to `structures`.
ScenarioDef HarbourMap(std::vector<GridCell>& structures)
{
    ScenarioDef s;
    s.Id = "bench-harbour";
    s.GridWidth = HarbourSize;
    s.GridDepth = HarbourSize;
    s.CellMm = CellMm;
    s.Terrain.assign(static_cast<size_t>(HarbourSize * HarbourSize), TerrainKind::Ground);
    const auto set = [&](int32_t x, int32_t z, TerrainKind kind)
    { s.Terrain[static_cast<size_t>(x + z * HarbourSize)] = kind; };
    const auto fill = [&](int32_t x0, int32_t z0, int32_t x1, int32_t z1, TerrainKind kind)
    {
        for (int32_t z = z0; z <= z1; ++z)
        {
            for (int32_t x = x0; x <= x1; ++x)
            {
                set(x, z, kind);
            }
        }
    };

    // Warehouse blocks between the canals, kept three rows clear of each canal for the quays.
    struct District
    {
        int32_t Z0;
        int32_t Z1;
    };
    constexpr District districts[] = {{0, 55}, {64, 123}, {132, 187}, {196, 255}};
    constexpr int32_t blockW = 12;
    constexpr int32_t blockD = 8;
    constexpr int32_t street = 3;
    constexpr int32_t firstX = 4;
    constexpr int32_t lastX = HarbourSize - 4 - blockW; // leaves the east edge open
    uint32_t random = 0x5EED1234u;
    for (const District& d : districts)
    {
        for (int32_t z = d.Z0 + street; z + blockD - 1 <= d.Z1 - street; z += blockD + street)
        {
            for (int32_t x = firstX; x <= lastX; x += blockW + street)
            {
                const uint32_t roll = NextRandom(random) % 16;
                if (roll >= 14)
                {
                    structures.emplace_back(x + blockW / 2 - 2, z + blockD / 2 - 2); // an open yard
                    continue;
                }
                fill(x, z, x + blockW - 1, z + blockD - 1, TerrainKind::Cliff);
                if (roll < 3 && x + blockW + street <= lastX)
                {
                    fill(x + blockW, z, x + blockW + street - 1, z + blockD - 1, TerrainKind::Cliff); // east
                }
                else if (roll < 5 && z + blockD + street + blockD - 1 <= d.Z1 - street)
                {
                    fill(x, z + blockD, x + blockW - 1, z + blockD + street - 1, TerrainKind::Cliff); // north
                }
            }
        }
    }

    // Canals with shore rows on both quays and their bridges.
    struct Canal
    {
        int32_t Z0;
        int32_t Bridges[2];
    };
    constexpr Canal canals[] = {{56, {224, -1}}, {124, {16, 112}}, {188, {200, -1}}};
    constexpr int32_t canalDepth = 8;
    constexpr int32_t bridgeWidth = 4;
    for (const Canal& c : canals)
    {
        fill(0, c.Z0 - 1, HarbourSize - 1, c.Z0 - 1, TerrainKind::Shore);
        fill(0, c.Z0, HarbourSize - 1, c.Z0 + canalDepth - 1, TerrainKind::Water);
        fill(0, c.Z0 + canalDepth, HarbourSize - 1, c.Z0 + canalDepth, TerrainKind::Shore);
        for (const int32_t bx : c.Bridges)
        {
            if (bx >= 0)
            {
                fill(bx, c.Z0, bx + bridgeWidth - 1, c.Z0 + canalDepth - 1, TerrainKind::Bridge);
            }
        }
    }

    // The dock basin north of the second canal, ringed by shore, with piers reaching in from its
    // north quay.
    fill(148, 132, 211, 181, TerrainKind::Shore);
    fill(150, 132, 209, 179, TerrainKind::Water);
    for (const int32_t px : {160, 175, 190})
    {
        fill(px, 142, px + 1, 179, TerrainKind::Ground);
    }
    return s;
}

// The harbour's grid with a structure standing in each open yard (the basin took some yards
// back for its water), as a battle's bases would stand.
struct Harbour
{
    Harbour() : Scenario(HarbourMap(Structures)), Grid(Scenario), Planner(Grid), Search(Grid)
    {
        int32_t entityId = 1;
        for (const GridCell min : Structures)
        {
            if (Grid.IsWalkable(min.X, min.Z))
            {
                Grid.Occupy(min, 4, entityId++);
            }
        }
    }
    std::vector<GridCell> Structures;
    ScenarioDef Scenario;
    NavGrid Grid;
    PathPlanner Planner;
    GridPathfinder Search;
};

Harbour& SharedHarbour()
{
    static Harbour harbour;
    return harbour;
}

const LogicalPoint HarbourStart{1 * CellMm + 250, 1 * CellMm + 250};
const LogicalPoint HarbourGoal{(HarbourSize - 2) * CellMm + 250, (HarbourSize - 2) * CellMm + 250};

// The straight-line length from the start along the waypoints of the last plan, in metres.
double RouteMetres(const PathPlanner& planner, int32_t waypoints)
{
    double mm = 0.0;
    LogicalPoint from = HarbourStart;
    for (int32_t i = 0; i < waypoints; ++i)
    {
        const LogicalPoint to = planner.GetWaypoint(i);
        mm += std::sqrt(static_cast<double>(from.DistanceSquared(to)));
        from = to;
    }
    return mm / 1000.0;
}

// A unit's full plan from the south-west to the north-east corner, as the battle computes it:
// with no node limit. The per-tick node budget of the larger rule sets only stops further
// requests in the same tick (the request that crosses it still completes), so the plan always
// finishes within the one request that asked for it: "slices" says so, and "budgetShare" is
// the cost the battle charges that tick (nodes plus the per-request base) over the budget.
void BM_PlanHarbourCornerToCorner(benchmark::State& state)
{
    Harbour& harbour = SharedHarbour();
    int32_t waypoints = -1;
    for (auto _ : state)
    {
        // Kept through a const copy: GCC can lose the value written back through the read-write
        // form of DoNotOptimize on a plain lvalue.
        const int32_t planned = harbour.Planner.Plan(HarbourStart, HarbourGoal, Unlimited);
        benchmark::DoNotOptimize(planned);
        waypoints = planned;
    }
    if (waypoints < 0)
    {
        state.SkipWithError("the harbour's corners are not connected");
        return;
    }
    const GridPathfinder& search = harbour.Planner.Pathfinder();
    const int32_t budget = Ruleset::V3.PathNodeBudgetPerTick();
    state.counters["nodes"] = static_cast<double>(search.LastExpanded());
    state.counters["cells"] = static_cast<double>(search.PathLength());
    state.counters["waypoints"] = static_cast<double>(waypoints);
    state.counters["routeM"] = RouteMetres(harbour.Planner, waypoints);
    state.counters["slices"] = 1.0;
    state.counters["budgetShare"] =
        static_cast<double>(search.LastExpanded() + Simulation::PathRequestBaseCost) /
        static_cast<double>(budget);
}
BENCHMARK(BM_PlanHarbourCornerToCorner)->Unit(benchmark::kMicrosecond);

// The grid search of the same plan without the waypoint smoothing, to tell the two costs apart.
void BM_SearchHarbourCornerToCorner(benchmark::State& state)
{
    Harbour& harbour = SharedHarbour();
    const int32_t start = harbour.Grid.CellIndexOf(HarbourStart);
    const int32_t goal = harbour.Grid.CellIndexOf(HarbourGoal);
    bool found = false;
    for (auto _ : state)
    {
        const bool searched = harbour.Search.FindPath(start, goal, Unlimited);
        benchmark::DoNotOptimize(searched);
        found = searched;
    }
    if (!found)
    {
        state.SkipWithError("the harbour's corners are not connected");
        return;
    }
    state.counters["nodes"] = static_cast<double>(harbour.Search.LastExpanded());
    state.counters["cells"] = static_cast<double>(harbour.Search.PathLength());
}
BENCHMARK(BM_SearchHarbourCornerToCorner)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
