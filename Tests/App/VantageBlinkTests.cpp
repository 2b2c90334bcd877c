/*
 * Drives the screen fade that hides a viewport jump, with hand-picked times in seconds instead of
 * a clock, so each phase boundary can be hit exactly. A run goes Request, Tick until it answers
 * Jump, Jumped once the viewport has moved, Relatched, then Tick until Idle. Fade is read at the
 * same times to check the brightness curve. The other cases break that order: no jump, no relatch,
 * a cancel midway, or times that are not numbers.
 */
#include "App/VantageBlink.h"

#include <gtest/gtest.h>

#include <limits>

namespace Duskvane::Tests
{
namespace
{

using App::VantageBlink;
using App::VantageBlinkAction;
using App::VantageBlinkPhase;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(VantageBlink, AJumpFadesInCoversJumpsAndFadesOutAfterTheRelatch)
{
    VantageBlink blink;
    ASSERT_TRUE(blink.Request(4.0, 5.0, 0.0));
    EXPECT_EQ(VantageBlinkPhase::FadeIn, blink.Phase());
    // Fading in takes 0.1 s, so 0.05 is halfway, and the smooth step gives 3 * 0.25 - 2 * 0.125 =
    // 0.5.
    EXPECT_DOUBLE_EQ(0.5, blink.Fade(0.05));
    EXPECT_EQ(VantageBlinkAction::None, blink.Tick(0.05, true));

    // A second request while fading in only moves the target.
    EXPECT_TRUE(blink.Request(6.0, 7.0, 0.05));
    EXPECT_EQ(2, blink.Requests());
    // Full cover comes at 0.1, counted from the first request at 0.0; the second one at 0.05 did
    // not restart the fade.
    EXPECT_EQ(VantageBlinkAction::Jump, blink.Tick(0.1, true));
    EXPECT_EQ(1.0, blink.Fade(0.1));
    EXPECT_EQ(6.0, blink.TargetX);
    EXPECT_EQ(7.0, blink.TargetZ);
    EXPECT_EQ(VantageBlinkAction::Jump, blink.Tick(0.11, true)) << "asked again until the viewport moved";
    blink.Jumped();
    // Reporting the same jump twice must count once.
    blink.Jumped();
    EXPECT_EQ(1, blink.Jumps());
    EXPECT_TRUE(blink.AwaitingRelatch());
    EXPECT_EQ(VantageBlinkAction::None, blink.Tick(0.12, true));
    EXPECT_FALSE(blink.Request(1.0, 1.0, 0.12)) << "past this cover's jump";

    blink.Relatched(0.13);
    EXPECT_EQ(VantageBlinkPhase::FadeOut, blink.Phase());
    EXPECT_NEAR(1.0, blink.Fade(0.13), 1e-9);
    EXPECT_NEAR(0.5, blink.Fade(0.18), 1e-9);
    EXPECT_FALSE(blink.Request(1.0, 1.0, 0.15)) << "fading out";
    // The fade out runs 0.1 s from the relatch at 0.13, so it ends at 0.23.
    blink.Tick(0.23, true);
    EXPECT_EQ(VantageBlinkPhase::Idle, blink.Phase());
    EXPECT_EQ(0.0, blink.Fade(0.23));
    EXPECT_EQ(0, blink.Cancels());
}

TEST(VantageBlink, ACoverWithoutAJumpGivesUpAfterHalfASecondFromFullCover)
{
    VantageBlink blink;
    blink.Request(1.0, 2.0, 1.0);
    ASSERT_EQ(VantageBlinkAction::Jump, blink.Tick(1.1, true));
    // A frozen viewport: the jump is asked for every frame, never made.
    EXPECT_EQ(VantageBlinkAction::Jump, blink.Tick(1.6, true)) << "0.5 s covered is still within the limit";
    // Cover was full at 1.1, so 1.61 is 0.51 s later and past the limit. Giving up before a jump
    // counts as a cancel.
    EXPECT_EQ(VantageBlinkAction::None, blink.Tick(1.61, true));
    EXPECT_EQ(1, blink.Cancels());
    EXPECT_EQ(0, blink.Jumps());
    EXPECT_NEAR(1.0, blink.Fade(1.61), 1e-9);
    EXPECT_NEAR(0.5, blink.Fade(1.66), 1e-9);
    EXPECT_EQ(0.0, blink.Fade(1.71));
    blink.Tick(1.71, true);
    EXPECT_FALSE(blink.IsRunning());
}

TEST(VantageBlink, AJumpWithoutARelatchStillFadesOutAfterHalfASecond)
{
    VantageBlink blink;
    blink.Request(1.0, 2.0, 0.0);
    blink.Tick(0.1, true);
    blink.Jumped();
    blink.Tick(0.6, true);
    EXPECT_EQ(VantageBlinkPhase::Covered, blink.Phase());
    // The jump was made, so running out of time here ends the cover without counting a cancel.
    blink.Tick(0.61, true);
    EXPECT_EQ(VantageBlinkPhase::FadeOut, blink.Phase());
    EXPECT_EQ(0, blink.Cancels());
    EXPECT_NEAR(1.0, blink.Fade(0.61), 1e-9);
}

TEST(VantageBlink, LeavingRestCancelsAndTheFadeContinuesDownFromWhereItWas)
{
    VantageBlink blink;
    blink.Request(1.0, 2.0, 0.0);
    EXPECT_EQ(VantageBlinkAction::None, blink.Tick(0.05, false));
    EXPECT_EQ(1, blink.Cancels());
    EXPECT_EQ(VantageBlinkPhase::FadeOut, blink.Phase());
    EXPECT_NEAR(0.5, blink.Fade(0.05), 1e-9) << "no jump in brightness";
    // The cancel came at level 0.5, so only the second half of the 0.1 s fade is left and it
    // reaches zero at 0.1, not 0.15.
    EXPECT_NEAR(0.0, blink.Fade(0.1), 1e-9);

    // Leaving rest while covered, before the jump, cancels from full cover.
    VantageBlink covered;
    covered.Request(1.0, 2.0, 0.0);
    covered.Tick(0.1, true);
    covered.Tick(0.2, false);
    EXPECT_EQ(1, covered.Cancels());
    EXPECT_NEAR(1.0, covered.Fade(0.2), 1e-9);
}

TEST(VantageBlink, BadNumbersChangeNothing)
{
    VantageBlink blink;
    EXPECT_FALSE(blink.Request(NaN, 1.0, 0.0));
    EXPECT_FALSE(blink.Request(1.0, std::numeric_limits<double>::infinity(), 0.0));
    EXPECT_FALSE(blink.IsRunning());

    // A request at no time starts at 0; a tick at no time does nothing; the fade at no time
    // is the one at the fade's start.
    ASSERT_TRUE(blink.Request(1.0, 1.0, NaN));
    EXPECT_EQ(VantageBlinkAction::None, blink.Tick(NaN, true));
    EXPECT_EQ(VantageBlinkPhase::FadeIn, blink.Phase());
    EXPECT_EQ(0.0, blink.Fade(NaN));
    EXPECT_DOUBLE_EQ(0.5, blink.Fade(0.05));

    // A cancel at no time still ends.
    blink.Cancel(NaN);
    blink.Tick(0.2, true);
    EXPECT_FALSE(blink.IsRunning());
}

TEST(VantageBlink, TheInverseSmoothStepUndoesTheSmoothStep)
{
    for (const double u : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0})
    {
        // For example 0.25 maps to 0.15625 and back. The curve is flat at 0 and 1, where the
        // inverse magnifies rounding, hence the tolerance.
        EXPECT_NEAR(u, VantageBlink::InverseSmoothStep(VantageBlink::SmoothStep(u)), 1e-8) << u;
    }
    EXPECT_NEAR(0.0, VantageBlink::InverseSmoothStep(NaN), 1e-9);
    EXPECT_NEAR(1.0, VantageBlink::InverseSmoothStep(3.0), 1e-8);
    EXPECT_EQ(0.0, VantageBlink::SmoothStep(NaN));
}

TEST(VantageBlink, PhasesAndActionsReadByName)
{
    EXPECT_EQ("Covered", App::ToString(VantageBlinkPhase::Covered));
    EXPECT_EQ("Jump", App::ToString(VantageBlinkAction::Jump));
    // A value outside the enum prints as its number.
    EXPECT_EQ("9", App::ToString(static_cast<VantageBlinkPhase>(9)));
}

} // namespace
} // namespace Duskvane::Tests
