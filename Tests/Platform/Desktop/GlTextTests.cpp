/*
 * Checks the text that the desktop backend draws for the labels in the scene. Each test creates
 * labels through the fixture's helper, ends a frame, which is when they are drawn, and then
 * examines the number of labels drawn, the pixels or the captured log. Captures have to start
 * before the step whose messages are counted.
 */
#include "DesktopTestSupport.h"

#include "Platform/Desktop/Screenshot.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLabel.h"

#include <filesystem>
#include <fstream>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::Font;
using Platform::TextLabel;

class GlTextTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // After a skip in the base there may be nothing to draw with, so the font is not even
        // loaded.
        if (IsSkipped())
        {
            return;
        }
        font = Font::Load(std::string(Font::DefaultFontPath));
        if (font == nullptr)
        {
            GTEST_SKIP() << "no default font";
        }
    }

    // The font is a parameter so that tests can pass one that failed to load or whose file has
    // gone. The returned pointer is borrowed and callers do not free it. At the scale used below,
    // the 2.0 by 0.8 box covers about 104 by 42 pixels.
    TextLabel* Label(const std::string& text, Color color, std::shared_ptr<const Font> face)
    {
        Platform::SceneNode* node = scene->CreateNode("Label");
        auto* label = node->AddComponent<TextLabel>();
        label->SetFont(std::move(face));
        label->SetFontSize(6.0f);
        label->SetRectSize({2.0f, 0.8f});
        label->SetAlignment(Platform::HorizontalAlignment::Left, Platform::VerticalAlignment::Middle);
        label->SetColor(color);
        label->SetText(text);
        return label;
    }

    // The picture's pixel column and row of a point on the z = 0 plane (1 m is 94/1.8 pixels
    // there, as the quad tests measure).
    static int32_t Column(float x) { return static_cast<int32_t>(std::lround(Width / 2.0f + x * (94.0f / 1.8f))); }
    // Rows grow downwards while y grows upwards, hence the minus: y = 0.9 lies 47 pixels above the
    // middle row.
    static int32_t Row(float y) { return static_cast<int32_t>(std::lround(Height / 2.0f - y * (94.0f / 1.8f))); }

    // One channel above 24 is enough, so (25, 0, 0) is lit and (24, 24, 24) still counts as dark.
    // Alpha is ignored.
    static bool Lit(const std::array<uint8_t, 4>& p) { return p[0] > 24 || p[1] > 24 || p[2] > 24; }

    std::shared_ptr<const Font> font;
};

TEST_F(GlTextTest, ALabelsGlyphsAppearInItsColourWhereTheLayoutPutsThem)
{
    TextLabel* label = Label("HH", Color(1.0f, 0.0f, 0.0f, 1.0f), font);
    Platform::Graphics::EndFrame();
    ASSERT_EQ(backend->DrawnTextLabels(), 1);
    // The headless record is untouched: the label is no submission.
    EXPECT_TRUE(Platform::Graphics::LastFrame().Submissions().empty());

    ASSERT_EQ(label->Lines().size(), 1u);
    const Platform::TextLine& line = label->Lines()[0];
    // Converts the font's own units to metres, which lets the cap line be added to the baseline
    // below.
    const float scale = Platform::TextLayout::MetresPerUnit(*font, label->EffectiveFontSize());
    // The capitals fill the box from the line's left end to its width, baseline to cap line.
    const int32_t left = Column(line.X);
    const int32_t right = Column(line.X + line.Width);
    const int32_t top = Row(line.Baseline + font->CapLine() * scale);
    const int32_t bottom = Row(line.Baseline);
    // At least 11 pixels each way, so the box holds 121 or more and the fractions tested at the
    // end stay meaningful.
    ASSERT_LT(left + 10, right);
    ASSERT_LT(top + 10, bottom);

    window->ReadPixels(pixels);
    // The PNG is written from a copy, which leaves the pixels as they were read. The test does not
    // delete the picture.
    std::vector<uint8_t> picture = pixels;
    std::string error;
    ASSERT_TRUE(Platform::WritePng((std::filesystem::temp_directory_path() / "dv-text-label.png").string(), picture,
                                   window->Width(), window->Height(), error))
        << error;
    int inside = 0;
    int red = 0;
    int stray = 0;
    for (int32_t y = 0; y < window->Height(); ++y)
    {
        for (int32_t x = 0; x < window->Width(); ++x)
        {
            const std::array<uint8_t, 4> p = Pixel(x, y);
            // The margin of two pixels absorbs the rounding in Column and Row and the glyphs' edge
            // pixels.
            const bool within = x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2;
            if (!within)
            {
                stray += Lit(p) ? 1 : 0;
                continue;
            }
            inside += Lit(p) ? 1 : 0;
            // Counts nearly full red only. A half-covered edge pixel, say red 128, is lit but not
            // counted here.
            red += p[0] > 230 && p[1] < 20 && p[2] < 20 ? 1 : 0;
            // Only the label's colour, blended over the black clear.
            EXPECT_TRUE(p[1] < 20 && p[2] < 20) << x << ", " << y;
        }
    }
    // The margin is not part of this area. For a box of 30 by 20, 600 pixels, the limits mean 121
    // to 449 lit pixels and more than 60 red ones.
    const int box = (right - left) * (bottom - top);
    EXPECT_EQ(stray, 0);
    // Two H: four stems and two bars cover a good part of the box, the gaps between stay dark.
    EXPECT_GT(inside, box / 5);
    EXPECT_LT(inside, box * 3 / 4);
    EXPECT_GT(red, box / 10);
}

TEST_F(GlTextTest, HiddenLabelsAndLabelsWithoutAFontDrawNothing)
{
    TextLabel* hidden = Label("HH", Color(1.0f, 1.0f, 1.0f, 1.0f), font);
    hidden->Node().SetActive(false);
    TextLabel* empty = Label("", Color(1.0f, 1.0f, 1.0f, 1.0f), font);
    (void)empty;
    // Started before the missing font is loaded, so the single expected line covers loading and
    // drawing together.
    const Platform::Log::Capture capture;
    Label("HH", Color(1.0f, 1.0f, 1.0f, 1.0f), Font::Load("/nonexistent/NoSuchFont.ttf"));
    Platform::Graphics::EndFrame();
    EXPECT_EQ(backend->DrawnTextLabels(), 0);
    EXPECT_FALSE(Lit(Pixel(Width / 2, Height / 2)));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].Text.find("NoSuchFont.ttf"), std::string::npos);
}

TEST_F(GlTextTest, AFontWhoseFileIsGoneByDrawingTimeIsLoggedOnceAndLeftOut)
{
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() /
        ("dv-font-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ttf");
    // Overwriting lets a copy left by an interrupted run be replaced instead of raising an error.
    std::filesystem::copy_file(std::string(Font::DefaultFontPath), copy,
                               std::filesystem::copy_options::overwrite_existing);
    auto gone = Font::Load(copy.string());
    // Removed after loading and before the first frame, so it is drawing that finds the file gone.
    // Doing this ahead of the assertion cleans up even when loading failed.
    std::filesystem::remove(copy);
    ASSERT_NE(gone, nullptr);
    Label("HH", Color(1.0f, 1.0f, 1.0f, 1.0f), gone);
    // A second label with a good font, 0.6 lower, shows that the unusable one does not stop the
    // rest.
    Label("HH", Color(0.0f, 1.0f, 0.0f, 1.0f), font)->Node().SetPosition({0.0f, -0.6f, 0.0f});

    const Platform::Log::Capture capture;
    Platform::Graphics::EndFrame();
    // The second frame meets the same missing file, yet the log must still hold one line. The
    // label count stays at 1 because it covers one frame, not the sum of both.
    Platform::Graphics::EndFrame();
    EXPECT_EQ(backend->DrawnTextLabels(), 1);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(capture.Lines()[0].Text.rfind("[Render] text in the font", 0), 0u) << capture.Lines()[0].Text;
}

} // namespace
} // namespace Duskvane::Tests
