/*
 * Checks how a touch on the table is resolved to the entities under it. A battle is set up in a
 * FakeSimulationView, Rebuild lays its entities out as targets through a mapping or a projection,
 * and Pick tests a table point against them under a filter. A plain mapping gives flat targets
 * ordered by distance and then id; a ScreenProjection gives image targets, where the one nearer
 * the eye comes first and a structure can hide a unit. Entities and radii are set before Rebuild,
 * since Pick reads what Rebuild laid out.
 */
#include "Interaction/Targeting/MarkerSet.h"

#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/ErrorExpectations.h"
#include "Interaction/FakeSimulationView.h"
#include "Interaction/Geometry/ScreenProjection.h"
#include "Interaction/Targeting/TargetHeights.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;
using Duskvane::Interaction::Testing::FakeSimulationView;

namespace
{

// 0.6 x 0.4 m board over a 24 x 16 m map: 0.025 table metres per logical metre, so a unit's
// 16 mm circle covers 640 logical millimetres.
struct Board
{
    // Declaration order matters: Mapping is built from Layout and Projection from Mapping, and
    // members are initialised in the order they are declared.
    std::shared_ptr<BoardLayout> Layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    std::shared_ptr<const BoardMapping> Mapping = std::make_shared<const BoardMapping>(Layout, 24000, 16000);
    BoardMappingProjection Projection{Mapping};

    TablePoint At(int32_t x, int32_t z) const { return Mapping->SimToTable(LogicalPoint(x, z)); }
};

// The grid spans the 24000 mm map width, so 500 mm cells give 48 columns. The max keeps a zero or
// negative cell size out of the division, while CellMm still carries the bad value on to the code
// under test.
std::shared_ptr<const ScenarioDef> Scenario(int32_t cellMm)
{
    auto s = std::make_shared<ScenarioDef>();
    s->GridWidth = 24000 / std::max(cellMm, 1);
    s->CellMm = cellMm;
    return s;
}

} // namespace

TEST(MarkerSet, FlatPicksOrderByDistanceThenId)
{
    Board board;
    FakeSimulationView sim;
    // Seen from the touch at (10000, 8000), unit 5 is 0 mm away, 3 and 4 are 400 mm away on either
    // side, and 9 is 10 m away, far outside its circle.
    sim.Add(5, Side::Player, EntityType::Skimmer, LogicalPoint(10000, 8000));
    sim.Add(3, Side::Player, EntityType::Skimmer, LogicalPoint(10400, 8000));
    sim.Add(4, Side::Player, EntityType::Lancer, LogicalPoint(9600, 8000));
    sim.Add(9, Side::Opponent, EntityType::Bulwark, LogicalPoint(20000, 8000));
    MarkerSet markers;
    markers.Rebuild(&sim, board.Mapping);
    ASSERT_EQ(4, markers.Count());
    EXPECT_FALSE(markers.ImageTargets());
    EXPECT_NEAR(640.0, markers.Get(0).RadiusLogicalXMm, 1e-9);
    EXPECT_NEAR(640.0, markers.Get(0).RadiusLogicalZMm, 1e-9);

    // Ids 3 and 4 lie at the same distance from the touch: the lower id first.
    const TargetPick pick = markers.Pick(board.At(10000, 8000), TargetFilter::All);
    EXPECT_EQ(PickKind::Ambiguous, pick.Kind);
    ASSERT_EQ(3, pick.Count);
    EXPECT_EQ(5, pick.GetCandidate(0));
    EXPECT_EQ(3, pick.GetCandidate(1));
    EXPECT_EQ(4, pick.GetCandidate(2));
    // With several candidates there is no single answer, so Id() is 0 and the candidates have to
    // be read one by one.
    EXPECT_EQ(0, pick.Id());
    EXPECT_EQ("Ambiguous(e5, e3, e4)", pick.ToString());
    EXPECT_TRUE(pick.ContainsCandidate(4));
    EXPECT_FALSE(pick.ContainsCandidate(9));
    ExpectError<ArgumentOutOfRangeError>([&] { (void)pick.GetCandidate(3); },
                                         "Specified argument was out of the range of valid values.", "index");

    const TargetPick single = markers.Pick(board.At(20000, 8000), TargetFilter::Enemy);
    EXPECT_EQ(PickKind::Single, single.Kind);
    EXPECT_EQ(9, single.Id());
    EXPECT_EQ("Single(e9)", single.ToString());

    // The circle reaches 640 mm: 639 mm away still counts, 700 mm does not.
    EXPECT_EQ(9, markers.Pick(board.At(20639, 8000), TargetFilter::All).Id());
    EXPECT_EQ(PickKind::None, markers.Pick(board.At(20700, 8000), TargetFilter::All).Kind);
    EXPECT_EQ("Ground", markers.Pick(board.At(1000, 1000), TargetFilter::All).ToString());
    // A NaN coordinate has to match no target, just like open ground.
    const TargetPick nan = markers.Pick(TablePoint(std::numeric_limits<double>::quiet_NaN(), 0.2), TargetFilter::All);
    EXPECT_EQ(0, nan.OverlapCount);
    EXPECT_EQ(PickKind::None, nan.Kind);
}

TEST(MarkerSet, KeepsTheBestFourAndCountsTheRest)
{
    Board board;
    FakeSimulationView sim;
    // Id 10 is added first at 250 mm and id 15 last at 0 mm, so each new target is nearer than
    // those before it and has to move to the front.
    for (int32_t i = 0; i < 6; ++i)
    {
        sim.Add(10 + i, Side::Player, EntityType::Skimmer, LogicalPoint(10000 + 50 * (5 - i), 8000));
    }
    MarkerSet markers;
    markers.Rebuild(&sim, board.Mapping);
    const TargetPick pick = markers.Pick(board.At(10000, 8000), TargetFilter::Friendly);
    EXPECT_EQ(4, pick.Count);
    EXPECT_EQ(6, pick.OverlapCount);
    // Ids 15 to 12 at 0, 50, 100 and 150 mm are kept. Ids 11 and 10 at 200 and 250 mm are hit as
    // well, but show up just as the +2.
    EXPECT_EQ("Ambiguous(e15, e14, e13, e12, +2)", pick.ToString());
}

TEST(MarkerSet, FilteredTargetsAreCountedWithTheNearest)
{
    Board board;
    FakeSimulationView sim;
    sim.Add(7, Side::Opponent, EntityType::Skimmer, LogicalPoint(10300, 8000));
    sim.Add(8, Side::Opponent, EntityType::Skimmer, LogicalPoint(9700, 8000));
    // Id 2 is the lowest but lies at 500 mm, so it loses to the two at 300 mm: distance is
    // compared before id.
    sim.Add(2, Side::Opponent, EntityType::Lancer, LogicalPoint(10500, 8000));
    MarkerSet markers;
    markers.Rebuild(&sim, board.Mapping);
    const TargetPick pick = markers.Pick(board.At(10000, 8000), TargetFilter::Friendly);
    EXPECT_EQ(PickKind::None, pick.Kind);
    EXPECT_EQ(3, pick.ExcludedCount);
    EXPECT_EQ(7, pick.NearestExcludedId) << "7 and 8 tie at 300 mm; the lower id wins";
    EXPECT_EQ("Ground (excluded 3)", pick.ToString());
}

TEST(MarkerSet, StructuresAreFootprintRectanglesWithAMargin)
{
    Board board;
    struct Case
    {
        int32_t CellMm; // 0: no scenario
        int32_t ExpectedCellMm;
    };
    // A cell size of 1000 is used as it is; without a scenario, or with a size of -5, cells fall
    // back to 500 mm.
    for (const Case c : {Case{1000, 1000}, Case{0, 500}, Case{-5, 500}})
    {
        FakeSimulationView sim;
        if (c.CellMm != 0)
        {
            sim.ScenarioValue = Scenario(c.CellMm);
        }
        // Two cells from (4, 2): with 1000 mm cells that is 4000 to 6000 in x and 2000 to 4000 in
        // z, with 500 mm cells half of each.
        sim.AddStructure(1, Side::Player, EntityType::Foundry, GridCell(4, 2), 2, c.ExpectedCellMm);
        EntityView& flat = sim.AddStructure(2, Side::Opponent, EntityType::Core, GridCell(10, 10), 2);
        // Cleared before Rebuild, which goes by the footprint to choose between a rectangle and a
        // circle.
        flat.FootprintCells = 0;
        // Radius of the unit circle, then the margin round a footprint, both in table metres.
        MarkerSet markers(0.016, 0.008);
        markers.Rebuild(&sim, &board.Projection);
        const CommandTarget& foundry = markers.Get(0);
        ASSERT_TRUE(foundry.IsRect);
        const TablePoint a = board.At(4 * c.ExpectedCellMm, 2 * c.ExpectedCellMm);
        const TablePoint b = board.At(6 * c.ExpectedCellMm, 4 * c.ExpectedCellMm);
        // min and max find the outer side whichever way the table axes run against the logical
        // ones.
        EXPECT_NEAR(std::min(a.U, b.U) - 0.008, foundry.Rect.MinU, 1e-12) << c.CellMm;
        EXPECT_NEAR(std::max(a.V, b.V) + 0.008, foundry.Rect.MaxV, 1e-12) << c.CellMm;
        EXPECT_EQ(TargetFilter::FriendlyFoundry, foundry.Class());
        // Edges belong to the rectangle.
        EXPECT_EQ(1, markers.Pick(TablePoint(foundry.Rect.MinU, foundry.Rect.MinV), TargetFilter::All).Id());
        EXPECT_EQ(1, markers.Pick(TablePoint(foundry.Rect.MaxU, foundry.Rect.MaxV), TargetFilter::All).Id());
        // A structure without a footprint is a unit-sized circle.
        const CommandTarget& core = markers.Get(1);
        EXPECT_FALSE(core.IsRect);
        // A circle fills in Rect too, as the box one radius around its centre.
        EXPECT_NEAR(core.Center.U + 0.016, core.Rect.MaxU, 1e-12);
        EXPECT_EQ(TargetFilter::EnemyStructures, core.Class());
    }
}

TEST(MarkerSet, LooksUpIdsAndRefusesBrokenCalls)
{
    Board board;
    FakeSimulationView sim;
    // The ids are not in rising order, so lookup can't lean on that. Id 30 lands at x = 30000,
    // past the 24000 mm map edge, and is still kept as a target.
    for (const int32_t id : {4, 9, 2, 30, 11})
    {
        sim.Add(id, Side::Player, EntityType::Wright, LogicalPoint(1000 * id, 1000));
    }
    MarkerSet markers;
    markers.Rebuild(&sim, board.Mapping);
    CommandTarget target;
    for (const int32_t id : {4, 9, 2, 30, 11})
    {
        ASSERT_TRUE(markers.TryGet(id, target)) << id;
        EXPECT_EQ(id, target.EntityId);
    }
    // A failed lookup also resets the output: target held id 11 from the loop and comes back with
    // id 0.
    EXPECT_FALSE(markers.TryGet(5, target));
    EXPECT_EQ(0, target.EntityId);
    // Get goes by index in the order of adding, so index 1 is id 9, while TryGet goes by id.
    EXPECT_EQ("Player Wright e9 @" + LogicalPoint(9000, 1000).ToString(), markers.Get(1).ToString());

    ExpectError<ArgumentNullError>([&] { markers.Rebuild(nullptr, board.Mapping); }, "Value cannot be null.", "sim");
    // The typed empty pointer selects the overload that takes a mapping; the typed null further
    // down selects the one that takes a projection. The parameter name in the error tells which
    // one ran.
    ExpectError<ArgumentNullError>([&] { markers.Rebuild(&sim, std::shared_ptr<const BoardMapping>()); },
                                   "Value cannot be null.", "mapping");
    ExpectError<ArgumentNullError>([&] { markers.Rebuild(&sim, static_cast<const IViewProjection*>(nullptr)); },
                                   "Value cannot be null.", "projection");
    ExpectError<ArgumentOutOfRangeError>([&] { (void)markers.Get(5); },
                                         "Specified argument was out of the range of valid values.", "index");
    double x = 0.0;
    double z = 0.0;
    ExpectError<ArgumentNullError>([&] { MarkerSet::RadiusToLogical(static_cast<const BoardMapping*>(nullptr), 0.1, x, z); },
                                   "Value cannot be null.", "mapping");

    // The target array grows past its first 64 entries.
    FakeSimulationView crowd;
    for (int32_t id = 1; id <= 150; ++id)
    {
        crowd.Add(id, Side::Opponent, EntityType::Skimmer, LogicalPoint(100 * id, 500));
    }
    // Rebuild replaces the five earlier targets, so the count is 150 and not 155.
    markers.Rebuild(&crowd, board.Mapping);
    EXPECT_EQ(150, markers.Count());
    ASSERT_TRUE(markers.TryGet(150, target));
    EXPECT_TRUE(MarkerSet::Before(1.0, 9, 2.0, 1));
    EXPECT_TRUE(MarkerSet::Before(1.0, 1, 1.0, 2));
    // An entry is not before itself, as a strict order for sorting requires.
    EXPECT_FALSE(MarkerSet::Before(1.0, 2, 1.0, 2));
}

TEST(MarkerSet, ImageTargetsPickTheNearestToTheEyeAndHideUnitsBehindStructures)
{
    Board board;
    const ScreenProjection screen(board.Layout, 24000, 16000, nullptr, 0.25);
    FakeSimulationView sim;
    sim.ScenarioValue = Scenario(500);
    // A unit standing in the middle of a Core's footprint, and two overlapping units apart in z.
    sim.AddStructure(1, Side::Opponent, EntityType::Core, GridCell(20, 14), 4);
    // The Core covers 4 cells of 500 mm from (20, 14), so 10000 to 12000 in x and 7000 to 9000 in
    // z, with this unit at its exact centre.
    sim.Add(2, Side::Player, EntityType::Skimmer, LogicalPoint(11000, 8000));
    sim.Add(3, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4000));
    sim.Add(4, Side::Player, EntityType::Skimmer, LogicalPoint(4000, 4300));
    MarkerSet markers;
    // Image targets take their unit radius from this field, so it is set before Rebuild.
    markers.ImageUnitRadiusM = 0.02;
    markers.Rebuild(&sim, &screen);
    ASSERT_TRUE(markers.ImageTargets());
    const CommandTarget& core = markers.Get(0);
    const CommandTarget& hidden = markers.Get(1);
    ASSERT_TRUE(core.IsRect);
    EXPECT_DOUBLE_EQ(0.02, hidden.RadiusM);
    // A smaller Depth is nearer the eye. Hiding needs both conditions asserted here: the structure
    // in front, and its rectangle over the point.
    ASSERT_LT(core.Depth, hidden.Depth);
    ASSERT_TRUE(core.Rect.Contains(hidden.Center));
    // HiddenAt takes a target index, not an entity id: 1 is the unit, and 0 is the Core, which
    // does not hide itself.
    EXPECT_TRUE(markers.HiddenAt(1, hidden.Center));
    EXPECT_FALSE(markers.HiddenAt(0, hidden.Center));
    // The hidden unit is neither a candidate nor counted as excluded.
    const TargetPick onCore = markers.Pick(hidden.Center, TargetFilter::FriendlyUnits);
    EXPECT_EQ(PickKind::None, onCore.Kind);
    // The one excluded target is the Core, which the filter rejects. The unit matches the filter
    // and is left out just because it is hidden.
    EXPECT_EQ(1, onCore.ExcludedCount);
    EXPECT_EQ(1, onCore.NearestExcludedId);

    // Of two overlapping units the one nearer the eye comes first, even from a touch beside the
    // other one's centre.
    const CommandTarget& a = markers.Get(2);
    const CommandTarget& b = markers.Get(3);
    ASSERT_NE(a.Depth, b.Depth);
    const CommandTarget& nearer = a.Depth < b.Depth ? a : b;
    const CommandTarget& farther = a.Depth < b.Depth ? b : a;
    // A fifth of the way from the farther unit to the nearer one, so by distance alone the farther
    // unit would win, at 0.2 of the gap against 0.8.
    const TablePoint touch = farther.Center + (nearer.Center - farther.Center) * 0.2;
    ASSERT_TRUE(nearer.Contains(touch));
    const TargetPick pick = markers.Pick(touch, TargetFilter::All);
    ASSERT_EQ(2, pick.Count);
    EXPECT_EQ(nearer.EntityId, pick.GetCandidate(0));

    // Back on the plain board the same battle gives flat targets with no depth.
    markers.Rebuild(&sim, board.Mapping);
    EXPECT_FALSE(markers.ImageTargets());
    EXPECT_EQ(0.0, markers.Get(1).Depth);
    // With no depth nothing stands in front, so the unit inside the Core's footprint is no longer
    // hidden.
    EXPECT_FALSE(markers.HiddenAt(1, markers.Get(1).Center));
}

TEST(TargetHeights, UnitMiddlesAndStructureRoofs)
{
    EXPECT_DOUBLE_EQ(0.244, TargetHeights::UnitMidHeightL(EntityType::Skimmer));
    EXPECT_DOUBLE_EQ(0.2, TargetHeights::UnitMidHeightL(EntityType::Harpooners));
    EXPECT_DOUBLE_EQ(0.25, TargetHeights::UnitMidHeightL(EntityType::Battery));
    // A type given as the bare number 13 gets 0.25, the same as a Battery, and no error.
    EXPECT_DOUBLE_EQ(0.25, TargetHeights::UnitMidHeightL(static_cast<EntityType>(13)));
    EXPECT_DOUBLE_EQ(1.28, TargetHeights::StructureRoofHeightL(EntityType::Extractor));
    EXPECT_DOUBLE_EQ(0.8, TargetHeights::StructureRoofHeightL(EntityType::Muster));
}
