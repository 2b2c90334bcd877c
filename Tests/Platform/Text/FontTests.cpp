/*
 * Pins the numbers that Font reads from the default face, and checks how loading fails and how the
 * default is replaced. Metrics are in font units, 2048 to the em. The default face is shared by
 * the whole process, so a test that replaces it has to put it back.
 */
#include "Platform/Services/Log.h"
#include "Platform/Text/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace Duskvane::Platform
{
namespace
{

TEST(FontTest, DefaultFaceMetricsComeFromTheFontFile)
{
    const auto font = Font::Default();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("DejaVu Sans Book", font->Name());
    EXPECT_EQ(2048.0f, font->PointSize());
    EXPECT_EQ(1.0f, font->FaceScale());
    EXPECT_EQ(1493.0f, font->CapLine()); // the top of "H": this face's OS/2 table has no cap height
    EXPECT_EQ(1901.0f, font->AscentLine());
    EXPECT_EQ(-483.0f, font->DescentLine());
    // Ascent minus descent, with descent negative: 1901 + 483 = 2384, so no extra gap is added
    // between lines.
    EXPECT_EQ(2384.0f, font->LineHeight());
    EXPECT_EQ(0.0f, font->NormalSpacingOffset());
    EXPECT_EQ(Font::DefaultBoldSpacing, font->BoldSpacing());

    struct Advance
    {
        char32_t Code;
        float Units;
    };
    for (const Advance a : {Advance{U'H', 1540}, Advance{U' ', 651}, Advance{U'a', 1255}, Advance{U'?', 1087},
                            Advance{U'\u2026', 2048}})
    {
        // The cast prints the code as a number, since a narrow stream has no text form for
        // char32_t.
        EXPECT_TRUE(font->HasCharacter(a.Code)) << static_cast<uint32_t>(a.Code);
        EXPECT_EQ(a.Units, font->Advance(a.Code)) << static_cast<uint32_t>(a.Code);
    }
    // No glyph: the missing-glyph box's advance.
    EXPECT_FALSE(font->HasCharacter(U'\t'));
    EXPECT_FALSE(font->HasCharacter(U'\U0010FFFD'));
    EXPECT_EQ(1229.0f, font->MissingGlyphAdvance());
    EXPECT_EQ(1229.0f, font->Advance(U'\U0010FFFD'));
}

TEST(FontTest, CharacterTableIsCompleteAndSorted)
{
    const auto font = Font::Default();
    ASSERT_NE(nullptr, font);
    const auto characters = font->Characters();
    EXPECT_EQ(5918u, characters.size());
    EXPECT_TRUE(std::is_sorted(characters.begin(), characters.end(),
                               [](const FontCharacter& a, const FontCharacter& b)
                               { return a.Code < b.Code; }));
    // Looks up each table entry by its code, so the table and Advance cannot disagree. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (const FontCharacter& c : characters)
    {
        ASSERT_EQ(c.Advance, font->Advance(c.Code));
    }
}

TEST(FontTest, UnreadableFilesGiveNullAndOneWarning)
{
    const std::string garbage = ::testing::TempDir() + "duskvane_not_a_font.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(garbage) << "this is not a font";
    // Has to exist before the loads, as it collects the warnings they log. The exact list below
    // also proves that each failure logs one warning and no more.
    Log::Capture capture;
    EXPECT_EQ(nullptr, Font::Load("/nonexistent/duskvane/none.ttf"));
    EXPECT_EQ(nullptr, Font::Load(garbage));
    EXPECT_EQ(
        (std::vector<std::string>{"[Text] Cannot read the font file \"/nonexistent/duskvane/none.ttf\".",
                                  "[Text] Cannot read the font file \"" + garbage + "\"."}),
        capture.Texts(LogLevel::Warning));
    std::remove(garbage.c_str());
}

TEST(FontTest, DefaultCanBeReplacedOrAbsent)
{
    // Holds on to the face while the default is null, so the same object can be put back; other
    // tests require a default.
    const auto original = Font::Default();
    Font::SetDefault(nullptr);
    EXPECT_EQ(nullptr, Font::Default());
    Font::SetDefault(original);
    EXPECT_EQ(original, Font::Default());
}

} // namespace
} // namespace Duskvane::Platform
