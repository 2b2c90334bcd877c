/*
 * Tests TextLabel as a component on a scene node: settings go in through setters, and the lines,
 * sizes and displayed text read back must reflect them. The expected positions are worked out from
 * the default face's metrics, where the em in metres is a tenth of the font size and holds 2048
 * units. Most tests share the fixture's label, and the default font is process-wide, so the test
 * that clears it loads it again.
 */
#include "Contracts/Errors.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Text/TextLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Duskvane::Platform
{
namespace
{

class TextLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a label
        // without a face.
        ASSERT_NE(nullptr, Font::Default());
        label = scene.CreateNode("Body")->AddComponent<TextLabel>();
    }

    // The prompt card's fitting step: the preferred height at the font size plus a margin,
    // auto-size down to three quarters only when that is too tall, ellipsis overflow.
    float FitText(const std::string& text, float width, float minHeight, float maxHeight, float size)
    {
        label->SetText(text);
        // Switched off before measuring, because the label is reused and an earlier call may have
        // left it on.
        label->SetAutoSize(false);
        label->SetFontSize(size);
        const float preferred = label->PreferredHeight(width) + 0.006f;
        label->SetAutoSizeRange(0.75f * size, size);
        label->SetAutoSize(preferred > maxHeight);
        label->SetOverflow(TextOverflow::Ellipsis);
        // The margin is already included, so a short text is lifted to minHeight and a long one is
        // held at maxHeight. The limits must be in order, as std::clamp requires.
        const float height = std::clamp(preferred, minHeight, maxHeight);
        label->SetRectSize({width, height});
        return height;
    }

    Scene scene;
    // Belongs to the node in scene, so the fixture does not delete it.
    TextLabel* label = nullptr;
};

TEST_F(TextLabelTest, LongBodyShrinksToTheMinimumThenEndsInAnEllipsis)
{
    std::string body;
    for (int i = 0; i < 20; ++i)
    {
        body += "Bring your hand back into view. The battle is paused until you touch RESUME on the rail. ";
    }
    EXPECT_EQ(0.25f, FitText(body, 0.42f, 0.052f, 0.25f, 0.16f));
    EXPECT_TRUE(label->AutoSize());
    // The lower end of the range: 0.75 x 0.16 = 0.12. The text is still too tall there, which is
    // why it is cut as well.
    EXPECT_FLOAT_EQ(0.12f, label->EffectiveFontSize());
    EXPECT_TRUE(label->IsCut());
    // One more line would not fit: 18 lines need 0.2514 m.
    const auto lines = label->Lines();
    // 17 lines of 2384 units at 0.012 / 2048 m per unit fill 0.2375 of the 0.25 m.
    ASSERT_EQ(17u, lines.size());
    EXPECT_EQ("Bring your hand back into view. The battle is paused until you touch", lines[0].Text);
    // The full last line leaves no room for the ellipsis, so its final letter gives way.
    EXPECT_EQ("Bring your hand back into view. The battle is paused until you touc\u2026", lines[16].Text);
    EXPECT_TRUE(lines[16].Ellipsis);
    for (const TextLine& line : lines)
    {
        EXPECT_LE(line.Width, 0.42f);
    }
}

TEST_F(TextLabelTest, ShortBodyKeepsItsSizeAndShowsEverything)
{
    const std::string body = "Hold your hands in front of you.\nControllers are not used.";
    // Two lines need 0.03725 m, and the margin makes that 0.04325, still below the minimum of
    // 0.052, which therefore wins.
    EXPECT_FLOAT_EQ(0.052f, FitText(body, 0.42f, 0.052f, 0.25f, 0.16f));
    EXPECT_FALSE(label->AutoSize());
    EXPECT_FLOAT_EQ(0.03725f, label->PreferredHeight(0.42f));
    EXPECT_EQ(0.16f, label->EffectiveFontSize());
    EXPECT_FALSE(label->IsCut());
    EXPECT_EQ(body, label->DisplayedText());
    // An empty text has no height, so the card falls back on its minimum.
    EXPECT_EQ(0.034f, FitText("", 0.42f, 0.034f, 0.065f, 0.22f));
}

TEST_F(TextLabelTest, AutoSizeFindsTheLargestFittingSize)
{
    label->SetText("Touch RESUME, RESTART or QUIT on the table.");
    label->SetRectSize({0.42f, 0.05f});
    label->SetAutoSizeRange(0.05f, 0.5f);
    label->SetAutoSize(true);
    label->SetOverflow(TextOverflow::Ellipsis);
    // Must lie strictly between the limits, otherwise the search would merely have returned one
    // end of the range.
    const float size = label->EffectiveFontSize();
    EXPECT_GT(size, 0.05f);
    EXPECT_LT(size, 0.5f);
    EXPECT_FALSE(label->IsCut());
    // Lays out the same text in the same box at a size 1% larger. That this no longer fits shows
    // the label's size to be within 1% of the largest possible one.
    TextLayoutResult bigger;
    TextLayout::Build(U"Touch RESUME, RESTART or QUIT on the table.",
                      TextLayoutSettings{Font::Default().get(), size * 1.01f, false, true,
                                         TextOverflow::Overflow, 0.42f, 0.05f},
                      bigger);
    EXPECT_FALSE(bigger.Fits);
    // A range given upside down counts from its minimum.
    label->SetAutoSizeRange(0.2f, 0.1f);
    EXPECT_EQ(0.2f, label->EffectiveFontSize());
}

TEST_F(TextLabelTest, AlignmentPlacesLinesInTheRectangle)
{
    label->SetText("Draw");
    label->SetFontSize(0.2f);
    label->SetRectSize({0.4f, 0.1f});
    // Metres per font unit: size 0.2 gives an em of 0.02 m, divided into 2048 units.
    const float scale = 0.02f / 2048.0f;
    const float width = label->PreferredWidth();

    // With the pivot not yet changed, the origin is the middle of the rectangle. The baseline
    // lands (1192 - 1901) = -709 units from it, so below the middle.
    label->SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
    ASSERT_EQ(1u, label->Lines().size());
    EXPECT_FLOAT_EQ(-width / 2, label->Lines()[0].X);
    // The line box (ascent to descent) is centred: its top sits half a box above the middle.
    EXPECT_FLOAT_EQ((1901.0f + 483.0f) / 2 * scale - 1901.0f * scale, label->Lines()[0].Baseline);

    label->SetAlignment(HorizontalAlignment::Right, VerticalAlignment::Top);
    // The right edge is at 0.4 / 2 = 0.2 and the top edge at 0.1 / 2 = 0.05, so the line ends at
    // the one and hangs its ascent from the other.
    EXPECT_FLOAT_EQ(0.2f - width, label->Lines()[0].X);
    EXPECT_FLOAT_EQ(0.05f - 1901.0f * scale, label->Lines()[0].Baseline);

    // Moves the origin to the lower left corner, so the rectangle now runs from 0 to its full size
    // and the baseline sits one descent above zero.
    label->SetPivot({0, 0});
    label->SetAlignment(HorizontalAlignment::Left, VerticalAlignment::Bottom);
    EXPECT_FLOAT_EQ(0.0f, label->Lines()[0].X);
    EXPECT_FLOAT_EQ(483.0f * scale, label->Lines()[0].Baseline);
    EXPECT_EQ(Rect(0, 0, 0.4f, 0.1f), label->LocalRect());
}

TEST_F(TextLabelTest, TextFromACharacterRangeOfABuffer)
{
    // Start and length count UTF-16 units. "ALLOY 1250" fills units 2 to 11 and the line feed is
    // unit 12. The ten units from 13 on give nine characters, because the emoji takes two.
    const std::u16string wide = u"xxALLOY 1250\n+1.5/s\U0001F600\xD800!";
    label->SetText(std::span<const char16_t>(wide.data(), wide.size()), 2, 10);
    EXPECT_EQ("ALLOY 1250", label->Text());
    label->SetText(std::span<const char16_t>(wide.data(), wide.size()), 13, 10);
    EXPECT_EQ("+1.5/s\U0001F600\uFFFD!", label->Text()); // a pair joins, a lone surrogate is replaced

    const std::array<char, 8> narrow{'R', 'A', 'N', 'K', ' ', '3', '?', '?'};
    label->SetText(std::span<const char>(narrow), 0, 6);
    EXPECT_EQ("RANK 3", label->Text());
    EXPECT_EQ("RANK 3", label->DisplayedText());
    // A start equal to the buffer's size is allowed when the length is zero, and it clears the
    // text.
    label->SetText(std::span<const char>(narrow), 8, 0);
    EXPECT_EQ("", label->Text());

    // 7 + 2 = 9 runs past the 8 characters; a range that is too long is rejected, not shortened.
    EXPECT_THROW(label->SetText(std::span<const char>(narrow), 7, 2), ArgumentOutOfRangeError);
    EXPECT_THROW(label->SetText(std::span<const char>(narrow), -1, 2), ArgumentOutOfRangeError);
    EXPECT_THROW(label->SetText(std::span<const char16_t>(wide.data(), wide.size()), 0, -1),
                 ArgumentOutOfRangeError);
    // Malformed UTF-8 shows a replacement per bad byte.
    label->SetText(std::string_view("ok\xC3(\xFF", 5));
    // 0xC3 announces a second byte, but "(" cannot be one. Just the 0xC3 is replaced and the
    // bracket survives.
    EXPECT_EQ("ok\uFFFD(\uFFFD", label->Text());
}

TEST_F(TextLabelTest, SettingsAreChecked)
{
    EXPECT_THROW(label->SetFontSize(-1.0f), ArgumentOutOfRangeError);
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    EXPECT_THROW(label->SetFontSize(std::nanf("")), ArgumentOutOfRangeError);
    EXPECT_THROW(label->SetAutoSizeRange(-1.0f, 1.0f), ArgumentOutOfRangeError);
    EXPECT_THROW(label->SetRectSize({1.0f, -0.1f}), ArgumentOutOfRangeError);
    // The rejected calls must leave the label as it was, here at its initial size of 1.
    EXPECT_EQ(1.0f, label->FontSize());
}

TEST_F(TextLabelTest, WithoutAFontNothingIsLaidOut)
{
    label->SetText("Hidden");
    // Null means no face at all, not the default one: a default is set at this point, yet nothing
    // is laid out.
    label->SetFont(nullptr);
    EXPECT_TRUE(label->Lines().empty());
    EXPECT_EQ(0.0f, label->PreferredHeight(1.0f));
    // A label takes the default face when it is added. The one created while there is none keeps
    // null even after the default is loaded again.
    Font::SetDefault(nullptr);
    auto* bare = scene.CreateNode("Bare")->AddComponent<TextLabel>();
    Font::SetDefault(Font::Load(std::string(Font::DefaultFontPath)));
    EXPECT_EQ(nullptr, bare->GetFont());
}

TEST_F(TextLabelTest, RendererOnTheNodeCarriesTheFaceColourBlock)
{
    // SetUp added just the TextLabel, so the renderer found here came with it.
    Renderer* renderer = label->GetRenderer();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(renderer, label->Node().GetComponent<MeshRenderer>());
    // A node that already has a renderer keeps it.
    SceneNode* node = scene.CreateNode("Plaque");
    auto* existing = node->AddComponent<MeshRenderer>();
    EXPECT_EQ(existing, node->AddComponent<TextLabel>()->GetRenderer());
    // The existing renderer and the label; a second renderer would make it three.
    EXPECT_EQ(2, node->ComponentCount());
}

} // namespace
} // namespace Duskvane::Platform
