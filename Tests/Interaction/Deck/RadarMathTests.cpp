/*
 * Checks the arithmetic that places a map inside a small radar window. Fit picks one scale for
 * both axes and centres the picture; the conversions then go between map metres, fractions of the
 * map and window positions measured from the centre. Bad sizes lead to an invalid fit, and
 * conversions through it return false with zeroed outputs. The last tests cover clipping a
 * rectangle to the map and the curves that fade and grow a ping.
 */
#include "Interaction/Deck/RadarMath.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Duskvane::Interaction;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(RadarMath, FitTouchesTheTighterAxisLessTheInset)
{
    struct Case
    {
        double MapW, MapD, WinW, WinD, Inset;
        double Scale;
    };
    // The scale is the smaller of the two ratios. In the first row 0.3 / 24 = 0.0125 and 0.17 / 16
    // = 0.010625, so depth decides.
    const Case cases[] = {
        {24, 16, 0.3, 0.17, 0.0, 0.010625},      // depth-bound
        {24, 16, 0.3, 0.4, 0.0, 0.0125},         // width-bound
        {24, 16, 0.096, 0.055, 0.01, 0.0021875}, // (0.055 - 0.02) / 16
        {24, 16, 0.096, 0.055, 1.0, 0.00034375}, // the inset is held to 0.45 of 0.055
        {24, 16, 0.3, 0.17, -0.05, 0.010625},    // a negative inset is none
        {24, 16, 0.3, 0.17, NaN, 0.010625},      {24, 16, 0.3, 0.17, Inf, 0.010625},
    };
    for (const Case& c : cases)
    {
        const RadarFit fit = RadarMath::Fit(c.MapW, c.MapD, c.WinW, c.WinD, c.Inset);
        EXPECT_NEAR(c.Scale, fit.Scale, 1e-15) << c.WinW << " x " << c.WinD << " inset " << c.Inset;
        EXPECT_DOUBLE_EQ(c.MapW * fit.Scale, fit.ContentWidth);
        EXPECT_DOUBLE_EQ(c.MapD * fit.Scale, fit.ContentDepth);
        EXPECT_TRUE(fit.IsValid());
        EXPECT_DOUBLE_EQ(-fit.ContentWidth / 2, fit.ContentMinX());
    }
}

TEST(RadarMath, UnusableSizesGiveNoFitAndKeepOnlyFiniteSizes)
{
    const RadarFit zero = RadarMath::Fit(24, 16, 0.0, 0.17, 0.0);
    EXPECT_EQ(0.0, zero.Scale);
    EXPECT_EQ(0.0, zero.ContentWidth);
    EXPECT_EQ(0.0, zero.ContentDepth);
    EXPECT_EQ(24.0, zero.MapWidthM);
    EXPECT_EQ(0.17, zero.WindowDepth);
    EXPECT_FALSE(zero.IsValid());
    EXPECT_EQ(0.0, zero.LogicalPerRadarMetre());

    // Sizes that aren't finite are stored as 0, while the negative depth is finite and is kept as
    // given, though it can't produce a fit.
    const RadarFit broken = RadarMath::Fit(NaN, 16, Inf, -0.2, 0.0);
    EXPECT_EQ(0.0, broken.Scale);
    EXPECT_EQ(0.0, broken.MapWidthM);
    EXPECT_EQ(16.0, broken.MapDepthM);
    EXPECT_EQ(0.0, broken.WindowWidth);
    EXPECT_EQ(-0.2, broken.WindowDepth);
    EXPECT_EQ(0.0, broken.ContentDepth);
}

TEST(RadarMath, ConversionsBetweenMapFractionsAndTheWindow)
{
    const RadarFit fit = RadarMath::FitRadar(64, 32);
    // Width decides: 0.096 / 64 = 0.0015, and the depth of 32 x 0.0015 = 0.048 stays inside the
    // window's 0.055.
    EXPECT_DOUBLE_EQ(0.0015, fit.Scale);
    EXPECT_DOUBLE_EQ(0.096, fit.ContentWidth);
    EXPECT_DOUBLE_EQ(0.048, fit.ContentDepth);
    // An inset of 0.05 m is held to 0.45 x 0.055 = 0.02475 m.
    EXPECT_NEAR((0.055 - 2 * 0.02475) / 32, RadarMath::Fit(64, 32, 0.096, 0.055, 0.05).Scale, 1e-15);

    double u = 0, v = 0, x = 0, z = 0;
    ASSERT_TRUE(RadarMath::MapToUv(fit, 16, 8, u, v));
    EXPECT_DOUBLE_EQ(0.25, u);
    EXPECT_DOUBLE_EQ(0.25, v);
    ASSERT_TRUE(RadarMath::UvToMap(fit, 1.5, -0.5, x, z)) << "no clamping";
    EXPECT_DOUBLE_EQ(96.0, x);
    EXPECT_DOUBLE_EQ(-16.0, z);
    // Window positions start at the centre, so the map's corner at x = 0 and z = 32 lies at -0.048
    // and +0.024.
    ASSERT_TRUE(RadarMath::MapToLocal(fit, 0, 32, x, z));
    EXPECT_DOUBLE_EQ(fit.ContentMinX(), x);
    EXPECT_DOUBLE_EQ(0.024, z);
    EXPECT_TRUE(RadarMath::LocalToMap(fit, 0.0, 0.0, x, z));
    EXPECT_DOUBLE_EQ(32.0, x);
    EXPECT_DOUBLE_EQ(16.0, z);
    // Just outside the picture: clamped onto the map, and false.
    EXPECT_FALSE(RadarMath::LocalToMap(fit, 0.049, -0.0241, x, z));
    EXPECT_DOUBLE_EQ(64.0, x);
    EXPECT_DOUBLE_EQ(0.0, z);
    // This tests the window, not the picture: 0.0275 is half of 0.055 and lies beyond the
    // picture's edge at 0.024. The edge itself counts as inside.
    EXPECT_TRUE(RadarMath::InWindow(fit, 0.048, -0.0275));
    EXPECT_FALSE(RadarMath::InWindow(fit, 0.0481, 0.0));
    EXPECT_FALSE(RadarMath::InWindow(fit, NaN, 0.0));

    // An invalid fit refuses every conversion with zero outputs.
    const RadarFit none = RadarMath::Fit(64, 0, 0.096, 0.055, 0);
    // Preset to 7 so that the zeros below must have been written by the call.
    u = v = 7;
    EXPECT_FALSE(RadarMath::MapToUv(none, 1, 1, u, v));
    EXPECT_EQ(0.0, u);
    EXPECT_EQ(0.0, v);
    x = z = 7;
    EXPECT_FALSE(RadarMath::LocalToMap(none, 0, 0, x, z));
    EXPECT_EQ(0.0, x);
    EXPECT_FALSE(RadarMath::MapToLocal(fit, Inf, 1, x, z));
    EXPECT_EQ(0.0, x);

    x = NaN;
    z = 40;
    RadarMath::ClampToMap(fit, x, z);
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(32.0, z);
}

TEST(RadarMath, ClipRectToUvTakesCornersInAnyOrder)
{
    double a[4], b[4];
    ASSERT_TRUE(RadarMath::ClipRectToUv(64, 32, -8, 4, 32, 40, a[0], a[1], a[2], a[3]));
    ASSERT_TRUE(RadarMath::ClipRectToUv(64, 32, 32, 40, -8, 4, b[0], b[1], b[2], b[3]));
    // In order: -8 is clipped to 0, 4 / 32 = 0.125, 32 / 64 = 0.5, and 40 is clipped to 32, which
    // gives 1.
    const double expected[] = {0.0, 0.125, 0.5, 1.0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(expected[i], a[i]);
        EXPECT_DOUBLE_EQ(expected[i], b[i]);
    }
    a[0] = 9;
    // The rectangle runs from x = 70 to 80, wholly past the map's width of 64, so nothing is left
    // after clipping.
    EXPECT_FALSE(RadarMath::ClipRectToUv(64, 32, 70, 1, 80, 5, a[0], a[1], a[2], a[3]));
    EXPECT_EQ(0.0, a[0]);
    EXPECT_FALSE(RadarMath::ClipRectToUv(64, 32, 10, 5, 20, 5, a[0], a[1], a[2], a[3])) << "empty in z";
    EXPECT_FALSE(RadarMath::ClipRectToUv(Inf, 32, 0, 0, 1, 1, a[0], a[1], a[2], a[3]));
}

TEST(RadarMath, PingCurves)
{
    EXPECT_EQ(0.0, RadarMath::PingAlpha(0.0));
    // Matches 1 - (3 x 0.05² - 2 x 0.05³) = 1 - 0.00725. That formula would give 1 at age 0, yet
    // the ping is invisible there.
    EXPECT_NEAR(0.99275, RadarMath::PingAlpha(0.05), 1e-12);
    EXPECT_LT(RadarMath::PingAlpha(0.5), RadarMath::PingAlpha(0.05));
    EXPECT_EQ(0.0, RadarMath::PingAlpha(1.0));
    EXPECT_EQ(0.0, RadarMath::PingAlpha(NaN));
    EXPECT_NEAR(0.03, RadarMath::PingRadius(0.0), 1e-15);
    // The radius grows from 0.03 to 0.2, fast at first: at age 0.05 it is already about 0.054. An
    // age that is NaN or above 1 gives the final radius.
    EXPECT_NEAR(0.03 + 0.17 * (1 - 0.95 * 0.95 * 0.95), RadarMath::PingRadius(0.05), 1e-15);
    EXPECT_NEAR(0.2, RadarMath::PingRadius(NaN), 1e-15);
    EXPECT_NEAR(0.2, RadarMath::PingRadius(3.0), 1e-15);
    EXPECT_EQ(1.0, RadarMath::PingAge01(Inf));
    EXPECT_EQ(0.5, RadarMath::PingAge01(0.6));
    EXPECT_EQ(0.0, RadarMath::PingAge01(-1));
}
