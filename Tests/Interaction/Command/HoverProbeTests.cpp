/*
 * Checks the lookup of the table point under a hovering fingertip: which hand it takes, up to what
 * height, and what the caller's point holds when neither hand will do. The fixture feeds single
 * hand samples into one contact arbiter and the probe reads the state they leave, so an
 * expectation depends on the samples fed before it in the same test. The point is preset to (9, 9)
 * where a written result must be told from an untouched one.
 */
#include "Interaction/Command/HoverProbe.h"

#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/TrajectoryBuilder.h"

#include <gtest/gtest.h>

using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

class HoverProbeTest : public ::testing::Test
{
protected:
    std::shared_ptr<SurfaceCalibration> Calibration = MakeTableCalibration();
    ContactArbiter Arbiter{Calibration, TransparentTuning()};

    // One sample of the hand's fingertip at (u, v), the height above its contact level.
    void Tip(Handedness hand, double u, double v, double height, double time = 10.0)
    {
        // The height counts from this hand's own contact level, so the same value means the same
        // gap for both hands even if their levels differ.
        const Vec3d world =
            Calibration->Frame()->FromTable(u, v, Calibration->GetContactLevel(hand) + height);
        Arbiter.Feed(HandSample(true, time, world, 0.009, hand), nullptr);
    }
};

} // namespace

TEST_F(HoverProbeTest, PrefersTheGivenHandAndFallsBackToTheOther)
{
    TablePoint point(9.0, 9.0);
    Tip(Handedness::Left, 0.2, 0.3, 0.05);
    // The right hand has never been seen.
    EXPECT_TRUE(
        HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Right, HoverProbe::DefaultMaxHeightM, point));
    EXPECT_NEAR(0.2, point.U, 1e-9);
    EXPECT_NEAR(0.3, point.V, 1e-9);

    Tip(Handedness::Right, 0.5, 0.1, 0.02);
    EXPECT_TRUE(HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Right, 0.06, point));
    EXPECT_NEAR(0.5, point.U, 1e-9);
    // Left is at 0.05 and right at 0.02, both within 0.06: the preferred hand wins although the
    // other is lower.
    EXPECT_TRUE(HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Left, 0.06, point));
    EXPECT_NEAR(0.2, point.U, 1e-9);

    // Lost tracking disqualifies a hand.
    Arbiter.Feed(HandSample::Untracked(Handedness::Left, 10.01), nullptr);
    EXPECT_TRUE(HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Left, 0.06, point));
    EXPECT_NEAR(0.5, point.U, 1e-9);
}

TEST_F(HoverProbeTest, NothingCloseEnoughGivesFalseAndTheOrigin)
{
    Tip(Handedness::Left, 0.2, 0.3, 0.07);
    Tip(Handedness::Right, 0.4, 0.3, 0.07);
    TablePoint point(9.0, 9.0);
    EXPECT_FALSE(
        HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Right, HoverProbe::DefaultMaxHeightM, point));
    EXPECT_TRUE(point == TablePoint::Zero);

    // The limit itself still counts.
    Tip(Handedness::Right, 0.4, 0.3, 0.06, 10.01);
    // Left is still at 0.07 and fails, so the right hand is reached through the fallback.
    EXPECT_TRUE(HoverProbe::TryGetHoverPoint(&Arbiter, Handedness::Left, 0.06, point));
    EXPECT_NEAR(0.4, point.U, 1e-9);

    point = TablePoint(9.0, 9.0);
    EXPECT_FALSE(HoverProbe::TryGetHoverPoint(nullptr, Handedness::Right, 0.06, point));
    EXPECT_TRUE(point == TablePoint::Zero);
    point = TablePoint(9.0, 9.0);
    // Right is still in reach at 0.06, yet a value that names neither hand gets no fallback.
    EXPECT_FALSE(HoverProbe::TryGetHoverPoint(&Arbiter, static_cast<Handedness>(2), 0.06, point));
    EXPECT_TRUE(point == TablePoint::Zero);
}

TEST_F(HoverProbeTest, QualifiesNeedsTrackingAHeightAndAFinitePoint)
{
    EXPECT_FALSE(HoverProbe::Qualifies(nullptr, 0.06));
    // Never fed: untracked with a NaN height.
    EXPECT_FALSE(HoverProbe::Qualifies(&Arbiter.Left(), 0.06));
    Tip(Handedness::Left, 0.2, 0.3, -0.005); // on the table counts too
    EXPECT_TRUE(HoverProbe::Qualifies(&Arbiter.Left(), 0.06));
    // The tip is at -0.005, which is above a limit of -0.01.
    EXPECT_FALSE(HoverProbe::Qualifies(&Arbiter.Left(), -0.01));
    EXPECT_FALSE(HoverProbe::Qualifies(&Arbiter.Left(), std::nan("")));
}
