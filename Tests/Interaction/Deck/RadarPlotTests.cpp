/*
 * Exercises RadarPlot with metres going in and fractions of the map's width and depth coming out,
 * so a map has to be set before a mark can be added. Static marks come from a scenario or from
 * AddStatic; Gather lists them first and appends what it reads from a simulation view. The view
 * rectangle and the pings use the same map but not the mark list. Pings take their clock from the
 * caller, so the tests drive throttling and expiry by passing times in seconds.
 */
#include "Interaction/Deck/RadarPlot.h"

#include "Interaction/FakeSimulationView.h"
#include "View/MapViewport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::FakeSimulationView;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The two deposits and the relay become static marks 0, 1 and 2, in that order. The scenario stays
// writable so that a test can move the relay and call SetScenario again.
std::shared_ptr<ScenarioDef> Map()
{
    auto s = std::make_shared<ScenarioDef>();
    s->GridWidth = 64; // 32 x 16 m
    s->GridDepth = 32;
    s->CellMm = 500;
    s->Deposits = std::vector<GridCell>{GridCell(4, 6), GridCell(50, 20)};
    s->Relay = LogicalPoint(16000, 8000);
    s->RelayRadiusMm = 1500;
    return s;
}

} // namespace

TEST(RadarPlot, ScenarioMarksDepositsAndTheRelay)
{
    RadarPlot plot;
    auto scenario = Map();
    plot.SetScenario(scenario.get());
    ASSERT_TRUE(plot.HasMap());
    EXPECT_DOUBLE_EQ(32.0, plot.MapWidthM());
    ASSERT_EQ(3, plot.StaticCount());
    const RadarMark field = plot.GetStatic(0);
    EXPECT_EQ(RadarMarkKind::AlloyField, field.Kind);
    EXPECT_FLOAT_EQ(2.5f / 32.0f, field.U); // the centre of cells 4..5 (2.5 m)
    // Cell 6 starts at 3.0 m and the deposit is two cells deep, so its centre is at 3.5 m of the
    // 16 m depth.
    EXPECT_FLOAT_EQ(3.5f / 16.0f, field.V);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, field.SizeU);
    const RadarMark uplink = plot.GetStatic(2);
    EXPECT_EQ(RadarMarkKind::Uplink, uplink.Kind);
    EXPECT_EQ(RadarTeam::Neutral, uplink.Team);
    EXPECT_FLOAT_EQ(0.5f, uplink.U);
    // A radius of 1500 mm is a 3 m diameter, and a V size is divided by the depth, not the width.
    EXPECT_FLOAT_EQ(3.0f / 16.0f, uplink.SizeV);
    plot.SetStaticTeam(2, RadarTeam::Player);
    // Index 3 is one past the last mark: the write is ignored and reading it below gives a mark
    // with entity id 0.
    plot.SetStaticTeam(3, RadarTeam::Opponent);
    EXPECT_EQ(RadarTeam::Player, plot.GetStatic(2).Team);
    EXPECT_EQ(0, plot.GetStatic(3).EntityId);

    scenario->Relay = LogicalPoint(0, 0);
    plot.SetScenario(scenario.get());
    EXPECT_EQ(2, plot.StaticCount()) << "a relay at the origin is none";
    scenario->Relay = LogicalPoint(40000, 10);
    plot.SetScenario(scenario.get());
    EXPECT_EQ(2, plot.StaticCount()) << "nor one off the map";

    EXPECT_EQ(-1, plot.AddStatic(RadarMarkKind::Derrick, NaN, 1, RadarTeam::Neutral, 1));
    for (int i = plot.StaticCount(); i < RadarPlot::StaticCapacity; ++i)
    {
        // A negative size is accepted, and the index returned is the count before the call. Once
        // the capacity is reached the next call returns -1.
        EXPECT_EQ(i, plot.AddStatic(RadarMarkKind::Derrick, 1, 1, RadarTeam::Neutral, -3));
    }
    EXPECT_EQ(-1, plot.AddStatic(RadarMarkKind::Derrick, 1, 1, RadarTeam::Neutral, 1));
    EXPECT_EQ(0.0f, plot.GetStatic(63).SizeU);

    plot.SetScenario(nullptr);
    EXPECT_FALSE(plot.HasMap());
    EXPECT_EQ(0, plot.StaticCount());
    EXPECT_EQ(-1, plot.AddStatic(RadarMarkKind::Derrick, 1, 1, RadarTeam::Neutral, 1));
}

TEST(RadarPlot, GatherListsStaticsStructuresThenUnitsAndCountsDrops)
{
    RadarPlot plot(64);
    auto scenario = Map();
    plot.SetScenario(scenario.get());
    FakeSimulationView sim;
    sim.ScenarioValue = scenario;
    for (int32_t id = 1; id <= 70; ++id)
    {
        EntityView& unit = sim.Add(id, id % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                                   LogicalPoint(1000, 2000));
        // Add returns a reference into the view's vector, which the next Add may invalidate, so
        // the unit is changed at once.
        unit.PreviousPosition = LogicalPoint(0, 0);
    }
    sim.AddStructure(100, Side::Opponent, EntityType::Foundry, GridCell(10, 10), 3);
    sim.AddStructure(101, Side::Player, EntityType::Core, GridCell(20, 10), 0);

    plot.Gather(&sim, 0.5);
    ASSERT_EQ(64, plot.MarkCount());
    // 75 marks compete for 64 places, so 11 are dropped; statics and structures are listed first,
    // so the loss falls on units.
    EXPECT_EQ(3 + 2 + 70 - 64, plot.Dropped());
    EXPECT_EQ(RadarMarkKind::AlloyField, plot.GetMark(0).Kind);
    const RadarMark foundry = plot.GetMark(3);
    EXPECT_EQ(RadarMarkKind::Structure, foundry.Kind);
    EXPECT_EQ(100, foundry.EntityId);
    EXPECT_EQ(RadarTeam::Opponent, foundry.Team);
    EXPECT_FLOAT_EQ(1.5f / 32.0f, foundry.SizeU);
    EXPECT_FLOAT_EQ(0.5f / 32.0f, plot.GetMark(4).SizeU) << "no footprint counts as one cell";
    // The structures were added after the units, yet the first unit follows 3 statics and 2
    // structures.
    const RadarMark unit = plot.GetMark(5);
    EXPECT_EQ(RadarMarkKind::Unit, unit.Kind);
    EXPECT_EQ(1, unit.EntityId);
    EXPECT_FLOAT_EQ(0.5f / 32.0f, unit.U) << "half way from the previous tick";
    EXPECT_EQ(0.0f, unit.SizeU);

    plot.Gather(&sim, 0.0);
    EXPECT_EQ(0.0f, plot.GetMark(5).U);
    // A NaN fraction falls back to the current position: 1000 mm is 1 m of 32.
    plot.Gather(&sim, NaN);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, plot.GetMark(5).U);
    plot.Gather(nullptr, 1.0);
    EXPECT_EQ(3, plot.MarkCount());
    EXPECT_EQ(0, plot.Dropped());
    EXPECT_EQ(0, plot.GetMark(3).EntityId);
}

TEST(RadarPlot, ViewRectangleIsClippedToTheMap)
{
    RadarPlot plot;
    plot.SetMap(32, 16);
    // The Z edges arrive in descending order and are sorted: 4 / 16 gives V0 and 12 / 16 gives V1.
    // The right edge at 40 m is cut to 32 m.
    plot.SetViewRect(24, 12, 40, 4);
    ASSERT_TRUE(plot.HasViewRect());
    EXPECT_FLOAT_EQ(0.75f, plot.ViewU0());
    EXPECT_FLOAT_EQ(0.25f, plot.ViewV0());
    EXPECT_FLOAT_EQ(1.0f, plot.ViewU1());
    EXPECT_FLOAT_EQ(0.75f, plot.ViewV1());
    plot.SetViewRect(40, 0, 50, 10);
    EXPECT_FALSE(plot.HasViewRect());
    EXPECT_EQ(0.0f, plot.ViewU1());

    View::MapViewport viewport(32, 16, 0.3, 0.17, 1.0);
    viewport.SetCentreX(28);
    viewport.SetCentreZ(4);
    plot.SetViewRect(&viewport);
    const double halfW = viewport.VisibleWidth() / 2;
    RadarPlot expected;
    expected.SetMap(32, 16);
    // The expected edges use the centre read back from the viewport, so the check still holds if
    // its setters limit the values they are given.
    expected.SetViewRect(viewport.CentreX() - halfW, viewport.CentreZ() - viewport.VisibleDepth() / 2,
                         viewport.CentreX() + halfW, viewport.CentreZ() + viewport.VisibleDepth() / 2);
    ASSERT_TRUE(plot.HasViewRect());
    EXPECT_FLOAT_EQ(1.0f, plot.ViewU1()) << "the visible area passes the map edge";
    EXPECT_EQ(expected.ViewU1(), plot.ViewU1());
    plot.SetViewRect(static_cast<const View::MapViewport*>(nullptr));
    EXPECT_FALSE(plot.HasViewRect());
}

TEST(RadarPlot, PingsThrottleMergeAndReplaceTheEarliest)
{
    RadarPlot plot;
    plot.SetMap(100, 100);
    EXPECT_TRUE(plot.Ping(10, 10, RadarPingKind::Attack, 1.0));
    EXPECT_FALSE(plot.Ping(15, 10, RadarPingKind::Attack, 1.5)) << "5 m from a live Attack ping";
    EXPECT_TRUE(plot.Ping(17, 10, RadarPingKind::Attack, 1.5)) << "7 m away";
    EXPECT_TRUE(plot.Ping(10, 10, RadarPingKind::Info, 1.5)) << "another kind at the same place";
    EXPECT_FALSE(plot.Ping(60, 60, RadarPingKind::Info, 1.6)) << "within 0.2 s of the last Info ping";
    EXPECT_FALSE(plot.Ping(-1, 10, RadarPingKind::Info, 5));
    EXPECT_FALSE(plot.Ping(10, 101, RadarPingKind::Info, 5));
    EXPECT_FALSE(plot.Ping(10, 10, static_cast<RadarPingKind>(3), 5));
    EXPECT_FALSE(plot.Ping(10, 10, RadarPingKind::Objective, NaN));
    EXPECT_EQ(3, plot.PingCount());
    // Until both Attack pings near it are 2.5 s old the merge rule holds.
    EXPECT_FALSE(plot.Ping(15, 10, RadarPingKind::Attack, 3.6));
    EXPECT_TRUE(plot.Ping(15, 10, RadarPingKind::Attack, 4.1));

    RadarPlot six;
    six.SetMap(100, 100);
    const RadarPingKind kinds[] = {RadarPingKind::Info, RadarPingKind::Attack, RadarPingKind::Objective};
    for (int i = 0; i < 7; ++i)
    {
        // Pings of one kind are 0.6 s and 30 m apart here, so neither the throttle nor the merge
        // rule refuses one, and the seventh has to take an occupied place.
        ASSERT_TRUE(six.Ping(10.0 * i + 5, 50, kinds[i % 3], 0.2 * i)) << i;
    }
    six.Advance(1.45);
    // The seventh replaced the first; the second (born at 0.2 s) has left the visible list.
    ASSERT_EQ(5, six.PingCount());
    // The list follows storage places, not age: the seventh ping, at 65 m, took the first one's
    // place and so comes before the third, at 25 m.
    EXPECT_FLOAT_EQ(0.65f, six.GetPing(0).U);
    EXPECT_FLOAT_EQ(0.25f, six.GetPing(1).U);
    EXPECT_EQ(RadarPingKind::Info, six.GetPing(0).Kind);
}

TEST(RadarPlot, AdvanceShowsPingsForTheirLifeAndKeepsThemForTheMergeRule)
{
    RadarPlot plot;
    plot.SetMap(100, 100);
    ASSERT_TRUE(plot.Ping(50, 25, RadarPingKind::Objective, 10.0));
    ASSERT_EQ(1, plot.PingCount());
    EXPECT_EQ(0.0f, plot.GetPing(0).Alpha) << "invisible at birth";
    EXPECT_FLOAT_EQ(0.25f, plot.GetPing(0).V);
    plot.Advance(10.06);
    // 0.06 s of a 1.2 s life is 0.05. The alpha below equals 1 - (3 x 0.05^2 - 2 x 0.05^3).
    EXPECT_NEAR(0.05, plot.GetPing(0).Age01, 1e-6);
    EXPECT_NEAR(0.99275, plot.GetPing(0).Alpha, 1e-5);
    EXPECT_NEAR(0.0542, plot.GetPing(0).Radius, 1e-4);
    plot.Advance(NaN);
    EXPECT_EQ(1, plot.PingCount());
    plot.Advance(11.25);
    EXPECT_EQ(0, plot.PingCount());
    EXPECT_FALSE(plot.Ping(52, 25, RadarPingKind::Objective, 12.0)) << "still live for merging";
    // At exactly 2.5 s the old ping no longer merges, though it left the visible list long before.
    EXPECT_TRUE(plot.Ping(52, 25, RadarPingKind::Objective, 12.5));
    EXPECT_EQ(0.0f, plot.GetPing(5).U);

    // A new map forgets every ping and the throttle.
    plot.SetMap(100, 100);
    EXPECT_EQ(0, plot.PingCount());
    EXPECT_TRUE(plot.Ping(52, 25, RadarPingKind::Objective, 12.5));
}
