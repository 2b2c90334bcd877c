/*
 * Breaks text into lines, measures them and writes each out as UTF-8, through a short-lived
 * Layouter that Build creates once the settings prove usable. Wrapping records lines as ranges
 * into the text, overflow handling lowers the number of lines kept and may shorten one for an
 * ellipsis, and the last step fills in the strings. The three steps must run in that order because
 * they share the line slots of the result. Line widths stay in font units until the last step
 * turns them into metres.
 */
#include "Platform/Text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Platform
{

namespace
{

// Line feeds and carriage returns are left out because Wrap handles both before it tests for
// whitespace.
bool IsSpace(char32_t c) noexcept
{
    return c == U'\t' || c == U' ' || c == U'\u3000';
}

bool EndsWord(char32_t c) noexcept
{
    return IsSpace(c) || c == U'\n' || c == U'\r';
}

// Picks the sequence length by code point range, then spreads the bits over a lead byte and
// six-bit continuation bytes. U+2026, for example, becomes E2 80 A6.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A stretch of counted characters [Start, End): the sum of their advances and their number
// (carriage returns inside are not counted).
struct Span
{
    int32_t Start = 0;
    int32_t End = 0;
    float Sum = 0.0f;
    int32_t Count = 0;
};

// Serves a single Run: the slot count and the broken-word flag start at their defaults and are not
// reset. It holds references to the settings, face and result, so all of them must outlive it.
class Layouter
{
public:
    Layouter(std::u32string_view text, const TextLayoutSettings& settings, TextLayoutResult& out)
        : _text(text), _s(settings), _face(*settings.Face), _out(out)
    {
        _scale = TextLayout::MetresPerUnit(_face, settings.FontSize);
        _gap = TextLayout::CharacterGap(_face, settings.Bold);
        // A hair of slack in font units so a text measured to fit exactly still does.
        if (std::isinf(settings.Width) && settings.Width > 0.0f)
        {
            _limit = std::numeric_limits<float>::infinity();
        }
        else
        {
            // Dividing by the scale brings the box width into font units: 1 m at 0.01 m per unit
            // is 100 units. A width of zero, below zero or NaN leaves only the slack.
            _limit = (settings.Width > 0.0f ? settings.Width / _scale : 0.0f) + 0.0001f;
        }
        // Without word wrap no word counts as too wide and only line feeds break lines; _limit
        // still holds the real width for HandleOverflow.
        _wrapLimit = settings.WordWrap ? _limit : std::numeric_limits<float>::infinity();
        if (_face.HasCharacter(TextLayout::EllipsisCharacter))
        {
            // Sum and count are kept apart so that Width can add the character gaps: three full
            // stops bring two more gaps than the single glyph.
            _ellipsisSum = _face.Advance(TextLayout::EllipsisCharacter);
            _ellipsisCount = 1;
        }
        else
        {
            _ellipsisSum = 3.0f * _face.Advance(U'.');
            _ellipsisCount = 3;
        }
    }

    void Run()
    {
        Wrap();
        HandleOverflow();
        Finish();
    }

private:
    float Advance(char32_t c) const noexcept { return TextLayout::Advance(_face, c); }

    // Gaps lie only between characters: three characters summing to 30 with a gap of 2 make 34.
    // The zero case keeps an empty line from getting a width of minus one gap.
    float Width(float sum, int32_t count) const noexcept
    {
        return count > 0 ? sum + _gap * static_cast<float>(count - 1) : 0.0f;
    }

    void Emit(const Span& line)
    {
        TextLine& l = Next();
        l.Start = line.Start;
        l.End = line.End;
        l.Width = Width(line.Sum, line.Count);
        // Must be reset, since the slot may come from an earlier layout where it was set.
        l.Ellipsis = false;
    }

    // The next line slot; slots of an earlier layout are reused with their string storage.
    TextLine& Next()
    {
        if (_used == _out.Lines.size())
        {
            _out.Lines.emplace_back();
        }
        return _out.Lines[_used++];
    }

    void Wrap()
    {
        const auto n = static_cast<int32_t>(_text.size());
        Span line;
        // Whitespace since the last word, held back until the next word shows whether it belongs
        // on the line.
        Span pending;
        bool lineHasWord = false;
        auto startLine = [&](int32_t at)
        {
            line = {at, at, 0.0f, 0};
            lineHasWord = false;
        };
        int32_t i = 0;
        while (i < n)
        {
            const char32_t c = _text[static_cast<size_t>(i)];
            // A carriage return also ends a word, so a line may break there without any
            // whitespace. It adds nothing to sums or counts, though a line's range can span it.
            if (c == U'\r')
            {
                ++i;
                continue;
            }
            if (c == U'\n')
            {
                Emit(line);
                ++i;
                startLine(i);
                pending = {};
                continue;
            }
            if (IsSpace(c))
            {
                if (pending.Count == 0)
                {
                    pending = {i, i, 0.0f, 0};
                }
                pending.End = i + 1;
                pending.Sum += Advance(c);
                ++pending.Count;
                ++i;
                continue;
            }
            int32_t j = i;
            float wordSum = 0.0f;
            while (j < n && !EndsWord(_text[static_cast<size_t>(j)]))
            {
                wordSum += Advance(_text[static_cast<size_t>(j)]);
                ++j;
            }
            const int32_t wordCount = j - i;
            // Checked before the line's current content matters, because such a word would not fit
            // on an empty line either. The whitespace before it is dropped.
            if (Width(wordSum, wordCount) > _wrapLimit)
            {
                // Wider than a whole line: it starts a line of its own and breaks where it
                // must, so no character is lost.
                _brokeWord = true;
                if (lineHasWord)
                {
                    Emit(line);
                }
                startLine(i);
                for (int32_t k = i; k < j; ++k)
                {
                    const float a = Advance(_text[static_cast<size_t>(k)]);
                    // The count test puts at least one character on each line, so the loop
                    // advances even when the limit is almost zero. With a limit of 25, no gap and
                    // advances of 10, "abcde" becomes "ab", "cd" and "e".
                    if (line.Count > 0 && Width(line.Sum + a, line.Count + 1) > _wrapLimit)
                    {
                        Emit(line);
                        startLine(k);
                    }
                    line.Sum += a;
                    ++line.Count;
                    line.End = k + 1;
                }
                // The tail of the broken word stays open as the current line, so the next word can
                // still join it.
                lineHasWord = true;
            }
            else if (lineHasWord)
            {
                const float sum = line.Sum + pending.Sum + wordSum;
                const int32_t count = line.Count + pending.Count + wordCount;
                // A line of 30, a space of 5 and a word of 20 make 55 without gaps, so a limit of
                // 50 starts a new line with the word.
                if (Width(sum, count) <= _wrapLimit)
                {
                    line.Sum = sum;
                    line.Count = count;
                    line.End = j;
                }
                else
                {
                    // The whitespace at the break is dropped.
                    Emit(line);
                    line = {i, j, wordSum, wordCount};
                }
            }
            else
            {
                // At the start of a paragraph the leading whitespace stays when it fits.
                if (pending.Count > 0 &&
                    Width(pending.Sum + wordSum, pending.Count + wordCount) <= _wrapLimit)
                {
                    line = {pending.Start, j, pending.Sum + wordSum, pending.Count + wordCount};
                }
                else
                {
                    line = {i, j, wordSum, wordCount};
                }
                lineHasWord = true;
            }
            pending = {};
            i = j;
        }
        // Whitespace at the end adds nothing; a final line feed leaves an empty last line.
        Emit(line);
    }

    void HandleOverflow()
    {
        const auto total = static_cast<int32_t>(_used);
        const float heightLimit = _s.Height >= 0.0f ? _s.Height : 0.0f;
        int32_t fitting = total;
        // Takes lines off the end until the block fits the height; the small tolerance absorbs
        // rounding when the box is exactly as tall as the block.
        while (fitting > 0 && TextLayout::BlockHeight(_face, _s.FontSize, fitting) > heightLimit + 0.000001f)
        {
            --fitting;
        }
        int32_t firstWide = -1;
        for (int32_t k = 0; k < total; ++k)
        {
            // Compares with _limit rather than _wrapLimit, so lines left long because wrapping is
            // off are found too.
            if (_out.Lines[static_cast<size_t>(k)].Width > _limit)
            {
                firstWide = k;
                break;
            }
        }
        _out.Fits = !_brokeWord && fitting == total && firstWide < 0;
        if (_s.Overflow == TextOverflow::Overflow || total == 0)
        {
            return;
        }
        // One line stays even when the height has no room for it.
        int32_t keep = std::max(fitting, 1);
        int32_t cutLine = -1;
        if (_s.Overflow == TextOverflow::Ellipsis)
        {
            // A too-wide line among those that fit ends the text there: with three of five lines
            // fitting and the second too wide, two are kept and the second gets the ellipsis.
            // Otherwise the last fitting line gets it, if lines are dropped below it.
            if (firstWide >= 0 && firstWide < keep)
            {
                keep = firstWide + 1;
                cutLine = firstWide;
            }
            else if (keep < total)
            {
                cutLine = keep - 1;
            }
        }
        if (cutLine >= 0)
        {
            ShortenWithEllipsis(_out.Lines[static_cast<size_t>(cutLine)]);
        }
        // Truncate drops lines by height alone, so a line that is merely too wide keeps its width
        // and does not set Cut.
        if (keep < total || cutLine >= 0)
        {
            _out.Cut = true;
        }
        _used = static_cast<size_t>(keep);
    }

    void ShortenWithEllipsis(TextLine& line)
    {
        // Summed afresh because the stored width already includes the gaps, while dropping
        // characters needs the bare sum and count.
        float sum = 0.0f;
        int32_t count = 0;
        for (int32_t k = line.Start; k < line.End; ++k)
        {
            if (_text[static_cast<size_t>(k)] != U'\r')
            {
                sum += Advance(_text[static_cast<size_t>(k)]);
                ++count;
            }
        }
        // Drop characters from the end until the ellipsis fits behind them, then any
        // whitespace left dangling before it.
        auto dropLast = [&]
        {
            // Carriage returns were never counted, so they leave the range without touching sum or
            // count.
            while (line.End > line.Start && _text[static_cast<size_t>(line.End - 1)] == U'\r')
            {
                --line.End;
            }
            if (line.End > line.Start)
            {
                sum -= Advance(_text[static_cast<size_t>(line.End - 1)]);
                --count;
                --line.End;
            }
        };
        // With a limit of 50, no gap, an ellipsis of 10 and six characters of 10 each, two are
        // dropped: 40 + 10 fits. If nothing is left, the ellipsis stands alone, even when it is
        // wider than the limit.
        while (count > 0 && Width(sum + _ellipsisSum, count + _ellipsisCount) > _limit)
        {
            dropLast();
        }
        while (count > 0 && (IsSpace(_text[static_cast<size_t>(line.End - 1)]) ||
                             _text[static_cast<size_t>(line.End - 1)] == U'\r'))
        {
            dropLast();
        }
        line.Width = Width(sum + _ellipsisSum, count + _ellipsisCount);
        line.Ellipsis = true;
    }

    void Finish()
    {
        // Discards both the lines cut by HandleOverflow and slots left over from a longer earlier
        // layout.
        _out.Lines.resize(_used);
        float widest = 0.0f;
        for (TextLine& line : _out.Lines)
        {
            line.Text.clear();
            for (int32_t k = line.Start; k < line.End; ++k)
            {
                const char32_t c = _text[static_cast<size_t>(k)];
                if (c != U'\r')
                {
                    AppendUtf8(line.Text, c);
                }
            }
            if (line.Ellipsis)
            {
                if (_ellipsisCount == 1)
                {
                    AppendUtf8(line.Text, TextLayout::EllipsisCharacter);
                }
                else
                {
                    line.Text.append("...");
                }
            }
            // HandleOverflow compares widths in font units, so this conversion has to come after
            // it.
            line.Width *= _scale;
            line.X = 0.0f;
            line.Baseline = 0.0f;
            widest = std::max(widest, line.Width);
        }
        _out.Width = widest;
        _out.Height = TextLayout::BlockHeight(_face, _s.FontSize, static_cast<int32_t>(_out.Lines.size()));
        _out.Scale = _scale;
    }

    std::u32string_view _text;
    const TextLayoutSettings& _s;
    const Font& _face;
    TextLayoutResult& _out;
    float _scale = 0.0f;
    float _gap = 0.0f;
    // Box width in font units, slack included.
    float _limit = 0.0f;
    float _wrapLimit = 0.0f;
    float _ellipsisSum = 0.0f;
    int32_t _ellipsisCount = 1;
    // Slots of _out.Lines filled by this layout; the vector itself may be longer until Finish
    // trims it.
    size_t _used = 0;
    bool _brokeWord = false;
};

} // namespace

// A font size of 36 on a face of point size 90 and scale 1 gives 36 * 0.1 / 90 = 0.04 m per unit.
// The point size must not be zero; Build checks that before it calls this.
float TextLayout::MetresPerUnit(const Font& face, float fontSize) noexcept
{
    const float faceScale = face.FaceScale() > 0.0f ? face.FaceScale() : 1.0f;
    return fontSize * 0.1f * faceScale / face.PointSize();
}

float TextLayout::Advance(const Font& face, char32_t c) noexcept
{
    // The tab lies below 0x20, so it has to be handled before the control character test.
    if (c == U'\t')
    {
        return face.HasCharacter(c) ? face.Advance(c) : 4.0f * face.Advance(U' ');
    }
    if (c < 0x20 || c == 0x7F)
    {
        return 0.0f; // control characters take no room
    }
    return face.Advance(c);
}

float TextLayout::CharacterGap(const Font& face, bool bold) noexcept
{
    // A spacing value that is not finite counts as 0, as it would otherwise spoil each width built
    // from the gap.
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // Spacing is in hundredths of the point size: an offset of 5 at point size 90 gives a gap of
    // 4.5 units.
    return (finite(face.NormalSpacingOffset()) + (bold ? finite(face.BoldSpacing()) : 0.0f)) * 0.01f *
           face.PointSize();
}

float TextLayout::BlockHeight(const Font& face, float fontSize, int32_t lines) noexcept
{
    if (lines <= 0)
    {
        return 0.0f;
    }
    const float box = face.AscentLine() - face.DescentLine();
    // With a box of 100, a line height of 120 and three lines, the block is 100 + 2 * 120 = 340
    // units before scaling.
    return (box + face.LineHeight() * static_cast<float>(lines - 1)) * MetresPerUnit(face, fontSize);
}

void TextLayout::Build(std::u32string_view text, const TextLayoutSettings& settings, TextLayoutResult& out)
{
    // Set before the early returns, so a reused result carries no values over from an earlier
    // layout.
    out.Fits = true;
    out.Cut = false;
    out.Height = 0.0f;
    out.Width = 0.0f;
    out.Scale = 0.0f;
    // The negated comparisons also reject NaN, which a plain test for "not above 0" would let
    // through.
    if (settings.Face == nullptr || !(settings.FontSize > 0.0f) || !std::isfinite(settings.FontSize) ||
        !(settings.Face->PointSize() > 0.0f))
    {
        out.Lines.clear();
        return;
    }
    if (text.empty())
    {
        // No characters, no lines (a text of blanks still makes one empty line).
        out.Lines.clear();
        out.Scale = MetresPerUnit(*settings.Face, settings.FontSize);
        return;
    }
    Layouter(text, settings, out).Run();
}

} // namespace Duskvane::Platform
