/*
 * Checks a table calibration that combines a frame, a board layout and a contact bias per hand. A
 * hand's contact level is its bias plus a height adjustment shared by both hands, and the contact
 * height of a point is its height over the table less that level. Biases come from the
 * constructor, from observed fingertip radii or from a measurement, and a measured one is no
 * longer moved by radii. The revision counts changes to the adjustment and measured biases, not
 * radius estimates. The last tests write a calibration to a plain record and read it back, with a
 * specific error text for records that are refused.
 */
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Infinity differs from NaN here: NaN can mean that a hand has no bias yet, while infinity is out
// of range however it is supplied.
constexpr double Inf = std::numeric_limits<double>::infinity();

std::shared_ptr<const TableFrame> LevelFrame()
{
    // The origin is at Y = 0.75 with the normal along Y, so a world point's height over the table
    // is its Y less 0.75. The tests derive their expected heights from this.
    return std::make_shared<const TableFrame>(Vec3d(0.2, 0.75, 0.1), Vec3d::UnitX, Vec3d::UnitZ,
                                              Vec3d::UnitY);
}

std::shared_ptr<BoardLayout> Board()
{
    // The arguments are the board's minimum corner (u, v) followed by its width and depth in
    // metres; the stored-form test reads the corner back as board_min_uv.
    return std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
}

SurfaceCalibration Make(double left, bool leftMeasured, double right, bool rightMeasured)
{
    // NaN with a false flag means that no estimate exists, and the hand then uses the default bias
    // of 0.007 m. NaN with a true flag is refused.
    return SurfaceCalibration(LevelFrame(), Board(), left, leftMeasured, right, rightMeasured);
}

} // namespace

TEST(SurfaceCalibration, ConstructorRefusesMissingPartsAndBadBiases)
{
    ExpectError<ArgumentNullError>([] { SurfaceCalibration(nullptr, Board(), NaN, false, NaN, false); },
                                   "Value cannot be null.", "frame");
    ExpectError<ArgumentNullError>([] { SurfaceCalibration(LevelFrame(), nullptr, NaN, false, NaN, false); },
                                   "Value cannot be null.", "layout");
    ExpectError<ArgumentError>([] { Make(NaN, true, 0.01, false); }, "a measured bias must be a number",
                               "LeftBias");
    // The range applies to unmeasured biases as well: 0.06 is refused although its flag is false.
    ExpectError<ArgumentOutOfRangeError>([] { Make(0.06, false, 0.01, false); },
                                         "contact bias must be within -0.02..0.05 m", "LeftBias");
    // Negative infinity gets the range message, not the "must be a number" one, which is kept for
    // NaN.
    ExpectError<ArgumentOutOfRangeError>([] { Make(0.01, false, -Inf, true); },
                                         "contact bias must be within -0.02..0.05 m", "RightBias");
    // The left hand is checked first.
    ExpectError<ArgumentError>([] { Make(NaN, true, 0.06, false); }, "a measured bias must be a number",
                               "LeftBias");
}

TEST(SurfaceCalibration, ContactLevelsFollowBiasAndSharedAdjustment)
{
    SurfaceCalibration calibration = Make(NaN, false, 0.009, true);
    EXPECT_DOUBLE_EQ(0.007, calibration.GetContactLevel(Handedness::Left));
    EXPECT_DOUBLE_EQ(0.009, calibration.GetContactLevel(Handedness::Right));
    EXPECT_FALSE(calibration.IsBiasMeasured(Handedness::Left));
    EXPECT_TRUE(calibration.IsBiasMeasured(Handedness::Right));
    // The 0.6 by 0.4 m board maps to 24000 by 16000 logical millimetres, a factor of 40 on both
    // axes.
    EXPECT_EQ(24000, calibration.Mapping()->LogicalWidthMm());
    EXPECT_EQ(16000, calibration.Mapping()->LogicalDepthMm());
    EXPECT_EQ(calibration.Layout(), calibration.Mapping()->Layout());

    // The argument is a step in whole millimetres added to the current adjustment, and the result
    // is the new total in metres. Both hands rise by the same 3 mm, measured or not: 0.007 becomes
    // 0.010 and 0.009 becomes 0.012.
    EXPECT_DOUBLE_EQ(0.003, calibration.HeightAdjust(3));
    EXPECT_DOUBLE_EQ(0.010, calibration.GetContactLevel(Handedness::Left));
    EXPECT_DOUBLE_EQ(0.012, calibration.GetContactLevel(Handedness::Right));
    EXPECT_EQ(1, calibration.Revision());

    // A fingertip centre 0.02 m above the table is 0.008 m above the right hand's level.
    EXPECT_NEAR(0.008, calibration.ContactHeight(Handedness::Right, TableCoord(0.3, 0.2, 0.02)), 1e-15);
    // The same height from a world point: 0.77 - 0.75 = 0.02 over the table, less the level of
    // 0.012, is 0.008. The tolerance is wider because the conversion subtracts larger coordinates.
    EXPECT_NEAR(0.008, calibration.ContactHeight(Handedness::Right, Vec3d(0.5, 0.77, 0.4)), 1e-12);

    calibration.ResetHeightAdjust();
    calibration.ResetHeightAdjust();
    EXPECT_EQ(0, calibration.HeightAdjustMm());
    EXPECT_EQ(2, calibration.Revision()) << "only a change counts";
}

TEST(SurfaceCalibration, HeightAdjustSaturatesWithoutOverflow)
{
    SurfaceCalibration calibration = Make(NaN, false, NaN, false);
    // The total is held within -20 to 20 mm, so a step of 25 from zero gives 20. The step of 1
    // that follows changes nothing and leaves the revision at 1.
    EXPECT_DOUBLE_EQ(0.020, calibration.HeightAdjust(25));
    EXPECT_EQ(20, calibration.HeightAdjustMm());
    EXPECT_DOUBLE_EQ(0.020, calibration.HeightAdjust(1));
    EXPECT_EQ(1, calibration.Revision());
    // Adding the largest int32_t to 20 would overflow in 32 bits, so the sum must be formed in a
    // wider type or limited beforehand. The total stays at 20, and the smallest value then takes
    // it to -20 as the second counted change.
    EXPECT_DOUBLE_EQ(0.020, calibration.HeightAdjust(std::numeric_limits<int32_t>::max()));
    EXPECT_DOUBLE_EQ(-0.020, calibration.HeightAdjust(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(-20, calibration.HeightAdjustMm());
    EXPECT_EQ(2, calibration.Revision());
}

TEST(SurfaceCalibration, RadiusEstimatesFollowOnlyUnmeasuredHands)
{
    SurfaceCalibration calibration = Make(0.009, false, 0.01, true);
    calibration.ObserveTipRadius(Handedness::Left, 0.008);
    // Each accepted radius moves the estimate 2% of the way: 0.009 + (0.008 - 0.009) * 0.02 =
    // 0.00898. The 0.03 and NaN readings after it are ignored, not clamped, so one bad sample
    // cannot shift the level.
    EXPECT_NEAR(0.00898, calibration.GetContactBias(Handedness::Left), 1e-15);
    calibration.ObserveTipRadius(Handedness::Left, 0.03);
    calibration.ObserveTipRadius(Handedness::Left, NaN);
    EXPECT_NEAR(0.00898, calibration.GetContactBias(Handedness::Left), 1e-15);
    calibration.ObserveTipRadius(Handedness::Right, 0.005);
    EXPECT_DOUBLE_EQ(0.01, calibration.GetContactBias(Handedness::Right));
    // Radius estimates change the contact level without changing the revision, so code that
    // watches the revision will not notice them.
    EXPECT_EQ(0, calibration.Revision());

    // Without an estimate, the first radius replaces the default, later ones are smoothed in.
    SurfaceCalibration fresh = Make(NaN, false, NaN, false);
    fresh.ObserveTipRadius(Handedness::Right, 0.011);
    EXPECT_DOUBLE_EQ(0.011, fresh.GetContactBias(Handedness::Right));
    // The 0.001 reading is too small and is dropped. Smoothing therefore continues from 0.011, and
    // 0.006 brings it to 0.0109.
    fresh.ObserveTipRadius(Handedness::Right, 0.001);
    fresh.ObserveTipRadius(Handedness::Right, 0.006);
    EXPECT_NEAR(0.011 + (0.006 - 0.011) * 0.02, fresh.GetContactBias(Handedness::Right), 1e-15);
}

TEST(SurfaceCalibration, MeasuredBiasesHoldTheMeasuredLevelUnderTheAdjustment)
{
    SurfaceCalibration calibration = Make(NaN, false, NaN, false);
    calibration.HeightAdjust(5);
    // The value passed is the level the finger should have now, so the current adjustment is taken
    // off before storing: 0.012 - 0.005 = 0.007. Storing 0.012 itself would count the 5 mm twice.
    EXPECT_TRUE(calibration.SetMeasuredBias(Handedness::Left, 0.012));
    EXPECT_NEAR(0.007, calibration.GetContactBias(Handedness::Left), 1e-15);
    EXPECT_NEAR(0.012, calibration.GetContactLevel(Handedness::Left), 1e-15);
    EXPECT_TRUE(calibration.IsBiasMeasured(Handedness::Left));
    EXPECT_EQ(2, calibration.Revision());
    // These limits are narrower than the constructor's. With the adjustment taken off, 0.031 and
    // -0.001 would give biases of 0.026 and -0.006, both within -0.02..0.05, yet they are refused
    // and the revision stays put.
    EXPECT_FALSE(calibration.SetMeasuredBias(Handedness::Left, 0.031));
    EXPECT_FALSE(calibration.SetMeasuredBias(Handedness::Left, -0.001));
    EXPECT_EQ(2, calibration.Revision());

    // The joint's height over the table, 0.76 - 0.75 = 0.01, becomes the measured level, with the
    // adjustment allowed for in the same way.
    EXPECT_TRUE(calibration.MeasureBiasFromRestingJoint(Handedness::Right, Vec3d(0.4, 0.76, 0.3)));
    EXPECT_NEAR(0.01, calibration.GetContactLevel(Handedness::Right), 1e-12);
    EXPECT_FALSE(calibration.MeasureBiasFromRestingJoint(Handedness::Right, Vec3d(NaN, 0.76, 0.3)));
}

TEST(SurfaceCalibration, HandsOtherThanLeftAndRightAreRefused)
{
    SurfaceCalibration calibration = Make(NaN, false, NaN, false);
    const auto stray = static_cast<Handedness>(2);
    EXPECT_THROW(calibration.GetContactLevel(stray), ArgumentOutOfRangeError);
    // An unknown hand throws, unlike an unusable radius, which is ignored without an error.
    EXPECT_THROW(calibration.ObserveTipRadius(stray, 0.01), ArgumentOutOfRangeError);
    EXPECT_THROW(calibration.SetMeasuredBias(stray, 0.01), ArgumentOutOfRangeError);
}

TEST(SurfaceCalibration, StoredFormRoundTripsTheContactLevel)
{
    SurfaceCalibration calibration = Make(NaN, false, NaN, false);
    // With a 2 mm adjustment the right hand's own bias is 0.010 for a level of 0.012. The record
    // holds the level, so the adjustment is folded in and the calibration read back starts at
    // zero. Storing 0.010 would lower the level by 2 mm on each round trip.
    calibration.HeightAdjust(2);
    calibration.SetMeasuredBias(Handedness::Right, 0.012);
    const SurfaceCalibrationData data = calibration.ToData("t1", "space", "2024-01-01T00:00:00Z", true);
    EXPECT_EQ("SurfaceCalibration", data.kind);
    EXPECT_EQ("1.0.0", data.schema_version);
    EXPECT_EQ("t1", data.id);
    EXPECT_EQ("space", data.reference_space_id);
    EXPECT_EQ("2024-01-01T00:00:00Z", data.created_at);
    EXPECT_TRUE(data.validated_on_device);
    EXPECT_EQ((std::vector<double>{0.2, 0.75, 0.1}), data.origin);
    EXPECT_EQ((std::vector<double>{0.05, 0.09}), data.board_min_uv);
    // A hand that was never measured is stored as NaN, which is what makes it read back as
    // unmeasured with the default bias.
    EXPECT_TRUE(std::isnan(data.contact_bias_left_m));
    EXPECT_NEAR(0.012, data.contact_bias_right_m, 1e-15);

    std::shared_ptr<SurfaceCalibration> back;
    std::string error;
    ASSERT_TRUE(SurfaceCalibration::TryFromData(&data, back, error)) << error;
    EXPECT_NEAR(0.012, back->GetContactBias(Handedness::Right), 1e-15);
    EXPECT_TRUE(back->IsBiasMeasured(Handedness::Right));
    EXPECT_EQ(0, back->HeightAdjustMm());
    EXPECT_NEAR(calibration.GetContactLevel(Handedness::Right), back->GetContactLevel(Handedness::Right),
                1e-15);
    EXPECT_DOUBLE_EQ(0.007, back->GetContactBias(Handedness::Left));
    EXPECT_FALSE(back->IsBiasMeasured(Handedness::Left));
    EXPECT_EQ(calibration.Layout()->ToString(), back->Layout()->ToString());
}

TEST(SurfaceCalibration, ANewRecordReadsAsTheDefaultBoard)
{
    const SurfaceCalibrationData data;
    std::shared_ptr<SurfaceCalibration> calibration;
    std::string error;
    // The default record must stay valid as it stands, because the refusal cases in the next test
    // each start from it.
    ASSERT_TRUE(SurfaceCalibration::TryFromData(&data, calibration, error)) << error;
    EXPECT_EQ("BoardLayout(board [u 0..0.6, v 0..0.4], rail [u 0..0.6, v -0.08..-0.01])",
              calibration->Layout()->ToString());
    EXPECT_DOUBLE_EQ(0.007, calibration->GetContactLevel(Handedness::Left));
    EXPECT_DOUBLE_EQ(0.007, calibration->GetContactLevel(Handedness::Right));
    EXPECT_TRUE(calibration->Frame()->MatchesConvention(AxisConvention::EngineLeftHanded));
}

TEST(SurfaceCalibration, RecordsThatCannotBeReadSayWhy)
{
    struct Case
    {
        void (*Edit)(SurfaceCalibrationData&);
        const char* Error;
    };
    // Each edit breaks one thing in an otherwise valid record, so the error text shows which check
    // stopped it. The lambdas capture nothing, which lets them convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {[](SurfaceCalibrationData& d) { d.kind = "Scenario"; }, "kind must be SurfaceCalibration"},
        {[](SurfaceCalibrationData& d) {
             d.origin = {0, 0};
         },
         "origin/axis_u/axis_v/normal must be 3 finite numbers"},
        {[](SurfaceCalibrationData& d) { d.normal.clear(); },
         "origin/axis_u/axis_v/normal must be 3 finite numbers"},
        {[](SurfaceCalibrationData& d) {
             d.axis_v = {0, NaN, 1};
         },
         "origin/axis_u/axis_v/normal must be 3 finite numbers"},
        {[](SurfaceCalibrationData& d) { d.board_size_m = {0.6}; },
         "board_min_uv/board_size_m must have 2 entries"},
        {[](SurfaceCalibrationData& d) {
             d.board_min_uv = {0, 0, 0};
         },
         "board_min_uv/board_size_m must have 2 entries"},
        {[](SurfaceCalibrationData& d) {
             d.axis_u = {1, 0.001, 0};
         },
         "axes are not orthonormal"},
        {[](SurfaceCalibrationData& d) {
             d.normal = {0, 0, 0};
         },
         "axes are not orthonormal"},
        {[](SurfaceCalibrationData& d) {
             d.axis_v = {1, 0, 0};
         },
         "axes are not orthonormal"},
        {[](SurfaceCalibrationData& d) {
             d.board_size_m = {0, 0.4};
         },
         "invalid board: board size must be finite and positive"},
        {[](SurfaceCalibrationData& d) { d.contact_bias_right_m = 0.051; }, "contact bias out of range"},
        {[](SurfaceCalibrationData& d) { d.contact_bias_left_m = -Inf; }, "contact bias out of range"},
    };
    for (const Case& c : cases)
    {
        SurfaceCalibrationData data;
        c.Edit(data);
        // Starting from a live calibration shows that a failed read clears the caller's pointer;
        // one that began as null would prove nothing.
        std::shared_ptr<SurfaceCalibration> calibration =
            std::make_shared<SurfaceCalibration>(Make(NaN, false, NaN, false));
        std::string error;
        EXPECT_FALSE(SurfaceCalibration::TryFromData(&data, calibration, error));
        EXPECT_EQ(c.Error, error);
        EXPECT_EQ(nullptr, calibration);
    }
    std::shared_ptr<SurfaceCalibration> calibration;
    std::string error;
    EXPECT_FALSE(SurfaceCalibration::TryFromData(nullptr, calibration, error));
    EXPECT_EQ("calibration data is null", error);

    // Axes within 1e-4 of orthonormal are rebuilt exactly.
    SurfaceCalibrationData nearly;
    // The same kind of tilt at 0.001 is refused above. Scaling this axis to unit length would keep
    // its small Y part, so an exact UnitX means that part was removed.
    nearly.axis_u = {1, 0.00005, 0};
    ASSERT_TRUE(SurfaceCalibration::TryFromData(&nearly, calibration, error)) << error;
    EXPECT_EQ(Vec3d::UnitX, calibration->Frame()->U());
}
