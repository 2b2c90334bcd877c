/*
 * Checks the holder of the view projections over one board mapping: construction, the choice of a
 * view by lambda, the passing on of a frame, and the syncing of the optional radar and desk map
 * with the layout. The tests edit rectangles on the layout that the mapping shares, then call
 * SyncDeck to bring the projections in line.
 */
#include "Interaction/Command/ViewProjections.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

struct Fixture
{
    std::shared_ptr<BoardLayout> Layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    std::shared_ptr<const BoardMapping> Mapping = std::make_shared<const BoardMapping>(Layout, 24000, 16000);
};

} // namespace

TEST(ViewProjections, RefusesAMissingMapping)
{
    ExpectError<ArgumentNullError>([] { ViewProjections(nullptr, nullptr, 0.25); }, "Value cannot be null.",
                                   "mapping");
}

TEST(ViewProjections, HoldsOneProjectionOfEachKindOverTheMapping)
{
    const Fixture f;
    const ViewProjections views(f.Mapping, nullptr, 0.25);
    EXPECT_EQ(f.Mapping, views.Mapping());
    EXPECT_EQ(f.Layout, views.Layout());
    EXPECT_EQ(24000, views.MapWidthMm());
    EXPECT_EQ(16000, views.MapDepthMm());
    EXPECT_EQ(f.Mapping, views.Board().Mapping());
    EXPECT_EQ(f.Layout, views.Screen().Layout());
    EXPECT_EQ(nullptr, views.Screen().Field());
    // Half of the 24000 mm map width, in metres.
    EXPECT_EQ(12.0, views.Frame().CentreX);
    EXPECT_EQ(0.6, views.Window().Frame().WindowMaxX);
    EXPECT_EQ(nullptr, views.Radar());
    EXPECT_EQ(nullptr, views.DeskMap());
}

TEST(ViewProjections, ForLambdaPicksScreenBelowHalfway)
{
    const Fixture f;
    const ViewProjections views(f.Mapping, nullptr, 0.25);
    const IViewProjection* screen = &views.Screen();
    const IViewProjection* window = &views.Window();
    EXPECT_EQ(screen, &views.ForLambda(0.0));
    EXPECT_EQ(screen, &views.ForLambda(0.49));
    EXPECT_EQ(screen, &views.ForLambda(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(window, &views.ForLambda(0.5));
    EXPECT_EQ(window, &views.ForLambda(2.0));
    // NaN compares false with every number, so it falls on the window's side, just as a plain test
    // for below 0.5 would send it.
    EXPECT_EQ(window, &views.ForLambda(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ViewProjections, SetFrameReachesBothViewsButTheScreenStaysFlat)
{
    const Fixture f;
    ViewProjections views(f.Mapping, nullptr, 0.25);
    View::ViewFrame frame = views.Frame();
    frame.Zeta = 2.0;
    frame.CentreX = 5.0;
    frame.SetLambda(1.0);
    views.SetFrame(frame);
    EXPECT_EQ(2.0, views.Frame().Zeta);
    EXPECT_EQ(1.0, views.Frame().Rise);
    EXPECT_EQ(2.0, views.Window().Frame().Zeta);
    EXPECT_EQ(1.0, views.Window().Frame().Rise);
    EXPECT_EQ(5.0, views.Screen().Frame().CentreX);
    EXPECT_EQ(0.0, views.Screen().Frame().Rise);
    // 0.6 m of board over 24 m of map is 0.025, and a zeta of 2 doubles it to 0.05. The screen
    // thus takes the zoom while its rise stays 0.
    EXPECT_DOUBLE_EQ(0.05, views.ForLambda(0.0).MetersPerLogicalMeterU());
}

TEST(ViewProjections, SyncDeckKeepsTheRadarWhileItsRectangleStaysTheSame)
{
    const Fixture f;
    ViewProjections views(f.Mapping, nullptr, 0.25);
    f.Layout->SetRadarRect(TableRect(0.7, 0.1, 0.9, 0.2));
    f.Layout->SetDeskMapRect(TableRect(0.7, 0.3, 0.9, 0.4));
    views.SyncDeck();
    const std::shared_ptr<RadarProjection> radar = views.Radar();
    ASSERT_NE(nullptr, radar);
    ASSERT_NE(nullptr, views.DeskMap());
    EXPECT_EQ(0.3, views.DeskMap()->Rect().MinV);
    views.SyncDeck();
    // Neither a repeated sync nor setting a frame may rebuild the radar; the check below compares
    // pointers, not rectangles.
    views.SetFrame(views.Frame());
    EXPECT_EQ(radar, views.Radar());

    // An edge moved by 1e-7 already counts as a new rectangle, so the comparison must not use a
    // tolerance that wide.
    f.Layout->SetRadarRect(TableRect(0.7, 0.1, 0.9, 0.2000001));
    views.SyncDeck();
    EXPECT_NE(radar, views.Radar());
    EXPECT_EQ(0.2000001, views.Radar()->Rect().MaxV);

    f.Layout->ClearRadarRect();
    // Clearing one rectangle drops that projection alone.
    views.SyncDeck();
    EXPECT_EQ(nullptr, views.Radar());
    EXPECT_NE(nullptr, views.DeskMap());
}
