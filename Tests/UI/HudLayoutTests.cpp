// The HUD plaque's layout at the reference size and at both ends of its scale range, the
// fall-backs for sizes that are too small or not numbers, and the rule that fits a one-line
// text inside the relay dial.

#include "UI/HudLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace Duskvane::Tests
{
namespace
{

using UI::HudLayout;
using UI::HudTextBox;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Tol = 2e-6f;

// Expected values worked out by hand from the plaque's rules for one requested size.
struct LayoutRow
{
    std::string Name;
    float RequestWidth, RequestDepth;
    float Width, Depth, Scale, Corner;
    float RingX, RingZ, RingOuter, RingInner, PercentRadius;
    float AlloyCaptionX, AlloyCaptionZ, LeftWidth;
    float AlloyValueZ, AlloyValueHeight;
    float UnitsX, TimeX, CaptionZ, CounterZ;
    float RelayCaptionZ;
    float ObjectiveZ, ObjectiveWidth, ObjectiveHeight;
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.Name; }

class HudLayoutTable : public testing::TestWithParam<LayoutRow>
{
};

TEST_P(HudLayoutTable, PlacesEveryBoxWhereTheRulesPutIt)
{
    const LayoutRow& r = GetParam();
    const HudLayout l = HudLayout::Compute(r.RequestWidth, r.RequestDepth);
    const float s = r.Scale;

    EXPECT_NEAR(l.Width, r.Width, Tol);
    EXPECT_NEAR(l.Depth, r.Depth, Tol);
    EXPECT_NEAR(l.Scale, r.Scale, Tol);
    EXPECT_NEAR(l.Corner, r.Corner, Tol);
    EXPECT_FLOAT_EQ(l.TextY, 0.0043f);

    EXPECT_NEAR(l.RingX, r.RingX, Tol);
    EXPECT_NEAR(l.RingZ, r.RingZ, Tol);
    EXPECT_NEAR(l.RingOuter, r.RingOuter, Tol);
    EXPECT_NEAR(l.RingInner, r.RingInner, Tol);
    EXPECT_NEAR(l.PercentRadius, r.PercentRadius, Tol);

    // The percentage is a square inside the ring; the caption sits under the dial.
    EXPECT_NEAR(l.RelayPercent.X, r.RingX, Tol);
    EXPECT_NEAR(l.RelayPercent.Z, r.RingZ, Tol);
    EXPECT_NEAR(l.RelayPercent.Width, 2.0f * r.PercentRadius, Tol);
    EXPECT_NEAR(l.RelayPercent.Height, 2.0f * r.PercentRadius, Tol);
    EXPECT_NEAR(l.RelayPercent.Cap, 0.0065f * s, Tol);
    EXPECT_NEAR(l.RelayCaption.X, r.RingX, Tol);
    EXPECT_NEAR(l.RelayCaption.Z, r.RelayCaptionZ, Tol);
    EXPECT_NEAR(l.RelayCaption.Width, 0.054f * s, Tol);
    EXPECT_NEAR(l.RelayCaption.Height, 1.36f * 0.006f * s, Tol);
    EXPECT_NEAR(l.RelayCaption.Cap, 0.006f * s, Tol);

    // Caption and rate share the top row's box.
    for (const HudTextBox* top : {&l.AlloyCaption, &l.AlloyRate})
    {
        EXPECT_NEAR(top->X, r.AlloyCaptionX, Tol);
        EXPECT_NEAR(top->Z, r.AlloyCaptionZ, Tol);
        EXPECT_NEAR(top->Width, r.LeftWidth, Tol);
        EXPECT_NEAR(top->Height, 1.36f * 0.006f * s, Tol);
        EXPECT_NEAR(top->Cap, 0.006f * s, Tol);
    }
    EXPECT_NEAR(l.AlloyValue.X, r.AlloyCaptionX, Tol);
    EXPECT_NEAR(l.AlloyValue.Z, r.AlloyValueZ, Tol);
    EXPECT_NEAR(l.AlloyValue.Width, r.LeftWidth, Tol);
    EXPECT_NEAR(l.AlloyValue.Height, r.AlloyValueHeight, Tol);
    EXPECT_NEAR(l.AlloyValue.Cap, 0.009f * s, Tol);

    EXPECT_NEAR(l.UnitsCaption.X, r.UnitsX, Tol);
    EXPECT_NEAR(l.UnitsValue.X, r.UnitsX, Tol);
    EXPECT_NEAR(l.TimeCaption.X, r.TimeX, Tol);
    EXPECT_NEAR(l.TimeValue.X, r.TimeX, Tol);
    for (const HudTextBox* caption : {&l.UnitsCaption, &l.TimeCaption})
    {
        EXPECT_NEAR(caption->Z, r.CaptionZ, Tol);
        EXPECT_NEAR(caption->Width, r.LeftWidth / 2.0f, Tol);
        EXPECT_NEAR(caption->Cap, 0.006f * s, Tol);
    }
    for (const HudTextBox* counter : {&l.UnitsValue, &l.TimeValue})
    {
        EXPECT_NEAR(counter->Z, r.CounterZ, Tol);
        EXPECT_NEAR(counter->Width, r.LeftWidth / 2.0f, Tol);
        EXPECT_NEAR(counter->Height, 1.36f * 0.007f * s, Tol);
        EXPECT_NEAR(counter->Cap, 0.007f * s, Tol);
    }

    EXPECT_NEAR(l.Objective.X, r.Width / 2.0f, Tol);
    EXPECT_NEAR(l.Objective.Z, r.ObjectiveZ, Tol);
    EXPECT_NEAR(l.Objective.Width, r.ObjectiveWidth, Tol);
    EXPECT_NEAR(l.Objective.Height, r.ObjectiveHeight, Tol);
    EXPECT_NEAR(l.Objective.Cap, 0.0065f * s, Tol);

    EXPECT_NEAR(l.RateMinCapScaled, 0.0045f * s, Tol);
    EXPECT_NEAR(l.RelayCaptionMinCapScaled, 0.0042f * s, Tol);
    EXPECT_NEAR(l.ObjectiveMinCapScaled, 0.0045f * s, Tol);
    EXPECT_NEAR(l.ObjectiveMaxCapScaled, 0.0065f * s, Tol);
    EXPECT_NEAR(l.RateGapScaled, 0.003f * s, Tol);
}

// Nothing overlaps: the objective stays under the counters and the relay caption, inside the
// margin; the left block stays clear of the dial's column; the dial stays on the plaque.
TEST_P(HudLayoutTable, KeepsTheBlocksApartAndOnThePlaque)
{
    const LayoutRow& r = GetParam();
    const HudLayout l = HudLayout::Compute(r.RequestWidth, r.RequestDepth);
    const float m = 0.005f * l.Scale;

    EXPECT_LE(l.Objective.MaxZ(), l.UnitsValue.MinZ() + Tol);
    EXPECT_LE(l.Objective.MaxZ(), l.RelayCaption.MinZ() + Tol);
    EXPECT_NEAR(l.Objective.MinZ(), m, Tol);
    EXPECT_NEAR(l.Objective.MinX(), m, Tol);
    EXPECT_NEAR(l.Objective.MaxX(), l.Width - m, Tol);
    EXPECT_LT(l.AlloyValue.MaxX(), l.RelayCaption.MinX());
    EXPECT_LE(l.UnitsValue.MaxX(), l.TimeValue.MinX() + Tol);
    EXPECT_NEAR(l.AlloyCaption.MaxZ(), l.Depth - m, Tol);
    EXPECT_NEAR(l.AlloyValue.MaxZ(), l.AlloyCaption.MinZ(), Tol);
    EXPECT_NEAR(l.RingZ + l.RingOuter, l.Depth - m, Tol);
    EXPECT_LE(l.RingX + l.RingOuter, l.Width - m + Tol);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HudLayoutTable,
    testing::Values(
        LayoutRow{"Reference", 0.13f, 0.075f, 0.13f, 0.075f, 1.0f, 0.008f,
                  0.098f, 0.0535f, 0.0165f, 0.0137f, 0.0129f,
                  0.036f, 0.06592f, 0.062f, 0.056215f, 0.01125f,
                  0.0205f, 0.0515f, 0.04551f, 0.03667f,
                  0.03192f, 0.01592f, 0.12f, 0.02184f},
        // Wider than tall: the depth sets the scale, which stops at 1.6.
        LayoutRow{"Large", 0.5f, 0.3f, 0.5f, 0.3f, 1.6f, 0.008f,
                  0.4488f, 0.2656f, 0.0264f, 0.02192f, 0.02064f,
                  0.2036f, 0.285472f, 0.3912f, 0.269944f, 0.018f,
                  0.1058f, 0.3014f, 0.252816f, 0.238672f,
                  0.231072f, 0.115472f, 0.484f, 0.214944f},
        // Below the smallest plaque: grown to 0.08 x 0.045, where the scale stops at 0.6.
        LayoutRow{"Small", 0.05f, 0.03f, 0.08f, 0.045f, 0.6f, 0.008f,
                  0.0608f, 0.0321f, 0.0099f, 0.00822f, 0.00774f,
                  0.0226f, 0.039552f, 0.0392f, 0.033729f, 0.00675f,
                  0.0128f, 0.0324f, 0.027306f, 0.022002f,
                  0.019152f, 0.009552f, 0.074f, 0.013104f}),
    [](const testing::TestParamInfo<LayoutRow>& info) { return info.param.Name; });

TEST(HudLayout, SizesThatAreNotNumbersGiveTheReferencePlaque)
{
    const HudLayout reference = HudLayout::Compute(0.13f, 0.075f);
    for (const auto& [w, d] : {std::pair{NaN, NaN}, std::pair{Inf, -Inf}})
    {
        const HudLayout l = HudLayout::Compute(w, d);
        EXPECT_FLOAT_EQ(l.Width, reference.Width);
        EXPECT_FLOAT_EQ(l.Depth, reference.Depth);
        EXPECT_FLOAT_EQ(l.Scale, 1.0f);
        EXPECT_FLOAT_EQ(l.Objective.Height, reference.Objective.Height);
    }
    // A negative size is a finite one: it grows to the minimum plaque.
    EXPECT_FLOAT_EQ(HudLayout::Compute(-1.0f, -1.0f).Width, 0.08f);
    EXPECT_FLOAT_EQ(HudLayout::Compute(-1.0f, -1.0f).Depth, 0.045f);
}

TEST(HudLayout, CornerIsMeasuredOnTheGrownPlaque)
{
    // A fifth of the requested 0.035 would be 0.007; the plaque is laid out 0.045 deep, whose
    // fifth exceeds the 0.008 cap.
    EXPECT_FLOAT_EQ(HudLayout::Compute(0.2f, 0.035f).Corner, 0.008f);
}

TEST(HudLayout, DiscCapFitsTheLineInsideTheCircle)
{
    struct Row
    {
        float WidthPerCap, Radius, Maximum, Expected;
    };
    const Row rows[] = {
        {1.0f, 0.01f, 1.0f, 0.02f / std::sqrt(2.0f)}, // a square box: its diagonal is the diameter
        {3.0f, 0.0129f, 0.0065f, 0.0065f},            // room to spare: the maximum
        {3.0f, 0.005f, 0.0065f, 0.01f / std::sqrt(10.0f)},
        {0.0f, 0.005f, 0.0065f, 0.0065f},  // nothing measured
        {-2.0f, 0.005f, 0.0065f, 0.0065f}, // nonsense measurement
        {NaN, 0.005f, 0.0065f, 0.0065f},
    };
    for (const Row& row : rows)
    {
        const float cap = HudLayout::DiscCap(row.WidthPerCap, row.Radius, row.Maximum);
        EXPECT_NEAR(cap, row.Expected, 1e-7f) << row.WidthPerCap << " " << row.Radius;
        if (row.WidthPerCap > 0.0f && cap < row.Maximum)
        {
            // The box's corner lies on the circle.
            EXPECT_NEAR(std::hypot(row.WidthPerCap * cap / 2.0f, cap / 2.0f), row.Radius, 1e-7f);
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
