#pragma once
// Lays text out in lines for a font at a size inside a width and a height: word wrapping
// (breaking inside a word only when the word alone is wider than the line), line feeds, and
// the overflow handling of truncation and ellipsis. Pure arithmetic on the font's advances,
// so views and tests can measure without drawing anything.

#include "Platform/Text/Font.h"
#include "Platform/Text/TextTypes.h"

#include <limits>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

struct TextLayoutSettings
{
    // Without a face (or at a size not above 0) nothing is laid out.
    const Font* Face = nullptr;
    // In font-size units: one unit is an em of 0.1 m.
    float FontSize = 0.0f;
    bool Bold = false;
    bool WordWrap = true;
    TextOverflow Overflow = TextOverflow::Overflow;
    // The box in metres; infinite for no limit. A width not above 0 leaves room for one
    // character per line.
    float Width = std::numeric_limits<float>::infinity();
    float Height = std::numeric_limits<float>::infinity();
};

struct TextLayoutResult
{
    // X and Baseline are left at 0 (the label places the lines); widths are in metres.
    std::vector<TextLine> Lines;
    // Everything fitted: no word had to be broken, no line is wider than the box and the
    // block is not taller than it (before any overflow handling).
    bool Fits = true;
    // The overflow handling dropped lines or shortened one.
    bool Cut = false;
    // Height of the block of the kept lines and width of the widest, in metres.
    float Height = 0.0f;
    float Width = 0.0f;
    // Metres per font unit at this size.
    float Scale = 0.0f;
};

class TextLayout
{
public:
    // The ellipsis ending a cut line: U+2026 where the face has it, else three full stops.
    static constexpr char32_t EllipsisCharacter = U'\u2026';

    // Metres per unit of the face at a font size (an em is 0.1 m per font-size unit).
    static float MetresPerUnit(const Font& face, float fontSize) noexcept;
    // Height of a block of `lines` lines: the first line's ascent-to-descent box plus one
    // line height per further line, in metres; 0 for no lines.
    static float BlockHeight(const Font& face, float fontSize, int32_t lines) noexcept;

    // The room a character takes on a line, in font units, as the layout counts it (and a
    // renderer places glyphs by): a tab without a glyph of its own is four spaces wide, other
    // control characters take none.
    static float Advance(const Font& face, char32_t c) noexcept;
    // The spacing between neighbouring characters, in font units: the face's spacing offset,
    // plus its bold spacing for bold text.
    static float CharacterGap(const Font& face, bool bold) noexcept;

    // Lays `text` (code points) out into `out`, reusing its storage.
    static void Build(std::u32string_view text, const TextLayoutSettings& settings, TextLayoutResult& out);
};

} // namespace Duskvane::Platform
