/*
 * Checks that a projection over a board mapping refuses a null mapping and gives, through the
 * IViewProjection interface, the expected scale, bounds and conversions between table metres and
 * map millimetres.
 */
#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

TEST(BoardMappingProjection, RefusesAMissingMapping)
{
    ExpectError<ArgumentNullError>([] { BoardMappingProjection(nullptr); }, "Value cannot be null.",
                                   "mapping");
}

TEST(BoardMappingProjection, AnswersThroughItsMapping)
{
    // The board starts at U 0.05, V 0.09 and measures 0.6 by 0.4 m. A 24 m map on 0.6 m gives a
    // scale of 0.6 / 24 = 0.025, and 16 m on 0.4 m gives the same.
    auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    auto mapping = std::make_shared<const BoardMapping>(layout, 24000, 16000);
    const BoardMappingProjection projection(mapping);
    const IViewProjection& view = projection;

    EXPECT_EQ(layout, view.Layout());
    EXPECT_EQ(24000, view.MapWidthMm());
    EXPECT_EQ(16000, view.MapDepthMm());
    EXPECT_DOUBLE_EQ(0.025, view.MetersPerLogicalMeterU());
    EXPECT_DOUBLE_EQ(0.025, view.MetersPerLogicalMeterV());

    LogicalPoint point;
    EXPECT_TRUE(view.TryTableToSim(TablePoint(0.35, 0.29), point));
    EXPECT_EQ(LogicalPoint(12000, 8000), point);
    // A false answer still fills in the point, unclamped: (0.651 - 0.05) / 0.025 = 24.04 m.
    EXPECT_FALSE(view.TryTableToSim(TablePoint(0.651, 0.29), point));
    EXPECT_EQ(LogicalPoint(24040, 8000), point);

    // The plain board is flat: the anchor height changes nothing.
    const TablePoint low = view.SimToTable(LogicalPoint(12000, 8000), 0.0);
    const TablePoint high = view.SimToTable(LogicalPoint(12000, 8000), 40.0);
    EXPECT_EQ(low, high);
    EXPECT_NEAR(0.35, low.U, 1e-12);
    EXPECT_NEAR(0.29, low.V, 1e-12);

    double x = 0;
    double z = 0;
    view.TableToSimMeters(0.05, 0.49, x, z);
    EXPECT_NEAR(0.0, x, 1e-12);
    EXPECT_NEAR(16.0, z, 1e-12);

    // The edges belong to the board: its far corner is at 0.05 + 0.6 and 0.09 + 0.4.
    EXPECT_TRUE(view.ContainsTable(TablePoint(0.65, 0.49)));
    EXPECT_FALSE(view.ContainsTable(TablePoint(0.3, 0.08)));
    EXPECT_TRUE(view.IsVisible(LogicalPoint(24000, 0)));
    EXPECT_FALSE(view.IsVisible(LogicalPoint(24001, 0)));
    EXPECT_FALSE(view.IsVisible(LogicalPoint(0, -1)));
}
