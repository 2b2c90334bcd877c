/*
 * Measures text from a table of character advances and finds the cap height at which it fits a
 * box. The constructor turns the font's numbers into advances, gaps and line metrics, which the
 * later queries only read. Widths are summed in font units and divided by the cap line, so they
 * scale linearly with the cap height. Wrapped fitting has no such direct formula: it counts lines
 * at a trial height, compares the block's height with the box, and bisects.
 */
#include "UI/TextMeasure.h"

#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

namespace
{

// The built-in line metrics per cap height, for fonts whose own give no positive box or pitch.
constexpr float DefaultLineBoxPerCap = 1.6284428f;   // (77.853515625 + 18.224609375) / 59
constexpr float DefaultLinePitchPerCap = 1.6761289f; // 98.8916015625 / 59
// A hair of font units so a line that fills the box exactly is not broken by rounding.
constexpr float LineLimitSlack = 0.0001f;
constexpr float HeightSlack = 0.000001f;

bool IsBreakingSpace(char32_t c) noexcept
{
    return c == U'\t' || c == U' ' || c == U'\u3000';
}

// A carriage return ends a word although it has no width, so the text may wrap there.
bool EndsWord(char32_t c) noexcept
{
    return IsBreakingSpace(c) || c == U'\n' || c == U'\r';
}

// The code point at bytes[at], advancing `at` past it.
char32_t Next(std::string_view bytes, size_t& at) noexcept
{
    char32_t c = 0;
    at += DecodeUtf8Lenient(bytes.substr(at), c);
    return c;
}

} // namespace

TextMeasure::TextMeasure(float capLine, float pointSize, float faceScale, float ascent, float descent,
                         float lineHeight, float normalSpacing, float boldSpacing,
                         std::span<const std::pair<char32_t, float>> advances)
{
    // Written as negated comparisons so that NaN is caught too. All five values are replaced
    // together, because mixing metrics of two fonts would give wrong ratios.
    if (!(capLine > 0.0f) || !(pointSize > 0.0f))
    {
        capLine = LiberationCapLine;
        pointSize = LiberationPointSize;
        ascent = LiberationAscent;
        descent = LiberationDescent;
        lineHeight = LiberationLineHeight;
    }
    if (faceScale > 0.0f)
    {
        // Runs after the built-in values are chosen, so it scales those as well. Only the fallback
        // advance and the gaps below follow from the point size; a face scale of 2 turns 86 into
        // 43.
        pointSize /= faceScale;
    }
    // With the built-in point size this is 0.6 * 86 = 51.6 units.
    _fallbackAdvance = 0.6f * pointSize;
    _capLine = capLine;

    const float normal = Finite(normalSpacing);
    const float bold = Finite(boldSpacing);
    _normalGap = normal * 0.01f * pointSize;
    // A bold spacing of 7 on a normal one of 0 gives 7 * 0.01 * 86 = 6.02 units at the built-in
    // point size.
    _boldGap = (normal + bold) * 0.01f * pointSize;

    // The descent is negative below the baseline, so subtracting it adds its depth: 77.85 + 18.22
    // = 96.08 units, or about 1.628 cap heights.
    const float box = ascent - descent;
    _lineBoxPerCap = box > 0.0f ? box / capLine : DefaultLineBoxPerCap;
    _linePitchPerCap = lineHeight > 0.0f ? lineHeight / capLine : DefaultLinePitchPerCap;

    // Zero is a valid advance, so a negative value marks the codes the font did not give.
    std::fill(std::begin(_ascii), std::end(_ascii), -1.0f);
    for (const auto& [code, advance] : advances)
    {
        const float stored = Finite(advance);
        if (code < static_cast<char32_t>(AsciiCount))
        {
            _ascii[code] = stored;
        }
        else
        {
            _other[code] = stored;
        }
    }
}

std::unique_ptr<TextMeasure> TextMeasure::CreateDefault()
{
    return std::make_unique<TextMeasure>(LiberationCapLine, LiberationPointSize, 1.0f, LiberationAscent,
                                         LiberationDescent, LiberationLineHeight, 0.0f, LiberationBoldSpacing);
}

float TextMeasure::Finite(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

// --- Widths ------------------------------------------------------------------------------------

float TextMeasure::Advance(char32_t c) const noexcept
{
    if (c < static_cast<char32_t>(AsciiCount))
    {
        return _ascii[c] >= 0.0f ? _ascii[c] : _fallbackAdvance;
    }
    const auto it = _other.find(c);
    return it != _other.end() ? it->second : _fallbackAdvance;
}

// Loops by code point, relying on Next to consume at least one byte each time. Gaps lie only
// between characters: three bold characters at the built-in defaults give (3 * 51.6 + 2 * 6.02) /
// 59, about 2.83 cap heights.
float TextMeasure::WidthPerCapOf(std::string_view bytes, bool bold) const noexcept
{
    float sum = 0.0f;
    int32_t n = 0;
    for (size_t at = 0; at < bytes.size();)
    {
        sum += Advance(Next(bytes, at));
        ++n;
    }
    if (n == 0)
    {
        return 0.0f;
    }
    return (sum + Gap(bold) * static_cast<float>(n - 1)) / _capLine;
}

float TextMeasure::WidthPerCap(std::string_view text, int32_t start, int32_t end, bool bold) const noexcept
{
    // Compared in 64 bits, so that a long text's size is not cut to 32 bits before the limit
    // applies.
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(end, static_cast<int64_t>(text.size()));
    if (from >= to)
    {
        return 0.0f;
    }
    return WidthPerCapOf(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), bold);
}

float TextMeasure::WidthPerCap(std::string_view text, bool bold) const noexcept
{
    return WidthPerCapOf(text, bold);
}

float TextMeasure::WidthPerCap(std::span<const char> chars, int32_t count, bool bold) const noexcept
{
    // A negative count becomes 0 before the cast; cast directly it would turn into a huge size and
    // select the whole buffer.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), chars.size());
    return WidthPerCapOf(std::string_view(chars.data(), n), bold);
}

float TextMeasure::Width(std::string_view text, float cap, bool bold) const noexcept
{
    return WidthPerCap(text, bold) * cap;
}

// --- Blocks and fitting ------------------------------------------------------------------------

float TextMeasure::BlockHeight(int32_t lines, float cap) const noexcept
{
    if (lines <= 0)
    {
        return 0.0f;
    }
    // The first line takes a full box and each further line one pitch, so two lines at the
    // built-in metrics are 1.628 + 1.676 = 3.304 cap heights, up to rounding.
    return (_lineBoxPerCap + _linePitchPerCap * static_cast<float>(lines - 1)) * cap;
}

float TextMeasure::FitLine(std::string_view text, bool bold, float boxWidth, float maxCap) const noexcept
{
    const float perCap = WidthPerCap(text, bold);
    // An empty text has no width and would divide by zero below; it fits at the largest cap.
    if (!(perCap > 0.0f))
    {
        return maxCap;
    }
    // A box of no usable width (NaN included) fits nothing.
    const float room = boxWidth > 0.0f ? boxWidth : 0.0f;
    return std::min(maxCap, room / perCap);
}

// Wraps greedily in one pass without storing the lines. Spaces are held back until the next word
// shows whether they stay on the line. At 51.6 units per character, no gap and a limit of 590, two
// words of four letters take 9 * 51.6 = 464.4 and share a line; a third would make 722.4 and
// starts the next one.
int32_t TextMeasure::LineCount(std::string_view text, float cap, bool bold, float boxWidth) const noexcept
{
    if (text.empty())
    {
        return 0;
    }
    if (!(cap > 0.0f) || !(boxWidth > 0.0f))
    {
        return NoFit;
    }
    // The box is converted to font units once, so that the sums need no scaling: a width of 0.1 at
    // cap 0.01 with a cap line of 59 allows 590 units.
    const float limit = boxWidth / cap * _capLine + LineLimitSlack;
    const float gap = Gap(bold);
    const auto spaced = [gap](float width, int32_t count) { return width + gap * static_cast<float>(count - 1); };

    int32_t lines = 1;
    bool lineHasWord = false;
    float lineWidth = 0.0f;
    int32_t lineCount = 0;
    float spaceWidth = 0.0f;
    int32_t spaceCount = 0;

    for (size_t at = 0; at < text.size();)
    {
        size_t after = at;
        const char32_t c = Next(text, after);
        if (c == U'\r')
        {
            at = after;
            continue;
        }
        if (c == U'\n')
        {
            // Spaces still pending are dropped here, and a break at the very end of the text
            // counts one more, empty line.
            ++lines;
            lineHasWord = false;
            lineWidth = 0.0f;
            lineCount = 0;
            spaceWidth = 0.0f;
            spaceCount = 0;
            at = after;
            continue;
        }
        if (IsBreakingSpace(c))
        {
            spaceWidth += Advance(c);
            ++spaceCount;
            at = after;
            continue;
        }

        // A word: everything up to the next space, line break or the end.
        float wordWidth = 0.0f;
        int32_t wordCount = 0;
        // Starts again at the character decoded above, which is neither a space nor a break, so a
        // word has at least one character.
        while (at < text.size())
        {
            size_t next = at;
            const char32_t w = Next(text, next);
            if (EndsWord(w))
            {
                break;
            }
            wordWidth += Advance(w);
            ++wordCount;
            at = next;
        }
        // Words are not split, so one that is too wide alone decides the result for the whole
        // text.
        if (spaced(wordWidth, wordCount) > limit)
        {
            return NoFit;
        }
        if (lineHasWord)
        {
            const float candidateWidth = lineWidth + spaceWidth + wordWidth;
            const int32_t candidateCount = lineCount + spaceCount + wordCount;
            if (spaced(candidateWidth, candidateCount) <= limit)
            {
                lineWidth = candidateWidth;
                lineCount = candidateCount;
            }
            else
            {
                // The spaces before a break are dropped with it.
                ++lines;
                lineWidth = wordWidth;
                lineCount = wordCount;
            }
        }
        else if (spaced(spaceWidth + wordWidth, spaceCount + wordCount) <= limit)
        {
            // Leading spaces of a paragraph stay in front of its first word while they fit.
            lineWidth = spaceWidth + wordWidth;
            lineCount = spaceCount + wordCount;
            lineHasWord = true;
        }
        else
        {
            // The word alone was found to fit above, so dropping the leading spaces is enough and
            // no line is added.
            lineWidth = wordWidth;
            lineCount = wordCount;
            lineHasWord = true;
        }
        spaceWidth = 0.0f;
        spaceCount = 0;
    }
    // A text of nothing but spaces arrives here with one line, unlike an empty text, which has
    // none.
    return lines;
}

bool TextMeasure::FitsWrapped(std::string_view text, float cap, bool bold, float boxWidth,
                              float boxHeight) const noexcept
{
    const int32_t lines = LineCount(text, cap, bold, boxWidth);
    // NoFit is the largest int32_t, not a real line count, so it must not reach BlockHeight.
    if (lines == NoFit)
    {
        return false;
    }
    return BlockHeight(lines, cap) <= boxHeight + HeightSlack;
}

float TextMeasure::FitWrapped(std::string_view text, bool bold, float boxWidth, float boxHeight, float minCap,
                              float maxCap, bool& fits) const noexcept
{
    // A reversed range collapses to minCap, and the two checks below then settle the answer
    // without a search.
    float hi = maxCap < minCap ? minCap : maxCap;
    if (FitsWrapped(text, hi, bold, boxWidth, boxHeight))
    {
        fits = true;
        return hi;
    }
    if (!FitsWrapped(text, minCap, bold, boxWidth, boxHeight))
    {
        fits = false;
        return minCap;
    }
    float lo = minCap;
    // lo has been tested to fit and hi not to, and each step keeps it so. That is why lo is
    // returned: it is a height that passed, not an estimate. Eighteen halvings narrow the range by
    // 2^18 = 262144.
    for (int32_t i = 0; i < FitIterations; ++i)
    {
        const float mid = (lo + hi) / 2.0f;
        if (FitsWrapped(text, mid, bold, boxWidth, boxHeight))
        {
            lo = mid;
        }
        else
        {
            hi = mid;
        }
    }
    fits = true;
    return lo;
}

} // namespace Duskvane::UI
