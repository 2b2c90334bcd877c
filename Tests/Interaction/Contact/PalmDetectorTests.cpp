#include "Interaction/Contact/PalmDetector.h"

#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/IPanSink.h"
#include "Interaction/Contact/PalmPanDriver.h"
#include "Interaction/Contact/RecordingPanSink.h"
#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Pi = 3.14159265358979323846;
constexpr double Rate = 100.0;
constexpr double Start = 10.0;

// An open hand over the level test table (U along world X, V along world Z, 0.75 m up),
// fingers pointing away from the player, described in table terms: where the palm centre is,
// how high the palm and the fingertips are above the table plane, how many fingers are curled
// (little finger first) and how far the hand is rolled about its pointing axis.
struct Hand
{
    Handedness Side = Handedness::Right;
    double U = 0.3;
    double V = 0.25;
    double PalmHeight = 0.02;
    double TipHeight = 0.005;
    int CurledFingers = 0;
    double RollDegrees = 0.0; // 180 turns the palm up

    Hand& At(double u, double v)
    {
        U = u;
        V = v;
        return *this;
    }
    Hand& Heights(double palm, double tips)
    {
        PalmHeight = palm;
        TipHeight = tips;
        return *this;
    }

    HandPose Pose(const SurfaceCalibration& calibration, double t) const
    {
        const TableFrame& frame = *calibration.Frame();
        const Vec3d palm = frame.FromTable(U, V, PalmHeight);
        const double roll = RollDegrees * Pi / 180.0;
        // Hand-local x across the hand, y up from the table, z along the fingers.
        const auto world = [&](double x, double y, double z)
        {
            const double xr = x * std::cos(roll) - y * std::sin(roll);
            const double yr = x * std::sin(roll) + y * std::cos(roll);
            return palm + frame.U() * xr + frame.N() * yr + frame.V() * z;
        };
        // Palm down, the index finger is on the thumb side: left of the palm for the right hand.
        const double indexX = Side == Handedness::Right ? -0.03 : 0.03;
        const double littleX = -indexX;
        const double tipY = TipHeight - PalmHeight;
        const std::array<double, 4> knuckleX = {indexX, indexX + (littleX - indexX) / 3.0,
                                                indexX + 2.0 * (littleX - indexX) / 3.0, littleX};
        const std::array<double, 4> knuckleZ = {0.03, 0.03 - 0.01 / 3.0, 0.03 - 0.02 / 3.0, 0.02};
        const std::array<double, 4> reach = {0.08, 0.09, 0.08, 0.065};
        std::array<Vec3d, 4> tips{};
        for (int i = 0; i < 4; ++i)
        {
            const bool curled = 3 - i < CurledFingers;
            tips[i] = world(knuckleX[i], tipY, knuckleZ[i] + (curled ? 0.01 : reach[i]));
        }
        return HandPose(Side, true, true, t, world(0.0, 0.0, -0.06), palm, world(indexX * 2.0, 0.0, 0.02),
                        world(indexX, 0.0, 0.03), world(littleX, 0.0, 0.02), tips[0], tips[1], tips[2],
                        tips[3], 0.008, 0.01, 0.009, 0.008, 0.008, 0.007);
    }
};

// The test table of the contact tests with the board at (0.05, 0.09), 0.6 x 0.4 m: its active
// rectangle, board and rail together, spans u 0.05..0.65 and v 0.01..0.49.
std::shared_ptr<SurfaceCalibration> Table()
{
    return MakeTableCalibration();
}

// A tuning whose filters pass points through, so that positions can be checked exactly.
std::shared_ptr<PalmTuning> Transparent()
{
    auto tuning = PalmTuning::CreateDefault();
    tuning->FilterMinCutoffHz = 1e12;
    tuning->FilterBeta = 0.0;
    return tuning;
}

// Feeds a detector one pose per tick of a 100 Hz clock and gathers the events.
class PalmScript
{
public:
    PalmScript(PalmDetector& detector, std::shared_ptr<SurfaceCalibration> calibration)
        : _detector(detector), _calibration(std::move(calibration)),
          _active(_calibration->Layout()->ActiveRect())
    {
    }

    // The hand for the seconds (one pose at least).
    PalmScript& Run(const Hand& hand, double seconds)
    {
        for (int k = Ticks(seconds); k > 0; --k)
        {
            _detector.Feed(hand.Pose(*_calibration, NextTime()), _active, &Events);
        }
        return *this;
    }
    PalmScript& Untracked(double seconds)
    {
        for (int k = Ticks(seconds); k > 0; --k)
        {
            _detector.Feed(HandPose::Untracked(_detector.Hand(), NextTime()), _active, &Events);
        }
        return *this;
    }
    // Runs until the first event of the type (at most the seconds); false when none came.
    bool RunUntil(const Hand& hand, PalmEventType type, double seconds)
    {
        for (int k = Ticks(seconds); k > 0; --k)
        {
            const std::size_t before = Events.size();
            _detector.Feed(hand.Pose(*_calibration, NextTime()), _active, &Events);
            for (std::size_t i = before; i < Events.size(); ++i)
            {
                if (Events[i].Type == type)
                {
                    return true;
                }
            }
        }
        return false;
    }

    double Now() const { return Start + static_cast<double>(_tick) / Rate; }
    double LastTime() const { return Start + static_cast<double>(_tick - 1) / Rate; }
    std::vector<PalmEvent> Of(PalmEventType type) const
    {
        std::vector<PalmEvent> found;
        for (const PalmEvent& e : Events)
        {
            if (e.Type == type)
            {
                found.push_back(e);
            }
        }
        return found;
    }

    std::vector<PalmEvent> Events;

private:
    static int Ticks(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * Rate))); }
    double NextTime() { return Start + static_cast<double>(_tick++) / Rate; }

    PalmDetector& _detector;
    std::shared_ptr<SurfaceCalibration> _calibration;
    TableRect _active;
    int64_t _tick = 0;
};

class PalmDetectorTest : public ::testing::Test
{
protected:
    std::shared_ptr<SurfaceCalibration> Calibration = Table();
    PalmDetector Detector{Handedness::Right, Calibration, Transparent()};
    PalmScript Script{Detector, Calibration};
    Hand Flat;

    // Engages the flat hand; the Down event.
    PalmEvent Engage()
    {
        EXPECT_TRUE(Script.RunUntil(Flat, PalmEventType::Down, 0.5));
        EXPECT_TRUE(Detector.IsEngaged());
        return Script.Events.back();
    }
};

// --- Construction -------------------------------------------------------------------------------

TEST(PalmDetectorConstructionTest, RefusesAMissingCalibrationAndAnInvalidTuning)
{
    ExpectError<ArgumentNullError>([] { PalmDetector detector(Handedness::Left, nullptr); },
                                   "Value cannot be null.", "calibration");
    auto tuning = PalmTuning::CreateDefault();
    tuning->TipsNeeded = 0;
    ExpectError<ArgumentError>([&] { PalmDetector detector(Handedness::Left, Table(), tuning); },
                               "invalid palm tuning: tips needed must be 1..4", "tuning");
    tuning->TipsNeeded = 3;
    tuning->ReleaseDwellS = NaN;
    ExpectError<ArgumentError>([&] { PalmDetector detector(Handedness::Left, Table(), tuning); },
                               "invalid palm tuning: dwell times must be non-negative", "tuning");
    // Both wrong: the missing calibration is reported.
    ExpectError<ArgumentNullError>([&] { PalmDetector detector(Handedness::Left, nullptr, tuning); },
                                   "Value cannot be null.", "calibration");

    const PalmDetector detector(Handedness::Left, Table(), nullptr);
    ASSERT_NE(nullptr, detector.Tuning());
    EXPECT_EQ(PalmTuning::DefaultDwellS, detector.Tuning()->DwellS);
    EXPECT_EQ(PalmState::Idle, detector.State());
    EXPECT_TRUE(std::isnan(detector.LastSampleTime()));
    EXPECT_TRUE(std::isnan(detector.PalmHeightM()));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), detector.LastPalmLikeTime());
}

// --- Engaging -----------------------------------------------------------------------------------

TEST(PalmDetectorEngageTest, AFlatHandEngagesAfterTheDwellAtTheCentroidWhereTheDwellBegan)
{
    // The default filter, and a hand that creeps 0.2 mm per frame: the Down must carry the
    // filtered centroid of the dwell's first pose, not a later one.
    const auto calibration = Table();
    PalmDetector detector(Handedness::Left, calibration);
    const TableRect active = calibration->Layout()->ActiveRect();
    Hand hand;
    hand.Side = Handedness::Left;
    std::vector<PalmEvent> events;
    TablePoint dwellStart;
    TablePoint dwellAnchor;
    for (int k = 0; k <= 12; ++k)
    {
        const double t = Start + k / Rate;
        detector.Feed(hand.At(0.3 + 0.0002 * k, 0.25).Pose(*calibration, t), active, &events);
        if (k == 0)
        {
            dwellStart = detector.FilteredCentroid();
            dwellAnchor = detector.FilteredAnchor();
            EXPECT_EQ(PalmState::Dwell, detector.State());
        }
        if (k < 12)
        {
            EXPECT_TRUE(events.empty()) << "engaged early at k=" << k;
        }
    }
    ASSERT_EQ(1u, events.size());
    const PalmEvent& down = events[0];
    EXPECT_EQ(PalmEventType::Down, down.Type);
    EXPECT_EQ(Handedness::Left, down.Hand);
    EXPECT_EQ(1, down.Sequence);
    EXPECT_EQ(Start + 12 / Rate, down.Time);
    EXPECT_EQ(down.Time, down.DownTime);
    EXPECT_TRUE(down.Position == dwellStart);
    EXPECT_TRUE(down.DownPosition == dwellStart);
    EXPECT_FALSE(TablePoint::Distance(detector.FilteredCentroid(), dwellStart) < 1e-4);
    EXPECT_FALSE(down.Moved);
    EXPECT_EQ(PalmEndReason::None, down.EndReason);
    EXPECT_TRUE(detector.IsEngaged());
    EXPECT_EQ(4, detector.LowTipCount());
    EXPECT_EQ(4, detector.ExtendedFingerCount());
    EXPECT_NEAR(1.0, detector.PalmDownDot(), 1e-12);
    EXPECT_NEAR(0.02, detector.PalmHeightM(), 1e-12);
    // Engaged, the pan position follows the anchor, shifted to start at the down position.
    const TablePoint expected = detector.FilteredAnchor() + (dwellStart - dwellAnchor);
    EXPECT_NEAR(expected.U, detector.PanPosition().U, 1e-12);
    EXPECT_NEAR(expected.V, detector.PanPosition().V, 1e-12);
}

struct RefusalCase
{
    const char* Name;
    Hand Pose;
};

TEST_F(PalmDetectorTest, HandsThatAreNotFlatOnTheBoardNeverEngage)
{
    const std::vector<RefusalCase> cases = {
        {"palm up", Hand{.RollDegrees = 180.0}},
        {"fist of two fingers", Hand{.CurledFingers = 2}},
        {"outside the active rectangle", Hand{.U = 0.70}},
        {"palm too high", Hand{.PalmHeight = 0.045, .TipHeight = 0.005}},
        {"fingertips raised", Hand{.PalmHeight = 0.02, .TipHeight = 0.02}},
        {"pressed through the table", Hand{.PalmHeight = -0.035, .TipHeight = -0.04}},
        {"tilted past the engage dot", Hand{.TipHeight = 0.0, .RollDegrees = 42.0}},
    };
    for (const RefusalCase& c : cases)
    {
        PalmDetector detector(Handedness::Right, Calibration, Transparent());
        PalmScript script(detector, Calibration);
        script.Run(c.Pose, 0.6);
        EXPECT_TRUE(script.Events.empty()) << c.Name;
        EXPECT_EQ(PalmState::Idle, detector.State()) << c.Name;
        EXPECT_TRUE(detector.Tracked()) << c.Name;
    }

    // The tilted hand of the last case does engage a little flatter: only the dot failed.
    PalmDetector detector(Handedness::Right, Calibration, Transparent());
    PalmScript script(detector, Calibration);
    EXPECT_TRUE(script.RunUntil(Hand{.TipHeight = 0.0, .RollDegrees = 38.0}, PalmEventType::Down, 0.5));
}

TEST(PalmDetectorHeightTest, HeightsAreAboveTheTablePlaneShiftedByTheHeightAdjustment)
{
    // Fingertip contact levels of 3 cm play no part: a palm 5.5 cm up is too high to engage,
    // unless the player raised the table by 2 cm.
    const auto calibration = MakeTableCalibration(0.03, 0.03);
    PalmDetector detector(Handedness::Right, calibration, Transparent());
    PalmScript script(detector, calibration);
    const Hand high = Hand{}.Heights(0.055, 0.03);
    script.Run(high, 0.3);
    EXPECT_TRUE(script.Events.empty());
    EXPECT_NEAR(0.055, detector.PalmHeightM(), 1e-12);
    calibration->HeightAdjust(20);
    EXPECT_TRUE(script.RunUntil(high, PalmEventType::Down, 0.3));
    EXPECT_NEAR(0.035, detector.PalmHeightM(), 1e-12);
    EXPECT_EQ(4, detector.LowTipCount());
}

TEST_F(PalmDetectorTest, AnUnusablePoseOrAGapRestartsTheDwell)
{
    Script.Run(Flat, 0.08);
    Script.Untracked(0.01);
    EXPECT_FALSE(Detector.Tracked());
    const double resumed = Script.Now();
    ASSERT_TRUE(Script.RunUntil(Flat, PalmEventType::Down, 0.5));
    EXPECT_NEAR(0.12, Script.Events.back().Time - resumed, 1e-9);

    // A gap longer than the continuity limit starts the dwell over as well.
    PalmDetector other(Handedness::Right, Calibration, Transparent());
    const TableRect active = Calibration->Layout()->ActiveRect();
    std::vector<PalmEvent> events;
    for (double t : {1.00, 1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.15, 1.16, 1.20, 1.24, 1.27})
    {
        other.Feed(Flat.Pose(*Calibration, t), active, &events);
    }
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(1.27, events[0].Time); // the dwell that began at 1.15, after the 0.07 s gap
}

TEST_F(PalmDetectorTest, RejectsPosesOfTheOtherHandAndTimesThatAreNotLater)
{
    const TableRect active = Calibration->Layout()->ActiveRect();
    Detector.Feed(Flat.Pose(*Calibration, 5.0), active, nullptr);
    Hand left = Flat;
    left.Side = Handedness::Left;
    Detector.Feed(left.Pose(*Calibration, 5.1), active, nullptr);
    Detector.Feed(Flat.Pose(*Calibration, NaN), active, nullptr);
    Detector.Feed(Flat.Pose(*Calibration, std::numeric_limits<double>::infinity()), active, nullptr);
    Detector.Feed(Flat.Pose(*Calibration, 5.0), active, nullptr);
    Detector.Feed(Flat.Pose(*Calibration, 4.9), active, nullptr);
    EXPECT_EQ(5, Detector.RejectedSampleCount());
    EXPECT_EQ(5.0, Detector.LastSampleTime());
    EXPECT_EQ(PalmState::Dwell, Detector.State());
}

// --- Moving -------------------------------------------------------------------------------------

TEST_F(PalmDetectorTest, MovesPastTheDeadbandThenEveryResolutionStep)
{
    const PalmEvent down = Engage();
    const double u0 = Flat.U;
    const auto slideTo = [&](double mm)
    {
        const std::size_t before = Script.Events.size();
        Script.Run(Hand(Flat).At(u0 + mm / 1000.0, Flat.V), 0.03);
        return Script.Events.size() - before;
    };
    EXPECT_EQ(0u, slideTo(2.0));
    EXPECT_EQ(1u, slideTo(4.0));
    const PalmEvent first = Script.Events.back();
    EXPECT_EQ(PalmEventType::Move, first.Type);
    EXPECT_NEAR(down.Position.U + 0.004, first.Position.U, 1e-9);
    EXPECT_NEAR(down.Position.V, first.Position.V, 1e-9);
    EXPECT_TRUE(first.DownPosition == down.Position);
    EXPECT_EQ(down.Time, first.DownTime);
    EXPECT_TRUE(first.Moved);
    EXPECT_EQ(0u, slideTo(4.3));
    EXPECT_EQ(1u, slideTo(4.6));
    EXPECT_EQ(0u, slideTo(5.0));
    EXPECT_EQ(1u, slideTo(5.1));
    EXPECT_TRUE(Detector.HasMoved());

    // Once engaged the palm may slide off the board without letting go.
    EXPECT_EQ(1u, slideTo(400.0));
    EXPECT_FALSE(Detector.InActiveRect());
    EXPECT_TRUE(Detector.IsEngaged());
}

// --- Releasing ----------------------------------------------------------------------------------

struct ReleaseCase
{
    const char* Name;
    Hand Pose;
    PalmEndReason Reason;
    bool NeedsLift;
};

TEST_F(PalmDetectorTest, ReleasesAfterTheReleaseDwellWithTheReason)
{
    const std::vector<ReleaseCase> cases = {
        {"lifted to 7 cm", Hand{.PalmHeight = 0.07, .TipHeight = 0.055}, PalmEndReason::Lifted, false},
        {"tilted to a dot of 0.5", Hand{.RollDegrees = 60.0}, PalmEndReason::Tilted, false},
        {"two fingers curled", Hand{.CurledFingers = 2}, PalmEndReason::Curled, false},
        {"4 cm below the surface", Hand{.PalmHeight = -0.04, .TipHeight = -0.045}, PalmEndReason::LeftSurface,
         true},
        {"lifted and tilted", Hand{.PalmHeight = 0.07, .TipHeight = 0.06, .RollDegrees = 60.0},
         PalmEndReason::Lifted, false},
        // Only the fingertips rising is no named reason of its own.
        {"fingertips away", Hand{.PalmHeight = 0.02, .TipHeight = 0.055}, PalmEndReason::Curled, false},
    };
    for (const ReleaseCase& c : cases)
    {
        PalmDetector detector(Handedness::Right, Calibration, Transparent());
        PalmScript script(detector, Calibration);
        ASSERT_TRUE(script.RunUntil(Flat, PalmEventType::Down, 0.5)) << c.Name;
        const PalmEvent down = script.Events.back();
        const double releaseStart = script.Now();
        script.Run(c.Pose, 0.02);
        EXPECT_EQ(1u, script.Events.size()) << c.Name << ": ended before the release dwell";
        EXPECT_TRUE(detector.IsReleasePending()) << c.Name;
        ASSERT_TRUE(script.RunUntil(c.Pose, PalmEventType::Up, 0.1)) << c.Name;
        const PalmEvent& up = script.Events.back();
        EXPECT_NEAR(0.03, up.Time - releaseStart, 1e-9) << c.Name;
        EXPECT_EQ(c.Reason, up.EndReason) << c.Name;
        EXPECT_EQ(down.Sequence, up.Sequence) << c.Name;
        EXPECT_EQ(down.Time, up.DownTime) << c.Name;
        EXPECT_EQ(c.NeedsLift, detector.NeedsLift()) << c.Name;
        EXPECT_EQ(PalmState::Idle, detector.State()) << c.Name;
    }
}

TEST_F(PalmDetectorTest, AStillPalmEndsUnmovedAtItsDownPosition)
{
    const PalmEvent down = Engage();
    ASSERT_TRUE(Script.RunUntil(Hand(Flat).Heights(0.08, 0.07), PalmEventType::Up, 0.2));
    const PalmEvent& up = Script.Events.back();
    EXPECT_FALSE(up.Moved);
    EXPECT_TRUE(up.Position == up.DownPosition);
    EXPECT_TRUE(up.DownPosition == down.Position);
    EXPECT_EQ(0.0, up.DisplacementM());
    EXPECT_EQ(2u, Script.Events.size());
}

TEST_F(PalmDetectorTest, AfterLeavingTheSurfaceThePalmMustRiseBeforeItEngagesAgain)
{
    Engage();
    ASSERT_TRUE(Script.RunUntil(Hand(Flat).Heights(-0.04, -0.045), PalmEventType::Up, 0.2));
    ASSERT_TRUE(Detector.NeedsLift());
    Script.Events.clear();
    Script.Run(Flat, 0.5);
    EXPECT_TRUE(Script.Events.empty());
    Script.Run(Hand(Flat).Heights(0.06, 0.05), 0.05); // at the release height: not above it
    EXPECT_TRUE(Detector.NeedsLift());
    Script.Run(Hand(Flat).Heights(0.065, 0.05), 0.01);
    EXPECT_FALSE(Detector.NeedsLift());
    ASSERT_TRUE(Script.RunUntil(Flat, PalmEventType::Down, 0.5));
    EXPECT_EQ(2, Script.Events.back().Sequence);
}

TEST_F(PalmDetectorTest, TrackingLossEndsAnEngagedPalmAtTheSampleThatExceedsTheLimit)
{
    Engage();
    const double lastUsable = Script.LastTime();
    Script.Untracked(0.11);
    EXPECT_TRUE(Script.Of(PalmEventType::Up).empty());
    EXPECT_TRUE(Detector.IsEngaged());
    Script.Untracked(0.01);
    const std::vector<PalmEvent> ups = Script.Of(PalmEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(PalmEndReason::TrackingLost, ups[0].EndReason);
    EXPECT_NEAR(0.12, ups[0].Time - lastUsable, 1e-9); // last usable + frame interval + 0.1 s, then later
    EXPECT_EQ(1, Detector.TrackingLossCount());
    EXPECT_EQ(PalmState::Idle, Detector.State());
    EXPECT_FALSE(Detector.NeedsLift());
    Script.Untracked(0.5);
    EXPECT_EQ(1, Detector.TrackingLossCount()); // one loss, counted once
}

TEST_F(PalmDetectorTest, InterruptEndsAnEngagedPalmAndAlwaysRequiresALift)
{
    std::vector<PalmEvent> events;
    Detector.Interrupt(&events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Detector.NeedsLift());
    Script.Run(Flat, 0.5);
    EXPECT_TRUE(Script.Events.empty());
    Script.Run(Hand(Flat).Heights(0.07, 0.06), 0.01);
    Engage();

    Detector.Interrupt(&events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(PalmEventType::Up, events[0].Type);
    EXPECT_EQ(PalmEndReason::Interrupted, events[0].EndReason);
    EXPECT_EQ(Script.LastTime(), events[0].Time);
    EXPECT_TRUE(Detector.NeedsLift());
    EXPECT_EQ(PalmState::Idle, Detector.State());

    PalmDetector fresh(Handedness::Right, Calibration);
    fresh.Interrupt(nullptr); // no list: nothing to append, no failure
    EXPECT_TRUE(fresh.NeedsLift());
}

TEST_F(PalmDetectorTest, SetCalibrationInterruptsAndRefusesNone)
{
    Engage();
    std::vector<PalmEvent> events;
    ExpectError<ArgumentNullError>([&] { Detector.SetCalibration(nullptr, &events); },
                                   "Value cannot be null.", "calibration");
    EXPECT_TRUE(Detector.IsEngaged());
    auto next = Table();
    Detector.SetCalibration(next, &events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(PalmEndReason::Interrupted, events[0].EndReason);
    EXPECT_EQ(next, Detector.Calibration());
    EXPECT_TRUE(Detector.NeedsLift());
}

TEST_F(PalmDetectorTest, ResetForgetsTheSamplesButKeepsSequenceAndCounters)
{
    Engage();
    Detector.Feed(Flat.Pose(*Calibration, 1.0), Calibration->Layout()->ActiveRect(), nullptr); // rejected
    Detector.Reset();
    EXPECT_EQ(PalmState::Idle, Detector.State());
    EXPECT_TRUE(std::isnan(Detector.LastSampleTime()));
    EXPECT_TRUE(std::isnan(Detector.PalmHeightM()));
    EXPECT_EQ(0, Detector.LowTipCount());
    EXPECT_FALSE(Detector.Tracked());
    EXPECT_EQ(1, Detector.Sequence());
    EXPECT_EQ(1, Detector.RejectedSampleCount());
    // The clock may start over after a reset.
    std::vector<PalmEvent> events;
    for (int k = 0; k <= 12; ++k)
    {
        Detector.Feed(Flat.Pose(*Calibration, 1.0 + k / Rate), Calibration->Layout()->ActiveRect(), &events);
    }
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(2, events[0].Sequence);
}

TEST_F(PalmDetectorTest, RemembersWhenTheHandLastLookedLikeARestingPalm)
{
    EXPECT_FALSE(Detector.WasPalmLikeSince(0.0));
    Script.Run(Flat, 0.05);
    const double palmLike = Script.LastTime();
    Script.Run(Hand(Flat).Heights(0.08, 0.07), 0.05); // too high to count
    EXPECT_EQ(palmLike, Detector.LastPalmLikeTime());
    EXPECT_TRUE(Detector.WasPalmLikeSince(palmLike));
    EXPECT_FALSE(Detector.WasPalmLikeSince(palmLike + 0.001));
    // Outside the board the palm is still palm-like: only height and facing count.
    Script.Run(Hand(Flat).At(0.9, 0.25), 0.01);
    EXPECT_EQ(Script.LastTime(), Detector.LastPalmLikeTime());
}

TEST(PalmEventTest, FormatsTypeHandSequenceTimeAndPosition)
{
    PalmEvent e;
    e.Type = PalmEventType::Move;
    e.Hand = Handedness::Right;
    e.Sequence = 3;
    e.Time = 1.2345;
    e.Position = TablePoint(0.1, 0.25);
    EXPECT_EQ("PalmMove Right#3 t=1.235 (u 0.1 m, v 0.25 m)", e.ToString());
    e.Type = PalmEventType::Up;
    e.EndReason = PalmEndReason::LeftSurface;
    e.Moved = true;
    EXPECT_EQ("PalmUp Right#3 t=1.235 (u 0.1 m, v 0.25 m) LeftSurface moved", e.ToString());
    e.Moved = false;
    e.EndReason = static_cast<PalmEndReason>(9);
    EXPECT_EQ("PalmUp Right#3 t=1.235 (u 0.1 m, v 0.25 m) 9 still", e.ToString());
    e.Time = 2.0;
    EXPECT_EQ("PalmUp Right#3 t=2.000 (u 0.1 m, v 0.25 m) 9 still", e.ToString());
    e.DownPosition = TablePoint(0.1, 0.22);
    EXPECT_NEAR(0.03, e.DisplacementM(), 1e-12);
    EXPECT_EQ("Engaged", ToString(PalmState::Engaged));
}

// --- The frame's palm step ----------------------------------------------------------------------

// The map viewport's freeze flag, as the command interpreter sets it during a touch.
struct FreezableViewport
{
    bool Frozen() const { return frozen; }
    void SetFrozen(bool value) { frozen = value; }
    bool frozen = false;
};

class PalmFrameTest : public ::testing::Test
{
protected:
    std::shared_ptr<SurfaceCalibration> Calibration = Table();
    ContactArbiter Arbiter{Calibration, TransparentTuning()};
    PalmDetector RightPalm{Handedness::Right, Calibration, Transparent()};
    std::shared_ptr<RecordingSink> Sink = std::make_shared<RecordingSink>();
    PalmPanDriver Driver{Sink};
    FreezableViewport Viewport;
    std::vector<ContactEvent> PalmCancels;
    std::vector<PalmEvent> LastPalmEvents;
    int64_t Tick = 0;

    double Now() const { return Start + static_cast<double>(Tick) / Rate; }

    // One frame: the palm step, then the touch step with an optional left fingertip sample.
    void Frame(const Hand& hand, const HandSample* leftTip = nullptr)
    {
        const double t = Now();
        ++Tick;
        std::vector<PalmEvent> palmEvents;
        RightPalm.Feed(hand.Pose(*Calibration, t), Calibration->Layout()->ActiveRect(), &palmEvents);
        Arbiter.SyncPalm(&RightPalm, &PalmCancels);
        const bool frozen = PalmPanDriver::FrozenAfterPalmSync(&Arbiter, &Viewport);
        Driver.Update(&palmEvents, frozen, false, t);
        LastPalmEvents = palmEvents;
        if (leftTip != nullptr)
        {
            std::vector<ContactEvent> touches;
            Arbiter.Feed(*leftTip, &touches);
            // The interpreter keeps the viewport frozen while a contact is down.
            if (Arbiter.AnyContactDown())
            {
                Viewport.SetFrozen(true);
            }
        }
    }
};

TEST_F(PalmFrameTest, APalmEngagingCancelsItsHandsTouchWithThePalmReason)
{
    // The right index finger is down on the board ...
    TrajectoryBuilder finger(Calibration, Handedness::Right, Rate, 5.0);
    finger.At(0.3, 0.25, 0.03).Hover(0.03, 0.2).Press().Hold(0.1);
    std::vector<ContactEvent> touches;
    for (const HandSample& s : finger.Samples())
    {
        Arbiter.Feed(s, &touches);
    }
    ASSERT_TRUE(Arbiter.AnyContactDown());
    ASSERT_EQ(Handedness::Right, Arbiter.Owner());

    // ... when the whole right hand comes to rest flat: at its engagement, and only then, the
    // touch is cancelled.
    Hand flat;
    int cancelledAt = -1;
    for (int k = 0; k < 30; ++k)
    {
        Frame(flat);
        EXPECT_EQ(RightPalm.IsEngaged() ? 1u : 0u, PalmCancels.size()) << "frame " << k;
        if (cancelledAt < 0 && !PalmCancels.empty())
        {
            cancelledAt = k;
        }
    }
    EXPECT_EQ(12, cancelledAt); // the palm's dwell, and no earlier
    ASSERT_EQ(1u, PalmCancels.size());
    const ContactEvent& cancel = PalmCancels[0];
    EXPECT_EQ(ContactEventType::Cancelled, cancel.Type);
    EXPECT_EQ(ContactCancelReason::PalmGesture, cancel.CancelReason);
    EXPECT_EQ(Handedness::Right, cancel.Hand);
    EXPECT_EQ(Start + 12 / Rate, cancel.Time);
    EXPECT_FALSE(Arbiter.AnyContactDown());
    EXPECT_EQ(1, Arbiter.PalmCancelledContactCount());
    EXPECT_TRUE(Arbiter.IsPalmEngaged(Handedness::Right));
}

TEST_F(PalmFrameTest, AFlatPalmPansTheSinkAndAFingertipFreezeInterruptsThePan)
{
    // The viewport was left frozen by an earlier touch: with no contact down it is released.
    Viewport.SetFrozen(true);
    Hand hand;
    for (int k = 0; k <= 12; ++k)
    {
        Frame(hand);
    }
    EXPECT_FALSE(Viewport.Frozen());
    ASSERT_TRUE(RightPalm.IsEngaged());
    EXPECT_TRUE(Driver.IsPalmEngaged(Handedness::Right));
    EXPECT_TRUE(Sink->Calls.empty()); // a palm that has not moved does not pan
    const TablePoint down = RightPalm.PanPosition();

    // Slide 2 cm to the right over 0.2 s: the pan begins where the palm came down.
    for (int k = 1; k <= 20; ++k)
    {
        Frame(Hand(hand).At(0.3 + 0.001 * k, 0.25));
    }
    ASSERT_GE(Sink->Calls.size(), 3u);
    EXPECT_EQ('B', Sink->Calls[0].Kind);
    EXPECT_NEAR(down.U, Sink->Calls[0].U, 1e-9);
    EXPECT_NEAR(down.V, Sink->Calls[0].V, 1e-9);
    EXPECT_EQ(Start + 12 / Rate, Sink->Calls[0].T);
    EXPECT_EQ(std::string(Sink->Calls.size() - 1, 'U'), Sink->Kinds().substr(1));
    EXPECT_NEAR(down.U + 0.02, Sink->Calls.back().U, 1e-9);
    EXPECT_EQ(1, Driver.PanCount());

    // The left fingertip goes down mid-pan: the next frame ends the pan and nothing is sent
    // while the contact is down.
    TrajectoryBuilder finger(Calibration, Handedness::Left, Rate, Now());
    finger.At(0.5, 0.3, 0.03).Hover(0.03, 0.2).Press().Hold(0.2).Lift(0.03).Hover(0.03, 0.1);
    bool sawContact = false;
    std::size_t callsAtFreeze = 0;
    bool resumed = false;
    double u = 0.32;
    const auto checkResume = [&]
    {
        // The first call after the freeze begins a new pan at the palm's own Move position,
        // not at the old down point.
        if (sawContact && !resumed && Sink->Calls.size() > callsAtFreeze)
        {
            resumed = true;
            EXPECT_FALSE(Arbiter.AnyContactDown());
            EXPECT_FALSE(Viewport.Frozen());
            const PanCall& begin = Sink->Calls[callsAtFreeze];
            EXPECT_EQ('B', begin.Kind);
            ASSERT_FALSE(LastPalmEvents.empty());
            EXPECT_EQ(PalmEventType::Move, LastPalmEvents.back().Type);
            EXPECT_EQ(LastPalmEvents.back().Position.U, begin.U);
            EXPECT_EQ(LastPalmEvents.back().Time, begin.T);
            EXPECT_EQ(callsAtFreeze + 1, Sink->Calls.size());
            EXPECT_EQ(2, Driver.PanCount());
        }
    };
    for (const HandSample& tip : finger.Samples())
    {
        u += 0.001;
        Frame(Hand(hand).At(u, 0.25), &tip);
        checkResume();
        if (Arbiter.AnyContactDown() && !sawContact)
        {
            sawContact = true;
            u += 0.001;
            Frame(Hand(hand).At(u, 0.25)); // the palm step that sees the contact
            callsAtFreeze = Sink->Calls.size();
            EXPECT_EQ('E', Sink->Calls.back().Kind);
            EXPECT_EQ(1, Driver.InterruptedPanCount());
            EXPECT_FALSE(Driver.IsPanning());
        }
        else if (Arbiter.AnyContactDown())
        {
            EXPECT_EQ(callsAtFreeze, Sink->Calls.size());
            EXPECT_TRUE(Viewport.Frozen());
        }
    }
    ASSERT_TRUE(sawContact);
    ASSERT_FALSE(Arbiter.AnyContactDown());
    for (int k = 0; k < 3 && !resumed; ++k)
    {
        u += 0.001;
        Frame(Hand(hand).At(u, 0.25));
        checkResume();
    }
    ASSERT_TRUE(resumed);
    EXPECT_EQ(1, Driver.InterruptedPanCount());

    // Lifting the palm ends the pan at the last position sent.
    const PanCall last = Sink->Calls.back();
    for (int k = 0; k < 5 && Driver.IsPanning(); ++k)
    {
        Frame(Hand(hand).At(u, 0.25).Heights(0.09, 0.08));
    }
    EXPECT_FALSE(Driver.IsPanning());
    EXPECT_EQ('E', Sink->Calls.back().Kind);
    EXPECT_EQ(last.U, Sink->Calls.back().U);
    EXPECT_EQ(last.V, Sink->Calls.back().V);
    EXPECT_FALSE(Driver.IsPalmEngaged(Handedness::Right));
}

} // namespace
