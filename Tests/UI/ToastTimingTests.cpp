#include "UI/ToastTiming.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using UI::ToastTiming;

struct CurveRow
{
    float Age;
    float Duration;
    float FadeIn;
    float FadeOut;
    float Alpha;
    float Fold;
};

// Ages across a 2 s showing with the toast's own fades (in 0.15 s, out 0.35 s), a 0.7 s one, and
// fades too short to divide by.
constexpr CurveRow Rows[] = {
    {0.0f, 2.0f, 0.15f, 0.35f, 0.0f, 0.0f},
    {0.075f, 2.0f, 0.15f, 0.35f, 0.5f, 0.875f},
    {0.15f, 2.0f, 0.15f, 0.35f, 1.0f, 1.0f},
    {1.65f, 2.0f, 0.15f, 0.35f, 1.0f, 1.0f},
    {1.7375f, 2.0f, 0.15f, 0.35f, 0.5f, 1.0f},
    {1.825f, 2.0f, 0.15f, 0.35f, 0.0f, 1.0f},
    {1.9125f, 2.0f, 0.15f, 0.35f, 0.0f, 0.875f},
    {2.0f, 2.0f, 0.15f, 0.35f, 0.0f, 0.0f},
    {2.5f, 2.0f, 0.15f, 0.35f, 0.0f, 0.0f},
    {-0.1f, 2.0f, 0.15f, 0.35f, 0.0f, 0.0f},
    // The shortest toast: its fade-out starts at 0.35 s, after the fade-in ended at 0.15 s.
    {0.35f, 0.7f, 0.15f, 0.35f, 1.0f, 1.0f},
    {0.4375f, 0.7f, 0.15f, 0.35f, 0.5f, 1.0f},
    {0.525f, 0.7f, 0.15f, 0.35f, 0.0f, 1.0f},
    {0.6125f, 0.7f, 0.15f, 0.35f, 0.0f, 0.875f},
    // No fade-in: shown fully from the start.
    {0.0f, 2.0f, 0.0f, 0.35f, 1.0f, 1.0f},
    {0.0f, 2.0f, 0.00005f, 0.35f, 1.0f, 1.0f},
    // No fade-out: shown fully up to the end.
    {1.99f, 2.0f, 0.15f, 0.0f, 1.0f, 1.0f},
    {2.0f, 2.0f, 0.15f, 0.0f, 0.0f, 0.0f},
};

TEST(ToastTimingTest, TextFadesInWhileThePillOpensAndOutBeforeItCloses)
{
    for (const CurveRow& row : Rows)
    {
        SCOPED_TRACE(::testing::Message() << "age " << row.Age << " of " << row.Duration << ", fades " << row.FadeIn
                                          << "/" << row.FadeOut);
        EXPECT_NEAR(row.Alpha, ToastTiming::TextAlpha(row.Age, row.Duration, row.FadeIn, row.FadeOut), 1e-5f);
        EXPECT_NEAR(row.Fold, ToastTiming::Fold(row.Age, row.Duration, row.FadeIn, row.FadeOut), 1e-5f);
    }
}

} // namespace
} // namespace Duskvane::Tests
