/*
 * Checks that UiText sizes, measures, creates, places and updates labels so that what is drawn
 * agrees with what was measured. The fixture gives each test its own scene with a root node, and
 * MakeLabel hangs a label on that root. Sizes are given as cap heights in metres and converted to
 * font sizes, and the tests convert them back or compare widths with the label's own layout. The
 * setters that skip unchanged values work from a cache the caller keeps beside the label, so label
 * and cache have to start out equal.
 */
#include "UI/UiText.h"

#include "Platform/Render/Renderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/CharFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using UI::UiText;

// A second font, needed to push the default one out of the measure cache. The test that loads it
// fails on a machine without this file.
constexpr const char* BoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class UiTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = UiText::DefaultFont();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it again.
        ASSERT_NE(nullptr, font);
        root = scene.CreateNode("Root");
    }

    Platform::TextLabel* MakeLabel(float cap = 0.0065f)
    {
        return UiText::Create("Label", *root, 0.04f, 0.0095f, cap, Platform::FontStyle::Bold,
                              Platform::HorizontalAlignment::Center, Platform::VerticalAlignment::Middle,
                              Color(0.1f, 0.2f, 0.3f, 1.0f), false);
    }

    // The cap height in metres that a label's font size draws at.
    static float CapMetres(const Platform::TextLabel& label)
    {
        const Platform::Font& f = *label.GetFont();
        // The cap line over the point size is the cap height as a share of the em, and the font
        // size times EmPerFontSize is the em in metres. This is the reverse of FontSizeForCap, so
        // a cap height put in must come out again.
        return label.FontSize() * UiText::EmPerFontSize * f.CapLine() * f.FaceScale() / f.PointSize();
    }

    // Members are destroyed in reverse order, so the scene and its labels go before this reference
    // to the font.
    std::shared_ptr<const Platform::Font> font;
    Platform::Scene scene;
    Platform::SceneNode* root = nullptr;
};

TEST_F(UiTextTest, CapHeightsBecomeFontSizesOfTheFont)
{
    EXPECT_FLOAT_EQ(UiText::FallbackCapRatio, UiText::CapRatio(nullptr));
    EXPECT_FLOAT_EQ(font->CapLine() / font->PointSize(), UiText::CapRatio(font.get()));
    // Without a font the fallback ratio applies: 0.0065 / 0.06860465 is a font size of about
    // 0.0947.
    EXPECT_NEAR(0.0065f / (0.6860465f * 0.1f), UiText::FontSizeForCap(0.0065f, nullptr), 1e-5f);

    auto* label = MakeLabel(0.0065f);
    EXPECT_NEAR(0.0065f, CapMetres(*label), 1e-7f);
    UiText::FixedSize(*label, 0.004f, false);
    EXPECT_NEAR(0.004f, CapMetres(*label), 1e-7f);
    EXPECT_EQ(Platform::FontStyle::Normal, label->Style());
    EXPECT_FALSE(label->AutoSize());
    // A size the text system cannot draw shows nothing instead of stopping the frame.
    UiText::FixedSize(*label, std::nanf(""));
    EXPECT_EQ(0.0f, label->FontSize());
    UiText::FixedSize(*label, 0.005f, true);
    EXPECT_EQ(Platform::FontStyle::Bold, label->Style());
}

TEST_F(UiTextTest, TheMeasureOfAFontMatchesItsLaidOutText)
{
    const auto measure = UiText::Measure(font);
    ASSERT_NE(nullptr, measure);
    EXPECT_EQ(measure, UiText::Measure(font)); // cached
    // The set includes a space, which has an advance but no ink, and an accented letter outside
    // ASCII.
    for (const char32_t c : {U'A', U'W', U'i', U' ', U'\u00e9'})
    {
        EXPECT_FLOAT_EQ(font->Advance(c), measure->Advance(c)) << static_cast<uint32_t>(c);
    }

    // What the views fit by is what the text system draws: the one-line width of a label
    // equals the measured width at its cap height, regular and bold.
    auto* label = MakeLabel(0.006f);
    label->SetText("CONTESTED");
    for (const bool bold : {false, true})
    {
        // The size and weight must be set before the width is read, since PreferredWidth is
        // compared at this cap height and weight.
        UiText::FixedSize(*label, 0.006f, bold);
        EXPECT_NEAR(label->PreferredWidth(), measure->Width("CONTESTED", 0.006f, bold), 1e-6f) << bold;
    }

    // One font is cached at a time; no font has the built-in measure, kept apart.
    const auto builtIn = UiText::Measure(nullptr);
    EXPECT_EQ(builtIn, UiText::Measure(nullptr));
    EXPECT_NEAR(1.6284428f, builtIn->LineBoxPerCap(), 1e-6f);
    const auto boldFont = Platform::Font::Load(BoldFontPath);
    ASSERT_NE(nullptr, boldFont);
    // Measuring another font takes over the single font entry, but not the built-in measure, which
    // is the same object afterwards.
    const auto boldMeasure = UiText::Measure(boldFont);
    EXPECT_NE(measure, boldMeasure);
    EXPECT_FLOAT_EQ(boldFont->Advance(U'W'), boldMeasure->Advance(U'W'));
    EXPECT_EQ(builtIn, UiText::Measure(nullptr));
    // Asking for the first font again must not return the bold font's measure, and its advances
    // must match those measured the first time.
    const auto again = UiText::Measure(font);
    EXPECT_NE(boldMeasure, again);
    EXPECT_FLOAT_EQ(measure->Advance(U'W'), again->Advance(U'W'));
}

TEST_F(UiTextTest, CreatedTextLiesFaceUpInItsBox)
{
    auto* label = MakeLabel();
    Platform::SceneNode& node = label->Node();
    EXPECT_EQ("Label", node.Name());
    EXPECT_EQ(root, node.Parent());
    // The label's up (its top line) points away from the player and its face up to the sky.
    const auto top = node.TransformDirection({0.0f, 1.0f, 0.0f});
    // The readable side of a label is its local -z, so that direction has to point up in the
    // scene.
    const auto face = node.TransformDirection({0.0f, 0.0f, -1.0f});
    EXPECT_NEAR(1.0f, top.z, 1e-6f);
    EXPECT_NEAR(1.0f, face.y, 1e-6f);
    EXPECT_EQ(Platform::Vector3::One(), node.LocalScale());

    EXPECT_EQ(font.get(), label->GetFont());
    EXPECT_EQ(Platform::FontStyle::Bold, label->Style());
    EXPECT_EQ(Platform::HorizontalAlignment::Center, label->HorizontalAlign());
    EXPECT_EQ(Platform::VerticalAlignment::Middle, label->VerticalAlign());
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 1.0f), label->GetColor());
    EXPECT_FALSE(label->WordWrap());
    EXPECT_EQ(Platform::TextOverflow::Overflow, label->Overflow());
    EXPECT_FALSE(label->RichText());
    EXPECT_FALSE(label->Orthographic());
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ("", label->Text());
    EXPECT_EQ((Platform::Vector2{0.5f, 0.5f}), label->Pivot());
    EXPECT_EQ((Platform::Vector2{0.04f, 0.0095f}), label->RectSize());

    const Platform::Renderer* renderer = label->GetRenderer();
    ASSERT_NE(nullptr, renderer);
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_FALSE(renderer->LightProbes());
    EXPECT_FALSE(renderer->ReflectionProbes());

    // Under an inactive parent the text is set up the same, renderer included.
    root->SetActive(false);
    auto* hidden = UiText::Create("Hidden", *root, 0.02f, 0.01f, 0.005f, Platform::FontStyle::Normal,
                                  Platform::HorizontalAlignment::Left, Platform::VerticalAlignment::Top, Color::White(),
                                  true);
    const auto* hiddenRenderer = hidden->Node().GetComponent<Platform::Renderer>();
    ASSERT_NE(nullptr, hiddenRenderer);
    EXPECT_FALSE(hiddenRenderer->CastShadows());
    EXPECT_TRUE(hidden->WordWrap());
}

TEST_F(UiTextTest, BoxHeightsAndPlacing)
{
    const auto builtIn = UI::TextMeasure::CreateDefault();
    // One line takes the line box of 1.6284428 caps with 5 percent of room added.
    const float one = 1.6284428f * 0.004f * 1.05f;
    // A band of 0.0095 is used as the height, while a band of 0 has it worked out from the text.
    // Line counts below 1 count as one. Each further line adds 1.6761289 caps, so three lines take
    // about 4.98 caps, or 0.0209 m with the added room.
    const struct
    {
        float Band;
        float Cap;
        int32_t Lines;
        float Height;
    } cases[] = {
        {0.0f, 0.004f, 1, one}, // about 0.00684 m
        {0.0095f, 0.004f, 1, 0.0095f},
        {0.0f, 0.004f, 0, one},
        {0.0f, 0.004f, -3, one},
        {0.0f, 0.004f, 3, (1.6284428f + 2.0f * 1.6761289f) * 0.004f * 1.05f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.Height, UiText::RectHeight(*builtIn, c.Band, c.Cap, c.Lines), 1e-8f)
            << c.Band << " " << c.Lines;
    }
    EXPECT_NEAR(0.00684f, one, 1e-5f);

    auto* label = MakeLabel();
    // The position is written although the size is not: a width change of 1e-6 is too small to
    // count.
    UiText::Place(*label, {0.01f, 0.0063f, -0.02f}, 0.04f + 1e-6f, 0.0095f);
    EXPECT_EQ((Platform::Vector3{0.01f, 0.0063f, -0.02f}), label->Node().LocalPosition());
    EXPECT_EQ((Platform::Vector2{0.04f, 0.0095f}), label->RectSize()); // too small a change to write
    UiText::Place(*label, {0.0f, 0.0f, 0.0f}, 0.05f, 0.008f);
    EXPECT_EQ((Platform::Vector2{0.05f, 0.008f}), label->RectSize());
}

TEST_F(UiTextTest, ChangeOnlySettersSkipUnchangedValuesWithoutAllocating)
{
    auto* label = MakeLabel();
    // The cache starts empty, as does the text of a new label, so setting an empty string first
    // reports no change.
    std::string cached;
    EXPECT_FALSE(UiText::SetIfChanged(*label, cached, ""));
    EXPECT_TRUE(UiText::SetIfChanged(*label, cached, "99/99"));
    EXPECT_EQ("99/99", label->Text());
    EXPECT_FALSE(UiText::SetIfChanged(*label, cached, "99/99"));
    label->SetText("changed elsewhere");
    EXPECT_FALSE(UiText::SetIfChanged(*label, cached, "99/99")); // the cache decides
    EXPECT_TRUE(UiText::SetIfChanged(*label, cached, "7/20"));
    EXPECT_EQ("7/20", label->Text());

    Color colour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    // The label and the cached colour are made equal first, since the setter compares the new
    // colour with the cached one.
    label->SetColor(colour);
    // A difference of 5e-6 in one channel counts as unchanged, and neither the cache nor the label
    // takes it on.
    UiText::SetColorIfChanged(*label, colour, Color(1.0f, 1.0f, 1.0f - 5e-6f, 1.0f));
    EXPECT_EQ(Color(1.0f, 1.0f, 1.0f, 1.0f), colour);
    EXPECT_EQ(Color(1.0f, 1.0f, 1.0f, 1.0f), label->GetColor());
    UiText::SetColorIfChanged(*label, colour, Color(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(Color(1.0f, 0.5f, 1.0f, 1.0f), colour);
    EXPECT_EQ(Color(1.0f, 0.5f, 1.0f, 1.0f), label->GetColor());

    // A HUD-style counter: written into a preallocated buffer and set through the cache.
    std::array<char, 32> chars{};
    // Clock returns the count used here as the text's length, so the view covers just the
    // characters written and needs no terminator.
    const auto frame = [&](int32_t seconds) {
        const int32_t n = UI::CharFormat::Clock(chars, 0, seconds);
        UiText::SetIfChanged(*label, cached, std::string_view(chars.data(), static_cast<size_t>(n)));
        UiText::SetColorIfChanged(*label, colour, seconds > 60 ? Color::White() : Color(0.8f, 0.2f, 0.1f, 1.0f));
    };
    // One frame runs before the scope opens, so storage that grows on first use is not counted.
    frame(3599);
    Testing::AllocationScope scope;
    // Steps of 7 from 3000 end at 4, which gives the final text 0:04. The colour changes once on
    // the way, between 67 and 60 seconds, so that write is covered by the count too.
    for (int32_t s = 3000; s > 0; s -= 7)
    {
        frame(s);
    }
    EXPECT_EQ(0, scope.Close());
    EXPECT_EQ("0:04", label->Text());
}

} // namespace
} // namespace Duskvane::Tests
