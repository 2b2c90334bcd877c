/*
 * Pins down the behaviour of the contact tuning values and of the text made from contact events.
 * The default tuning is compared with literal numbers, then single changes to it are run through
 * validation and through the constructors of both classes that take a tuning, which must refuse
 * with the same sentence. Further tests cover the settings that validation leaves free, the
 * duration and displacement limits used for classification, and the exact strings for events and
 * enumerations. Each test builds its own objects, so they can run in any order.
 */
#include "Interaction/Contact/ContactDetector.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Contact/ContactTuning.h"

#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

// Ordered comparisons with NaN are false, so a rule that only looks for bad values, such as a <=
// 0, would accept it. The NaN cases below require the rules to reject it instead.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ContactTuning, DefaultsAreTheDefaultConstants)
{
    const ContactTuning t;
    const struct
    {
        double Field;
        double Constant;
        double Value;
    } rows[] = {
        {t.RearmHeightM, ContactTuning::DefaultRearmHeightM, 0.02},
        {t.RearmDwellS, ContactTuning::DefaultRearmDwellS, 0.1},
        {t.EnterHeightM, ContactTuning::DefaultEnterHeightM, 0.008},
        {t.EnterDwellS, ContactTuning::DefaultEnterDwellS, 0.03},
        {t.ApproachHeightM, ContactTuning::DefaultApproachHeightM, 0.014},
        {t.ApproachWindowS, ContactTuning::DefaultApproachWindowS, 0.4},
        {t.LeaveHeightM, ContactTuning::DefaultLeaveHeightM, 0.014},
        {t.LeaveDwellS, ContactTuning::DefaultLeaveDwellS, 0.03},
        {t.PenetrationDepthM, ContactTuning::DefaultPenetrationDepthM, 0.008},
        {t.TrackingLossCancelS, ContactTuning::DefaultTrackingLossCancelS, 0.1},
        {t.MaxContinuousGapS, ContactTuning::DefaultMaxContinuousGapS, 0.05},
        {t.LiftWindowS, ContactTuning::DefaultLiftWindowS, 0.05},
        {t.TapMinS, ContactTuning::DefaultTapMinS, 0.04},
        {t.TapMaxS, ContactTuning::DefaultTapMaxS, 0.35},
        {t.HoldMinS, ContactTuning::DefaultHoldMinS, 0.6},
        {t.DragDisplacementM, ContactTuning::DefaultDragDisplacementM, 0.008},
        {t.RegionMarginM, ContactTuning::DefaultRegionMarginM, 0.02},
        {t.FilterMinCutoffHz, ContactTuning::DefaultFilterMinCutoffHz, 2.0},
        {t.FilterBeta, ContactTuning::DefaultFilterBeta, 30.0},
        {t.FilterDerivativeCutoffHz, ContactTuning::DefaultFilterDerivativeCutoffHz, 1.0},
    };
    for (const auto& row : rows)
    {
        // The constant and the field are each held against the literal. Comparing them only with
        // each other would still pass if a default were changed by accident. Exact equality works
        // because the same decimal literal gives the same double.
        EXPECT_EQ(row.Value, row.Constant);
        EXPECT_EQ(row.Value, row.Field);
    }
    // Starting from a non-empty string shows that a successful check clears the text rather than
    // leaving an old message behind.
    std::string error = "stale";
    EXPECT_TRUE(ContactTuning::CreateDefault()->IsValid(error));
    EXPECT_EQ("", error);
}

// One way to break a default tuning, with the sentence expected for it. PrintTo is a friend so
// that GoogleTest finds it through the argument type and prints the case name instead of raw
// bytes.
struct RuleCase
{
    const char* Name;
    std::function<void(ContactTuning&)> Change;
    const char* Sentence;

    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }
};

class ContactTuningRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(ContactTuningRules, FirstFailingRuleGivesItsSentenceAndDetectorsRefuseIt)
{
    const RuleCase& c = GetParam();
    auto tuning = ContactTuning::CreateDefault();
    // The change must come before the tuning is handed to the constructors below, since each case
    // starts from valid defaults and only this step makes them invalid.
    c.Change(*tuning);
    std::string error;
    EXPECT_FALSE(tuning->IsValid(error));
    EXPECT_EQ(c.Sentence, error);

    auto calibration = MakeTableCalibration();
    // Construction itself must throw, so an invalid tuning is stopped before any sample is
    // processed. The message is the validation sentence behind a fixed prefix.
    ExpectError<ArgumentError>([&] { ContactDetector(Handedness::Right, calibration, tuning); },
                               std::string("invalid contact tuning: ") + c.Sentence, "tuning");
    ExpectError<ArgumentError>([&] { ContactArbiter(calibration, tuning); },
                               std::string("invalid contact tuning: ") + c.Sentence, "tuning");
}

// These sentences are compared word for word, so rewording a rule's message means changing it here
// too. As constant-initialised pointers they are ready when the cases below are registered during
// static initialisation.
const char* const Hysteresis = "enter height must be below leave height (hysteresis)";
const char* const LeaveRearm = "leave height must not exceed re-arm height";
const char* const Approach = "approach height must be above enter height";
const char* const Penetration = "penetration depth must be positive";
const char* const Dwells = "dwell times must be non-negative";
const char* const TapWindow = "tap window must precede the hold threshold";
const char* const Gaps = "tracking gap thresholds must be positive";
const char* const LiftWindow = "lift window must be non-negative";
const char* const Drag = "drag displacement must be positive";
const char* const Filter = "filter parameters out of range";

// Several cases sit exactly on a limit to show that equality fails: approach height 0.008 equals
// the enter height, and a tap maximum of 0.6 equals the hold threshold. Others step past one, such
// as a re-arm height of 0.013 under the leave height of 0.014. The last argument turns each case
// name into part of the test name, so names must be unique and use only identifier characters.
INSTANTIATE_TEST_SUITE_P(
    ContactTuning, ContactTuningRules,
    ::testing::Values(
        RuleCase{"EnterEqualsLeave", [](ContactTuning& t) { t.EnterHeightM = t.LeaveHeightM; }, Hysteresis},
        RuleCase{"EnterNaN", [](ContactTuning& t) { t.EnterHeightM = NaN; }, Hysteresis},
        // Two rules broken: the first one is reported.
        RuleCase{"FirstOfTwo",
                 [](ContactTuning& t)
                 {
                     // 0.02 is above the default leave height of 0.014 and also above the approach
                     // height of 0.014, so the hysteresis rule has to be checked before the
                     // approach rule as well as the drag rule.
                     t.EnterHeightM = 0.02;
                     t.DragDisplacementM = 0.0;
                 },
                 Hysteresis},
        RuleCase{"LeaveAboveRearm", [](ContactTuning& t) { t.RearmHeightM = 0.013; }, LeaveRearm},
        RuleCase{"RearmNaN", [](ContactTuning& t) { t.RearmHeightM = NaN; }, LeaveRearm},
        RuleCase{"ApproachAtEnter", [](ContactTuning& t) { t.ApproachHeightM = 0.008; }, Approach},
        RuleCase{"PenetrationZero", [](ContactTuning& t) { t.PenetrationDepthM = 0.0; }, Penetration},
        RuleCase{"PenetrationNaN", [](ContactTuning& t) { t.PenetrationDepthM = NaN; }, Penetration},
        RuleCase{"EnterDwellNegative", [](ContactTuning& t) { t.EnterDwellS = -0.01; }, Dwells},
        RuleCase{"LeaveDwellNaN", [](ContactTuning& t) { t.LeaveDwellS = NaN; }, Dwells},
        RuleCase{"RearmDwellNegative", [](ContactTuning& t) { t.RearmDwellS = -1.0; }, Dwells},
        RuleCase{"TapMinAboveTapMax", [](ContactTuning& t) { t.TapMinS = 0.4; }, TapWindow},
        RuleCase{"TapMaxAtHold", [](ContactTuning& t) { t.TapMaxS = 0.6; }, TapWindow},
        RuleCase{"HoldNaN", [](ContactTuning& t) { t.HoldMinS = NaN; }, TapWindow},
        RuleCase{"LossZero", [](ContactTuning& t) { t.TrackingLossCancelS = 0.0; }, Gaps},
        RuleCase{"GapNaN", [](ContactTuning& t) { t.MaxContinuousGapS = NaN; }, Gaps},
        RuleCase{"LiftWindowNegative", [](ContactTuning& t) { t.LiftWindowS = -0.001; }, LiftWindow},
        RuleCase{"DragZero", [](ContactTuning& t) { t.DragDisplacementM = 0.0; }, Drag},
        RuleCase{"MinCutoffZero", [](ContactTuning& t) { t.FilterMinCutoffHz = 0.0; }, Filter},
        RuleCase{"BetaNegative", [](ContactTuning& t) { t.FilterBeta = -1.0; }, Filter},
        RuleCase{"DerivativeCutoffNaN", [](ContactTuning& t) { t.FilterDerivativeCutoffHz = NaN; }, Filter}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.Name); });

TEST(ContactTuning, ApproachWindowAndRegionMarginAreFree)
{
    ContactTuning t;
    // Neither NaN here nor the negative margin below makes validation fail.
    t.ApproachWindowS = NaN;
    t.RegionMarginM = -5.0;
    // Zero is the lowest accepted value for this dwell and for the lift window; the negative cases
    // above fail.
    t.EnterDwellS = 0.0;
    t.LiftWindowS = 0.0;
    // A tap window of zero width is accepted, here 0.35 to 0.35, as long as it ends before the
    // hold threshold of 0.6.
    t.TapMinS = t.TapMaxS;
    std::string error;
    EXPECT_TRUE(t.IsValid(error));
}

TEST(ContactTuning, ClassifyByDisplacementThenDuration)
{
    const ContactTuning t;
    const struct
    {
        double Duration;
        double Displacement;
        ContactClassification Expected;
    } rows[] = {
        {0.2, 0.008, ContactClassification::Drag},    {0.01, 0.02, ContactClassification::Drag},
        {5.0, 0.0081, ContactClassification::Drag},   {0.2, 0.0079, ContactClassification::Tap},
        {0.04, 0.0, ContactClassification::Tap},      {0.35, 0.0, ContactClassification::Tap},
        {0.039, 0.0, ContactClassification::Ignored}, {0.351, 0.0, ContactClassification::Ignored},
        {0.599, 0.0, ContactClassification::Ignored}, {0.6, 0.0, ContactClassification::Hold},
        {10.0, 0.005, ContactClassification::Hold},   {NaN, 0.0, ContactClassification::Ignored},
    };
    for (const auto& row : rows)
    {
        // All rows share this one assertion, so the inputs are streamed to show which row failed.
        EXPECT_EQ(row.Expected, t.Classify(row.Duration, row.Displacement))
            << row.Duration << " s, " << row.Displacement << " m";
    }
}

// --- Events and enumerations as text ------------------------------------------------------------

TEST(ContactEvent, TextCarriesTypeHandSequenceTimeAndPosition)
{
    ContactEvent e;
    e.Type = ContactEventType::Down;
    e.Hand = Handedness::Right;
    e.Sequence = 3;
    e.Time = 12.5;
    e.Position = TablePoint(0.3, 0.25);
    // The point's own text is reused, so this test does not depend on how a position is formatted.
    const std::string head = "Right#3 t=12.500 " + e.Position.ToString();
    EXPECT_EQ("Down " + head, e.ToString());

    // The same event is reused, and only the Up form adds classification, duration and
    // displacement: 0.2 s becomes 200ms and 0.003 m becomes 3.0mm.
    e.Type = ContactEventType::Up;
    e.Classification = ContactClassification::Tap;
    e.DurationSeconds = 0.2;
    e.DisplacementM = 0.003;
    EXPECT_EQ("Up " + head + " Tap 200ms 3.0mm", e.ToString());
    EXPECT_TRUE(e.UpPosition() == e.Position);

    // The tap classification, duration and displacement are still set from the Up step, so the
    // expected text also proves that a cancelled event prints its reason and leaves those out.
    e.Type = ContactEventType::Cancelled;
    e.CancelReason = ContactCancelReason::PalmGesture;
    EXPECT_EQ("Cancelled " + head + " PalmGesture", e.ToString());
}

TEST(ContactEvent, TextRoundsFromTheShortDecimalFormNotTheBinaryValue)
{
    // 1.2345, 500.49999999999994 (0.5005 s in ms) and 3.4499999999999997 (0.00345 m in mm) lie
    // just below a half in binary; the event text rounds the value as written, half away from zero.
    ContactEvent e;
    e.Type = ContactEventType::Up;
    e.Hand = Handedness::Left;
    e.Sequence = 1;
    e.Time = 1.2345;
    e.Position = TablePoint(0.1, 0.2);
    e.Classification = ContactClassification::Hold;
    e.DurationSeconds = 0.5005;
    e.DisplacementM = 0.00345;
    // Rounding the binary values directly would give 1.234, 500ms and 3.4mm, so each of the three
    // numbers fails on its own if the decimal step is lost.
    EXPECT_EQ("Up Left#1 t=1.235 " + e.Position.ToString() + " Hold 501ms 3.5mm", e.ToString());
}

TEST(ContactEnums, NamesAndNumbersOfStrayValues)
{
    EXPECT_EQ("Armed", ToString(ContactState::Armed));
    EXPECT_EQ("Cancelled", ToString(ContactEventType::Cancelled));
    EXPECT_EQ("Ignored", ToString(ContactClassification::Ignored));
    EXPECT_EQ("LeftSurface", ToString(ContactCancelReason::LeftSurface));
    EXPECT_EQ("TrackingLost", ToString(ContactCancelReason::TrackingLost));
    // A value without a name is printed as its decimal number, rather than as an empty string or
    // an error.
    EXPECT_EQ("9", ToString(static_cast<ContactCancelReason>(9)));
    EXPECT_EQ("7", ToString(static_cast<ContactState>(7)));
}
