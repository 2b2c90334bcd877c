/*
 * Pins down the values a fresh ScenarioDef and its nested records hold, then the map arithmetic
 * built on them: size in millimetres, grid membership, row-major terrain lookup, and conversion
 * between points and cells in both directions. The last test checks that changing the rule set
 * yields a separate copy. Several geometry tests use the default map of 48 by 32 cells of 500 mm
 * without setting it, so a changed default also shifts their expected numbers. Each test builds
 * its own definition, so they share no state and may run in any order.
 */
#include "Contracts/ScenarioDef.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace Duskvane;

TEST(ScenarioDef, ANewDefinitionStartsWithTheDefaults)
{
    const ScenarioDef def;
    EXPECT_EQ("", def.Id);
    EXPECT_EQ("", def.Version);
    EXPECT_EQ("", def.DisplayName);
    EXPECT_EQ("", def.Sha256);
    EXPECT_EQ("r2", def.RulesetId);
    EXPECT_EQ(48, def.GridWidth);
    EXPECT_EQ(32, def.GridDepth);
    EXPECT_EQ(500, def.CellMm);
    EXPECT_TRUE(def.Terrain.empty());
    EXPECT_EQ(LogicalPoint(0, 0), def.Relay);
    EXPECT_EQ(1500, def.RelayRadiusMm);
    EXPECT_EQ(900, def.RelayCaptureTicks);
    EXPECT_EQ(9600, def.TimeoutTicks);
    EXPECT_EQ(0, def.RelayActiveFromTicks);
    EXPECT_EQ("", def.OpponentBuildMode);
    EXPECT_TRUE(def.OpponentAiEnabled);
    EXPECT_EQ(1u, def.DefaultSeed);

    // Lists start present and empty; absent is a separate state the validator reports.
    ASSERT_TRUE(def.Deposits.has_value());
    EXPECT_TRUE(def.Deposits->empty());
    ASSERT_TRUE(def.DepositAmountsMilli.has_value());
    EXPECT_TRUE(def.DepositAmountsMilli->empty());
    ASSERT_TRUE(def.Objectives.has_value());
    EXPECT_TRUE(def.Objectives->empty());
    ASSERT_TRUE(def.ExtraEntities.has_value());
    EXPECT_TRUE(def.ExtraEntities->empty());

    // A player start, but no opponent start and no hints.
    ASSERT_TRUE(def.Player.has_value());
    EXPECT_FALSE(def.Opponent.has_value());
    EXPECT_FALSE(def.AiHints.has_value());
}

TEST(ScenarioDef, RecordsStartAsDescribed)
{
    const SideStart side;
    EXPECT_EQ(GridCell(0, 0), side.CoreCell);
    ASSERT_TRUE(side.UnitTypes.has_value());
    ASSERT_TRUE(side.UnitPositions.has_value());
    EXPECT_TRUE(side.UnitTypes->empty());
    EXPECT_TRUE(side.UnitPositions->empty());
    EXPECT_EQ(160000, side.StartAlloyMilli);

    const ObjectiveDef objective;
    EXPECT_EQ(ObjectiveKind::Derrick, objective.Kind);
    EXPECT_EQ(LogicalPoint(0, 0), objective.Position);
    EXPECT_EQ(0, objective.RadiusMm);
    EXPECT_EQ(0, objective.CaptureTicks);

    const ExtraEntityDef extra;
    EXPECT_EQ(Side::Player, extra.Side);
    EXPECT_EQ(EntityType::Skimmer, extra.Type);
    EXPECT_EQ(GridCell(0, 0), extra.Cell);

    // The hint lists follow the same convention as the definition's own lists: once an AiHintsDef
    // exists, its lists are present and empty. In a new definition it is the AiHints record as a
    // whole that is absent.
    const AiHintsDef hints;
    for (const bool present :
         {hints.Staging.has_value(), hints.DefenceSpots.has_value(), hints.BuildSpots.has_value(),
          hints.ExpansionOrder.has_value(), hints.DerrickOrder.has_value(), hints.Lanes.has_value()})
    {
        EXPECT_TRUE(present);
    }
    EXPECT_TRUE(hints.Staging->empty());
    EXPECT_TRUE(hints.Lanes->empty());
}

TEST(ScenarioDef, MapSizeAndGridMembership)
{
    ScenarioDef def;
    // 48 cells times 500 mm give 24000, and 32 cells times 500 mm give 16000.
    EXPECT_EQ(24000, def.WidthMm());
    EXPECT_EQ(16000, def.DepthMm());

    struct Case
    {
        GridCell Cell;
        bool In;
    };
    // Indices run from 0 to size minus one, so (47, 31) is the last cell inside while 48 and 32
    // are the first values outside. Each rejected case breaks just one coordinate, which shows
    // that both are checked at both ends.
    const Case cases[] = {
        {{0, 0}, true},   {{47, 31}, true}, {{-1, 0}, false},      {{0, -1}, false},
        {{48, 0}, false}, {{0, 32}, false}, {{INT_MIN, 0}, false}, {{0, INT_MAX}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.In, def.InGrid(c.Cell)) << c.Cell.ToString();
    }

    // A product past 32 bits wraps as 32-bit arithmetic does (2^20 * 2^12 = 2^32 -> 0).
    def.GridWidth = 1 << 20;
    def.CellMm = 1 << 12;
    EXPECT_EQ(0, def.WidthMm());
}

TEST(ScenarioDef, TerrainIsRowMajor)
{
    ScenarioDef def;
    def.GridWidth = 3;
    def.GridDepth = 2;
    def.Terrain = {TerrainKind::Ground, TerrainKind::Water, TerrainKind::Cliff,
                   TerrainKind::Hill,   TerrainKind::Shore, TerrainKind::Bridge};
    // The index is the second coordinate times the width plus the first. With a width of 3, cell
    // (0, 1) reads entry 1 * 3 + 0 = 3, Hill, and cell (2, 1) reads entry 5, Bridge. Using the
    // depth of 2 as the stride would give Cliff for (0, 1), so the unequal sides expose a swapped
    // formula.
    EXPECT_EQ(TerrainKind::Ground, def.TerrainAt({0, 0}));
    EXPECT_EQ(TerrainKind::Cliff, def.TerrainAt({2, 0}));
    EXPECT_EQ(TerrainKind::Hill, def.TerrainAt({0, 1}));
    EXPECT_EQ(TerrainKind::Bridge, def.TerrainAt({2, 1}));
}

TEST(ScenarioDef, WalkingAndLineOfFireByTerrain)
{
    struct Case
    {
        int Kind;
        bool Walkable;
        bool BlocksFire;
    };
    // Kinds are given as raw numbers so that the table can go up to 255. The two answers are
    // independent: kind 1 stops walking but not fire, and kind 2 is the only one listed that stops
    // both. The values 6 and 255 are neither walkable nor blocking.
    const Case cases[] = {{0, true, false}, {1, false, false}, {2, false, true},  {3, true, false},
                          {4, true, false}, {5, true, false},  {6, false, false}, {255, false, false}};
    for (const Case& c : cases)
    {
        const auto kind = static_cast<TerrainKind>(c.Kind);
        EXPECT_EQ(c.Walkable, ScenarioDef::IsWalkable(kind)) << c.Kind;
        EXPECT_EQ(c.BlocksFire, ScenarioDef::BlocksLineOfFire(kind)) << c.Kind;
    }
}

TEST(ScenarioDef, CellOfTruncatesThenClampsIntoTheGrid)
{
    const ScenarioDef def; // 48 by 32 cells of 500 mm
    struct Case
    {
        LogicalPoint Point;
        GridCell Cell;
    };
    // Each coordinate is divided by 500 and then limited to the grid. For (500, 999) both
    // quotients are 1, since 999 / 500 drops the remainder. For (-501, 250) the first quotient is
    // -1, which the clamp raises to 0.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{499, 499}, {0, 0}},
        {{500, 999}, {1, 1}},
        {{1000, 1500}, {2, 3}},
        // Negative coordinates truncate toward zero and clamp to the first cell.
        {{-1, -1}, {0, 0}},
        {{-499, -500}, {0, 0}},
        {{-501, 250}, {0, 0}},
        // The far edge and beyond give the last cell.
        {{23999, 15999}, {47, 31}},
        {{24000, 16000}, {47, 31}},
        {{INT_MAX, INT_MIN}, {47, 0}},
        {{INT_MIN, INT_MAX}, {0, 31}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Cell, def.CellOf(c.Point)) << c.Point.ToString();
    }
}

TEST(ScenarioDef, CellOfWithDegenerateSizesNeverFails)
{
    ScenarioDef def;
    def.CellMm = 0;
    // A cell size of zero must not reach the division. The result is the first cell even for the
    // positive coordinate 12345, so a large quotient is not assumed.
    EXPECT_EQ(GridCell(0, 0), def.CellOf({12345, -12345}));

    // The smallest coordinate over a cell of -1 mm would trap in 32-bit division.
    def.CellMm = -1;
    // INT_MIN / -1 is 2147483648, one more than a 32-bit int holds, so the division needs a wider
    // type. That quotient clamps to 47, and 5 / -1 = -5 clamps to 0.
    EXPECT_EQ(GridCell(47, 0), def.CellOf({INT_MIN, 5}));

    def.CellMm = 500;
    def.GridWidth = 0;
    def.GridDepth = 0;
    // With no cells the last index would be -1, yet the answer must stay at 0. The lower bound
    // therefore wins over the upper one: 9000 / 500 = 18 still ends at 0.
    EXPECT_EQ(GridCell(0, 0), def.CellOf({9000, -9000}));
}

TEST(ScenarioDef, CellAndFootprintCentres)
{
    ScenarioDef def;
    // A centre is the cell's near edge plus half a cell, so 47 * 500 + 250 = 23750. Unlike CellOf,
    // this does not clamp: cell -1 gives -500 + 250 = -250.
    EXPECT_EQ(LogicalPoint(250, 250), def.CellCenter({0, 0}));
    EXPECT_EQ(LogicalPoint(23750, 15750), def.CellCenter({47, 31}));
    EXPECT_EQ(LogicalPoint(-250, 250), def.CellCenter({-1, 0}));

    // The given cell is the footprint's lowest corner, not its middle. Size 3 gives 2 * 500 + 1500
    // / 2 = 1750, and size 2 gives 1000 + 500 = 1500, which lies on the border between two cells.
    EXPECT_EQ(LogicalPoint(1750, 2250), def.FootprintCenter({2, 3}, 3));
    EXPECT_EQ(LogicalPoint(1500, 2000), def.FootprintCenter({2, 3}, 2));
    EXPECT_EQ(def.CellCenter({5, 7}), def.FootprintCenter({5, 7}, 1));

    // Odd cell edges: the half is taken of the whole product, not per cell.
    def.CellMm = 333;
    // 333 / 2 truncates to 166. For three cells 999 / 2 gives 499, whereas three separate halves
    // would add up to only 498.
    EXPECT_EQ(LogicalPoint(166, 166), def.CellCenter({0, 0}));
    EXPECT_EQ(LogicalPoint(2 * 333 + 499, 3 * 333 + 499), def.FootprintCenter({2, 3}, 3));
}

TEST(ScenarioDef, WithRulesetCopiesUnderAnotherRuleSet)
{
    auto original = std::make_shared<ScenarioDef>();
    original->Id = "harbour-delta";
    original->RulesetId = "v3";
    original->GridWidth = 2;
    original->GridDepth = 1;
    original->Terrain = {TerrainKind::Ground, TerrainKind::Water};
    original->Deposits = std::vector<GridCell>{{1, 0}};
    // A new definition has this list present, so its absence in the copy can only come from the
    // original and not from the defaults.
    original->Objectives.reset();
    original->Opponent = SideStart{};
    original->Opponent->StartAlloyMilli = 5;

    const std::shared_ptr<const ScenarioDef> copy = original->WithRuleset("v3-lite");
    ASSERT_NE(nullptr, copy);
    // The copy must be a different object, and the original must keep its own rule set, because
    // other holders of the shared pointer may still be reading it.
    EXPECT_NE(original.get(), copy.get());
    EXPECT_EQ("v3", original->RulesetId);
    EXPECT_EQ("v3-lite", copy->RulesetId);
    EXPECT_EQ("harbour-delta", copy->Id);
    EXPECT_EQ(original->Terrain, copy->Terrain);
    EXPECT_EQ(original->Deposits, copy->Deposits);
    EXPECT_FALSE(copy->Objectives.has_value()); // an absent list stays absent
    ASSERT_TRUE(copy->Opponent.has_value());
    EXPECT_EQ(5, copy->Opponent->StartAlloyMilli);
    EXPECT_FALSE(copy->AiHints.has_value());
}
