// Cost of the battle's path work on a 128 x 128 map of 500 mm cells cut by a river with one
// bridge: a unit's full plan across the river, a plan whose goal lies in another region (the
// search exhausts its own), the node-capped plan of a group join, a region flood, and the
// bridge-sealing test of a placement check.

#include "Contracts/ScenarioDef.h"
#include "Simulation/BridgeMap.h"
#include "Simulation/NavGrid.h"
#include "Simulation/PathPlanner.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace
{

using Duskvane::BridgeMap;
using Duskvane::LogicalPoint;
using Duskvane::NavGrid;
using Duskvane::PathPlanner;
using Duskvane::ScenarioDef;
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

} // namespace

BENCHMARK_MAIN();
