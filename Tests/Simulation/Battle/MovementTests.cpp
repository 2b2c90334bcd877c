// Locomotion, separation and the stuck watchdog: units walking waypoints, sliding along walls,
// keeping apart, attackers closing in, and the watchdog giving up.

#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/IntMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace MovementFixtures;

// An open field with the player's Core in the far corner.
ScenarioDef OpenMap(int32_t width, int32_t depth, int32_t cellMm = 1000)
{
    ScenarioDef s = Fixtures::OpenField(width, depth, cellMm);
    s.Player->CoreCell = GridCell{width - 3, depth - 3};
    return s;
}

// =================================================================================================
// A group crossing water by a bridge
// =================================================================================================

// Water from column 8 to 11 with a two-cell bridge in rows 5 and 6.
ScenarioDef BridgeCrossing()
{
    return Fixtures::FromPicture({
        "P.......~~~~..........R.",
        "........~~~~............",
        "........~~~~............",
        "........~~~~............",
        "........~~~~............",
        "........====............",
        "........====............",
        "........~~~~............",
        "........~~~~............",
        "........~~~~............",
        "........~~~~............",
        "........~~~~............",
    });
}

struct CrossingResult
{
    std::map<int32_t, LogicalPoint> Slots;
    std::map<int32_t, LogicalPoint> CompletedAt;
    std::map<int32_t, LogicalPoint> FinalPositions;
    int32_t Ticks = 0;
    int64_t FullPlans = 0;
    int64_t GroupJoins = 0;
};

CrossingResult CrossTheBridge(const char* ruleset)
{
    ScenarioDef s = BridgeCrossing();
    AddUnits(s, Side::Player, EntityType::Skimmer,
             {{2500, 6500},
              {3500, 6500},
              {4500, 6500},
              {2500, 7500},
              {3500, 7500},
              {4500, 7500},
              {2500, 8500},
              {3500, 8500},
              {4500, 8500},
              {2500, 9500}});
    auto sim = Start(s, ruleset);
    std::vector<int32_t> ids;
    for (int32_t id = 2; id <= 11; ++id)
    {
        ids.push_back(id);
    }
    CrossingResult result;
    EXPECT_EQ(Move(*sim, "p-1", ids, {17500, 5500}), RejectReason::None);
    sim->Step();
    for (const int32_t id : ids)
    {
        EntityView v;
        EXPECT_TRUE(sim->TryGetEntity(id, v));
        result.Slots[id] = v.OrderDestination;
    }
    for (int32_t t = 1; t < 600 && result.CompletedAt.size() < ids.size(); ++t)
    {
        sim->Step();
        for (const SimEvent& e : EventsOf(*sim, SimEventType::OrderCompleted))
        {
            result.CompletedAt[e.EntityId] = e.Position;
        }
        result.Ticks = t + 1;
    }
    StepTicks(*sim, 40); // let the crowd settle
    for (const int32_t id : ids)
    {
        EntityView v;
        EXPECT_TRUE(sim->TryGetEntity(id, v));
        EXPECT_EQ(v.Order, OrderKind::Idle) << "unit " << id;
        result.FinalPositions[id] = v.Position;
    }
    result.FullPlans = sim->FullPlansTotal();
    result.GroupJoins = sim->GroupJoinsTotal();
    return result;
}

class GroupCrossing : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GroupCrossing, BringsEveryUnitOverTheBridgeToItsSlot)
{
    const CrossingResult run = CrossTheBridge(GetParam());
    ASSERT_EQ(run.CompletedAt.size(), run.Slots.size()) << "after " << run.Ticks << " ticks";
    // About 17 m at 120 mm a tick, with the bridge as a bottleneck.
    EXPECT_LT(run.Ticks, 300);
    for (const auto& [id, slot] : run.Slots)
    {
        EXPECT_GE(slot.X, 12000) << "unit " << id << " slot lies on the far bank";
        EXPECT_EQ(run.CompletedAt.at(id), slot) << "unit " << id;
        // Later arrivals walking through may nudge an arrived unit, never far.
        EXPECT_LE(run.FinalPositions.at(id).DistanceSquared(slot), 1500 * 1500) << "unit " << id;
    }
    // Settled, no two units overlap (Skimmers are 400 mm in radius) by more than the few
    // millimetres that whole-millimetre pushes leave.
    for (const auto& [a, pa] : run.FinalPositions)
    {
        for (const auto& [b, pb] : run.FinalPositions)
        {
            if (a < b)
            {
                EXPECT_GE(pa.DistanceSquared(pb), 795 * 795) << "units " << a << " and " << b;
            }
        }
    }

    // The same battle again gives the same result.
    const CrossingResult again = CrossTheBridge(GetParam());
    EXPECT_EQ(again.FinalPositions, run.FinalPositions);
    EXPECT_EQ(again.Ticks, run.Ticks);
}

TEST(GroupCrossingPaths, V3SharesOnePlanR2PlansEachUnit)
{
    const CrossingResult v3 = CrossTheBridge("v3");
    EXPECT_EQ(v3.FullPlans, 1);
    EXPECT_EQ(v3.GroupJoins, 9);
    const CrossingResult r2 = CrossTheBridge("r2");
    EXPECT_EQ(r2.FullPlans, 10);
    EXPECT_EQ(r2.GroupJoins, 0);
}

INSTANTIATE_TEST_SUITE_P(RuleSets, GroupCrossing, ::testing::Values("r2", "v3"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param) == "r2" ? std::string("R2") : std::string("V3"); });

// =================================================================================================
// Walking a path
// =================================================================================================

TEST(Walking, LeftoverBudgetCarriesPastAWaypoint)
{
    ScenarioDef s = OpenMap(16, 16);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{5000, 5000}});
    auto sim = Start(s);
    Entity& unit = EntityOf(*sim, 2);
    ASSERT_EQ(unit.SpeedMmPerTick, 120);
    // 50 mm to the first waypoint, then 70 mm on towards the second, all in one tick.
    LayPath(*sim, unit, {{5050, 5000}, {5050, 6000}, {5050, 9000}});
    sim->Step();

    EXPECT_EQ(unit.Position, LogicalPoint(5050, 5070));
    EXPECT_EQ(unit.PathIndex, 1);
    EXPECT_EQ(unit.Facing, IntMath::Atan2MilliRad(1000, 0));

    // A fast unit passes several waypoints in one tick.
    unit.SpeedMmPerTick = 4000;
    sim->Step();
    EXPECT_EQ(unit.Position, LogicalPoint(5050, 9000));
    EXPECT_EQ(EventsOf(*sim, SimEventType::OrderCompleted).size(), 1u);
}

struct LegCase
{
    const char* Name;
    LogicalPoint From;
    LogicalPoint To;
    int32_t Speed;
    LogicalPoint Expected;
};

class LegPoints : public ::testing::TestWithParam<LegCase>
{
};

// 500 mm cells. The legs run (-3000, -4000) or mirrored, 5000 mm long, so one tick's point is
// a fraction of the way in whole millimetres.
TEST_P(LegPoints, TruncatedPointsStayInTheCellOfTheExactPoint)
{
    const LegCase& c = GetParam();
    ScenarioDef s = OpenMap(16, 12, 500);
    AddUnits(s, Side::Player, EntityType::Skimmer, {c.From});
    auto sim = Start(s);
    Entity& unit = EntityOf(*sim, 2);
    unit.SpeedMmPerTick = c.Speed;
    LayPath(*sim, unit, {c.To});
    sim->Step();
    EXPECT_EQ(unit.Position, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegPoints,
    ::testing::Values(
        // Exact X 2999.4: truncation gives 3000, the low edge of the next cell; one below it.
        LegCase{"MinusXBelowABoundary", {3600, 4100}, {600, 100}, 1001, {2999, 3300}},
        LegCase{"MinusZBelowABoundary", {4100, 3600}, {100, 600}, 1001, {3300, 2999}},
        // Exact division: the point is on the boundary itself.
        LegCase{"MinusXExactlyOnABoundary", {3600, 4100}, {600, 100}, 1000, {3000, 3300}},
        // Towards +X truncation already keeps the point in its own cell.
        LegCase{"PlusXUpToABoundary", {2400, 100}, {5400, 4100}, 1001, {3000, 900}}),
    [](const ::testing::TestParamInfo<LegCase>& info) { return std::string(info.param.Name); });

struct SlideCase
{
    const char* Name;
    LogicalPoint From;
    std::vector<GridCell> Cliffs;
    LogicalPoint Expected;
};

class Slides : public ::testing::TestWithParam<SlideCase>
{
};

TEST_P(Slides, ARefusedStepSlidesAlongAFreeAxisOrStays)
{
    const SlideCase& c = GetParam();
    ScenarioDef s = OpenMap(16, 16);
    for (const GridCell cell : c.Cliffs)
    {
        Fixtures::SetTerrain(s, cell.X, cell.Z, TerrainKind::Cliff);
    }
    AddUnits(s, Side::Player, EntityType::Skimmer, {c.From});
    auto sim = Start(s);
    Entity& unit = EntityOf(*sim, 2);
    // Diagonally towards +X +Z: 120 mm is 84 mm along each axis.
    LayPath(*sim, unit, {{c.From.X + 1000, c.From.Z + 1000}});
    sim->Step();
    EXPECT_EQ(unit.Position, c.Expected);
    EXPECT_EQ(unit.Facing, IntMath::Atan2MilliRad(1000, 1000)) << "facing turns even when the step fails";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Slides,
    ::testing::Values(SlideCase{"Open", {2500, 2950}, {}, {2584, 3034}},
                      SlideCase{"AlongX", {2500, 2950}, {{2, 3}}, {2584, 2950}},
                      SlideCase{"AlongZ", {2950, 2500}, {{3, 2}}, {2950, 2584}},
                      SlideCase{"Boxed", {2950, 2950}, {{3, 3}, {3, 2}, {2, 3}}, {2950, 2950}}),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.Name); });

TEST(Walking, AUnitInsideAFootprintStepsOutOfIt)
{
    ScenarioDef s = Fixtures::FromPicture({
        "P...........",
        "............",
        "............",
        "............",
        "...........R",
        "............",
    });
    AddUnits(s, Side::Player, EntityType::Skimmer, {{6500, 4500}});
    auto sim = Start(s);
    // The Core covers cells (0..2, 0..2); put the unit in its east column.
    Entity& unit = EntityOf(*sim, 2);
    unit.Position = LogicalPoint(2900, 1500);
    ASSERT_FALSE(sim->IsCellWalkable(GridCell{2, 1}));
    ASSERT_EQ(Move(*sim, "p-1", {2}, {8500, 1500}), RejectReason::None);

    bool completed = false;
    for (int32_t t = 0; t < 100 && !completed; ++t)
    {
        sim->Step();
        completed = !EventsOf(*sim, SimEventType::OrderCompleted).empty();
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(unit.Position, LogicalPoint(8500, 1500));
}

TEST(Walking, AMoveToTheUnitsOwnPointCompletesWhenItsEmptyPathIsServed)
{
    ScenarioDef s = OpenMap(16, 16);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{5500, 5500}});
    auto sim = Start(s);
    ASSERT_EQ(Move(*sim, "p-1", {2}, {5500, 5500}), RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> completed = EventsOf(*sim, SimEventType::OrderCompleted);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].Tick, 0);
    EXPECT_EQ(completed[0].EntityId, 2);
    EXPECT_EQ(completed[0].Position, LogicalPoint(5500, 5500));
    EXPECT_EQ(completed[0].CommandId, std::optional<std::string>("p-1"));
    EXPECT_EQ(EntityOf(*sim, 2).Order, OrderKind::Idle);
}

// =================================================================================================
// Separation
// =================================================================================================

TEST(Separation, UnitsOnOnePointPartAlongTheirIdSumDirectionAtMostSixtyMm)
{
    ScenarioDef s = OpenMap(16, 16);
    // Ids 2 and 3 (sum 5: direction (-707, -707)); ids 4 and 5 (sum 9, so 1: (707, 707)).
    AddUnits(s, Side::Player, EntityType::Skimmer, {{5000, 5000}, {5000, 5000}, {9000, 9000}, {9000, 9000}});
    auto sim = Start(s);
    sim->Step();
    // Each has half the 800 mm overlap: 282 mm per axis, capped to a 60 mm push.
    EXPECT_EQ(EntityOf(*sim, 2).Position, LogicalPoint(5042, 5042));
    EXPECT_EQ(EntityOf(*sim, 3).Position, LogicalPoint(4958, 4958));
    EXPECT_EQ(EntityOf(*sim, 4).Position, LogicalPoint(8958, 8958));
    EXPECT_EQ(EntityOf(*sim, 5).Position, LogicalPoint(9042, 9042));
}

TEST(Separation, AnIdleUnitOnAMoversWayTakesTheWholePush)
{
    for (const bool moverFirst : {true, false})
    {
        ScenarioDef s = OpenMap(16, 16);
        AddUnits(s, Side::Player, EntityType::Skimmer, {{5000, 5000}, {5300, 5000}});
        auto sim = Start(s);
        Entity& mover = EntityOf(*sim, moverFirst ? 2 : 3);
        Entity& idle = EntityOf(*sim, moverFirst ? 3 : 2);
        // The mover is held in place so that only the push moves anything.
        mover.SpeedMmPerTick = 0;
        LayPath(*sim, mover, {{mover.Position.X, 12000}});
        const LogicalPoint moverAt = mover.Position;
        const LogicalPoint idleAt = idle.Position;
        sim->Step();
        EXPECT_EQ(mover.Position, moverAt) << "mover first: " << moverFirst;
        // 500 mm of overlap, capped to 60, straight away from the mover.
        const int32_t away = idleAt.X > moverAt.X ? 60 : -60;
        EXPECT_EQ(idle.Position, LogicalPoint(idleAt.X + away, idleAt.Z)) << "mover first: " << moverFirst;
    }
}

TEST(Separation, NeverPushesAUnitBackAgainstItsNextWaypoint)
{
    ScenarioDef s = OpenMap(24, 16);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{5000, 5000}, {5400, 5300}});
    auto sim = Start(s);
    Entity& behind = EntityOf(*sim, 2);
    Entity& ahead = EntityOf(*sim, 3);
    behind.SpeedMmPerTick = 0;
    ahead.SpeedMmPerTick = 0;
    LayPath(*sim, behind, {{20000, 5000}});
    LayPath(*sim, ahead, {{20000, 5300}});
    sim->Step();
    // Both follow paths, so each takes a quarter of the 300 mm overlap: (-60, -45) and (60, 45).
    // The one behind loses the part of its push that points back from its waypoint (all of X)
    // and keeps the sideways part; the one ahead is capped to 60 mm: (48, 36).
    EXPECT_EQ(behind.Position, LogicalPoint(5000, 4955));
    EXPECT_EQ(ahead.Position, LogicalPoint(5448, 5336));
}

TEST(Separation, APushStopsAtTheMapEdgeAndAtBlockedCells)
{
    ScenarioDef s = OpenMap(16, 16);
    Fixtures::SetTerrain(s, 5, 4, TerrainKind::Cliff);
    // A pair on the map's west edge (pushed along -X and +X), and a pair whose push would carry
    // one unit into the cliff cell at (5, 4).
    AddUnits(s, Side::Player, EntityType::Skimmer, {{10, 9000}, {300, 9000}, {5500, 5010}, {5500, 5300}});
    auto sim = Start(s);
    sim->Step();
    EXPECT_EQ(EntityOf(*sim, 2).Position, LogicalPoint(0, 9000));
    EXPECT_EQ(EntityOf(*sim, 3).Position, LogicalPoint(360, 9000));
    EXPECT_EQ(EntityOf(*sim, 4).Position, LogicalPoint(5500, 5010));
    EXPECT_EQ(EntityOf(*sim, 5).Position, LogicalPoint(5500, 5360));
}

// =================================================================================================
// The stuck watchdog
// =================================================================================================

TEST(Watchdog, AStandingUnitIsReplannedSixTimesThenGoesIdleOnItsSeventhStall)
{
    ScenarioDef s = OpenMap(16, 16);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}});
    auto sim = Start(s);
    Entity& unit = EntityOf(*sim, 2);
    unit.SpeedMmPerTick = 0;
    ASSERT_EQ(Move(*sim, "p-1", {2}, {9500, 2500}), RejectReason::None);

    // The path is served at tick 0; each stall takes 10 more ticks without progress, and each new
    // path resets the tracking, so the stalls fall at ticks 10, 21, 32, 43, 54, 65 and 76.
    std::vector<int32_t> replannedAt;
    int64_t plans = 0;
    bool anyCompleted = false;
    for (int32_t t = 0; t <= 76; ++t)
    {
        ASSERT_EQ(unit.Order, t == 0 ? OrderKind::Idle : OrderKind::Move) << "before tick " << t;
        sim->Step();
        anyCompleted = anyCompleted || !EventsOf(*sim, SimEventType::OrderCompleted).empty();
        if (sim->FullPlansTotal() != plans)
        {
            plans = sim->FullPlansTotal();
            replannedAt.push_back(t);
        }
    }
    EXPECT_EQ(replannedAt, (std::vector<int32_t>{0, 11, 22, 33, 44, 55, 66}));
    EXPECT_EQ(unit.Order, OrderKind::Idle);
    EXPECT_EQ(unit.RepathCount, 0);
    EXPECT_FALSE(anyCompleted) << "giving up is not a completion";
    EXPECT_EQ(unit.Position, LogicalPoint(2500, 2500));
}

TEST(Watchdog, ProgressTowardsTheWaypointKeepsTheUnitGoing)
{
    ScenarioDef s = OpenMap(16, 16);
    AddUnits(s, Side::Player, EntityType::Skimmer, {{2500, 2500}});
    auto sim = Start(s);
    Entity& unit = EntityOf(*sim, 2);
    unit.SpeedMmPerTick = 5; // slow, but closing in every tick
    ASSERT_EQ(Move(*sim, "p-1", {2}, {9500, 2500}), RejectReason::None);
    StepTicks(*sim, 100);
    EXPECT_EQ(unit.Order, OrderKind::Move);
    EXPECT_EQ(unit.StuckTicks, 0);
    EXPECT_EQ(unit.RepathCount, 0);
    EXPECT_EQ(sim->FullPlansTotal(), 1);
}

// =================================================================================================
// Attackers
// =================================================================================================

ScenarioDef Skirmish()
{
    return Fixtures::FromPicture({
        "P.......................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "....................O..R",
        "........................",
        "........................",
    });
}

TEST(Attackers, StopAndFaceTheirTargetOnceInRangeWithAClearLine)
{
    ScenarioDef s = Skirmish();
    AddUnits(s, Side::Player, EntityType::Skimmer, {{3500, 4500}});
    AddUnits(s, Side::Opponent, EntityType::Skimmer, {{12500, 7500}});
    auto sim = Start(s);
    Entity& attacker = EntityOf(*sim, 2);
    const Entity& target = EntityOf(*sim, 4);
    ASSERT_EQ(target.Side, Side::Opponent);
    ASSERT_EQ(Attack(*sim, "p-1", {2}, 4), RejectReason::None);

    int32_t t = 0;
    for (; t < 200 && attacker.Position.DistanceSquared(target.Position) > 2000LL * 2000; ++t)
    {
        sim->Step();
    }
    ASSERT_LT(t, 200);
    // One more tick: the unit sees it can fire, drops its path and turns to the target.
    sim->Step();
    const LogicalPoint stoppedAt = attacker.Position;
    StepTicks(*sim, 5);
    EXPECT_EQ(attacker.Position, stoppedAt);
    EXPECT_EQ(attacker.Order, OrderKind::Attack);
    EXPECT_TRUE(Waypoints(*sim, 2).empty());
    EXPECT_EQ(attacker.Facing, Simulation::FacingToward(attacker.Position, target.Position));
    EXPECT_LE(attacker.Position.DistanceSquared(target.Position), 2000LL * 2000);
}

TEST(Attackers, ReplanAtTheRetargetTickOnlyWhenTheTargetMovedMoreThanAMetre)
{
    for (const int32_t shift : {1500, 500})
    {
        ScenarioDef s = Skirmish();
        AddUnits(s, Side::Player, EntityType::Skimmer, {{1500, 10500}});
        AddUnits(s, Side::Opponent, EntityType::Skimmer, {{19500, 2500}});
        auto sim = Start(s);
        ASSERT_EQ(Attack(*sim, "p-1", {2}, 4), RejectReason::None);
        sim->Step(); // tick 0: the order, its path, and the next retarget check at tick 10
        ASSERT_EQ(sim->FullPlansTotal(), 1);
        EntityOf(*sim, 4).Position.Z += shift;
        StepTicks(*sim, 10); // ticks 1..10; the check at tick 10 asks for a path
        EXPECT_EQ(sim->FullPlansTotal(), 1) << "shift " << shift;
        sim->Step(); // tick 11 serves it
        EXPECT_EQ(sim->FullPlansTotal(), shift > 1000 ? 2 : 1) << "shift " << shift;
        EXPECT_EQ(EntityOf(*sim, 2).OrderDestination,
                  shift > 1000 ? LogicalPoint(19500, 2500 + shift) : LogicalPoint(19500, 2500))
            << "shift " << shift;
    }
}

} // namespace
} // namespace Duskvane
