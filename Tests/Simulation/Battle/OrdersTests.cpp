// Orders, formation slots, snapping and the path request queue, driven through move commands.

#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/ExtraEntityDef.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/IntMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace MovementFixtures;

// An open field of 1 m cells with the player's Core in the far corner, out of the way.
ScenarioDef OpenMap(int32_t width, int32_t depth)
{
    ScenarioDef s = Fixtures::OpenField(width, depth);
    s.Player->CoreCell = GridCell{width - 3, depth - 3};
    return s;
}

std::vector<int32_t> UnitIds(const Simulation& sim, Side side = Side::Player)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView v = sim.GetEntityByIndex(i);
        if (v.IsUnit() && v.Side == side)
        {
            ids.push_back(v.Id);
        }
    }
    return ids;
}

std::multiset<std::pair<int32_t, int32_t>> Destinations(const Simulation& sim,
                                                        const std::vector<int32_t>& ids)
{
    std::multiset<std::pair<int32_t, int32_t>> points;
    for (const int32_t id : ids)
    {
        EntityView v;
        EXPECT_TRUE(sim.TryGetEntity(id, v));
        points.insert({v.OrderDestination.X, v.OrderDestination.Z});
    }
    return points;
}

// =================================================================================================
// Formation slots
// =================================================================================================

TEST(FormationOffsets, StartWithTheNearestTwentyFiveAndCoverTheSquareOnce)
{
    const std::vector<std::pair<int32_t, int32_t>> first = {
        {0, 0},   {1, 0},  {0, 1},  {-1, 0}, {0, -1}, {1, 1},   {-1, 1}, {-1, -1}, {1, -1},
        {2, 0},   {0, 2},  {-2, 0}, {0, -2}, {2, 1},  {1, 2},   {-1, 2}, {-2, 1},  {-2, -1},
        {-1, -2}, {1, -2}, {2, -1}, {2, 2},  {-2, 2}, {-2, -2}, {2, -2}};
    for (size_t k = 0; k < first.size(); ++k)
    {
        EXPECT_EQ(std::make_pair(Simulation::FormationOffsetX[k], Simulation::FormationOffsetZ[k]), first[k])
            << "offset " << k;
    }

    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t k = 0; k < Simulation::FormationOffsetCount; ++k)
    {
        const int32_t dx = Simulation::FormationOffsetX[static_cast<size_t>(k)];
        const int32_t dz = Simulation::FormationOffsetZ[static_cast<size_t>(k)];
        EXPECT_LE(std::abs(dx), 7);
        EXPECT_LE(std::abs(dz), 7);
        EXPECT_TRUE(seen.insert({dx, dz}).second) << "repeated offset " << dx << "," << dz;
        if (k == 0)
        {
            continue;
        }
        // Nearest first; among equal lengths by growing angle from +X toward +Z.
        const int32_t px = Simulation::FormationOffsetX[static_cast<size_t>(k - 1)];
        const int32_t pz = Simulation::FormationOffsetZ[static_cast<size_t>(k - 1)];
        const int32_t length = dx * dx + dz * dz;
        const int32_t previous = px * px + pz * pz;
        ASSERT_LE(previous, length) << "offset " << k;
        if (previous == length)
        {
            EXPECT_LT(IntMath::Atan2MilliRad(pz, px), IntMath::Atan2MilliRad(dz, dx)) << "offset " << k;
        }
    }
    EXPECT_EQ(seen.size(), 225u);
}

TEST(Formation, FiveUnitsTakeTheGoalAndTheFourNearestSlotsNearestUnitFirst)
{
    ScenarioDef s = OpenMap(24, 24);
    // Ids 2..6. Ids 2 and 5 are equally far from the goal: the lower id takes the nearer slot.
    AddUnits(s, Side::Player, EntityType::Skimmer,
             {{4000, 10000}, {10000, 3000}, {15000, 10000}, {10000, 16000}, {5000, 5000}});
    auto sim = Start(s);
    const LogicalPoint goal(10000, 10000);
    ASSERT_EQ(Move(*sim, "p-1", UnitIds(*sim), goal), RejectReason::None);
    sim->Step();

    const std::vector<std::pair<int32_t, LogicalPoint>> expected = {{4, {10000, 10000}},
                                                                    {2, {11000, 10000}},
                                                                    {5, {10000, 11000}},
                                                                    {3, {9000, 10000}},
                                                                    {6, {10000, 9000}}};
    for (const auto& [id, slot] : expected)
    {
        EntityView v;
        ASSERT_TRUE(sim->TryGetEntity(id, v));
        EXPECT_EQ(v.Order, OrderKind::Move) << "unit " << id;
        EXPECT_EQ(v.OrderDestination, slot) << "unit " << id;
        // A clear field: one straight leg, ending exactly on the slot point.
        EXPECT_EQ(Waypoints(*sim, id), std::vector<LogicalPoint>{slot}) << "unit " << id;
    }

    // Each completes where its slot is.
    int32_t completed = 0;
    for (int32_t t = 0; t < 200 && completed < 5; ++t)
    {
        sim->Step();
        for (const SimEvent& e : EventsOf(*sim, SimEventType::OrderCompleted))
        {
            const auto it = std::find_if(expected.begin(), expected.end(),
                                         [&](const auto& entry) { return entry.first == e.EntityId; });
            ASSERT_NE(it, expected.end());
            EXPECT_EQ(e.Position, it->second) << "unit " << e.EntityId;
            EXPECT_EQ(e.CommandId, std::optional<std::string>("p-1"));
            ++completed;
        }
    }
    EXPECT_EQ(completed, 5);
}

// Column 3 is a cliff wall from edge to edge, so the map has two regions; the player's Core
// closes the left region's top rows. A 1 x 2 pocket at (8..9, 3) is a region of its own.
ScenarioDef WallMap()
{
    return Fixtures::FromPicture({
        "P..#........",
        "...#........",
        "...#...####.",
        "...#...#..#.",
        "...#...####.",
        "...#........",
        "...#.......R",
        "...#........",
    });
}

TEST(Formation, SkipsBlockedOffMapAndOtherRegionSlots)
{
    ScenarioDef s = WallMap();
    AddUnits(s, Side::Player, EntityType::Skimmer,
             {{500, 3500}, {1500, 3500}, {2500, 3500}, {500, 4500}, {1500, 4500}, {2500, 4500}});
    auto sim = Start(s);
    const std::vector<int32_t> ids = UnitIds(*sim);
    // The goal sits in the bottom row next to the wall: offsets to the east hit the wall or the
    // other region, offsets to the south leave the map.
    ASSERT_EQ(Move(*sim, "p-1", ids, {2500, 7500}), RejectReason::None);
    sim->Step();

    const std::multiset<std::pair<int32_t, int32_t>> expected = {{2500, 7500}, {1500, 7500}, {2500, 6500},
                                                                 {1500, 6500}, {500, 7500},  {2500, 5500}};
    EXPECT_EQ(Destinations(*sim, ids), expected);
}

TEST(Formation, UnitsBeyondTheFreeSlotsShareTheGoal)
{
    ScenarioDef s = WallMap();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{8200, 3500}, {8800, 3500}, {9500, 3500}});
    auto sim = Start(s);
    const std::vector<int32_t> ids = UnitIds(*sim);
    ASSERT_EQ(Move(*sim, "p-1", ids, {8500, 3500}), RejectReason::None);
    sim->Step();

    // The pocket has room for one more slot, one metre east.
    const std::multiset<std::pair<int32_t, int32_t>> expected = {{8500, 3500}, {8500, 3500}, {9500, 3500}};
    EXPECT_EQ(Destinations(*sim, ids), expected);
}

// =================================================================================================
// Snapping a goal onto walkable ground
// =================================================================================================

struct SnapCase
{
    const char* Name;
    LogicalPoint Goal;
    RejectReason Reason;
    LogicalPoint Snapped;
};

class SnapToWalkable : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P(SnapToWalkable, AimsAtTheNearestLandCentreWithinTwoMetres)
{
    // Water from column 5 to 14; land on both sides.
    ScenarioDef s = Fixtures::FromPicture({
        "P....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
        ".....~~~~~~~~~~.....",
    });
    AddUnits(s, Side::Player, EntityType::Skimmer, {{1500, 5500}});
    auto sim = Start(s);
    const SnapCase& c = GetParam();
    ASSERT_EQ(Move(*sim, "p-1", {2}, c.Goal), RejectReason::None);
    sim->Step();

    const std::vector<SimEvent> rejected = EventsOf(*sim, SimEventType::CommandRejected);
    EntityView v;
    ASSERT_TRUE(sim->TryGetEntity(2, v));
    if (c.Reason != RejectReason::None)
    {
        ASSERT_EQ(rejected.size(), 1u);
        EXPECT_EQ(rejected[0].Reason, c.Reason);
        EXPECT_EQ(v.Order, OrderKind::Idle);
        return;
    }
    EXPECT_TRUE(rejected.empty());
    EXPECT_EQ(v.OrderDestination, c.Snapped);
    EXPECT_EQ(Waypoints(*sim, 2).back(), c.Snapped);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, SnapToWalkable,
    ::testing::Values(SnapCase{"OnLandUnchanged", {3210, 4321}, RejectReason::None, {3210, 4321}},
                      SnapCase{"WaterNearTheShore", {6200, 5500}, RejectReason::None, {4500, 5500}},
                      // Equally far from two land centres: the lower cell index wins.
                      SnapCase{"TieTakesLowerCell", {5500, 5000}, RejectReason::None, {4500, 4500}},
                      SnapCase{"WaterTooFarOut", {7200, 5500}, RejectReason::Unreachable, {}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.Name); });

// =================================================================================================
// The path request queue
// =================================================================================================

TEST(PathRequests, AReplacedOrderKeepsOneRequestServedForTheNewOrder)
{
    ScenarioDef s = OpenMap(24, 24);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}});
    auto sim = Start(s);
    // Both execute in the same tick, p-1 first (sequence order); the request made for p-1 is
    // still waiting when p-2 replaces the order.
    ASSERT_EQ(Move(*sim, "p-1", {2}, {12500, 2500}, Issuer::Player, 1), RejectReason::None);
    ASSERT_EQ(Move(*sim, "p-2", {2}, {2500, 12500}, Issuer::Player, 2), RejectReason::None);
    sim->Step();

    EXPECT_EQ(sim->FullPlansTotal(), 1);
    EXPECT_EQ(sim->PathRequestsWaiting(), 0);
    EntityView v;
    ASSERT_TRUE(sim->TryGetEntity(2, v));
    EXPECT_EQ(v.OrderCommandId, std::optional<std::string>("p-2"));
    EXPECT_EQ(Waypoints(*sim, 2), std::vector<LogicalPoint>{LogicalPoint(2500, 12500)});
}

// Twelve player units and one opponent unit, each under its own command, so that no two share a
// path.
std::unique_ptr<Simulation> ThirteenSeparateMovers()
{
    ScenarioDef s = Fixtures::FromPicture({
        "P.......................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "....................O...",
        "........................",
        "........................",
    });
    for (int32_t i = 0; i < 12; ++i)
    {
        AddUnits(s, Side::Player, EntityType::Skimmer, {{4500 + 1000 * i, 5500}});
    }
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{4500, 9500}});
    return Start(s, "r2");
}

TEST(PathRequests, WithoutABudgetTwelveAreServedPerTickAndDroppedRequestsDoNotCount)
{
    auto sim = ThirteenSeparateMovers();
    const std::vector<int32_t> mine = UnitIds(*sim, Side::Player);
    const std::vector<int32_t> theirs = UnitIds(*sim, Side::Opponent);
    ASSERT_EQ(mine.size(), 12u);
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(Move(*sim, "o-1", theirs, {4500, 12500}, Issuer::Opponent), RejectReason::None);
    for (size_t i = 0; i < mine.size(); ++i)
    {
        ASSERT_EQ(Move(*sim, "p-" + std::to_string(i), {mine[i]},
                       {4500 + 1000 * static_cast<int32_t>(i), 1500}, Issuer::Player,
                       static_cast<int32_t>(i)),
                  RejectReason::None);
    }
    sim->Step();
    // The opponent's command ran after the player's, so its request is the one left waiting.
    EXPECT_EQ(sim->FullPlansTotal(), 12);
    EXPECT_EQ(sim->PathRequestsWaiting(), 1);
    EXPECT_TRUE(Waypoints(*sim, theirs[0]).empty());
    // Without a budget the per-tick figures are not kept.
    EXPECT_EQ(sim->PathRequestsServedLastTick(), 0);
    EXPECT_EQ(sim->PathNodesTotal(), 0);

    // The waiting unit's order is dropped, then twelve new requests queue up behind it: the
    // dropped one is skipped without using up one of the twelve.
    EntityOf(*sim, theirs[0]).Order = OrderKind::Idle;
    for (size_t i = 0; i < mine.size(); ++i)
    {
        ASSERT_EQ(Move(*sim, "p-again-" + std::to_string(i), {mine[i]},
                       {4500 + 1000 * static_cast<int32_t>(i), 10500}, Issuer::Player,
                       static_cast<int32_t>(i)),
                  RejectReason::None);
    }
    sim->Step();
    EXPECT_EQ(sim->FullPlansTotal(), 24);
    EXPECT_EQ(sim->PathRequestsWaiting(), 0);
}

// An 80 x 80 field split by a cliff wall open only at its far end: the plan around it expands
// about 3000 cells.
ScenarioDef LongDetourMap()
{
    ScenarioDef s = Fixtures::OpenField(80, 80);
    for (int32_t z = 0; z < 78; ++z)
    {
        Fixtures::SetTerrain(s, 40, z, TerrainKind::Cliff);
    }
    s.Player->CoreCell = GridCell{0, 0};
    s.Relay = LogicalPoint(10500, 10500);
    return s;
}

TEST(PathRequests, WithABudgetTheRequestThatCrossesItCompletesAndTheNextWaits)
{
    ScenarioDef s = LongDetourMap();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{30500, 2500}, {30500, 5500}});
    auto sim = Start(s, "v3");
    ASSERT_EQ(Move(*sim, "p-1", {2}, {50500, 2500}, Issuer::Player, 1), RejectReason::None);
    ASSERT_EQ(Move(*sim, "p-2", {3}, {50500, 5500}, Issuer::Player, 2), RejectReason::None);
    sim->Step();

    ASSERT_GT(sim->PathNodesLastTick(), sim->Rules().PathNodeBudgetPerTick());
    EXPECT_EQ(sim->PathRequestsServedLastTick(), 1);
    EXPECT_EQ(sim->FullPlansLastTick(), 1);
    EXPECT_EQ(sim->PathRequestsWaiting(), 1);
    EXPECT_FALSE(Waypoints(*sim, 2).empty());
    EXPECT_TRUE(Waypoints(*sim, 3).empty());
    const int64_t firstNodes = sim->PathNodesTotal();
    EXPECT_EQ(firstNodes, sim->PathNodesLastTick());

    // The waiting request keeps its place and is served next tick, however costly.
    sim->Step();
    EXPECT_EQ(sim->PathRequestsServedLastTick(), 1);
    EXPECT_EQ(sim->PathRequestsWaiting(), 0);
    EXPECT_FALSE(Waypoints(*sim, 3).empty());
    EXPECT_EQ(sim->PathNodesTotal(), firstNodes + sim->PathNodesLastTick());

    // A tick with nothing to serve reports nothing.
    sim->Step();
    EXPECT_EQ(sim->PathRequestsServedLastTick(), 0);
    EXPECT_EQ(sim->PathNodesLastTick(), 0);
}

TEST(PathRequests, CheapRequestsShareOneTickUnderTheBudget)
{
    ScenarioDef s = OpenMap(24, 24);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}, {2500, 6500}, {2500, 10500}});
    auto sim = Start(s, "v3");
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(Move(*sim, "p-" + std::to_string(i), {2 + i}, {12500, 2500 + 4000 * i}, Issuer::Player, i),
                  RejectReason::None);
    }
    sim->Step();
    EXPECT_EQ(sim->PathRequestsServedLastTick(), 3);
    EXPECT_EQ(sim->FullPlansLastTick(), 3);
    EXPECT_EQ(sim->PathRequestsWaiting(), 0);
}

// =================================================================================================
// Shared group paths
// =================================================================================================

TEST(GroupPaths, ASecondUnitThatSeesItsSlotJoinsWithoutASearch)
{
    ScenarioDef s = OpenMap(24, 24);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}, {2500, 4500}});
    auto sim = Start(s, "v3");
    ASSERT_EQ(Move(*sim, "p-1", {2, 3}, {12500, 2500}), RejectReason::None);
    sim->Step();

    EXPECT_EQ(sim->PathRequestsServedLastTick(), 2);
    EXPECT_EQ(sim->FullPlansLastTick(), 1);
    EXPECT_EQ(sim->GroupJoinsLastTick(), 1);
    EXPECT_EQ(sim->LocalJoinsLastTick(), 0);
    // The join searched nothing: all nodes are the first unit's plan.
    EXPECT_EQ(sim->PathNodesLastTick(), sim->PathNodesTotal());
    EntityView second;
    ASSERT_TRUE(sim->TryGetEntity(3, second));
    EXPECT_EQ(Waypoints(*sim, 3), std::vector<LogicalPoint>{second.OrderDestination});
}

TEST(GroupPaths, AreNotSharedUnderR2)
{
    ScenarioDef s = OpenMap(24, 24);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}, {2500, 4500}});
    auto sim = Start(s, "r2");
    ASSERT_EQ(Move(*sim, "p-1", {2, 3}, {12500, 2500}), RejectReason::None);
    sim->Step();
    EXPECT_EQ(sim->FullPlansTotal(), 2);
    EXPECT_EQ(sim->GroupJoinsTotal(), 0);
}

TEST(GroupPaths, AUnitBehindAWallFollowsItsMatesCornerWaypoints)
{
    // A cliff wall at column 7, open only in the last two rows: both units go round its end.
    ScenarioDef s = Fixtures::FromPicture({
        "P......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        "...............R",
        "................",
    });
    AddUnits(s, Side::Player, EntityType::Skimmer, {{4500, 4500}, {3500, 5500}});
    auto sim = Start(s, "v3");
    ASSERT_EQ(Move(*sim, "p-1", {2, 3}, {11500, 2500}), RejectReason::None);
    sim->Step();

    EXPECT_EQ(sim->FullPlansLastTick(), 1);
    EXPECT_EQ(sim->GroupJoinsLastTick(), 1);
    // Unit 2 is nearer the goal, so it planned first; unit 3 shares its waypoints.
    const std::vector<LogicalPoint> mate = Waypoints(*sim, 2);
    const std::vector<LogicalPoint> joined = Waypoints(*sim, 3);
    ASSERT_GE(mate.size(), 2u);
    ASSERT_GE(joined.size(), 2u);
    EntityView second;
    ASSERT_TRUE(sim->TryGetEntity(3, second));
    EXPECT_EQ(joined.back(), second.OrderDestination);
    for (size_t i = 0; i + 1 < joined.size(); ++i)
    {
        EXPECT_NE(std::find(mate.begin(), mate.end(), joined[i]), mate.end()) << "waypoint " << i;
    }

    // Both get round the wall to their slots.
    int32_t completed = 0;
    for (int32_t t = 0; t < 400 && completed < 2; ++t)
    {
        sim->Step();
        completed += static_cast<int32_t>(EventsOf(*sim, SimEventType::OrderCompleted).size());
    }
    EXPECT_EQ(completed, 2);
}

TEST(GroupPaths, AUnitThatSeesNoneOfItsMatesWaypointsPlansAShortWayToTheNextOne)
{
    // As above, and the second unit stands in a nook of cliff open only to the west: it sees
    // neither the goal nor any of its mate's waypoints.
    ScenarioDef s = Fixtures::FromPicture({
        "P......#........",
        ".......#........",
        ".......#........",
        "...#...#........",
        "...#...#........",
        ".###...#........",
        ".......#........",
        ".......#........",
        "...............R",
        "................",
    });
    AddUnits(s, Side::Player, EntityType::Skimmer, {{4500, 4500}, {2500, 4500}});
    auto sim = Start(s, "v3");
    ASSERT_EQ(Move(*sim, "p-1", {2, 3}, {11500, 2500}), RejectReason::None);
    sim->Step();

    EXPECT_EQ(sim->FullPlansLastTick(), 1);
    EXPECT_EQ(sim->GroupJoinsLastTick(), 1);
    EXPECT_EQ(sim->LocalJoinsLastTick(), 1);
    const std::vector<LogicalPoint> mate = Waypoints(*sim, 2);
    const std::vector<LogicalPoint> joined = Waypoints(*sim, 3);
    ASSERT_FALSE(mate.empty());
    // Its own way out of the nook, then the mate's waypoints from the next one on, then its slot.
    const auto shared = std::find(joined.begin(), joined.end(), mate.front());
    ASSERT_NE(shared, joined.end());
    EXPECT_GT(shared - joined.begin(), 0) << "a prefix leads out of the nook";
    for (auto it = joined.begin(); it != shared; ++it)
    {
        EXPECT_EQ(std::find(mate.begin(), mate.end(), *it), mate.end());
    }
    for (auto it = shared; it + 1 != joined.end(); ++it)
    {
        EXPECT_EQ(*it, mate[static_cast<size_t>(it - shared)]);
    }
    EntityView second;
    ASSERT_TRUE(sim->TryGetEntity(3, second));
    EXPECT_EQ(joined.back(), second.OrderDestination);
}

// =================================================================================================
// Footprint changes
// =================================================================================================

TEST(FootprintChanges, ARemovedStructureMakesEveryPathFollowerReplan)
{
    ScenarioDef s = OpenMap(24, 24);
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{10, 10}});
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}, {2500, 6500}, {2500, 18500}});
    auto sim = Start(s);
    // Units 2 and 3 walk; unit 4 stays idle.
    ASSERT_EQ(Move(*sim, "p-1", {2}, {20500, 2500}, Issuer::Player, 1), RejectReason::None);
    ASSERT_EQ(Move(*sim, "p-2", {3}, {20500, 6500}, Issuer::Player, 2), RejectReason::None);
    sim->Step();
    ASSERT_EQ(sim->FullPlansTotal(), 2);

    int32_t foundry = 0;
    for (const auto& e : sim->Entities())
    {
        if (e->Type == EntityType::Foundry)
        {
            foundry = e->Id;
        }
    }
    ASSERT_NE(foundry, 0);
    EntityOf(*sim, foundry).HealthMilli = 0;
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, SimEventType::EntityDestroyed).size(), 1u);
    EXPECT_EQ(sim->PathRequestsWaiting(), 2);
    sim->Step();
    EXPECT_EQ(sim->FullPlansTotal(), 4);
    EXPECT_EQ(sim->PathRequestsWaiting(), 0);
}

TEST(FootprintChanges, ANewStructureReplansOnlyTheUnitsWhosePathCrossesIt)
{
    ScenarioDef s = OpenMap(24, 24);
    s.Deposits->push_back(GridCell{18, 18});
    AddUnits(s, Side::Player, EntityType::Skimmer, {{18500, 12500}, {14500, 12500}});
    auto sim = Start(s);
    // Unit 2 walks straight through the deposit's cells, unit 3 well clear of them.
    ASSERT_EQ(Move(*sim, "p-1", {2}, {18500, 23500}, Issuer::Player, 1), RejectReason::None);
    ASSERT_EQ(Move(*sim, "p-2", {3}, {14500, 23500}, Issuer::Player, 2), RejectReason::None);
    sim->Step();
    ASSERT_EQ(sim->FullPlansTotal(), 2);

    const int32_t version = sim->NavigationVersion();
    ASSERT_EQ(sim->Submit(GameCommand::Build("p-3", Issuer::Player, 0, sim->Tick(), EntityType::Extractor,
                                             GridCell{18, 18})),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, SimEventType::StructurePlaced).size(), 1u);
    ASSERT_GT(sim->NavigationVersion(), version);
    EXPECT_EQ(sim->FullPlansTotal(), 3) << "only the crossing unit plans again";
    EXPECT_GT(Waypoints(*sim, 2).size(), 1u) << "its new path goes round the footprint";
    // The other keeps its path, now stamped with the new version, so it never asks again.
    sim->Step();
    EXPECT_EQ(sim->FullPlansTotal(), 3);
    EXPECT_EQ(Waypoints(*sim, 3), std::vector<LogicalPoint>{LogicalPoint(14500, 23500)});
}

} // namespace
} // namespace Duskvane
