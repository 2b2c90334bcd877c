#pragma once
// The metrics of the table UI's text font, so that views can measure, fit and wrap their
// labels themselves every frame without asking the text system to lay anything out. Sizes are
// in the font's own units; widths come back per cap height, so a width in metres is the width
// per cap times the cap height in metres.
//
// Texts are UTF-8. Characters are counted and measured by code point; for the Basic
// Multilingual Plane (every built-in text) that is one character per UTF-16 code unit.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Duskvane::UI
{

class TextMeasure
{
public:
    // --- Built-in metrics, used when a font gives none ---------------------------------------
    static constexpr float LiberationCapLine = 59.0f;
    static constexpr float LiberationPointSize = 86.0f;
    static constexpr float LiberationAscent = 77.853515625f;
    static constexpr float LiberationDescent = -18.224609375f;
    static constexpr float LiberationLineHeight = 98.8916015625f;
    static constexpr float LiberationBoldSpacing = 7.0f;
    static constexpr int32_t AsciiCount = 128;
    // Bisection steps of FitWrapped.
    static constexpr int32_t FitIterations = 18;
    // The answer of LineCount when a word cannot fit the box at all.
    static constexpr int32_t NoFit = 2147483647;

    // --- Construction ------------------------------------------------------------------------
    // Spacings are in hundredths of the point size; bold adds its spacing to the normal one.
    // A cap line or point size not above 0 takes the built-in metrics. Later advance pairs
    // overwrite earlier ones for the same code.
    TextMeasure(float capLine, float pointSize, float faceScale, float ascent, float descent, float lineHeight,
                float normalSpacing, float boldSpacing,
                std::span<const std::pair<char32_t, float>> advances = {});
    // The built-in metrics with no advances: every character takes the fallback advance.
    static std::unique_ptr<TextMeasure> CreateDefault();

    // --- Line metrics (in cap heights) ---------------------------------------------------------
    // Height of one line's box, ascent to descent.
    float LineBoxPerCap() const noexcept { return _lineBoxPerCap; }
    // Distance between the baselines of successive lines.
    float LinePitchPerCap() const noexcept { return _linePitchPerCap; }

    // --- Widths ----------------------------------------------------------------------------------
    // The character's advance in font units; the fallback advance when the font gave none.
    float Advance(char32_t c) const noexcept;
    // Width per cap height of the bytes [start, end) of the text (cut to the text; a start
    // inside a multi-byte character measures its stray bytes as replacement characters).
    float WidthPerCap(std::string_view text, int32_t start, int32_t end, bool bold) const noexcept;
    float WidthPerCap(std::string_view text, bool bold) const noexcept;
    // The first min(count, size) bytes of a character buffer.
    float WidthPerCap(std::span<const char> chars, int32_t count, bool bold) const noexcept;
    // Width in metres at a cap height in metres.
    float Width(std::string_view text, float cap, bool bold) const noexcept;

    // --- Blocks and fitting ------------------------------------------------------------------
    // Height of a block of lines at a cap height; 0 for no lines.
    float BlockHeight(int32_t lines, float cap) const noexcept;
    // The largest cap height up to maxCap at which the text fits boxWidth on one line.
    float FitLine(std::string_view text, bool bold, float boxWidth, float maxCap) const noexcept;
    // Lines after word wrapping at a cap height, or NoFit when a word is wider than the box.
    int32_t LineCount(std::string_view text, float cap, bool bold, float boxWidth) const noexcept;
    bool FitsWrapped(std::string_view text, float cap, bool bold, float boxWidth, float boxHeight) const noexcept;
    // The largest cap height in [minCap, maxCap] at which the wrapped text fits the box; minCap
    // with fits false when even that does not fit.
    float FitWrapped(std::string_view text, bool bold, float boxWidth, float boxHeight, float minCap, float maxCap,
                     bool& fits) const noexcept;

    // v, or 0 when v is infinite or NaN.
    static float Finite(float v) noexcept;

private:
    float Gap(bool bold) const noexcept { return bold ? _boldGap : _normalGap; }
    float WidthPerCapOf(std::string_view bytes, bool bold) const noexcept;

    // Advances below AsciiCount by code (-1: none given), the others by code (empty until a
    // font gives one).
    float _ascii[AsciiCount] = {};
    std::unordered_map<char32_t, float> _other;
    float _fallbackAdvance = 0.0f;
    float _capLine = 0.0f;
    // Extra spacing after each character, in font units.
    float _normalGap = 0.0f;
    float _boldGap = 0.0f;
    float _lineBoxPerCap = 0.0f;
    float _linePitchPerCap = 0.0f;
};

} // namespace Duskvane::UI
