/*
 * Pins down the default palm tuning values and the validation that guards them. One test compares
 * the defaults with literal numbers, one breaks fields and expects a specific sentence from
 * IsValid, and one sets fields to the outermost values that must still pass. IsValid returns a
 * flag and writes its message through the string argument, so the tests check both.
 */
#include "Interaction/Contact/PalmTuning.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Duskvane::Interaction;

namespace
{

// Ordered comparisons with NaN are false, so a check that only rejects values at or below zero
// would let it through. The NaN cases below make sure the rules reject it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(PalmTuningTest, StartsAtTheDefaultConstants)
{
    const auto tuning = PalmTuning::CreateDefault();
    // Stops the test here on null, since the lines below dereference the pointer.
    ASSERT_NE(nullptr, tuning);
    EXPECT_EQ(0.04, tuning->PalmHeightM);
    EXPECT_EQ(0.75, tuning->PalmDownDot);
    EXPECT_EQ(3, tuning->TipsNeeded);
    EXPECT_EQ(0.015, tuning->TipHeightM);
    EXPECT_EQ(0.12, tuning->DwellS);
    EXPECT_EQ(0.06, tuning->ReleasePalmHeightM);
    EXPECT_EQ(4.0, tuning->InertiaDecayPerS);
    EXPECT_EQ(0.6, tuning->ReleasePalmDownDot);
    EXPECT_EQ(0.03, tuning->ReleaseDwellS);
    EXPECT_EQ(0.03, tuning->LeftSurfaceDepthM);
    EXPECT_EQ(3, tuning->ExtendedFingersNeeded);
    EXPECT_EQ(0.05, tuning->ReleaseTipHeightM);
    EXPECT_EQ(0.03, tuning->ExtensionMarginM);
    EXPECT_EQ(0.003, tuning->MoveDeadbandM);
    EXPECT_EQ(0.0005, tuning->MoveResolutionM);
    EXPECT_EQ(0.1, tuning->TrackingLossS);
    EXPECT_EQ(0.05, tuning->MaxContinuousGapS);
    EXPECT_EQ(2.0, tuning->FilterMinCutoffHz);
    EXPECT_EQ(30.0, tuning->FilterBeta);
    EXPECT_EQ(1.0, tuning->FilterDerivativeCutoffHz);
    // The literals above pin the numbers themselves; these two lines also tie the created object
    // to the named constants, so changing such a default means changing the literal here too.
    EXPECT_EQ(PalmTuning::DefaultPalmHeightM, tuning->PalmHeightM);
    EXPECT_EQ(PalmTuning::DefaultTipsNeeded, tuning->TipsNeeded);

    // Starting from a non-empty string shows that a successful check clears the message and does
    // not just leave it alone.
    std::string error = "stale";
    EXPECT_TRUE(tuning->IsValid(error));
    EXPECT_EQ("", error);
}

// One row of the table: Break spoils a fresh tuning, Sentence is the exact message expected for
// it, and Name labels the row when it fails.
struct RuleCase
{
    const char* Name;
    std::function<void(PalmTuning&)> Break;
    std::string Sentence;
};

TEST(PalmTuningTest, NamesTheFirstFailingRule)
{
    // These are compared in full, so rewording a message in IsValid requires the same change here.
    // Several cover more than one field, which is why rows for different fields can share a
    // sentence.
    const std::string engage =
        "palm engage height must be positive and below the release height (hysteresis)";
    const std::string downDot = "palm-down dot must be in (0, 1]: a palm-up hand must never engage";
    const std::string releaseDot = "release dot must be positive and not above the engage dot (hysteresis)";
    const std::string tips = "tips needed must be 1..4";
    const std::string fingers = "extended fingers needed must be 0..4";
    const std::string tipHeight = "tip height must be positive";
    const std::string releaseTip = "release tip height must not be below the engage tip height (hysteresis)";
    const std::string depth = "left-surface depth must be positive (it is a depth below the surface)";
    const std::string dwell = "dwell times must be non-negative";
    const std::string deadband = "deadband and resolution must be non-negative";
    const std::string gaps = "tracking gap thresholds must be positive";
    const std::string inertia = "inertia decay must be non-negative";
    const std::string filter = "filter parameters out of range";

    // A row should break just the rule it names, because only the first failure is reported. A
    // release dot of 0.8, for instance, lies within (0, 1] and fails only for exceeding the engage
    // dot, 0.75 by default; a release tip height of 0.01 is positive but below the default engage
    // tip height of 0.015. Setting the engage height equal to the release height must fail too, so
    // that bound is strict.
    const std::vector<RuleCase> cases = {
        {"zero engage height", [](PalmTuning& t) { t.PalmHeightM = 0.0; }, engage},
        {"engage at release height", [](PalmTuning& t) { t.PalmHeightM = t.ReleasePalmHeightM; }, engage},
        {"NaN release height", [](PalmTuning& t) { t.ReleasePalmHeightM = NaN; }, engage},
        {"zero down dot", [](PalmTuning& t) { t.PalmDownDot = 0.0; }, downDot},
        {"down dot above one", [](PalmTuning& t) { t.PalmDownDot = 1.01; }, downDot},
        {"NaN down dot", [](PalmTuning& t) { t.PalmDownDot = NaN; }, downDot},
        {"zero release dot", [](PalmTuning& t) { t.ReleasePalmDownDot = 0.0; }, releaseDot},
        {"release dot above engage", [](PalmTuning& t) { t.ReleasePalmDownDot = 0.8; }, releaseDot},
        {"no tips", [](PalmTuning& t) { t.TipsNeeded = 0; }, tips},
        {"five tips", [](PalmTuning& t) { t.TipsNeeded = 5; }, tips},
        {"negative fingers", [](PalmTuning& t) { t.ExtendedFingersNeeded = -1; }, fingers},
        {"five fingers", [](PalmTuning& t) { t.ExtendedFingersNeeded = 5; }, fingers},
        {"zero tip height", [](PalmTuning& t) { t.TipHeightM = 0.0; }, tipHeight},
        {"release tip below engage tip", [](PalmTuning& t) { t.ReleaseTipHeightM = 0.01; }, releaseTip},
        {"NaN release tip", [](PalmTuning& t) { t.ReleaseTipHeightM = NaN; }, releaseTip},
        {"zero surface depth", [](PalmTuning& t) { t.LeftSurfaceDepthM = 0.0; }, depth},
        {"negative dwell", [](PalmTuning& t) { t.DwellS = -0.01; }, dwell},
        {"NaN release dwell", [](PalmTuning& t) { t.ReleaseDwellS = NaN; }, dwell},
        {"negative deadband", [](PalmTuning& t) { t.MoveDeadbandM = -0.001; }, deadband},
        {"NaN resolution", [](PalmTuning& t) { t.MoveResolutionM = NaN; }, deadband},
        {"zero tracking loss", [](PalmTuning& t) { t.TrackingLossS = 0.0; }, gaps},
        {"zero continuous gap", [](PalmTuning& t) { t.MaxContinuousGapS = 0.0; }, gaps},
        {"negative inertia", [](PalmTuning& t) { t.InertiaDecayPerS = -1.0; }, inertia},
        {"zero cut-off", [](PalmTuning& t) { t.FilterMinCutoffHz = 0.0; }, filter},
        {"negative beta", [](PalmTuning& t) { t.FilterBeta = -1.0; }, filter},
        {"NaN derivative cut-off", [](PalmTuning& t) { t.FilterDerivativeCutoffHz = NaN; }, filter},
        // Several broken rules: the earliest one is named.
        {"tips and filter",
         [](PalmTuning& t)
         {
             // Nine tips exceed the limit of 4 and the negative beta breaks the filter rule.
             // Getting the tips sentence fixes the order of the two checks.
             t.TipsNeeded = 9;
             t.FilterBeta = -1.0;
         },
         tips},
        {"engage and inertia",
         [](PalmTuning& t)
         {
             // The same idea with the palm height rule, which has to be checked ahead of inertia.
             t.PalmHeightM = -1.0;
             t.InertiaDecayPerS = -1.0;
         },
         engage},
    };
    for (const RuleCase& c : cases)
    {
        // A new tuning for each row keeps one row's damage out of the next. It must be valid as
        // constructed, or an earlier rule could fail in place of the intended one.
        PalmTuning tuning;
        c.Break(tuning);
        std::string error;
        EXPECT_FALSE(tuning.IsValid(error)) << c.Name;
        EXPECT_EQ(c.Sentence, error) << c.Name;
    }
}

TEST(PalmTuningTest, AcceptsTheEdgesOfEachRule)
{
    PalmTuning tuning;
    // One is the inclusive upper limit of the dot, and the release dot may equal the engage dot.
    // The palm heights differ here: equal values are refused there.
    tuning.PalmDownDot = 1.0;
    tuning.ReleasePalmDownDot = 1.0;
    // Four is the most tips allowed. Zero extended fingers is accepted, although zero tips is not.
    tuning.TipsNeeded = 4;
    tuning.ExtendedFingersNeeded = 0;
    // The engage tip height is raised to meet the release one; equality passes because the rule
    // only forbids a release height below it.
    tuning.TipHeightM = tuning.ReleaseTipHeightM;
    // Zero is valid for the dwell times, the deadband, the resolution, the inertia decay and the
    // beta, since their rules reject only negatives and NaN. The tracking gaps and the minimum
    // cut-off are left alone, as zero fails for them.
    tuning.DwellS = 0.0;
    tuning.ReleaseDwellS = 0.0;
    tuning.MoveDeadbandM = 0.0;
    tuning.MoveResolutionM = 0.0;
    tuning.InertiaDecayPerS = 0.0;
    tuning.FilterBeta = 0.0;
    tuning.ExtensionMarginM = NaN; // unchecked: any value is allowed
    std::string error;
    EXPECT_TRUE(tuning.IsValid(error)) << error;
}

} // namespace
