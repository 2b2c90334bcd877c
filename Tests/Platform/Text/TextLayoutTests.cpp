#include "Platform/Text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

std::u32string Ascii(std::string_view s)
{
    return std::u32string(s.begin(), s.end());
}

// Layouts with the real default face at the prompt card's text width.
class TextLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = Font::Default();
        ASSERT_NE(nullptr, font);
    }

    TextLayoutResult Lay(std::string_view text, float size, float width, bool bold = false, bool wrap = true,
                         TextOverflow overflow = TextOverflow::Overflow,
                         float height = std::numeric_limits<float>::infinity())
    {
        TextLayoutResult result;
        TextLayout::Build(Ascii(text),
                          TextLayoutSettings{font.get(), size, bold, wrap, overflow, width, height}, result);
        return result;
    }

    static std::vector<std::string> Texts(const TextLayoutResult& r)
    {
        std::vector<std::string> texts;
        for (const TextLine& line : r.Lines)
        {
            texts.push_back(line.Text);
        }
        return texts;
    }

    std::shared_ptr<const Font> font;
};

TEST_F(TextLayoutTest, PreferredHeightsOfPromptTextsArePinned)
{
    // An em of 0.016 m over 2048 units; a line box and a line pitch of 2384 units each.
    const TextLayoutResult body =
        Lay("Hold your hands in front of you.\nControllers are not used.", 0.16f, 0.42f);
    EXPECT_EQ((std::vector<std::string>{"Hold your hands in front of you.", "Controllers are not used."}),
              Texts(body));
    EXPECT_FLOAT_EQ(0.03725f, body.Height);
    EXPECT_FLOAT_EQ(0.254398435f, body.Lines[0].Width);

    const TextLayoutResult title =
        Lay("Touch RESUME, RESTART or QUIT on the table.\nRestart and Quit ask for confirmation.", 0.22f,
            0.42f, true);
    EXPECT_EQ((std::vector<std::string>{"Touch RESUME, RESTART or QUIT", "on the table.",
                                        "Restart and Quit ask for", "confirmation."}),
              Texts(title));
    EXPECT_FLOAT_EQ(0.1024375f, title.Height); // (2384 + 3 x 2384) x 0.022 / 2048
    EXPECT_TRUE(title.Fits);
    for (const TextLine& line : title.Lines)
    {
        EXPECT_LE(line.Width, 0.42f);
    }
    EXPECT_FLOAT_EQ(
        0.0558750033f,
        Lay("The battle paused instead of skipping time.\nTouch RESUME to continue. The harbour relay is "
            "yours and the rival Core is destroyed.",
            0.16f, 0.42f)
            .Height);
}

TEST_F(TextLayoutTest, LineCountingMatchesTheMeasuringRules)
{
    struct Case
    {
        std::string_view Text;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\n", {"a", ""}},     // a final line feed still opens a line
        {"\r", {""}},           // a carriage return is skipped
        {"   ", {""}},          // whitespace alone makes one empty line
        {"  a b", {"  a b"}},   // leading whitespace stays when it fits
        {"a\r\nb", {"a", "b"}}, // CR LF is one break
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Lines, Texts(Lay(c.Text, 0.16f, 0.42f))) << c.Text;
    }
    EXPECT_EQ(0.0f, Lay("", 0.16f, 0.42f).Height);
}

TEST_F(TextLayoutTest, BreakDropsTheSpaceAndBoldAddsItsSpacing)
{
    // "Controllers" is 0.0907 m at 0.16; two of them need 0.186 m with the space.
    const TextLayoutResult one = Lay("Controllers Controllers", 0.16f, 0.2f);
    EXPECT_EQ((std::vector<std::string>{"Controllers Controllers"}), Texts(one));
    const TextLayoutResult two = Lay("Controllers Controllers", 0.16f, 0.15f);
    EXPECT_EQ((std::vector<std::string>{"Controllers", "Controllers"}), Texts(two));
    EXPECT_FLOAT_EQ(Lay("Controllers", 0.16f, 1.0f).Width, two.Lines[0].Width);

    // Bold: 7 hundredths of an em after each character but the last.
    const float regular = Lay("Controllers", 0.16f, 1.0f).Width;
    const float bold = Lay("Controllers", 0.16f, 1.0f, true).Width;
    EXPECT_NEAR(10 * 0.07f * 0.016f, bold - regular, 1e-6f);
}

TEST_F(TextLayoutTest, OverlongWordBreaksWithoutLosingCharacters)
{
    const TextLayoutResult r = Lay("go Supercalifragilistic", 0.16f, 0.06f);
    EXPECT_FALSE(r.Fits);
    ASSERT_GE(r.Lines.size(), 3u);
    EXPECT_EQ("go", r.Lines[0].Text);
    std::string joined;
    for (size_t k = 1; k < r.Lines.size(); ++k)
    {
        EXPECT_LE(r.Lines[k].Width, 0.06f);
        joined += r.Lines[k].Text;
    }
    EXPECT_EQ("Supercalifragilistic", joined);
    // A box with no width still takes one character per line.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Texts(Lay("abc", 0.16f, 0.0f)));
}

TEST_F(TextLayoutTest, EllipsisCutsTheLastLineThatFits)
{
    // One line without wrapping, wider than the box.
    const TextLayoutResult single =
        Lay("Controllers are not used.", 0.16f, 0.1f, false, false, TextOverflow::Ellipsis);
    ASSERT_EQ(1u, single.Lines.size());
    // "Controller" and the ellipsis take 12167 of the 12800 units; one more "s" would not fit.
    EXPECT_EQ("Controller\u2026", single.Lines[0].Text);
    EXPECT_LE(single.Lines[0].Width, 0.1f);
    EXPECT_TRUE(single.Cut);
    EXPECT_FALSE(single.Fits);

    // Wrapped into three lines, two fit: the second ends in the ellipsis (it still fits
    // behind the line, 38149 of 38400 units).
    const float twoLines = TextLayout::BlockHeight(*font, 0.16f, 2);
    const TextLayoutResult wrapped =
        Lay("Touch RESUME to continue. The harbour relay is yours and the rival Core is destroyed.", 0.16f,
            0.3f, false, true, TextOverflow::Ellipsis, twoLines);
    EXPECT_EQ((std::vector<std::string>{"Touch RESUME to continue. The",
                                        "harbour relay is yours and the rival\u2026"}),
              Texts(wrapped));
    EXPECT_LE(wrapped.Height, twoLines);
    EXPECT_LE(wrapped.Lines[1].Width, 0.3f);
    // Where the ellipsis does not fit behind the line, characters and the blank before it go.
    EXPECT_EQ((std::vector<std::string>{"harbour relay is yours and\u2026"}),
              Texts(Lay("harbour relay is yours and the rival Core", 0.16f, 0.235f, false, false,
                        TextOverflow::Ellipsis)));

    // Truncate drops the lines below; overflow keeps them; at least one line is always shown.
    EXPECT_EQ(2u, Lay("a\nb\nc", 0.16f, 0.3f, false, true, TextOverflow::Truncate, twoLines).Lines.size());
    EXPECT_EQ(3u, Lay("a\nb\nc", 0.16f, 0.3f, false, true, TextOverflow::Overflow, twoLines).Lines.size());
    EXPECT_EQ((std::vector<std::string>{"a\u2026"}),
              Texts(Lay("a\nb\nc", 0.16f, 0.3f, false, true, TextOverflow::Ellipsis, 0.0f)));
}

TEST_F(TextLayoutTest, NothingWithoutAFaceOrASize)
{
    TextLayoutResult r;
    TextLayout::Build(U"text", TextLayoutSettings{nullptr, 0.16f}, r);
    EXPECT_TRUE(r.Lines.empty());
    TextLayout::Build(U"text", TextLayoutSettings{font.get(), 0.0f}, r);
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_EQ(0.0f, r.Height);
}

} // namespace
} // namespace Duskvane::Platform
