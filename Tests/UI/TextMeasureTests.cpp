#include "UI/TextMeasure.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using UI::TextMeasure;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t NoFit = 2147483647;

// A font in which every lower-case letter, the space, the tab and the ideographic space are
// exactly one cap height wide (cap line 59), so box widths read as character counts at cap 1.
// Bold text adds 7 hundredths of the 86-unit point size after each character.
TextMeasure UnitMeasure()
{
    std::vector<std::pair<char32_t, float>> advances;
    for (char32_t c = U'a'; c <= U'z'; ++c)
    {
        advances.emplace_back(c, 59.0f);
    }
    advances.emplace_back(U' ', 59.0f);
    advances.emplace_back(U'\t', 59.0f);
    advances.emplace_back(U'\u3000', 59.0f);
    return TextMeasure(59.0f, 86.0f, 1.0f, 77.0f, -18.0f, 98.0f, 0.0f, 7.0f, advances);
}

TEST(TextMeasure, MissingOrBrokenFontMetricsTakeTheBuiltInOnes)
{
    const struct
    {
        float CapLine;
        float PointSize;
    } cases[] = {{0.0f, 86.0f}, {59.0f, 0.0f}, {-3.0f, 120.0f}, {NaN, 86.0f}, {40.0f, NaN}};
    for (const auto& c : cases)
    {
        // Deliberately odd line metrics: they must be replaced along with the cap line.
        const TextMeasure m(c.CapLine, c.PointSize, 1.0f, 500.0f, 0.0f, 3.0f, 0.0f, 0.0f);
        EXPECT_NEAR(1.6284428f, m.LineBoxPerCap(), 1e-6f) << c.CapLine << " " << c.PointSize;
        EXPECT_NEAR(1.6761289f, m.LinePitchPerCap(), 1e-6f);
        EXPECT_NEAR(51.6f, m.Advance(U'A'), 1e-4f);
        EXPECT_NEAR(103.2f / 59.0f, m.WidthPerCap("AB", false), 1e-6f);
    }
    const auto builtIn = TextMeasure::CreateDefault();
    EXPECT_NEAR(1.6284428f, builtIn->LineBoxPerCap(), 1e-6f);
    EXPECT_NEAR(1.6761289f, builtIn->LinePitchPerCap(), 1e-6f);
    EXPECT_NEAR(103.2f / 59.0f, builtIn->WidthPerCap("ab", false), 1e-6f);
    // Bold spacing 7 of point size 86: 6.02 units after every character but the last.
    EXPECT_NEAR((103.2f + 6.02f) / 59.0f, builtIn->WidthPerCap("ab", true), 1e-5f);
}

TEST(TextMeasure, FontLineMetricsAreTakenPerCapAndNonPositiveOnesFallBack)
{
    const TextMeasure given(50.0f, 100.0f, 1.0f, 80.0f, -20.0f, 120.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, given.LineBoxPerCap());
    EXPECT_FLOAT_EQ(2.4f, given.LinePitchPerCap());
    const TextMeasure flat(50.0f, 100.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(1.6284428f, flat.LineBoxPerCap(), 1e-6f);
    EXPECT_NEAR(1.6761289f, flat.LinePitchPerCap(), 1e-6f);
}

TEST(TextMeasure, AdvancesComeFromThePairsWithTheFallbackForTheRest)
{
    const std::pair<char32_t, float> advances[] = {
        {U'A', 40.0f}, {U'A', 44.0f},        // a later pair overwrites
        {U'B', -5.0f},                       // a negative ASCII advance is no advance
        {U'C', std::numeric_limits<float>::infinity()}, {U'\u00e9', 30.0f}, {U'\u4e2d', NaN}};
    // Face scale 2 halves the point size: the fallback is 0.6 x 43.
    const TextMeasure m(59.0f, 86.0f, 2.0f, 77.0f, -18.0f, 98.0f, 0.0f, 0.0f, advances);
    const struct
    {
        char32_t Code;
        float Advance;
    } cases[] = {{U'A', 44.0f}, {U'B', 25.8f}, {U'C', 0.0f}, {U'\u00e9', 30.0f}, {U'\u4e2d', 0.0f},
                 {U'Z', 25.8f}, {U'\u00e8', 25.8f}, {U'\U0001F600', 25.8f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.Advance, m.Advance(c.Code), 1e-4f) << static_cast<uint32_t>(c.Code);
    }
    // Text is measured by character, not by byte: "é" is two bytes and one 30-unit advance.
    EXPECT_NEAR((44.0f + 30.0f) / 59.0f, m.WidthPerCap("A\xC3\xA9", false), 1e-6f);
}

TEST(TextMeasure, WidthRangesAreCutToTheText)
{
    const TextMeasure m = UnitMeasure();
    const std::string text = "abcde";
    const struct
    {
        int32_t Start;
        int32_t End;
        float Width;
    } cases[] = {{0, 5, 5.0f}, {-4, 100, 5.0f}, {1, 3, 2.0f}, {3, 3, 0.0f}, {4, 2, 0.0f}, {7, 9, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.Width, m.WidthPerCap(text, c.Start, c.End, false)) << c.Start << ".." << c.End;
    }
    const std::array<char, 4> chars = {'a', 'b', 'c', 'd'};
    EXPECT_FLOAT_EQ(3.0f, m.WidthPerCap(chars, 3, false));
    EXPECT_FLOAT_EQ(4.0f, m.WidthPerCap(chars, 40, false));
    EXPECT_FLOAT_EQ(0.0f, m.WidthPerCap(chars, -1, false));
    EXPECT_FLOAT_EQ(0.0f, m.WidthPerCap("", true));
    EXPECT_FLOAT_EQ(0.02f, m.Width("ab", 0.01f, false));
}

TEST(TextMeasure, BlockHeightAndOneLineFit)
{
    const TextMeasure m(50.0f, 100.0f, 1.0f, 80.0f, -20.0f, 120.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, m.BlockHeight(0, 0.01f));
    EXPECT_FLOAT_EQ(0.0f, m.BlockHeight(-2, 0.01f));
    EXPECT_FLOAT_EQ(0.02f, m.BlockHeight(1, 0.01f));
    EXPECT_FLOAT_EQ((2.0f + 2.4f * 2.0f) * 0.01f, m.BlockHeight(3, 0.01f));

    const TextMeasure unit = UnitMeasure();
    const struct
    {
        const char* Text;
        float BoxWidth;
        float MaxCap;
        float Cap;
    } cases[] = {
        {"abcd", 0.04f, 0.5f, 0.01f},  // the width decides
        {"abcd", 0.04f, 0.004f, 0.004f}, // the ceiling decides
        {"", 0.04f, 0.007f, 0.007f},     // nothing to fit
        {"abcd", -1.0f, 0.007f, 0.0f},   // no room
        {"abcd", NaN, 0.007f, 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.Cap, unit.FitLine(c.Text, false, c.BoxWidth, c.MaxCap)) << c.Text << " " << c.BoxWidth;
    }
}

TEST(TextMeasure, LineCountWrapsWordsAndParagraphs)
{
    const TextMeasure m = UnitMeasure();
    const struct
    {
        const char* Text;
        float BoxWidth; // in characters at cap 1
        bool Bold;
        int32_t Lines;
    } cases[] = {
        {"", 5.0f, false, 0},
        {"a\n", 5.0f, false, 2},          // a line feed at the end still starts a line
        {"\r", 5.0f, false, 1},
        {"   ", 5.0f, false, 1},
        {"ab\r\ncd", 5.0f, false, 2},
        {"ab\n\ncd", 5.0f, false, 3},
        {"abcdef", 5.0f, false, NoFit},   // one word wider than the box
        {"ab cd", 5.0f, false, 1},        // exactly the box
        {"ab cd", 4.0f, false, 2},        // the space at the break is not counted
        {"ab    cd", 4.0f, false, 2},
        {"ab cd ef", 5.0f, false, 2},
        {"ab\tcd", 5.0f, false, 1},
        {"ab\xE3\x80\x80" "cd", 4.0f, false, 2}, // the ideographic space breaks too
        {"ab   ", 2.0f, false, 1},        // trailing spaces add nothing
        {"  ab", 3.0f, false, 1},         // leading spaces that do not fit are dropped, not wrapped
        {"  ab cd", 4.0f, false, 2},      // ... but they stay on the line when they fit
        {"  ab c", 6.0f, false, 1},
        {"ab cd", 5.0f, true, 2},         // bold spacing widens the line past the box
        {"abcde", 5.0f, true, NoFit},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Lines, m.LineCount(c.Text, 1.0f, c.Bold, c.BoxWidth)) << '"' << c.Text << "\" in " << c.BoxWidth;
    }
    // The box is read at the cap height: 0.05 m at cap 0.01 holds five characters.
    EXPECT_EQ(1, m.LineCount("ab cd", 0.01f, false, 0.05f));
    EXPECT_EQ(2, m.LineCount("ab cd", 0.0125f, false, 0.05f));
    for (const float bad : {0.0f, -1.0f, NaN})
    {
        EXPECT_EQ(NoFit, m.LineCount("ab", bad, false, 5.0f)) << bad;
        EXPECT_EQ(NoFit, m.LineCount("ab", 1.0f, false, bad)) << bad;
    }
}

TEST(TextMeasure, WrappedFitBisectsBetweenTheBounds)
{
    const TextMeasure m = UnitMeasure();
    bool fits = false;

    // A word of four characters fits a 0.04 m box up to cap 0.01.
    const float cap = m.FitWrapped("abcd", false, 0.04f, 1.0f, 0.001f, 0.02f, fits);
    EXPECT_TRUE(fits);
    EXPECT_NEAR(0.01f, cap, 0.019f / (1 << 18) * 2.0f);
    EXPECT_LE(cap, 0.01f + 1e-7f);
    EXPECT_TRUE(m.FitsWrapped("abcd", cap, false, 0.04f, 1.0f));

    // The height decides: "ab cd" takes two lines in a 0.02 m wide box above cap 0.004, and
    // two lines need (box + pitch) x cap.
    const float twoLines = m.LineBoxPerCap() + m.LinePitchPerCap();
    const float capByHeight = m.FitWrapped("ab cd", false, 0.02f, twoLines * 0.005f, 0.001f, 0.01f, fits);
    EXPECT_TRUE(fits);
    EXPECT_NEAR(0.005f, capByHeight, 1e-6f);

    // Fits at the top: the top.
    EXPECT_FLOAT_EQ(0.002f, m.FitWrapped("abcd", false, 0.04f, 1.0f, 0.001f, 0.002f, fits));
    EXPECT_TRUE(fits);
    // The top below the floor starts from the floor.
    EXPECT_FLOAT_EQ(0.008f, m.FitWrapped("abcd", false, 0.04f, 1.0f, 0.008f, 0.002f, fits));
    EXPECT_TRUE(fits);
    // Not even the floor fits: the floor, reported as not fitting.
    EXPECT_FLOAT_EQ(0.02f, m.FitWrapped("abcd", false, 0.04f, 1.0f, 0.02f, 0.03f, fits));
    EXPECT_FALSE(fits);
    // An empty text has no height and fits any box.
    EXPECT_TRUE(m.FitsWrapped("", 0.01f, false, 0.04f, 0.0f));
    EXPECT_FALSE(m.FitsWrapped("abcdef", 0.01f, false, 0.04f, 1.0f));
}

TEST(TextMeasure, MeasuringAllocatesNothing)
{
    const TextMeasure m = UnitMeasure();
    const std::string text = "ab cd\nef\xC3\xA9 gh ij kl";
    bool fits = false;
    float sink = 0.0f;
    Testing::AllocationScope scope;
    sink += m.WidthPerCap(text, true);
    sink += m.FitLine(text, false, 0.1f, 0.01f);
    sink += static_cast<float>(m.LineCount(text, 0.01f, false, 0.05f));
    sink += m.FitWrapped(text, false, 0.05f, 0.05f, 0.001f, 0.02f, fits);
    EXPECT_EQ(0, scope.Close());
    EXPECT_GT(sink, 0.0f);
}

TEST(TextMeasure, FiniteZeroesOnlyNonFiniteValues)
{
    EXPECT_EQ(0.0f, TextMeasure::Finite(NaN));
    EXPECT_EQ(0.0f, TextMeasure::Finite(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(-2.5f, TextMeasure::Finite(-2.5f));
}

} // namespace
} // namespace Duskvane::Tests
