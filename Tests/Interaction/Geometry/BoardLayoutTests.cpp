/*
 * Checks how BoardLayout turns a board's corner and size into table rectangles, and how the
 * optional deck, radar and desk map rectangles change the regions each view treats as active. The
 * constructor checks its arguments in a fixed order and either derives the rail or takes the given
 * one. The setters then accept or drop an optional rectangle, and the region and bounding queries
 * combine those present at the time of the call. Two static or fixed computations, the map picture
 * and the validation targets, depend on none of the optional rectangles.
 */
#include "Interaction/ErrorExpectations.h"
#include "Interaction/Geometry/BoardLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;
using Duskvane::View::ViewTarget;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The rectangle's text is printed on failure because one wrong edge seldom shows which rule broke.
// A tolerance of 0.0 demands an exact match, used where a refused input must give the empty
// rectangle.
void ExpectRect(const TableRect& expected, const TableRect& actual, double tolerance = 1e-12)
{
    EXPECT_NEAR(expected.MinU, actual.MinU, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.MinV, actual.MinV, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.MaxU, actual.MaxU, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.MaxV, actual.MaxV, tolerance) << actual.ToString();
}

// The 0.6 x 0.4 m board at (0.05, 0.09) with the default 0.07 m rail 0.01 m before it.
BoardLayout StandardBoard()
{
    return BoardLayout(0.05, 0.09, 0.6, 0.4);
}

const TableRect Deck{0.1, -0.2, 0.5, -0.08};
const TableRect Radar{0.52, -0.2, 0.6, -0.14};
const TableRect DeskMap{0.7, 0.1, 1.0, 0.27};

} // namespace

TEST(BoardLayout, ConstructorRefusesInOrderWithItsSentences)
{
    struct Case
    {
        double MinU, MinV, SizeU, SizeV, Depth, Gap;
        std::optional<TableRect> Rail;
        const char* Message;
    };
    // Several rows break more than one rule to fix the order of the checks: the first is wrong in
    // every group and must report the minimum, and the negative gap must be reported before the
    // empty rail.
    const Case cases[] = {
        {NaN, 0, 0, 0, -1, -1, TableRect(), "board minimum must be finite"},
        {0, Inf, 0.6, 0.4, 0.07, 0.01, std::nullopt, "board minimum must be finite"},
        {0, 0, 0, 0.4, -1, 0.01, std::nullopt, "board size must be finite and positive"},
        {0, 0, 0.6, NaN, 0.07, 0.01, std::nullopt, "board size must be finite and positive"},
        {0, 0, Inf, 0.4, 0.07, 0.01, std::nullopt, "board size must be finite and positive"},
        {0, 0, 0.6, 0.4, 0.07, -0.001, TableRect(), "rail depth and gap must be finite and non-negative"},
        {0, 0, 0.6, 0.4, NaN, 0.01, std::nullopt, "rail depth and gap must be finite and non-negative"},
        {0, 0, 0.6, 0.4, 0.07, 0.01, TableRect(0, 0, 0.6, 0),
         "control rail rectangle must be finite and non-empty"},
        {0, 0, 0.6, 0.4, 0.07, 0.01, TableRect(0, NaN, 0.6, 0.1),
         "control rail rectangle must be finite and non-empty"},
    };
    for (const Case& c : cases)
    {
        // No parameter name is passed, so ExpectError also requires the error's parameter name to
        // be empty.
        ExpectError<ArgumentError>(
            [&] { BoardLayout(c.MinU, c.MinV, c.SizeU, c.SizeV, c.Depth, c.Gap, c.Rail); }, c.Message);
    }
}

TEST(BoardLayout, DerivesTheRailBeforeTheBoardUnlessOneIsGiven)
{
    const BoardLayout layout = StandardBoard();
    // The rail ends one gap before the board, at 0.09 - 0.01 = 0.08, and starts one depth earlier,
    // at 0.01.
    ExpectRect({0.05, 0.01, 0.65, 0.08}, layout.RailRect());
    ExpectRect({0.05, 0.01, 0.65, 0.49}, layout.ActiveRect());
    // Edges count as inside, here the rail's far corner. The next point, at v 0.085, falls in the
    // gap between rail and board and is on neither.
    EXPECT_TRUE(layout.IsOnRail(TablePoint(0.65, 0.08)));
    EXPECT_FALSE(layout.IsOnRail(TablePoint(0.3, 0.085)));
    EXPECT_TRUE(layout.IsOnBoard(TablePoint(0.05, 0.49)));
    EXPECT_FALSE(layout.IsOnBoard(TablePoint(NaN, 0.2)));
    EXPECT_EQ("BoardLayout(board [u 0.05..0.65, v 0.09..0.49], rail [u 0.05..0.65, v 0.01..0.08])",
              layout.ToString());

    // With an explicit rail the depth and gap are still validated but no longer shape the
    // rectangle.
    const BoardLayout explicitRail(0.05, 0.09, 0.6, 0.4, 0.12, 0.012, Deck);
    ExpectRect(Deck, explicitRail.RailRect());
}

TEST(BoardLayout, SetOperationsKeepEachFlagWithItsRectangles)
{
    BoardLayout layout = StandardBoard();
    // An empty window falls back to the picture's own rectangle.
    layout.SetRadarRect(Radar, TableRect());
    EXPECT_TRUE(layout.HasRadarRect());
    ExpectRect(Radar, layout.RadarWindowRect());

    const TableRect window(0.5, -0.22, 0.58, -0.15);
    layout.SetRadarRect(Radar, window);
    // The window always covers the picture.
    ExpectRect({0.5, -0.22, 0.6, -0.14}, layout.RadarWindowRect());

    // A picture of zero width removes the radar altogether, window included, even though the
    // window passed is valid.
    layout.SetRadarRect(TableRect(0.5, -0.2, 0.5, -0.1), window);
    EXPECT_FALSE(layout.HasRadarRect());
    ExpectRect(TableRect(), layout.RadarRect());
    ExpectRect(TableRect(), layout.RadarWindowRect());

    layout.SetDeskMapRect(DeskMap);
    layout.SetDeckRect(Deck);
    EXPECT_TRUE(layout.HasDeskMapRect() && layout.HasDeckRect());
    layout.ClearDeskMapRect();
    // An unusable rectangle does not leave the earlier one in place: it clears both the flag and
    // the stored deck.
    layout.SetDeckRect(TableRect(0, 0, NaN, 1));
    EXPECT_FALSE(layout.HasDeskMapRect() || layout.HasDeckRect());
    ExpectRect(TableRect(), layout.DeckRect());
}

TEST(BoardLayout, ActiveRegionsPerView)
{
    BoardLayout layout = StandardBoard();
    // Without optional rectangles DIVE keeps only the rail active, while the other views also keep
    // the board.
    EXPECT_TRUE(layout.ActiveRegionFor(ViewTarget::Dive).Equals(TableRegion(layout.RailRect())));
    EXPECT_TRUE(layout.ActiveRegionFor(ViewTarget::Holo)
                    .Equals(TableRegion(layout.BoardRect()).With(layout.RailRect())));

    layout.SetRadarRect(Radar);
    EXPECT_TRUE(layout.ActiveRegionFor(ViewTarget::Dive).Equals(TableRegion(layout.RailRect()).With(Radar)));

    layout.SetDeckRect(Deck);
    layout.SetDeskMapRect(DeskMap);
    // Deck and radar enter a region as one bounding rectangle, here u 0.1..0.6 and v -0.2..-0.08,
    // so the strip between them is active too.
    const TableRect deckAndRadar = TableRect::Union(Deck, Radar);
    const TableRegion dive = layout.ActiveRegionFor(ViewTarget::Dive);
    EXPECT_TRUE(dive.Equals(TableRegion(3, layout.RailRect(), deckAndRadar, DeskMap))) << dive.ToString();
    // The desk map counts only in DIVE, and the board only outside it.
    const TableRegion screen = layout.ActiveRegionFor(ViewTarget::Screen);
    EXPECT_TRUE(screen.Equals(TableRegion(3, layout.BoardRect(), layout.RailRect(), deckAndRadar)))
        << screen.ToString();
    EXPECT_FALSE(screen.Contains(DeskMap.Center()));
    // A byte past Dive reads as a view other than DIVE.
    EXPECT_TRUE(layout.ActiveRegionFor(static_cast<ViewTarget>(7)).Equals(screen));

    // The single rectangle bounds all parts of the region: in DIVE u 0.05..1.0 and v -0.2..0.27,
    // which also covers table that the region itself leaves out.
    ExpectRect(TableRect::Union(TableRect::Union(layout.RailRect(), Radar), TableRect::Union(DeskMap, Deck)),
               layout.ActiveRectFor(ViewTarget::Dive));
    ExpectRect(TableRect::Union(TableRect::Union(layout.ActiveRect(), Radar), Deck),
               layout.ActiveRectFor(ViewTarget::Holo));
}

TEST(BoardLayout, MapPictureFitsTheMapsProportionsIntoTheWindow)
{
    // The map is 1.5 times as wide as deep, so the depth of 0.17 m limits it: the width is 0.255
    // m, or 0.1275 m either side of the centre.
    ExpectRect({0.8725, 0.915, 1.1275, 1.085},
               BoardLayout::MapPictureRect(TablePoint(1, 1), 0.3, 0.17, 24, 16));
    // A map half as wide as deep fills the depth of 0.4 m and takes 0.2 m of the 0.3 m width.
    ExpectRect({0.9, 0.8, 1.1, 1.2}, BoardLayout::MapPictureRect(TablePoint(1, 1), 0.3, 0.4, 16, 32));
    ExpectRect(TableRect(), BoardLayout::MapPictureRect(TablePoint(NaN, 1), 0.3, 0.17, 24, 16), 0.0);
    ExpectRect(TableRect(), BoardLayout::MapPictureRect(TablePoint(1, 1), 0.0, 0.17, 24, 16), 0.0);
    ExpectRect(TableRect(), BoardLayout::MapPictureRect(TablePoint(1, 1), 0.3, 0.17, 24, Inf), 0.0);
}

TEST(BoardLayout, ValidationTargetsRunRowByRowFromTheNearLeft)
{
    const auto targets = StandardBoard().CreateValidationTargets();
    ASSERT_EQ(9u, targets.size());
    // The targets sit at 10, 50 and 90 % of each side: 0.05 + 0.1 x 0.6 = 0.11 and 0.09 + 0.1 x
    // 0.4 = 0.13. Index 3 starts the second row and index 8 ends the third.
    const TablePoint expected[] = {{0.11, 0.13}, {0.35, 0.13}, {0.59, 0.13}, {0.11, 0.29}, {0.59, 0.45}};
    const int index[] = {0, 1, 2, 3, 8};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(expected[i].U, targets[index[i]].U, 1e-12) << i;
        EXPECT_NEAR(expected[i].V, targets[index[i]].V, 1e-12) << i;
    }
}
