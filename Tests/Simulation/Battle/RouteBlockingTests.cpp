// The route-blocking test of the placement check: walls that cut a unit of either side from the
// relay, bridges whose last crossing a site would seal, island sites, and the agreement of the
// cached and the uncached forms of the test on every cell of pictured, drawn and packed maps.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Simulation/Fixtures/EconomyFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"
#include "Simulation/Navigation/NavGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane
{
namespace
{

using EconomyFixtures::BuildCommand;
using EconomyFixtures::LastOfType;
using EconomyFixtures::LoadPacked;
using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::FromPicture;

// 20 x 12: a cliff wall at x = 10 with a gap at rows 5..7. The player's Core at [5,2], the
// opponent's at [0,6] and the relay at [5,10] all lie west of it; a pocket walled in by cliffs
// east of the wall has its centre at [17,2]. A Foundry at [10,5] plugs the gap.
ScenarioDef WallField()
{
    ScenarioDef s = FromPicture({
        "..........#.........", // z 0
        "..........#.....###.",
        ".....P....#.....#.#.",
        "..........#.....###.",
        "..........#.........",
        "....................", // z 5: the gap
        "O...................",
        "....................",
        "..........#.........",
        "..........#.........",
        ".....R....#.........", // z 10
        "..........#.........",
    });
    s.OpponentAiEnabled = false;
    return s;
}

constexpr GridCell Plug{10, 5};

class RouteWall : public testing::TestWithParam<const char*>
{
protected:
    // The wall field under the parameter's rule set; in v3 the player gets a free Wright.
    std::unique_ptr<Simulation> Make(const std::vector<std::pair<Side, LogicalPoint>>& units) const
    {
        ScenarioDef s = WallField();
        s.RulesetId = GetParam();
        s.TimeoutTicks = 24000;
        if (s.RulesetId != "r2")
        {
            AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{3500, 4500});
        }
        for (const auto& [side, at] : units)
        {
            AddUnit(s, side, EntityType::Skimmer, at);
        }
        return Battle(s);
    }
};

TEST_P(RouteWall, AWallThatCutsAUnitOfEitherSideFromTheRelayIsRefused)
{
    struct Case
    {
        const char* Name;
        std::vector<std::pair<Side, LogicalPoint>> Units;
        RejectReason Expected;
    };
    const std::vector<Case> cases{
        {"nobody east of the wall", {}, RejectReason::None},
        {"a player unit east", {{Side::Player, {15500, 6500}}}, RejectReason::PlacementBlocksRoute},
        {"an opponent unit east", {{Side::Opponent, {15500, 9500}}}, RejectReason::PlacementBlocksRoute},
        {"a unit already cut off in the pocket", {{Side::Player, {17500, 2500}}}, RejectReason::None},
        {"units west only",
         {{Side::Player, {8500, 6500}}, {Side::Opponent, {4500, 8500}}},
         RejectReason::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto sim = Make(c.Units);
        EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, Plug), c.Expected);
        EXPECT_EQ(EconomyTestAccess::BlocksRoutesCached(*sim, Plug, 3, true),
                  EconomyTestAccess::BlocksRoutesUncached(*sim, Plug, 3, true));
    }
}

TEST_P(RouteWall, ACommandedWallIsRejectedAndChangesNothing)
{
    const auto sim = Make({{Side::Opponent, {15500, 9500}}});
    const int32_t builder = std::string_view(GetParam()) == "r2" ? 0 : 2; // the Wright
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Foundry, Plug, builder)),
              RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> rejected = LastOfType(*sim, SimEventType::CommandRejected);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].Reason, RejectReason::PlacementBlocksRoute);
    EXPECT_EQ(sim->NavigationVersion(), 0);
    EXPECT_EQ(sim->TotalReservationCount(), 0);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, RouteWall, testing::Values("r2", "v3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "r2" ? std::string("Uncached")
                                                                    : std::string("Cached");
                         });

// 30 x 24: a river at rows 12..13 crossed by a one-cell bridge at x = 14 (and, with `second`,
// by another at x = 25). The player's Core at [9,6] and the relay at [4,4] lie south of it.
ScenarioDef BridgeField(bool second)
{
    std::vector<std::string> rows(24, std::string(30, '.'));
    for (const int32_t z : {12, 13})
    {
        rows[static_cast<size_t>(z)] = std::string(30, '~');
        rows[static_cast<size_t>(z)][14] = '=';
        if (second)
        {
            rows[static_cast<size_t>(z)][25] = '=';
        }
    }
    rows[6][9] = 'P';
    rows[4][4] = 'R';
    ScenarioDef s = Fixtures::OpenField(30, 24);
    for (int32_t z = 0; z < 24; ++z)
    {
        for (int32_t x = 0; x < 30; ++x)
        {
            Fixtures::SetTerrain(s, x, z,
                                 Fixtures::TerrainOf(rows[static_cast<size_t>(z)][static_cast<size_t>(x)]));
        }
    }
    s.Player->CoreCell = GridCell{9, 6};
    s.Relay = s.CellCenter(GridCell{4, 4});
    return s;
}

TEST(RouteBridge, ASiteOnABridgesLastCrossingIsRefusedEvenWithNobodyBeyond)
{
    for (const char* ruleset : {"r2", "v3"})
    {
        for (const bool second : {false, true})
        {
            SCOPED_TRACE(testing::Message() << ruleset << (second ? " two bridges" : " one bridge"));
            ScenarioDef s = BridgeField(second);
            s.RulesetId = ruleset;
            s.TimeoutTicks = 24000;
            if (s.RulesetId != "r2")
            {
                AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{5500, 8500});
            }
            const auto sim = Battle(s);
            // [13,9] covers the bridge's south end (14,11); another bridge elsewhere does not help
            // this one.
            EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{13, 9}),
                      RejectReason::PlacementBlocksRoute);
            // Beside it the lane stays open.
            EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{10, 9}),
                      RejectReason::None);
        }
    }
}

// 24 x 16 with an island (x 16..21, z 2..7) ringed by water; a deposit on it at [20,6] and one on
// the mainland at [5,1]. v3: builders, and the cached relay baseline.
ScenarioDef IslandField()
{
    ScenarioDef s = FromPicture({
        "........................", // z 0
        ".P.............~~~~~~~~.",
        "...............~......~.",
        "...............~......~.",
        "...............~......~.",
        "...............~......~.", // z 5
        "...............~....D.~.",
        "...............~......~.",
        "...............~~~~~~~~.",
        "........................",
        "........................", // z 10
        "........................",
        ".....R..................",
        "........................",
        "........................",
        "........................",
    });
    s.Deposits->insert(s.Deposits->begin(), GridCell{5, 1});
    s.RulesetId = "v3";
    s.TimeoutTicks = 24000;
    // Two Wrights (ids 2 and 3): one can go on building while the other is at work.
    AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{6500, 6500});
    AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{7500, 6500});
    return s;
}

TEST(RouteIsland, AnIslandSiteNeverFloodsAndAnIslandFoundryIsRefused)
{
    const auto sim = Battle(IslandField());
    EXPECT_EQ(sim->RouteFloodsTotal(), 0);
    // On the mainland: the baseline flood, then one with the footprint left out.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{5, 1}), RejectReason::None);
    EXPECT_EQ(sim->RouteFloodsTotal(), 2);

    // On the island: the relay's region holds no cell of the footprint, so nothing floods.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{16, 2}),
              RejectReason::PlacementBlocksRoute);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{20, 6}),
              RejectReason::Unreachable);
    EXPECT_EQ(sim->RouteFloodsTotal(), 2);

    // The command checks again (one flood on the current baseline); its site changes the
    // navigation version, and the next check rebuilds the baseline once.
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{5, 1}, 2)),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(LastOfType(*sim, SimEventType::StructurePlaced).size(), 1u);
    ASSERT_EQ(sim->NavigationVersion(), 1);
    EXPECT_EQ(sim->RouteFloodsTotal(), 3);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{16, 2}),
              RejectReason::PlacementBlocksRoute);
    EXPECT_EQ(sim->RouteFloodsTotal(), 4);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{16, 2}),
              RejectReason::PlacementBlocksRoute);
    EXPECT_EQ(sim->RouteFloodsTotal(), 4);
}

// --- The cached and the uncached route tests agree ------------------------------------------------

// A maze of cliffs and water drawn by a fixed linear congruential sequence, with both Cores, the
// relay, a few units of each side and an extra Foundry and Extractor.
ScenarioDef MazeField(uint32_t seed)
{
    constexpr int32_t width = 20;
    constexpr int32_t depth = 16;
    ScenarioDef s = Fixtures::OpenField(width, depth);
    uint32_t state = seed;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int32_t z = 0; z < depth; ++z)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t roll = next();
            if (roll < 40)
            {
                Fixtures::SetTerrain(s, x, z, TerrainKind::Cliff);
            }
            else if (roll < 70)
            {
                Fixtures::SetTerrain(s, x, z, TerrainKind::Water);
            }
        }
    }
    const auto clear = [&s](GridCell min, int32_t size)
    {
        for (int32_t z = min.Z; z < min.Z + size; ++z)
        {
            for (int32_t x = min.X; x < min.X + size; ++x)
            {
                Fixtures::SetTerrain(s, x, z, TerrainKind::Ground);
            }
        }
    };
    s.Player->CoreCell = GridCell{1, 1};
    s.Opponent.emplace();
    s.Opponent->CoreCell = GridCell{16, 12};
    s.OpponentAiEnabled = false;
    s.Relay = LogicalPoint{10500, 8500};
    clear(GridCell{1, 1}, 3);
    clear(GridCell{16, 12}, 3);
    clear(GridCell{10, 8}, 1);
    clear(GridCell{6, 11}, 3);
    clear(GridCell{15, 2}, 2);
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{6, 11}});
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Extractor, GridCell{15, 2}});
    s.Deposits->push_back(GridCell{15, 2});
    const std::array<GridCell, 6> unitCells{{{5, 5}, {12, 3}, {18, 7}, {3, 14}, {9, 9}, {14, 14}}};
    for (size_t i = 0; i < unitCells.size(); ++i)
    {
        clear(unitCells[i], 1);
        AddUnit(s, i % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                s.CellCenter(unitCells[i]));
    }
    return s;
}

// A Foundry is 3 x 3 under every rule set.
constexpr int32_t FoundrySize = 3;

// Every footprint of 2 and 3 cells whose lowest cell lies on the grid or one cell off it, as
// any structure and, at 3 cells, as a Foundry: the two forms of the test give the same answer on one
// battle; a battle without the cache and one with it give the same answers and rings.
void ExpectRouteTestsAgree(const ScenarioDef& scenario)
{
    ScenarioDef uncachedScenario = scenario;
    uncachedScenario.RulesetId = "r2";
    ScenarioDef cachedScenario = scenario;
    cachedScenario.RulesetId = "v3";
    cachedScenario.TimeoutTicks = 24000;
    const auto uncached = Battle(uncachedScenario);
    const auto cached = Battle(cachedScenario);
    int32_t blocked = 0;
    int32_t unreachable = 0;
    for (int32_t size = 2; size <= 3; ++size)
    {
        for (int32_t z = -1; z <= scenario.GridDepth; ++z)
        {
            for (int32_t x = -1; x <= scenario.GridWidth; ++x)
            {
                for (const bool foundry : {false, true})
                {
                    if (foundry && size != FoundrySize)
                    {
                        continue;
                    }
                    const GridCell cell{x, z};
                    SCOPED_TRACE(testing::Message()
                                 << "[" << x << "," << z << "] size " << size << (foundry ? " Foundry" : ""));
                    const bool expected =
                        EconomyTestAccess::BlocksRoutesUncached(*cached, cell, size, foundry);
                    ASSERT_EQ(EconomyTestAccess::BlocksRoutesCached(*cached, cell, size, foundry), expected);
                    ASSERT_EQ(EconomyTestAccess::BlocksRoutes(*uncached, cell, size, foundry), expected);
                    ASSERT_EQ(EconomyTestAccess::BlocksRoutes(*cached, cell, size, foundry), expected);
                    blocked += expected ? 1 : 0;
                }
                const GridCell cell{x, z};
                const bool ring = EconomyTestAccess::SiteRingReachable(*uncached, cell, size);
                ASSERT_EQ(EconomyTestAccess::RingAfterCached(*cached, cell, size), ring)
                    << "[" << x << "," << z << "] size " << size;
                unreachable += ring ? 0 : 1;
            }
        }
    }
    // The maps are drawn so that both answers occur.
    EXPECT_GT(blocked, 0);
    EXPECT_GT(unreachable, 0);
}

TEST(RouteCache, CachedAndUncachedTestsAgreeOnEveryCell)
{
    {
        SCOPED_TRACE("wall");
        ScenarioDef s = WallField();
        AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{15500, 6500});
        AddUnit(s, Side::Opponent, EntityType::Skimmer, LogicalPoint{17500, 2500});
        AddUnit(s, Side::Opponent, EntityType::Skimmer, LogicalPoint{8500, 6500});
        ExpectRouteTestsAgree(s);
    }
    {
        SCOPED_TRACE("bridge");
        ScenarioDef s = BridgeField(true);
        AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{14500, 17500});
        ExpectRouteTestsAgree(s);
    }
    {
        SCOPED_TRACE("island");
        ScenarioDef s = IslandField();
        s.Player->UnitTypes->clear();
        s.Player->UnitPositions->clear();
        AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{18500, 4500});
        AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{12500, 9500});
        ExpectRouteTestsAgree(s);
    }
    for (const uint32_t seed : {1u, 7u, 2024u})
    {
        SCOPED_TRACE(testing::Message() << "maze " << seed);
        ExpectRouteTestsAgree(MazeField(seed));
    }
}

TEST(RouteCache, TheCacheFollowsFootprintsThatComeAndGo)
{
    // A Foundry (id 4) plugs the wall's gap, so the unit east of it cannot reach the relay.
    ScenarioDef s = WallField();
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{15500, 6500});
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, Plug});
    s.RulesetId = "v3";
    s.TimeoutTicks = 24000;
    const auto sim = Battle(s);
    // A footprint over the unit's own cell cuts nothing while the unit is cut off anyway...
    const GridCell overUnit{15, 6};
    EXPECT_FALSE(EconomyTestAccess::BlocksRoutesCached(*sim, overUnit, 2, false));
    EXPECT_FALSE(EconomyTestAccess::BlocksRoutesUncached(*sim, overUnit, 2, false));
    // ...but once the plug is gone the unit has a way, and the same footprint would take it.
    EconomyTestAccess::RemoveStructureNow(*sim, 4, 0);
    EXPECT_TRUE(EconomyTestAccess::BlocksRoutesUncached(*sim, overUnit, 2, false));
    EXPECT_TRUE(EconomyTestAccess::BlocksRoutesCached(*sim, overUnit, 2, false));
}

// A ring reference read straight from the grid: flood from the relay's cell without the
// footprint and look at every on-grid cell around it, corners included.
bool RingReachedWithout(const Simulation& sim, GridCell cell, int32_t size)
{
    const NavGrid& grid = sim.Grid();
    const int32_t seed = grid.CellIndexOf(sim.RelayPoint());
    grid.Flood(std::span<const int32_t>(&seed, 1), 1, cell.X, cell.Z, cell.X + size - 1, cell.Z + size - 1);
    for (int32_t z = cell.Z - 1; z <= cell.Z + size; ++z)
    {
        for (int32_t x = cell.X - 1; x <= cell.X + size; ++x)
        {
            const bool onRing =
                x == cell.X - 1 || x == cell.X + size || z == cell.Z - 1 || z == cell.Z + size;
            if (onRing && grid.InGrid(x, z) && grid.Reached(grid.IndexOf(x, z)))
            {
                return true;
            }
        }
    }
    return false;
}

TEST(RouteCache, CachedAndUncachedTestsAgreeOnThePackedMaps)
{
    for (const std::string_view id : {ScenarioTable::R2MatchId, ScenarioTable::R2TutorialId,
                                      ScenarioTable::V3MatchId, ScenarioTable::V3TutorialId})
    {
        SCOPED_TRACE(id);
        const auto scenario = LoadPacked(id);
        ASSERT_NE(scenario, nullptr);
        const auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
        int32_t blocked = 0;
        for (int32_t size = 2; size <= 3; ++size)
        {
            for (int32_t z = -1; z <= scenario->GridDepth; ++z)
            {
                for (int32_t x = -1; x <= scenario->GridWidth; ++x)
                {
                    const GridCell cell{x, z};
                    for (const bool foundry : {false, true})
                    {
                        if (foundry && size != FoundrySize)
                        {
                            continue;
                        }
                        const bool expected =
                            EconomyTestAccess::BlocksRoutesUncached(*sim, cell, size, foundry);
                        ASSERT_EQ(EconomyTestAccess::BlocksRoutesCached(*sim, cell, size, foundry), expected)
                            << "[" << x << "," << z << "] size " << size << (foundry ? " Foundry" : "");
                        blocked += expected ? 1 : 0;
                    }
                    const bool ring = RingReachedWithout(*sim, cell, size);
                    ASSERT_EQ(EconomyTestAccess::RingAfterCached(*sim, cell, size), ring)
                        << "[" << x << "," << z << "] size " << size;
                }
            }
        }
        EXPECT_GT(blocked, 0);
    }
}

} // namespace
} // namespace Duskvane
