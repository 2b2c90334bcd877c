#pragma once
// The small value types of text labels: style, alignment, overflow handling and one laid-out
// line.

#include <cstdint>
#include <string>

namespace Duskvane::Platform
{

enum class FontStyle : uint8_t
{
    Normal = 0,
    Bold = 1,
};

enum class HorizontalAlignment : uint8_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

enum class VerticalAlignment : uint8_t
{
    Top = 0,
    Middle = 1,
    Bottom = 2,
};

// What happens to text that does not fit the label's rectangle.
enum class TextOverflow : uint8_t
{
    // Every line is shown, past the rectangle if need be.
    Overflow = 0,
    // Lines below the rectangle are dropped (at least one line stays).
    Truncate = 1,
    // As Truncate, and the last line shown ends in an ellipsis when text was cut.
    Ellipsis = 2,
};

// The member's name; the decimal number for a value outside the list.
std::string ToString(FontStyle value);
std::string ToString(HorizontalAlignment value);
std::string ToString(VerticalAlignment value);
std::string ToString(TextOverflow value);

// One line as laid out: the characters [Start, End) of the label's text (counted in code
// points; carriage returns inside are skipped), its width, and where it sits in the label's
// local space (metres: X of its left end, Y of its baseline). Text is what the line shows,
// an ellipsis included.
struct TextLine
{
    int32_t Start = 0;
    int32_t End = 0;
    float Width = 0.0f;
    float X = 0.0f;
    float Baseline = 0.0f;
    bool Ellipsis = false;
    std::string Text;
};

} // namespace Duskvane::Platform
