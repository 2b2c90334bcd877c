/*
 * Drives ViewTransition, which moves a blend between 0 at Surface and 1 at Raised, with times
 * passed in by hand instead of read from a clock. RequestToggle starts or reverses a move, Update
 * carries it on by the seconds given, and ConsumeCompleted reports an arrival once. The static
 * height functions are checked apart from the moves.
 */
#include "View/ViewTransition.h"

#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Duskvane;
using namespace Duskvane::View;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ViewTransition, ConstructorRefusesMovingStatesAndBadDurations)
{
    ExpectError<ArgumentError>([] { ViewTransition(ViewState::ToRaised, 0.65, 0.2); },
                               "initial state must be Surface or Raised", "initialState");
    ExpectError<ArgumentError>([] { ViewTransition(ViewState::ToSurface, 0.65, 0.2); },
                               "initial state must be Surface or Raised", "initialState");
    for (const double bad : {0.0, -1.0, NaN, Inf})
    {
        ExpectError<ArgumentOutOfRangeError>([bad] { ViewTransition(ViewState::Surface, bad, 0.2); },
                                             "Specified argument was out of the range of valid values.",
                                             "transitionSeconds");
    }
    for (const double bad : {-0.1, NaN, Inf})
    {
        ExpectError<ArgumentOutOfRangeError>([bad] { ViewTransition(ViewState::Surface, 0.65, bad); },
                                             "Specified argument was out of the range of valid values.",
                                             "toggleCooldownSeconds");
    }
    // A cooldown of zero is allowed, although a duration of zero is not.
    const ViewTransition raised(ViewState::Raised, 0.65, 0.0);
    EXPECT_EQ(1.0, raised.Blend());
    EXPECT_EQ(ViewState::Raised, raised.Target());
    EXPECT_EQ("ToSurface", ToString(ViewState::ToSurface));
    EXPECT_EQ("9", ToString(static_cast<ViewState>(9)));
}

TEST(ViewTransition, AMoveTakesItsTimeAndArrivesOnce)
{
    ViewTransition view(ViewState::Surface, 0.65, 0.2);
    ASSERT_TRUE(view.RequestToggle(0.0));
    EXPECT_TRUE(view.ConsumeStarted());
    EXPECT_TRUE(view.IsMoving());
    EXPECT_EQ(ViewState::Raised, view.Target());
    // Thirteen steps of 0.05 s make up the 0.65 s only to within rounding, yet the move must have
    // arrived with a blend of exactly 1.
    for (int i = 0; i < 13; ++i)
    {
        view.Update(0.05);
    }
    EXPECT_EQ(ViewState::Raised, view.State());
    EXPECT_EQ(1.0, view.Blend());
    EXPECT_TRUE(view.ConsumeCompleted());
    EXPECT_FALSE(view.ConsumeCompleted());
    EXPECT_EQ(1, view.CompletedCount());

    ASSERT_TRUE(view.RequestToggle(5.0));
    // A step longer than the whole move stops at the end instead of passing it.
    view.Update(1.0);
    EXPECT_EQ(ViewState::Surface, view.State());
    EXPECT_EQ(0.0, view.Blend());
}

TEST(ViewTransition, ToggleCooldownAndReversalFromTheBlendReached)
{
    ViewTransition view(ViewState::Surface, 0.65, 0.2);
    ASSERT_TRUE(view.RequestToggle(1.0));
    EXPECT_FALSE(view.RequestToggle(1.1));
    EXPECT_FALSE(view.RequestToggle(NaN));
    EXPECT_EQ(2, view.RejectedToggleCount());
    view.Update(0.1);
    view.Update(0.1);
    // In doubles 1.2 - 1.0 comes out just below 0.2, but a toggle one full cooldown after the last
    // must be accepted. Comparing the plain difference with 0.2 would refuse it.
    ASSERT_TRUE(view.RequestToggle(1.2));
    EXPECT_EQ(ViewState::ToSurface, view.State());
    EXPECT_EQ(1, view.ReversalCount());
    // Two updates of 0.1 s had raised the blend to about 0.31, and the reversal goes on from there
    // without a jump. The way back therefore takes 0.2 s, not 0.65 s.
    EXPECT_NEAR(0.2 / 0.65, view.Blend(), 1e-12);
    view.Update(0.2);
    EXPECT_EQ(ViewState::Surface, view.State());
    EXPECT_EQ(0.0, view.Blend());
    EXPECT_EQ(2, view.AcceptedToggleCount());
}

TEST(ViewTransition, UpdatesThatCannotMoveChangeNothing)
{
    ViewTransition view(ViewState::Raised, 0.65, 0.2);
    view.Update(1.0);
    EXPECT_EQ(ViewState::Raised, view.State());
    ASSERT_TRUE(view.RequestToggle(0.0));
    view.Update(0.0);
    view.Update(NaN);
    view.Update(-1.0);
    EXPECT_EQ(1.0, view.Blend());
    EXPECT_EQ(ViewState::ToSurface, view.State());
}

TEST(ViewTransition, HeightShapes)
{
    // These values fit 0.02 + 0.98 * SmoothStep(blend): at 0.5 the smooth step is 0.5, which gives
    // 0.51. NaN counts as 0 and infinity as 1.
    EXPECT_EQ(0.02, ViewTransition::HeightScale(0.0));
    EXPECT_EQ(0.02, ViewTransition::HeightScale(NaN));
    EXPECT_DOUBLE_EQ(0.51, ViewTransition::HeightScale(0.5));
    EXPECT_EQ(1.0, ViewTransition::HeightScale(1.0));
    EXPECT_EQ(1.0, ViewTransition::HeightScale(Inf));
    EXPECT_DOUBLE_EQ(0.003, ViewTransition::VisualHeight(0.0, 0.05));
    EXPECT_EQ(0.0, ViewTransition::SmoothStep(NaN));
    EXPECT_DOUBLE_EQ(0.15625, ViewTransition::SmoothStep(0.25));
    ViewTransition view(ViewState::Raised, 0.65, 0.2);
    EXPECT_EQ(1.0, view.CurrentHeightScale());
}
