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

    const RadarFit broken = RadarMath::Fit(NaN, 16, Inf, -0.2, 0.0);
    EXPECT_EQ(0.0, broken.Scale);
    EXPECT_EQ(0.0, broken.MapWidthM);
    EXPECT_EQ(16.0, broken.MapDepthM);
    EXPECT_EQ(0.0, broken.WindowWidth);
    EXPECT_EQ(-0.2, broken.WindowDepth);
    EXPECT_EQ(0.0, broken.ContentDepth);
}
