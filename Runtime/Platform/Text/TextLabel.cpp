/*
 * Holds a label's text both as code points, which the layout reads, and as UTF-8, which callers
 * read back. Setters that affect the layout store their value and mark it stale; the first query
 * for lines, size or cut state rebuilds it, and later ones reuse it. A rebuild settles the font
 * size, breaks the text into lines and then positions them. Const queries therefore write to
 * mutable members, and the list of live labels has no lock, so all of this belongs on one thread.
 */
#include "Platform/Text/TextLabel.h"

#include "Contracts/Errors.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

namespace
{

constexpr char32_t Replacement = U'\uFFFD';
constexpr int FitIterations = 18;

bool NonNegativeFinite(float v) noexcept
{
    // NaN fails the comparison and infinity fails isfinite, so neither gets into the layout
    // arithmetic.
    return v >= 0.0f && std::isfinite(v);
}

void CheckRange(size_t size, int32_t start, int32_t count)
{
    if (start < 0 || static_cast<size_t>(start) > size)
    {
        throw ArgumentOutOfRangeError("start", "The range starts outside the buffer.");
    }
    // Compares with the room left instead of adding start and count; the check above keeps the
    // subtraction from wrapping. With size 5 and start 3, a count of 2 passes and 3 throws. An
    // empty range at the very end is allowed.
    if (count < 0 || static_cast<size_t>(count) > size - static_cast<size_t>(start))
    {
        throw ArgumentOutOfRangeError("count", "The range runs past the end of the buffer.");
    }
}

} // namespace

namespace
{

// Every label alive, so a drawing backend can find the text of the scene.
std::vector<TextLabel*> s_labels;

} // namespace

TextLabel::TextLabel() : _font(Font::Default())
{
    s_labels.push_back(this);
}

TextLabel::~TextLabel()
{
    s_labels.erase(std::remove(s_labels.begin(), s_labels.end(), this), s_labels.end());
}

std::span<TextLabel* const> TextLabel::All() noexcept
{
    // The span views the list itself, so creating or destroying a label while walking it can
    // invalidate the walk.
    return s_labels;
}

void TextLabel::Awake()
{
    _renderer = Node().GetComponent<Platform::Renderer>();
    if (_renderer == nullptr)
    {
        _renderer = Node().AddComponent<MeshRenderer>();
    }
}

Platform::Renderer* TextLabel::GetRenderer() const noexcept
{
    return _renderer;
}

// --- Text --------------------------------------------------------------------------------

void TextLabel::SetText(std::string_view utf8)
{
    // Decoding finishes before EncodeText clears _text, so a view of the label's own Text() may be
    // passed in. Encoding again makes _text well-formed: a malformed byte is stored as the
    // encoding of U+FFFD.
    DecodeUtf8(utf8);
    EncodeText();
    Changed();
}

void TextLabel::SetText(std::span<const char16_t> buffer, int32_t start, int32_t count)
{
    // Checked before anything is cleared, so a call that throws leaves the old text in place.
    CheckRange(buffer.size(), start, count);
    _codePoints.clear();
    const auto* p = buffer.data() + start;
    const auto* end = p + count;
    while (p < end)
    {
        const char32_t unit = *p++;
        // The p < end test comes before the read of the second unit, so a pair split by the end of
        // the range is not read past it; its first half becomes a replacement.
        if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
        {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            _codePoints.push_back(0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(*p++) - 0xDC00));
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            _codePoints.push_back(Replacement);
        }
        else
        {
            _codePoints.push_back(unit);
        }
    }
    EncodeText();
    Changed();
}

void TextLabel::SetText(std::span<const char> buffer, int32_t start, int32_t count)
{
    CheckRange(buffer.size(), start, count);
    SetText(std::string_view(buffer.data() + start, static_cast<size_t>(count)));
}

void TextLabel::DecodeUtf8(std::string_view utf8)
{
    _codePoints.clear();
    size_t i = 0;
    while (i < utf8.size())
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = 0;
        char32_t code = 0;
        // The smallest code that needs this many bytes, used to refuse overlong forms. E0 80 AF
        // decodes to 0x2F, below 0x800, and ends up as three replacements, one per byte.
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            _codePoints.push_back(lead);
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, and F5 upwards would exceed 0x10FFFF. These
        // and stray continuation bytes match no branch and keep length 0, which marks them
        // malformed.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // Also catches a sequence cut short by the end of the input, so the loop below never reads
        // past it.
        bool ok = length > 0 && i + static_cast<size_t>(length) <= utf8.size();
        for (int k = 1; ok && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogates are not characters in UTF-8, and a lead of F4 can still overshoot: F4 90 80
        // 80 gives 0x110000.
        ok = ok && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!ok)
        {
            // One replacement per malformed byte, then carry on with the next.
            _codePoints.push_back(Replacement);
            ++i;
            continue;
        }
        _codePoints.push_back(code);
        i += static_cast<size_t>(length);
    }
}

void TextLabel::EncodeText()
{
    // Both decoders have already replaced surrogates and out-of-range values, so each code here
    // has a valid encoding of one to four bytes; U+20AC becomes E2 82 AC.
    _text.clear();
    for (const char32_t c : _codePoints)
    {
        if (c < 0x80)
        {
            _text.push_back(static_cast<char>(c));
        }
        else if (c < 0x800)
        {
            _text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            _text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            _text.push_back(static_cast<char>(0xE0 | (c >> 12)));
            _text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            _text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            _text.push_back(static_cast<char>(0xF0 | (c >> 18)));
            _text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            _text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            _text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// --- Settings ----------------------------------------------------------------------------

void TextLabel::SetFont(std::shared_ptr<const Font> font)
{
    _font = std::move(font);
    Changed();
}

void TextLabel::SetFontSize(float size)
{
    if (!NonNegativeFinite(size))
    {
        throw ArgumentOutOfRangeError("size", "A font size must be finite and not negative.");
    }
    _fontSize = size;
    Changed();
}

void TextLabel::SetStyle(FontStyle style)
{
    _style = style;
    Changed();
}

void TextLabel::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical)
{
    _horizontal = horizontal;
    _vertical = vertical;
    Changed();
}

void TextLabel::SetWordWrap(bool wrap)
{
    _wordWrap = wrap;
    Changed();
}

void TextLabel::SetOverflow(TextOverflow overflow)
{
    _overflow = overflow;
    Changed();
}

void TextLabel::SetAutoSize(bool on)
{
    _autoSize = on;
    Changed();
}

void TextLabel::SetAutoSizeRange(float min, float max)
{
    if (!NonNegativeFinite(min))
    {
        throw ArgumentOutOfRangeError("min", "An auto-size bound must be finite and not negative.");
    }
    if (!NonNegativeFinite(max))
    {
        throw ArgumentOutOfRangeError("max", "An auto-size bound must be finite and not negative.");
    }
    // Both bounds are checked before either is stored. A maximum below the minimum is kept as
    // given and is resolved only where the range is used.
    _autoMin = min;
    _autoMax = max;
    Changed();
}

void TextLabel::SetRectSize(Vector2 size)
{
    if (!NonNegativeFinite(size.x) || !NonNegativeFinite(size.y))
    {
        throw ArgumentOutOfRangeError("size", "A rectangle size must be finite and not negative.");
    }
    _rectSize = size;
    Changed();
}

void TextLabel::SetPivot(Vector2 pivot)
{
    _pivot = pivot;
    Changed();
}

Rect TextLabel::LocalRect() const noexcept
{
    // The pivot is a fraction of the size, so the default 1 x 0.25 rectangle with pivot (0.5, 0.5)
    // starts at (-0.5, -0.125).
    return {-_pivot.x * _rectSize.x, -_pivot.y * _rectSize.y, _rectSize.x, _rectSize.y};
}

// --- Layout ------------------------------------------------------------------------------

float TextLabel::SizeForLayout() const noexcept
{
    if (!_autoSize)
    {
        return _fontSize;
    }
    return _autoMax < _autoMin ? _autoMin : _autoMax;
}

float TextLabel::PreferredHeight(float width) const
{
    TextLayoutSettings settings{_font.get(),
                                SizeForLayout(),
                                _style == FontStyle::Bold,
                                _wordWrap,
                                TextOverflow::Overflow,
                                width,
                                std::numeric_limits<float>::infinity()};
    // Built into _scratch, so measuring leaves the displayed lines, and any span of them a caller
    // holds, untouched.
    TextLayout::Build(_codePoints, settings, _scratch);
    return _scratch.Height;
}

float TextLabel::PreferredWidth() const
{
    TextLayoutSettings settings{_font.get(),
                                SizeForLayout(),
                                _style == FontStyle::Bold,
                                false,
                                TextOverflow::Overflow,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::infinity()};
    TextLayout::Build(_codePoints, settings, _scratch);
    return _scratch.Width;
}

void TextLabel::Layout() const
{
    if (!_dirty)
    {
        return;
    }
    _dirty = false;
    // The trials run in Overflow mode so that they judge the whole text; the label's own mode is
    // applied only to the final build.
    TextLayoutSettings settings{
        _font.get(), _fontSize,  _style == FontStyle::Bold, _wordWrap, TextOverflow::Overflow,
        _rectSize.x, _rectSize.y};
    float size = _fontSize;
    if (_autoSize)
    {
        auto fitsAt = [&](float candidate)
        {
            settings.FontSize = candidate;
            TextLayout::Build(_codePoints, settings, _scratch);
            return _scratch.Fits;
        };
        const float lo = _autoMin;
        const float hi = _autoMax < _autoMin ? _autoMin : _autoMax;
        // The top of the range is tried first, so text that fits there costs a single trial. If
        // even the bottom fails, the bottom is used and the overflow mode deals with the excess.
        if (fitsAt(hi))
        {
            size = hi;
        }
        else if (!fitsAt(lo))
        {
            size = lo;
        }
        else
        {
            // Throughout the search, fit is a size that passed and miss one that failed, so the
            // result is always a size that was tested and fits. From 0.5 and 1 the first trial is
            // 0.75; if it passes, the next is 0.875. This relies on smaller text fitting wherever
            // larger text does.
            float fit = lo;
            float miss = hi;
            for (int k = 0; k < FitIterations; ++k)
            {
                const float mid = (fit + miss) * 0.5f;
                if (fitsAt(mid))
                {
                    fit = mid;
                }
                else
                {
                    miss = mid;
                }
            }
            size = fit;
        }
    }
    _effectiveSize = size;
    // The last trial may have left a failing size in the settings, so the chosen one has to be put
    // back.
    settings.FontSize = size;
    settings.Overflow = _overflow;
    TextLayout::Build(_codePoints, settings, _layout);

    // Place the block in the rectangle by the alignment.
    if (_font == nullptr || _layout.Lines.empty())
    {
        return;
    }
    const Rect r = LocalRect();
    float top = r.YMax();
    switch (_vertical)
    {
    case VerticalAlignment::Top:
        break;
    case VerticalAlignment::Middle:
        // Half the block lies above the centre, so a block taller than the rectangle spills
        // equally over both edges.
        top = r.Center().y + _layout.Height * 0.5f;
        break;
    case VerticalAlignment::Bottom:
        top = r.YMin() + _layout.Height;
        break;
    }
    // Y grows upwards: the first baseline sits one ascent below the block's top, and each later
    // one is a line height lower. Scale turns the font's units into the label's.
    float baseline = top - _font->AscentLine() * _layout.Scale;
    const float pitch = _font->LineHeight() * _layout.Scale;
    for (TextLine& line : _layout.Lines)
    {
        switch (_horizontal)
        {
        case HorizontalAlignment::Left:
            line.X = r.XMin();
            break;
        case HorizontalAlignment::Center:
            // For a line wider than the rectangle the remainder is negative: width 1.2 in a
            // rectangle of 1 starts 0.1 left of its edge.
            line.X = r.XMin() + (r.width - line.Width) * 0.5f;
            break;
        case HorizontalAlignment::Right:
            line.X = r.XMax() - line.Width;
            break;
        }
        line.Baseline = baseline;
        baseline -= pitch;
    }
}

std::span<const TextLine> TextLabel::Lines() const
{
    Layout();
    return _layout.Lines;
}

float TextLabel::EffectiveFontSize() const
{
    Layout();
    return _effectiveSize;
}

bool TextLabel::IsCut() const
{
    Layout();
    return _layout.Cut;
}

std::string TextLabel::DisplayedText() const
{
    Layout();
    std::string joined;
    for (size_t k = 0; k < _layout.Lines.size(); ++k)
    {
        if (k > 0)
        {
            // Placed between lines only, so there is no trailing feed and a single line comes back
            // as it is.
            joined.push_back('\n');
        }
        joined += _layout.Lines[k].Text;
    }
    return joined;
}

} // namespace Duskvane::Platform
