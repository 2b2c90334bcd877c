/*
 * Checks three ways of mapping map positions to the table and back: a window with a zoomed frame,
 * a screen that also shifts points by ground height, and a radar that stretches the map over a
 * rectangle. Logical points are in millimetres, while frames and heights are in metres. The tests
 * share one board, a 24 x 16 m map and a ramp as ground. They go forward with SimToTable and back
 * with TryTableToSim, whose return value and written point have to be read separately.
 */
#include "Interaction/ErrorExpectations.h"
#include "Interaction/Geometry/RadarProjection.h"
#include "Interaction/Geometry/ScreenProjection.h"
#include "Interaction/Geometry/WindowProjection.h"
#include "View/IHeightField.h"
#include "View/ScreenFlatten.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A 0.6 x 0.4 m board with its minimum corner at (0.05, 0.09).
std::shared_ptr<BoardLayout> Board()
{
    // The far corner is thus (0.65, 0.49) and the middle (0.35, 0.29), which the expected values
    // below start from.
    return std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
}

// Ground rising toward +x: 0 at the left edge, 2.4 at x = 24.
class Ramp final : public View::IHeightField
{
public:
    // The height depends on x alone, so a point at x = 15 stands 1.5 m high whatever its z.
    double HeightAt(double x, double) const override { return x * 0.1; }
    double MinHeight() const override { return 0.0; }
    double MaxHeight() const override { return 2.4; }
};

// The frame of a window over the whole board at zoom 1.44 around (12, 8), heights of the ramp.
View::ViewFrame RampFrame(const BoardLayout& layout)
{
    View::ViewFrame frame = WindowProjection::DefaultFrame(&layout, 24000, 16000);
    frame.SetHeights(0.0, 0.0, 2.4, 0.0);
    frame.SetLambda(1.0);
    return frame;
}

} // namespace

TEST(ViewProjectionConstruction, RefusesAMissingLayoutBadSizesAndBadRectangles)
{
    const std::string sizeMessage = "logical map size must be positive";
    ExpectError<ArgumentNullError>([] { WindowProjection(nullptr, 1000, 1000); }, "Value cannot be null.", "layout");
    ExpectError<ArgumentNullError>([] { ScreenProjection(nullptr, 1000, 1000, nullptr, 0.25); },
                                   "Value cannot be null.", "layout");
    ExpectError<ArgumentNullError>([] { RadarProjection(nullptr, 1000, 1000, TableRect(0, 0, 1, 1)); },
                                   "Value cannot be null.", "layout");
    ExpectError<ArgumentOutOfRangeError>([] { WindowProjection(Board(), 0, 1000); }, sizeMessage, "mapWidthMm");
    // The width is valid and the height is -1, yet the error still carries the argument name
    // mapWidthMm. One name serves both sizes.
    ExpectError<ArgumentOutOfRangeError>([] { ScreenProjection(Board(), 1000, -1, nullptr, 0.25); }, sizeMessage,
                                         "mapWidthMm");
    ExpectError<ArgumentOutOfRangeError>([] { RadarProjection(Board(), 1000, 0, TableRect(0, 0, 1, 1)); },
                                         sizeMessage, "mapWidthMm");
    // The cases cover zero width, negative height, and infinite or NaN bounds. A test for size > 0
    // alone would let the infinite ones through.
    for (const TableRect& bad : {TableRect(0, 0, 0, 1), TableRect(0, 0, 1, -1), TableRect(-Inf, 0, 1, 1),
                                 TableRect(NaN, 0, 1, 1), TableRect(0, NaN, 1, 1), TableRect(0, 0, Inf, 1)})
    {
        ExpectError<ArgumentError>([&bad] { RadarProjection(Board(), 1000, 1000, bad); },
                                   "the radar rectangle must be finite with a positive size", "rect");
    }
}

TEST(WindowProjection, DefaultFrameShowsTheWholeBoardAroundTheMapsMiddle)
{
    const auto layout = Board();
    const WindowProjection window(layout, 24000, 16000);
    const View::ViewFrame& frame = window.Frame();
    // Window bounds are measured from the board's own corner, so they run from 0 to 0.6 and not
    // from 0.05 to 0.65.
    EXPECT_EQ(0.0, frame.WindowMinX);
    EXPECT_EQ(0.6, frame.WindowMaxX);
    EXPECT_EQ(0.4, frame.WindowMaxZ);
    EXPECT_EQ(12.0, frame.CentreX);
    EXPECT_EQ(8.0, frame.CentreZ);
    // Without a layout there is no board size to use, and the window gets zero width instead of an
    // error.
    EXPECT_EQ(0.0, WindowProjection::DefaultFrame(nullptr, 24000, 16000).WindowMaxX);

    // The board gives 0.6 m / 24 m = 0.025 per map metre, and the zoom of 1.44 makes that 0.036.
    EXPECT_DOUBLE_EQ(0.036, window.MetersPerLogicalMeterU());
    // The map's middle lands on the board's middle, and the height of 99 does not move it.
    const TablePoint centre = window.SimToTable(LogicalPoint(12000, 8000), 99.0);
    EXPECT_NEAR(0.35, centre.U, 1e-12);
    EXPECT_NEAR(0.29, centre.V, 1e-12);
}

TEST(WindowProjection, ATouchInsideTheWindowOverAPointOffTheMapStillWritesIt)
{
    const auto layout = Board();
    WindowProjection window(layout, 24000, 16000);
    View::ViewFrame frame = window.Frame();
    frame.Zeta = 0.5; // the window shows more than the map
    window.SetFrame(frame);
    // Table metres per map metre: the 24 m map now takes 0.3 m of the 0.6 m wide window, which
    // leaves room for touches beside it.
    const double k = 0.5 * 0.025;
    // 1 mm beyond the right map edge.
    const TablePoint past(0.05 + 0.3 + (24.001 - 12.0) * k, 0.29);
    ASSERT_TRUE(window.ContainsTable(past));
    LogicalPoint point;
    // False means that the point is off the map, not that nothing was written: the millimetre
    // beyond the edge comes back as 24001.
    EXPECT_FALSE(window.TryTableToSim(past, point));
    EXPECT_EQ(LogicalPoint(24001, 8000), point);
    // This is u = 0.35 + 0.15 = 0.5, the map edge itself, which still counts as on the map.
    const TablePoint edge(0.05 + 0.3 + 12.0 * k, 0.29);
    EXPECT_TRUE(window.TryTableToSim(edge, point));
    EXPECT_EQ(LogicalPoint(24000, 8000), point);
    EXPECT_TRUE(window.IsVisible(LogicalPoint(24000, 16000)));
    EXPECT_FALSE(window.IsVisible(LogicalPoint(24001, 0)));

    // Outside the window the mapping extrapolates; a non-finite touch gives (0, 0).
    EXPECT_FALSE(window.TryTableToSim(TablePoint(2.0, 0.29), point));
    // (2.0 - 0.35) / 0.0125 + 12 gives 144 m, far beyond the map.
    EXPECT_GT(point.X, 24000);
    EXPECT_FALSE(window.TryTableToSim(TablePoint(NaN, 0.29), point));
    EXPECT_EQ(LogicalPoint(0, 0), point);
}

TEST(ScreenProjection, KeepsItsFrameFlatWhateverRiseItIsGiven)
{
    const auto layout = Board();
    const Ramp ramp;
    ScreenProjection screen(layout, 24000, 16000, &ramp, -1.0);
    // The constructor was given a spacing of -1 and uses 0.25 in its place.
    EXPECT_EQ(0.25, screen.SampleSpacingL());
    // The projection hands back the same raw pointer, so the ramp is declared first and outlives
    // it.
    EXPECT_EQ(&ramp, screen.Field());
    screen.SetFrame(RampFrame(*layout));
    EXPECT_EQ(0.0, screen.Frame().Rise);
    EXPECT_EQ(0.0, screen.Frame().Dive);
    EXPECT_TRUE(screen.Flatten().Equals(View::ScreenFlatten::ToMatrix(screen.Frame())));

    // A point on the ramp is drawn pushed along +v by its height; back again it is the point.
    const LogicalPoint point(15000, 6000);
    const TablePoint table = screen.SimToTable(point, 0.0);
    // The point is 3 m right of the centre, so u = 0.35 + 0.108 = 0.458. Height does not affect u.
    EXPECT_NEAR(0.05 + 0.3 + 3.0 * 0.036, table.U, 1e-12);
    // The ground at x = 15 is 1.5 m high. Scaled by 0.036 that is 0.054, and the frame's Cot turns
    // it into a shift along v.
    const double pushed = 1.5 * 0.036 * screen.Frame().Cot();
    EXPECT_NEAR(0.09 + 0.2 - 2.0 * 0.036 + pushed, table.V, 1e-12);
    LogicalPoint back;
    // The way back gets no height, so it has to undo a shift that depends on the ground under the
    // point it is looking for. The looser tolerance on z reflects that the shift acts along this
    // axis.
    ASSERT_TRUE(screen.TryTableToSim(table, back));
    EXPECT_NEAR(15000, back.X, 1);
    EXPECT_NEAR(6000, back.Z, 2);
    double xM = 0, zM = 0;
    screen.TableToSimMeters(table.U, table.V, xM, zM);
    EXPECT_NEAR(15.0, xM, 1e-6);
    EXPECT_NEAR(6.0, zM, 2e-3);

    // An anchor above the ground is drawn further along +v; non-finite anchors read 0.
    EXPECT_GT(screen.SimToTable(point, 1.0).V, table.V);
    EXPECT_EQ(table.V, screen.SimToTable(point, NaN).V);
    EXPECT_TRUE(screen.IsVisible(point));
    EXPECT_FALSE(screen.IsVisible(LogicalPoint(-1, 6000)));
}

TEST(ScreenProjection, FallsBackToTheFlatWindowWhereTheInverseFails)
{
    const auto layout = Board();
    const ScreenProjection screen(layout, 24000, 16000, nullptr, 0.25);
    double xM = 0, zM = 0;
    // With no height field nothing is shifted, and the board's middle gives the map's middle
    // directly.
    screen.TableToSimMeters(0.35, 0.29, xM, zM);
    EXPECT_NEAR(12.0, xM, 1e-12);
    EXPECT_NEAR(8.0, zM, 1e-12);
    LogicalPoint point;
    EXPECT_FALSE(screen.TryTableToSim(TablePoint(0.35, NaN), point));
    EXPECT_EQ(LogicalPoint(0, 0), point);
    EXPECT_FALSE(screen.ContainsTable(TablePoint(0.66, 0.29)));
    EXPECT_TRUE(screen.ContainsTable(TablePoint(0.65, 0.49)));
}

TEST(RadarProjection, StretchesTheWholeMapOverItsRectangle)
{
    const auto layout = Board();
    const RadarProjection radar(layout, 24000, 16000, TableRect(0.7, 0.1, 0.9, 0.2));
    // The two scales differ, 0.2 / 24 along u and 0.1 / 16 along v, so the picture does not keep
    // the map's proportions.
    EXPECT_NEAR(0.2 / 24.0, radar.MetersPerLogicalMeterU(), 1e-15);
    EXPECT_NEAR(0.00625, radar.MetersPerLogicalMeterV(), 1e-15);
    const TablePoint corner = radar.SimToTable(LogicalPoint(24000, 16000), 5.0);
    EXPECT_NEAR(0.9, corner.U, 1e-12);
    EXPECT_NEAR(0.2, corner.V, 1e-12);
    LogicalPoint point;
    EXPECT_TRUE(radar.TryTableToSim(TablePoint(0.8, 0.15), point));
    EXPECT_EQ(LogicalPoint(12000, 8000), point);
    EXPECT_TRUE(radar.ContainsTable(TablePoint(0.9, 0.2)));
    EXPECT_FALSE(radar.TryTableToSim(TablePoint(0.95, 0.15), point));
    // 0.95 is 1.25 widths from the left edge, and 1.25 * 24000 = 30000: the radar extrapolates too
    // while returning false.
    EXPECT_EQ(LogicalPoint(30000, 8000), point);
    for (const LogicalPoint& p : {LogicalPoint(0, 0), LogicalPoint(24000, 16000), LogicalPoint(3, 9000)})
    {
        EXPECT_TRUE(radar.IsVisible(p));
    }
    EXPECT_FALSE(radar.IsVisible(LogicalPoint(24001, 0)));

    // The view is centred at (12, 8) and measures 30 x 10 m, so it spans x from -3 to 27 and z
    // from 3 to 13. In u it reaches 3 m past the map on both sides.
    const TableRect visible = radar.VisibleRect(12.0, 8.0, 30.0, 10.0);
    EXPECT_NEAR(0.7 - 3.0 * 0.2 / 24.0, visible.MinU, 1e-12); // not clipped to the picture
    EXPECT_NEAR(0.1 + 3.0 * 0.00625, visible.MinV, 1e-12);
    EXPECT_NEAR(0.9 + 3.0 * 0.2 / 24.0, visible.MaxU, 1e-12);
    EXPECT_NEAR(0.2 - 3.0 * 0.00625, visible.MaxV, 1e-12);
}
