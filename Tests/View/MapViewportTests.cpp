/*
 * Drives a pannable, zoomable window over a map through time and checks where its centre ends up.
 * Time enters only as the seconds passed to the calls, so a test ticks once at 0 and then advances
 * by hand, which makes the exponential decays exact to check. A pan feeds timed hand positions in,
 * its release turns the newest ones into a speed, and later ticks coast the centre or pull it back
 * to a border. Freezing, jumping and zooming are then mixed with those states. The last test
 * covers the separate choice of an opening centre.
 */
#include "View/MapViewport.h"
#include "View/ViewportOpening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A 24 x 16 map seen through a 0.6 x 0.4 window at the default zoom, clock started at 0.
MapViewport Started()
{
    // One logical metre is 0.025 * 1.44 = 0.036 m on the board, the factor used throughout these
    // tests. The centre starts at (12, 8) and its borders lie 8 m outside the map: -8 to 32 in x
    // and -8 to 24 in z.
    MapViewport viewport(24.0, 16.0, 0.6, 0.4, 1.44);
    viewport.Tick(0.0);
    return viewport;
}

// Ticks in steps of dt up to the given time.
void RunTo(MapViewport& viewport, double from, double to, double dt)
{
    // The start time counts as already ticked, so the first step is from + dt. The 1e-12 keeps
    // rounding in the repeated sum from dropping the last step.
    for (double t = from + dt; t <= to + 1e-12; t += dt)
    {
        viewport.Tick(t);
    }
}

} // namespace

TEST(MapViewport, ConstructorFallsBackAndClampsTheZoom)
{
    const MapViewport bad(0.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(24.0, bad.MapWidthM());
    EXPECT_EQ(16.0, bad.MapDepthM());
    EXPECT_DOUBLE_EQ(0.6, bad.WindowWidthM());
    EXPECT_DOUBLE_EQ(0.4, bad.WindowDepthM());
    // A zoom of 0 is unusable and reads the default 1.44, whereas a usable one out of range, such
    // as 0.1 or 10 below, is clamped to 0.5 or 4.
    EXPECT_EQ(1.44, bad.Zeta());
    EXPECT_EQ(12.0, bad.CentreX());
    EXPECT_EQ(8.0, bad.CentreZ());
    EXPECT_FALSE(bad.IsAnimating());

    const MapViewport nan(NaN, Inf, -1.0, Inf, NaN);
    EXPECT_EQ(24.0, nan.MapWidthM());
    EXPECT_EQ(16.0, nan.MapDepthM());
    EXPECT_DOUBLE_EQ(0.6, nan.WindowWidthM());
    EXPECT_EQ(1.44, nan.Zeta());

    EXPECT_EQ(4.0, MapViewport(24, 16, 0.6, 0.4, 10.0).Zeta());
    EXPECT_EQ(0.5, MapViewport(24, 16, 0.6, 0.4, 0.1).Zeta());

    const MapViewport viewport(40.0, 20.0, 0.9, 0.5, 2.0);
    // At zoom 2 the scale is 0.025 * 2 = 0.05, so a 0.9 x 0.5 window shows 18 x 10 logical metres.
    // The borders again lie 8 m beyond the map's edges.
    EXPECT_DOUBLE_EQ(0.05, viewport.BoardMetersPerLogicalMeter());
    EXPECT_DOUBLE_EQ(18.0, viewport.VisibleWidth());
    EXPECT_DOUBLE_EQ(10.0, viewport.VisibleDepth());
    EXPECT_EQ(-8.0, viewport.MinCentreX());
    EXPECT_EQ(48.0, viewport.MaxCentreX());
    EXPECT_EQ(28.0, viewport.MaxCentreZ());
}

TEST(MapViewport, RubberBandApproachesThreeMetresAndInvertsExactly)
{
    // An overshoot of d shows as 3d / (d + 3): 3 gives 1.5 and 30 gives 90 / 33 = 2.727, so the
    // shown centre comes near 3 m past the border but does not reach it.
    EXPECT_DOUBLE_EQ(32.0 + 1.5, MapViewport::Stretch(32.0 + 3.0, -8.0, 32.0));
    EXPECT_NEAR(32.0 + 2.727272727, MapViewport::Stretch(32.0 + 30.0, -8.0, 32.0), 1e-9);
    EXPECT_DOUBLE_EQ(-8.0 - 1.5, MapViewport::Stretch(-11.0, -8.0, 32.0));
    EXPECT_EQ(5.0, MapViewport::Stretch(5.0, -8.0, 32.0));
    for (const double raw : {-100.0, -9.0, 0.0, 33.0, 35.0, 1000.0})
    {
        // Far out the band is nearly flat: raw 1000 shows only 2.991 m past the border, so undoing
        // it magnifies rounding. The tolerance grows with the raw value for that reason.
        EXPECT_NEAR(raw, MapViewport::Unstretch(MapViewport::Stretch(raw, -8.0, 32.0), -8.0, 32.0),
                    1e-9 * std::fabs(raw) + 1e-9);
    }
    // A shown overshoot of 3 m or more maps back to a finite raw centre.
    EXPECT_TRUE(std::isfinite(MapViewport::Unstretch(32.0 + 5.0, -8.0, 32.0)));
}

TEST(MapViewport, PanMovesTheMapWithTheHandAndStretchesPastTheBorder)
{
    MapViewport viewport = Started();
    viewport.BeginPan(0.3, 0.2, 0.0);
    EXPECT_TRUE(viewport.IsPanning());
    viewport.UpdatePan(0.3 - 0.036, 0.2, 0.1); // 1 logical metre to the left at zoom 1.44
    // The map follows the hand, so the centre moves the other way: 0.036 m to the left adds 1 to
    // x.
    EXPECT_NEAR(13.0, viewport.CentreX(), 1e-12);
    EXPECT_EQ(8.0, viewport.CentreZ());
    viewport.UpdatePan(NaN, 0.2, 0.2); // ignored
    EXPECT_NEAR(13.0, viewport.CentreX(), 1e-12);

    // Drag the raw centre 3 m past the right border: it shows 1.5 m past.
    const double toBorder = (32.0 + 3.0 - 13.0) * 0.036;
    // The raw centre must travel from 13 to 35, which is 22 * 0.036 = 0.792 m of hand movement.
    // The hand ends at a negative x, outside the window, and the pan still counts.
    viewport.UpdatePan(0.3 - 0.036 - toBorder, 0.2, 0.3);
    EXPECT_NEAR(33.5, viewport.CentreX(), 1e-9);
    EXPECT_TRUE(viewport.IsAnimating());
}

TEST(MapViewport, ReleaseVelocityComesFromTheLastEightyMilliseconds)
{
    MapViewport viewport = Started();
    viewport.BeginPan(0.30, 0.2, 1.00);
    viewport.UpdatePan(0.25, 0.2, 1.10); // older than 0.08 s before the release: not counted
    viewport.UpdatePan(0.24, 0.2, 1.15);
    viewport.EndPan(0.14, 0.2, 1.20); // 0.1 m in the last 0.05 s
    EXPECT_FALSE(viewport.IsPanning());
    // Only the samples at 1.15 and 1.20 lie within 0.08 s of the release. Taking the whole pan
    // would give 0.16 m in 0.2 s, about 22 m/s instead of 55.6.
    EXPECT_NEAR(0.1 / 0.05 / 0.036, viewport.VelocityX(), 1e-9); // 55.6 m/s against the hand
    EXPECT_EQ(0.0, viewport.VelocityZ());

    MapViewport single = Started();
    single.BeginPan(0.3, 0.2, 1.0);
    single.EndPan(0.3, 0.2, 1.0);
    EXPECT_EQ(0.0, single.VelocityX());

    // Equal sample times are accepted but give too short a span; a fast flick is capped.
    MapViewport flick = Started();
    flick.BeginPan(0.3, 0.2, 1.0);
    flick.EndPan(0.0, 0.2, 1.0);
    EXPECT_EQ(0.0, flick.VelocityX());
    MapViewport fast = Started();
    fast.BeginPan(0.5, 0.2, 1.0);
    fast.EndPan(0.0, 0.2, 1.01);
    // Uncapped, 0.5 m in 0.01 s would be about 1389 logical m/s.
    EXPECT_EQ(150.0, fast.VelocityX());
}

TEST(MapViewport, CoastingCarriesAQuarterOfTheSpeedAndStops)
{
    MapViewport viewport = Started();
    viewport.BeginPan(0.3, 0.2, 0.0);
    viewport.UpdatePan(0.3 - 0.036 * 0.5, 0.2, 0.05);
    viewport.EndPan(0.3 - 0.036 * 1.0, 0.2, 0.1); // 10 logical m/s after the last two samples
    const double start = viewport.CentreX();
    const double speed = viewport.VelocityX();
    EXPECT_NEAR(10.0, speed, 1e-9);
    // Speed decays as exp(-4t), so 10 m/s falls below the 0.05 m/s stop speed after ln(200) / 4,
    // about 1.3 s. Five seconds leave ample room for the exact zero expected next.
    RunTo(viewport, 0.1, 5.0, 1.0 / 60.0);
    EXPECT_EQ(0.0, viewport.VelocityX());
    // The whole path is v / 4, less the tail cut off below 0.05 m/s.
    EXPECT_NEAR(speed / 4.0, viewport.CentreX() - start, 0.05 / 4.0 + 1e-6);
    EXPECT_FALSE(viewport.IsAnimating());
}

TEST(MapViewport, SpringsBackOntoTheBorderAndLandsExactly)
{
    MapViewport viewport = Started();
    viewport.SetCentreX(32.0 + 2.0);
    viewport.Tick(0.1);
    // The pull towards the border has a rate of 10 per second, so a 0.1 s tick leaves 2 * exp(-1),
    // about 0.74 m.
    EXPECT_NEAR(32.0 + 2.0 * std::exp(-1.0), viewport.CentreX(), 1e-12);
    RunTo(viewport, 0.1, 2.0, 0.1);
    // After 2 s the decay alone would still leave about 4e-9 m. Exact equality holds only if the
    // small remainder is snapped onto the border.
    EXPECT_EQ(32.0, viewport.CentreX());

    double pos = -8.0 - 1.0;
    double vel = -5.0;
    MapViewport::Coast(pos, vel, 0.05, -8.0, 32.0);
    EXPECT_LT(vel, 0.0);
    EXPECT_NEAR(-5.0 * std::exp(-0.2) * std::exp(-1.0), vel, 1e-12); // outward speed damped harder
}

TEST(MapViewport, JumpsArriveOnTheClampedTargetAndFreezeStopsEverything)
{
    MapViewport viewport = Started();
    viewport.JumpTo(100.0, -100.0, MapViewport::DefaultJumpSeconds);
    EXPECT_TRUE(viewport.IsJumping());
    viewport.Tick(0.175);
    // The target is first clamped to (32, -8), so halfway in time x is 22, not the 56 that an
    // unclamped 100 would give.
    EXPECT_NEAR(12.0 + (32.0 - 12.0) * 0.5, viewport.CentreX(), 1e-12); // smootherstep half way
    viewport.Tick(0.35);
    EXPECT_FALSE(viewport.IsJumping());
    EXPECT_EQ(32.0, viewport.CentreX());
    EXPECT_EQ(-8.0, viewport.CentreZ());

    viewport.JumpTo(5.0, 6.0, 0.0);
    EXPECT_EQ(5.0, viewport.CentreX());
    viewport.JumpTo(NaN, 6.0, 0.0);
    EXPECT_EQ(5.0, viewport.CentreX());

    viewport.BeginPan(0.3, 0.2, 1.0);
    viewport.JumpTo(1.0, 1.0, 0.0); // ignored while panning
    EXPECT_EQ(5.0, viewport.CentreX());
    viewport.UpdatePan(0.2, 0.2, 1.05);
    // Freezing in the middle of a pan must not leave the viewport stuck in it: EndPan still works
    // while frozen, but starting a pan, jumping and zooming do nothing.
    viewport.SetFrozen(true);
    viewport.EndPan(0.0, 0.2, 1.1); // a pan may end while frozen, without velocity
    EXPECT_FALSE(viewport.IsPanning());
    EXPECT_EQ(0.0, viewport.VelocityX());
    const double x = viewport.CentreX();
    viewport.BeginPan(0.3, 0.2, 1.2);
    viewport.JumpTo(1.0, 1.0, 0.0);
    viewport.ZoomAbout(0.0, 0.0, 2.0);
    EXPECT_FALSE(viewport.IsPanning());
    EXPECT_EQ(x, viewport.CentreX());
    EXPECT_EQ(1.44, viewport.Zeta());
}

TEST(MapViewport, WhileFrozenTheClockRunsSoUnfreezingReleasesNoBurst)
{
    MapViewport viewport = Started();
    viewport.SetCentreX(32.0 + 2.0);
    viewport.SetFrozen(true);
    // This tick moves nothing but still advances the clock, so the next one covers 0.1 s. Had the
    // clock stood still, 5.1 s would arrive at once and throw the centre straight onto the border.
    viewport.Tick(5.0);
    EXPECT_EQ(34.0, viewport.CentreX());
    viewport.SetFrozen(false);
    viewport.Tick(5.1);
    EXPECT_NEAR(32.0 + 2.0 * std::exp(-1.0), viewport.CentreX(), 1e-12);
}

TEST(MapViewport, AFreezeStopsCoastingOnBothAxes)
{
    MapViewport viewport = Started();
    viewport.BeginPan(0.3, 0.2, 0.0);
    // One metre in 0.05 s is 20 m/s on both axes, and the whole coast would be 20 / 4 = 5 m. The
    // centre stays well inside the borders, so no spring confuses the result.
    viewport.EndPan(0.3 - 0.036, 0.2 - 0.036, 0.05); // coasting sideways and in depth
    ASSERT_NE(0.0, viewport.VelocityX());
    ASSERT_NE(0.0, viewport.VelocityZ());
    viewport.Tick(0.2);
    viewport.SetFrozen(true);
    EXPECT_EQ(0.0, viewport.VelocityX());
    EXPECT_EQ(0.0, viewport.VelocityZ());
    const double x = viewport.CentreX();
    const double z = viewport.CentreZ();
    viewport.SetFrozen(false);
    viewport.Tick(0.3);
    EXPECT_EQ(x, viewport.CentreX());
    EXPECT_EQ(z, viewport.CentreZ());
    EXPECT_FALSE(viewport.IsAnimating());
}

TEST(MapViewport, ReleaseSpanAndStopSpeedEdges)
{
    // A sample at the same time as the one before it is kept: it is the newest point.
    MapViewport sameTime = Started();
    sameTime.BeginPan(0.30, 0.2, 1.00);
    sameTime.UpdatePan(0.28, 0.2, 1.05);
    sameTime.EndPan(0.20, 0.2, 1.05);
    // Both later samples carry the time 1.05. Dropping the second would leave 0.02 m in 0.05 s,
    // about 11 m/s, instead of five times that.
    EXPECT_NEAR(0.1 / 0.05 / 0.036, sameTime.VelocityX(), 1e-9);

    // Exactly 5 ms of samples is long enough; less is not.
    MapViewport shortest = Started();
    shortest.BeginPan(0.3, 0.2, 0.0);
    shortest.EndPan(0.3 - 0.036 * 0.05, 0.2, 0.005);
    EXPECT_NEAR(10.0, shortest.VelocityX(), 1e-6);
    MapViewport tooShort = Started();
    tooShort.BeginPan(0.3, 0.2, 0.0);
    // The hand speed equals that of the 5 ms case, 10 logical m/s, so the length of the span alone
    // decides the outcome.
    tooShort.EndPan(0.3 - 0.036 * 0.04, 0.2, 0.004);
    EXPECT_EQ(0.0, tooShort.VelocityX());

    // A release below the stop speed does not coast at all.
    MapViewport slow = Started();
    slow.BeginPan(0.3, 0.2, 0.0);
    slow.EndPan(0.3 - 0.036 * 0.04 * 0.05, 0.2 - 0.036 * 0.04 * 0.05, 0.05); // 0.04 m/s on both axes
    EXPECT_EQ(0.0, slow.VelocityX());
    EXPECT_EQ(0.0, slow.VelocityZ());
    EXPECT_FALSE(slow.IsAnimating());
}

TEST(MapViewport, OutwardMotionIsDampedHarderPastEitherBorder)
{
    struct Case
    {
        double Pos, Vel;
        bool Outward;
    };
    // Both signs are tried beyond both borders. Over 0.05 s the speed loses a factor exp(-0.2) in
    // either direction, and a further exp(-1) only when it points away from the map.
    for (const Case c :
         {Case{-9.0, -5.0, true}, Case{33.0, 5.0, true}, Case{-9.0, 5.0, false}, Case{33.0, -5.0, false}})
    {
        double pos = c.Pos;
        double vel = c.Vel;
        MapViewport::Coast(pos, vel, 0.05, -8.0, 32.0);
        const double expected = c.Vel * std::exp(-0.2) * (c.Outward ? std::exp(-1.0) : 1.0);
        EXPECT_NEAR(expected, vel, 1e-12) << c.Pos << " " << c.Vel;
    }
}

TEST(MapViewport, AnimatingWhileCoastingSidewaysButNotAtRestOnTheBorder)
{
    MapViewport sideways = Started();
    sideways.BeginPan(0.3, 0.2, 0.0);
    sideways.EndPan(0.3 - 0.036, 0.2, 0.05);
    ASSERT_NE(0.0, sideways.VelocityX());
    ASSERT_EQ(0.0, sideways.VelocityZ());
    EXPECT_TRUE(sideways.IsAnimating());

    struct Case
    {
        double X, Z;
        bool Animating;
    };
    // Standing exactly on a border counts as rest, but the smallest step past it still has to
    // spring back, so 1e-9 beyond must report animating on either axis.
    for (const Case c : {Case{32.0, 24.0, false}, Case{-8.0, -8.0, false}, Case{32.0 + 1e-9, 8.0, true},
                         Case{12.0, 24.0 + 1e-9, true}})
    {
        MapViewport rest = Started();
        rest.SetCentreX(c.X);
        rest.SetCentreZ(c.Z);
        EXPECT_EQ(c.Animating, rest.IsAnimating()) << c.X << " " << c.Z;
    }
}

TEST(MapViewport, ZoomKeepsThePivotInPlaceAndReelsInAFarCentre)
{
    MapViewport viewport = Started();
    viewport.ZoomAbout(6.0, 8.0, 2.0);
    EXPECT_EQ(2.88, viewport.Zeta());
    // The centre's distance from the pivot shrinks by the zoom factor: 6 m become 3, so the centre
    // goes to 9.
    EXPECT_DOUBLE_EQ(6.0 + (12.0 - 6.0) / 2.0, viewport.CentreX());
    viewport.ZoomAbout(6.0, 8.0, 100.0);
    EXPECT_EQ(4.0, viewport.Zeta());
    for (const double bad : {0.0, -1.0, NaN, Inf})
    {
        viewport.ZoomAbout(6.0, 8.0, bad);
        EXPECT_EQ(4.0, viewport.Zeta());
    }
    viewport.ZoomTo(1.0);
    EXPECT_DOUBLE_EQ(1.0, viewport.Zeta());

    MapViewport far = Started();
    far.SetCentreX(32.0 + 10.0); // written directly, far past the band
    // A centre 10 m past the border has no raw position behind it, because the band ends at 3.
    // Zooming by 1 about the centre itself would change nothing, so the shift seen here is the
    // pull back to just inside 3 m.
    far.ZoomAbout(far.CentreX(), far.CentreZ(), 1.0);
    EXPECT_LT(far.CentreX(), 32.0 + 3.0);
    EXPECT_GT(far.CentreX(), 32.0 + 2.99);
    // A centre inside the band is left alone.
    MapViewport near = Started();
    near.SetCentreX(32.0 + 1.0);
    near.ZoomAbout(near.CentreX(), near.CentreZ(), 1.0);
    EXPECT_NEAR(33.0, near.CentreX(), 1e-12);
}

TEST(MapViewport, CloseZetaKeepsTheTallestPieceWithinItsBudget)
{
    // The values fit 0.14 divided by the piece height: 0.06 gives 2.333, 0.02 would give 7 and
    // stops at 2.4, and 0.5 would give 0.28 and stops at 0.5. Heights that cannot be used read the
    // upper limit.
    EXPECT_NEAR(2.3333333333, MapViewport::CloseZeta(0.06), 1e-9);
    EXPECT_EQ(2.4, MapViewport::CloseZeta(0.02));
    EXPECT_EQ(0.5, MapViewport::CloseZeta(0.5));
    EXPECT_EQ(2.4, MapViewport::CloseZeta(0.0));
    EXPECT_EQ(2.4, MapViewport::CloseZeta(NaN));
    EXPECT_EQ(2.4, MapViewport::CloseZeta(Inf));
}

TEST(MapViewport, SetWindowReplacesOnlyGoodSizes)
{
    MapViewport viewport = Started();
    // Width and depth are judged separately, so a bad depth does not block a good width.
    viewport.SetWindow(0.8, NaN);
    EXPECT_EQ(0.8, viewport.WindowWidthM());
    EXPECT_EQ(0.4, viewport.WindowDepthM());
    viewport.SetWindow(-1.0, Inf);
    EXPECT_EQ(0.8, viewport.WindowWidthM());
    EXPECT_EQ(0.4, viewport.WindowDepthM());
}

TEST(ViewportOpening, CentresOnTheCoreButKeepsTheWindowOnTheMap)
{
    struct Case
    {
        double core, map, visible, expected;
    };
    // The centre is kept between visible / 2 and map - visible / 2, here 8 to 16. A view as wide
    // as the map, or an unusable core or view size, gives the middle, 12. An unusable map size
    // leaves the core as it is.
    for (const Case c : {Case{2, 24, 16, 8}, Case{12, 24, 16, 12}, Case{23, 24, 16, 16}, Case{2, 24, 24, 12},
                         Case{2, 24, 30, 12}, Case{NaN, 24, 16, 12}, Case{2, 24, 0, 12}, Case{2, 24, Inf, 12},
                         Case{2, 0, 16, 2}, Case{2, Inf, 16, 2}})
    {
        EXPECT_EQ(c.expected, ViewportOpening::Clamp(c.core, c.map, c.visible))
            << c.core << " " << c.map << " " << c.visible;
    }
    double x = 0, z = 0;
    // In z the range is 5 to 11, so a core at 15 is held at 11.
    ViewportOpening::Centre(2.0, 15.0, 24.0, 16.0, 16.0, 10.0, x, z);
    EXPECT_EQ(8.0, x);
    EXPECT_EQ(11.0, z);
}
