/*
 * Checks how bridges are found in a drawn terrain and when a building footprint would cut off the
 * last way across one. The crossing tests build a NavGrid and a BridgeMap from the same scenario
 * and pass the grid into each query. Bridge numbers, bounds and banks come from the terrain, while
 * structures live in the grid, so Occupy and Release change later answers without rebuilding the
 * map. A crossing must join two banks around the bridge, and one that is already closed cannot be
 * sealed again.
 */
#include "Simulation/Navigation/BridgeMap.h"

#include "Contracts/Errors.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"
#include "Simulation/Navigation/NavGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Duskvane
{
namespace
{

// A river (x 12..17) across a 30 x 9 map, with land either side reaching well past the window
// (the bridge's columns +- 6 = x 6..23).
const ScenarioDef OneLane = Fixtures::FromPicture({
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............======............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
});

// The same river with a bridge three cells wide (rows 3..5).
const ScenarioDef ThreeWide = Fixtures::FromPicture({
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............======............",
    "............======............",
    "............======............",
    "............~~~~~~............",
    "............~~~~~~............",
    "............~~~~~~............",
});

// Builds both from one scenario, so a cell index taken from Grid fits Map. Map is null when the
// terrain has no bridge. A new Fixture per case keeps one case's occupancy out of the next.
struct Fixture
{
    explicit Fixture(const ScenarioDef& s) : Grid(s), Map(BridgeMap::Build(s)) {}
    NavGrid Grid;
    std::unique_ptr<BridgeMap> Map;
};

TEST(BridgeMapTest, MapWithoutBridgesHasNoBridgeMap)
{
    EXPECT_EQ(BridgeMap::Build(Fixtures::FromPicture({"..~~..", "..~~..", "..~~..", "..~~.."})), nullptr);
    // FromPicture throws on an empty picture, so the map with no cells has to come from OpenField.
    ScenarioDef noCells = Fixtures::OpenField(0, 0);
    EXPECT_EQ(BridgeMap::Build(noCells), nullptr);
}

TEST(BridgeMapTest, OneLaneBridgeHasTwoBanksBoundsAndExits)
{
    Fixture f(OneLane);
    ASSERT_NE(f.Map, nullptr);
    EXPECT_EQ(f.Map->Count(), 1);
    EXPECT_EQ(f.Map->BankCount(0), 2);
    EXPECT_TRUE(f.Map->LandsBeyondWindow(0));
    int32_t x0 = -1, z0 = -1, x1 = -1, z1 = -1;
    f.Map->Bounds(0, x0, z0, x1, z1);
    // Both corners are inclusive: six columns give 12..17, and a single row gives 4 for z0 and z1
    // alike.
    EXPECT_EQ(x0, 12);
    EXPECT_EQ(z0, 4);
    EXPECT_EQ(x1, 17);
    EXPECT_EQ(z1, 4);
    EXPECT_EQ(f.Map->BridgeAt(f.Grid.IndexOf(14, 4)), 0);
    // (14,3) is water and (11,4) is the land cell touching the bridge; neither is a bridge cell,
    // so both answer -1.
    EXPECT_EQ(f.Map->BridgeAt(f.Grid.IndexOf(14, 3)), -1);
    EXPECT_EQ(f.Map->BridgeAt(f.Grid.IndexOf(11, 4)), -1);
    // The rectangle's low corner (1,1) lies past its high corner (0,0), so it covers no cell and
    // the question is about the grid as it stands.
    EXPECT_TRUE(f.Map->IsCrossable(f.Grid, 0, 1, 1, 0, 0));
}

TEST(BridgeMapTest, FootprintSealsOnlyTheLastLane)
{
    struct Case
    {
        const char* Name;
        const ScenarioDef* Scenario;
        // Lowest cell and side length of a square footprint: 10, 3, 2 covers x 10..11, rows 3..4.
        int32_t Fx, Fz, Size;
        bool Seals;
    };
    // On OneLane, the footprint at (10,3) of size 2 takes (11,4), the land cell in front of the
    // only lane. On ThreeWide the same footprint leaves (11,5) open to row 5, while size 3 from
    // (9,3) covers x 9..11, rows 3..5, and closes all three.
    const Case cases[] = {
        {"covers the only bank cell beside the bridge", &OneLane, 10, 3, 2, true},
        {"stands on the bridge itself", &OneLane, 13, 3, 2, true},
        {"on the far bank's approach", &OneLane, 18, 4, 2, true},
        {"inside the window but off the lane", &OneLane, 7, 0, 2, false},
        {"outside the window", &OneLane, 25, 3, 3, false},
        {"leaves a second lane of a wide bridge", &ThreeWide, 10, 3, 2, false},
        {"covers every lane of a wide bridge", &ThreeWide, 9, 3, 3, true},
    };
    for (const Case& c : cases)
    {
        Fixture f(*c.Scenario);
        EXPECT_EQ(f.Map->WouldSeal(f.Grid, c.Fx, c.Fz, c.Size), c.Seals) << c.Name;
        // WouldSeal answers for a structure that is not placed, so a new grid must still be at
        // version 0 afterwards.
        EXPECT_EQ(f.Grid.Version(), 0) << c.Name << ": the test must not change the grid";
    }
}

TEST(BridgeMapTest, StandingStructuresNarrowLaterTests)
{
    Fixture f(ThreeWide);
    ASSERT_FALSE(f.Map->WouldSeal(f.Grid, 10, 3, 2));
    f.Grid.Occupy(GridCell{11, 5}, 1, 7); // the remaining lane's bank cell
    EXPECT_TRUE(f.Map->WouldSeal(f.Grid, 10, 3, 2));

    // Once nothing can cross, no site is refused for sealing.
    f.Grid.Occupy(GridCell{10, 3}, 2, 8);
    EXPECT_FALSE(f.Map->IsCrossable(f.Grid, 0, 1, 1, 0, 0));
    // This footprint covers x 18..20, rows 3..5, the whole east landing. It is accepted only
    // because the west side is already closed.
    EXPECT_FALSE(f.Map->WouldSeal(f.Grid, 18, 3, 3));

    // Structure 8 still holds rows 3..4 at x 10..11, so row 5 is now the only lane, and (11,5) its
    // only landing cell.
    f.Grid.Release(GridCell{11, 5}, 1, 7);
    EXPECT_TRUE(f.Map->IsCrossable(f.Grid, 0, 1, 1, 0, 0));
    EXPECT_TRUE(f.Map->WouldSeal(f.Grid, 11, 5, 1));
    // With (10,5) taken, (11,5) can still be entered from (11,6).
    EXPECT_FALSE(f.Map->WouldSeal(f.Grid, 10, 5, 1)) << "the lane is still reached around that cell";
}

TEST(BridgeMapTest, ThreeBankBridgeCountsEveryBankButCrossesBetweenTheFirstTwo)
{
    // A spur of bridge (14,5) leads from the crossing to an island (x 14..15, rows 6..8).
    Fixture f(Fixtures::FromPicture({
        "............~~~~~~............",
        "............~~~~~~............",
        "............~~~~~~............",
        "............~~~~~~............",
        "............======............",
        "............~~=~~~............",
        "............~~..~~............",
        "............~~..~~............",
        "............~~..~~............",
    }));
    ASSERT_EQ(f.Map->Count(), 1);
    EXPECT_EQ(f.Map->BankCount(0), 3);
    EXPECT_TRUE(f.Map->LandsBeyondWindow(0));
    EXPECT_TRUE(f.Map->IsCrossable(f.Grid, 0, 1, 1, 0, 0));
    // Blocking the island's side changes nothing: only banks A (west) and B (east) count.
    EXPECT_FALSE(f.Map->WouldSeal(f.Grid, 14, 6, 2));
    // Takes (11,4), the west landing, so A and B are parted although the island still touches the
    // bridge.
    EXPECT_TRUE(f.Map->WouldSeal(f.Grid, 10, 3, 2));
}

TEST(BridgeMapTest, BankWithinTheWindowIsNeverCrossable)
{
    struct Case
    {
        const char* Name;
        ScenarioDef Scenario;
    };
    // In the first picture the window is x 6..23 and the far bank only x 18..20. In the second the
    // bridge is x 3..8, so the window would start at -3 and is cut to 0, leaving the west bank x
    // 0..2 wholly inside.
    const Case cases[] = {
        {"far bank wholly within 6 cells", Fixtures::FromPicture({
                                               "............~~~~~~...~~~~~~~~~",
                                               "............~~~~~~...~~~~~~~~~",
                                               "............~~~~~~...~~~~~~~~~",
                                               "............======...~~~~~~~~~",
                                               "............~~~~~~...~~~~~~~~~",
                                               "............~~~~~~...~~~~~~~~~",
                                           })},
        {"window clamped at the map edge", Fixtures::FromPicture({
                                               "...~~~~~~.....................",
                                               "...~~~~~~.....................",
                                               "...======.....................",
                                               "...~~~~~~.....................",
                                               "...~~~~~~.....................",
                                           })},
    };
    for (const Case& c : cases)
    {
        Fixture f(c.Scenario);
        ASSERT_NE(f.Map, nullptr) << c.Name;
        EXPECT_EQ(f.Map->BankCount(0), 2) << c.Name;
        EXPECT_FALSE(f.Map->LandsBeyondWindow(0)) << c.Name;
        EXPECT_FALSE(f.Map->IsCrossable(f.Grid, 0, 1, 1, 0, 0)) << c.Name;
        // Rows 2..3 include the bridge row of both pictures (3 in the first, 2 in the second), so
        // the sweep also lands on the bridge and its landings. None of these sites counts as
        // sealing, because there was no crossing to lose.
        for (int32_t x = 0; x + 2 <= f.Grid.Width(); ++x)
        {
            EXPECT_FALSE(f.Map->WouldSeal(f.Grid, x, 2, 2)) << c.Name << " at x " << x;
        }
    }
}

TEST(BridgeMapTest, CrossingNeverUsesAnotherBridge)
{
    // Two separate one-lane bridges, rows 2 and 6.
    Fixture f(Fixtures::FromPicture({
        "............~~~~~~............",
        "............~~~~~~............",
        "............======............",
        "............~~~~~~............",
        "............~~~~~~............",
        "............~~~~~~............",
        "............======............",
        "............~~~~~~............",
        "............~~~~~~............",
    }));
    ASSERT_EQ(f.Map->Count(), 2);
    EXPECT_EQ(f.Map->BridgeAt(f.Grid.IndexOf(12, 2)), 0);
    EXPECT_EQ(f.Map->BridgeAt(f.Grid.IndexOf(12, 6)), 1);
    // Closing bridge 0 seals it although bridge 1 is still open nearby.
    EXPECT_TRUE(f.Map->WouldSeal(f.Grid, 10, 1, 2));
    // The rectangle (10,1)..(11,2) is the footprint tested above, now asked of bridge 1: it closes
    // row 2 but leaves row 6 usable.
    EXPECT_TRUE(f.Map->IsCrossable(f.Grid, 1, 10, 1, 11, 2));
}

// A 2 x 2 map needs four entries in each vector, so three and five are refused. With a count of 1
// the only valid bridge number is 0, so a label of 1 is refused too, as is a negative count. All
// -1 with a count of 0 is consistent and gives an empty map.
TEST(BridgeMapTest, ConstructorRefusesInconsistentLabels)
{
    const std::vector<int32_t> four(4, -1);
    EXPECT_THROW(BridgeMap(2, 2, std::vector<int32_t>(3, -1), 0, four), ArgumentError);
    EXPECT_THROW(BridgeMap(2, 2, four, 0, std::vector<int32_t>(5, -1)), ArgumentError);
    EXPECT_THROW(BridgeMap(2, 2, std::vector<int32_t>{0, 1, -1, -1}, 1, four), ArgumentError);
    EXPECT_THROW(BridgeMap(2, 2, four, -1, four), ArgumentError);
    const BridgeMap empty(2, 2, four, 0, four);
    EXPECT_EQ(empty.Count(), 0);
}

} // namespace
} // namespace Duskvane
