/*
 * Checks the ticker's line store by pushing texts with made-up birth times and reading back order,
 * version and alpha. Times are plain numbers of seconds passed in, so each test picks its own
 * clock and nothing waits. The version runs through the tests as the sign of change: it moves by
 * one for a call that changes the lines and stays put for one that changes nothing, so a reader
 * can compare it to learn whether to refresh.
 */
#include "App/TickerModel.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::TickerModel;

// The texts of the lines in use, newest first.
std::vector<std::string> Texts(const TickerModel& model)
{
    std::vector<std::string> texts;
    for (int32_t line = 0; line < model.Count(); ++line)
    {
        // Text gives a null pointer outside the lines in use; staying below Count keeps this
        // dereference valid.
        texts.push_back(*model.Text(line));
    }
    return texts;
}

TEST(TickerModelTest, NewLinesGoOnTopAndAFourthPushesTheOldestOffAtOnce)
{
    TickerModel model;
    EXPECT_EQ(0, model.Count());
    model.Push("Relay contested", AlertSeverity::Warning, 10.0);
    model.Push("Tank ready", AlertSeverity::Info, 11.0);
    model.Push("Base under attack", AlertSeverity::Critical, 12.0);
    EXPECT_EQ((std::vector<std::string>{"Base under attack", "Tank ready", "Relay contested"}), Texts(model));
    EXPECT_EQ(3, model.Version());

    model.Push("Uplink online", AlertSeverity::Notice, 13.0);
    EXPECT_EQ((std::vector<std::string>{"Uplink online", "Base under attack", "Tank ready"}), Texts(model));
    EXPECT_EQ(4, model.Version());
    const struct
    {
        AlertSeverity Severity;
        double Born;
    } lines[] = {{AlertSeverity::Notice, 13.0}, {AlertSeverity::Critical, 12.0}, {AlertSeverity::Info, 11.0}};
    for (int32_t line = 0; line < 3; ++line)
    {
        EXPECT_EQ(lines[line].Severity, model.Severity(line));
        EXPECT_EQ(lines[line].Born, model.Born(line));
    }
    // The bottom line is gone without a fade.
    EXPECT_FLOAT_EQ(1.0f, model.Alpha(2, 13.0));

    // Outside the lines in use.
    for (const int32_t line : {-1, 3, 100})
    {
        EXPECT_EQ(nullptr, model.Text(line));
        EXPECT_EQ(AlertSeverity::Info, model.Severity(line));
        // NaN is unequal even to itself, so EXPECT_EQ could not check it.
        EXPECT_TRUE(std::isnan(model.Born(line)));
        EXPECT_EQ(0.0f, model.Alpha(line, 13.0));
    }
}

TEST(TickerModelTest, AnEmptyTextChangesNothingNotEvenTheVersion)
{
    TickerModel model;
    model.Push("", AlertSeverity::Critical, 1.0);
    EXPECT_EQ(0, model.Count());
    EXPECT_EQ(0, model.Version());
    model.Push("Low funds", AlertSeverity::Notice, 1.0);
    // A default string_view has a null data pointer as well as zero length, and must be turned
    // away like the literal above.
    model.Push(std::string_view(), AlertSeverity::Critical, 2.0);
    EXPECT_EQ(1, model.Count());
    EXPECT_EQ(1, model.Version());
    EXPECT_EQ("Low funds", *model.Text(0));
}

TEST(TickerModelTest, LinesExpireOldestFirstAfterEightSeconds)
{
    TickerModel model;
    model.Push("a", AlertSeverity::Info, 0.0);
    model.Push("b", AlertSeverity::Info, 1.0);
    model.Push("c", AlertSeverity::Info, 5.0);

    const struct
    {
        double Now;
        std::vector<std::string> Left;
        int32_t Version;
    } steps[] = {
        {7.99, {"c", "b", "a"}, 3},
        {8.0, {"c", "b"}, 4},     // exactly eight seconds is up
        {8.5, {"c", "b"}, 4},     // nothing removed: version unchanged
        {20.0, {}, 5},            // both at once, one version step
        {30.0, {}, 5},
    };
    // The steps share one model and run in order, so each starts from what the one before left. At
    // 8.5 line b is 7.5 s old and stays; at 20.0 b and c are 19 and 15 s old and go in a single
    // call.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.Now);
        model.Expire(step.Now);
        EXPECT_EQ(step.Left, Texts(model));
        EXPECT_EQ(step.Version, model.Version());
    }

    // The scan stops at the first line that is still young, even below an older one.
    model.Push("old", AlertSeverity::Info, 100.0);
    model.Push("young", AlertSeverity::Info, 105.0);
    model.Push("future", AlertSeverity::Info, 90.0);
    // At 108.5 old has lived 8.5 s and goes. Young, at 3.5 s, stops the scan, so future stays
    // above it although its birth time makes it 18.5 s old.
    model.Expire(108.5);
    EXPECT_EQ((std::vector<std::string>{"future", "young"}), Texts(model));
}

TEST(TickerModelTest, ClearEmptiesAndCountsAsAChangeOnlyWithLines)
{
    TickerModel model;
    model.Clear();
    EXPECT_EQ(0, model.Version());
    model.Push("a", AlertSeverity::Info, 0.0);
    model.Push("b", AlertSeverity::Info, 0.0);
    model.Clear();
    EXPECT_EQ(0, model.Count());
    EXPECT_EQ(3, model.Version());
    EXPECT_EQ(nullptr, model.Text(0));
    model.Clear();
    EXPECT_EQ(3, model.Version());
}

TEST(TickerModelTest, ALineFadesInStaysAndFadesOutSmoothly)
{
    // Fading in takes 0.25 s and fading out the last 1.5 s, both eased by a * a * (3 - 2 * a). At
    // age 7.0, a = (8 - 7) / 1.5 = 0.667, which gives 0.444 * 1.667 = 0.741.
    const struct
    {
        double Age;
        float Alpha;
    } rows[] = {
        {-0.01, 0.0f},
        {0.0, 0.0f},
        {0.0625, 0.15625f}, // a = 0.25
        {0.125, 0.5f},      // a = 0.5
        {0.25, 1.0f},
        {4.0, 1.0f},
        {6.5, 1.0f},
        {7.0, 0.7407407f},  // a = 1 / 1.5
        {7.25, 0.5f},       // a = 0.5
        {7.999, 0.0000013f},
        {8.0, 0.0f},
        {9.0, 0.0f},
    };
    TickerModel model;
    model.Push("Relay captured", AlertSeverity::Notice, 50.0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Age);
        EXPECT_NEAR(row.Alpha, model.Alpha(0, 50.0 + row.Age), 1e-6f);
    }
    EXPECT_FLOAT_EQ(1.0f, model.Alpha(0, std::nan("")));
}

TEST(TickerModelTest, ARunningTickerAllocatesNothingOnceItsLinesHaveRoom)
{
    TickerModel model;
    const std::string texts[] = {"Base under attack", "Tank ready", "Uplink online", "Relay contested"};
    // Every line once holds the longest text.
    for (int i = 0; i < TickerModel::Lines; ++i)
    {
        model.Push(texts[0], AlertSeverity::Warning, i);
    }
    // The texts are built and each slot filled before the scope opens, so only the model's own
    // calls are counted. The first round expires the two lines left from the warm-up, born at 1
    // and 2, so a slot's room must outlast removal too.
    Testing::AllocationScope scope;
    for (int i = 0; i < 40; ++i)
    {
        model.Push(texts[i % 4], AlertSeverity::Info, 10.0 + i);
        model.Expire(10.0 + i);
        model.Alpha(0, 10.0 + i);
    }
    model.Clear();
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests
