#include "Simulation/Content/JsonReader.h"

#include "Contracts/Text.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane
{

// --- JsonParseException ------------------------------------------------------------------------

JsonParseException::JsonParseException(const std::string& problem, int32_t line, int32_t column)
    : std::runtime_error(problem + " at line " + IntegerText(line) + ", column " + IntegerText(column)),
      _problem(problem), _line(line), _column(column)
{
}

// --- Parser ------------------------------------------------------------------------------------

namespace
{

// Decimal conversion must not follow the process locale (a "," decimal point would change
// what a file means), so numbers are converted under a "C" locale made once.
double ConvertDecimal(const std::string& digits, bool& ok)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    // strtod rounds to nearest; a result too small for a double comes back as (signed) zero or
    // a subnormal, which is what we want, so its underflow report is deliberately not looked at.
    const double value = cLocale != static_cast<locale_t>(nullptr) ? strtod_l(digits.c_str(), &end, cLocale)
                                                                   : std::strtod(digits.c_str(), &end);
    ok = end == digits.c_str() + digits.size() && std::isfinite(value);
    return value;
}

} // namespace

class JsonReader::Parser
{
public:
    explicit Parser(std::u16string_view text) noexcept : _text(text) {}

    // Document: one value between optional whitespace.
    JsonValue ParseDocument()
    {
        SkipWhitespace();
        if (AtEnd())
        {
            throw Fail("Empty JSON document");
        }
        JsonValue value = ParseValue();
        SkipWhitespace();
        if (!AtEnd())
        {
            throw Fail("Unexpected trailing content");
        }
        return value;
    }

private:
    JsonValue ParseValue()
    {
        SkipWhitespace();
        if (AtEnd())
        {
            throw Fail("Unexpected end of input, expected a value");
        }
        const char16_t c = Peek();
        switch (c)
        {
        case u'"':
            return JsonValue(ParseString());
        case u'[':
            return ParseArray();
        case u'{':
            return ParseObject();
        case u't':
            ExpectLiteral(u"true");
            return JsonValue(true);
        case u'f':
            ExpectLiteral(u"false");
            return JsonValue(false);
        case u'n':
            ExpectLiteral(u"null");
            return JsonValue();
        default:
            break;
        }
        if (c == u'-' || IsDigit(c))
        {
            return JsonValue(ParseNumber());
        }
        throw Fail("Unexpected character '" + Printable(c) + "'");
    }

    JsonValue ParseObject()
    {
        Enter();
        ++_position;
        JsonObject object;
        SkipWhitespace();
        if (Peek() == u'}' && !AtEnd())
        {
            ++_position;
            --_depth;
            return JsonValue(std::move(object));
        }
        while (true)
        {
            SkipWhitespace();
            if (AtEnd() || Peek() != u'"')
            {
                throw Fail("Expected a string object key");
            }
            const std::size_t keyPosition = _position;
            std::u16string key = ParseString();
            if (object.Contains(key))
            {
                _position = keyPosition;
                throw Fail("Duplicate object key \"" + Utf16ToUtf8(key) + "\"");
            }
            SkipWhitespace();
            if (AtEnd() || Peek() != u':')
            {
                throw Fail("Expected ':' after object key");
            }
            ++_position;
            JsonValue value = ParseValue();
            object.TryAdd(std::move(key), std::move(value));
            SkipWhitespace();
            if (!AtEnd() && Peek() == u',')
            {
                ++_position;
                continue;
            }
            if (!AtEnd() && Peek() == u'}')
            {
                break;
            }
            throw Fail("Expected ',' or '}' in object");
        }
        ++_position;
        --_depth;
        return JsonValue(std::move(object));
    }

    JsonValue ParseArray()
    {
        Enter();
        ++_position;
        std::vector<JsonValue> items;
        SkipWhitespace();
        if (!AtEnd() && Peek() == u']')
        {
            ++_position;
            --_depth;
            return JsonValue(std::move(items));
        }
        while (true)
        {
            items.push_back(ParseValue());
            SkipWhitespace();
            if (!AtEnd() && Peek() == u',')
            {
                ++_position;
                continue;
            }
            if (!AtEnd() && Peek() == u']')
            {
                break;
            }
            throw Fail("Expected ',' or ']' in array");
        }
        ++_position;
        --_depth;
        return JsonValue(std::move(items));
    }

    // Entered at the opening quote.
    std::u16string ParseString()
    {
        ++_position;
        std::u16string result;
        while (true)
        {
            if (AtEnd())
            {
                throw Fail("Unterminated string");
            }
            const char16_t c = _text[_position];
            if (c == u'"')
            {
                ++_position;
                return result;
            }
            if (c < 0x20)
            {
                throw Fail("Unescaped control character in string");
            }
            if (c != u'\\')
            {
                // Surrogates pass unchanged, paired or not.
                result.push_back(c);
                ++_position;
                continue;
            }
            ++_position;
            if (AtEnd())
            {
                throw Fail("Unterminated escape sequence");
            }
            const char16_t escape = _text[_position];
            switch (escape)
            {
            case u'"':
            case u'/':
            case u'\\':
                result.push_back(escape);
                break;
            case u'b':
                result.push_back(0x08);
                break;
            case u'f':
                result.push_back(0x0C);
                break;
            case u'n':
                result.push_back(0x0A);
                break;
            case u'r':
                result.push_back(0x0D);
                break;
            case u't':
                result.push_back(0x09);
                break;
            case u'u':
                result.push_back(ParseUnicodeEscape());
                // Now on the last of the four digits; the step below moves past it.
                break;
            default:
                throw Fail("Invalid escape '\\" + Printable(escape) + "'");
            }
            ++_position;
        }
    }

    // At the u of a \u escape: four hexadecimal digits give one UTF-16 code unit, taken as is
    // (a pair written as two escapes stays a pair; a lone surrogate passes).
    char16_t ParseUnicodeEscape()
    {
        if (_text.size() - _position - 1 < 4)
        {
            throw Fail("Truncated \\u escape");
        }
        int32_t unit = 0;
        for (std::size_t i = 1; i <= 4; ++i)
        {
            const int32_t digit = HexValue(_text[_position + i]);
            if (digit < 0)
            {
                throw Fail("Invalid hex digit in \\u escape");
            }
            unit = unit * 16 + digit;
        }
        _position += 4;
        return static_cast<char16_t>(unit);
    }

    // Entered at a minus sign or a digit.
    double ParseNumber()
    {
        const std::size_t start = _position;
        if (Peek() == u'-')
        {
            ++_position;
            if (AtEnd())
            {
                throw Fail("Truncated number");
            }
        }
        if (Peek() == u'0')
        {
            ++_position;
            if (!AtEnd() && IsDigit(Peek()))
            {
                throw Fail("Leading zeros are not allowed");
            }
        }
        else
        {
            if (!IsDigit(Peek()))
            {
                throw Fail("Invalid number");
            }
            SkipDigits();
        }
        if (!AtEnd() && Peek() == u'.')
        {
            ++_position;
            if (AtEnd() || !IsDigit(Peek()))
            {
                throw Fail("Expected digits after decimal point");
            }
            SkipDigits();
        }
        if (!AtEnd() && (Peek() == u'e' || Peek() == u'E'))
        {
            ++_position;
            if (!AtEnd() && (Peek() == u'+' || Peek() == u'-'))
            {
                ++_position;
            }
            if (AtEnd() || !IsDigit(Peek()))
            {
                throw Fail("Expected digits in exponent");
            }
            SkipDigits();
        }
        // The token is ASCII by construction.
        std::string digits;
        digits.reserve(_position - start);
        for (std::size_t i = start; i < _position; ++i)
        {
            digits.push_back(static_cast<char>(_text[i]));
        }
        bool ok = false;
        const double value = ConvertDecimal(digits, ok);
        if (!ok)
        {
            _position = start;
            throw Fail("Number out of range");
        }
        return value;
    }

    // The next characters must spell the literal exactly; what follows is the caller's business.
    void ExpectLiteral(std::u16string_view literal)
    {
        if (_text.substr(_position).substr(0, literal.size()) != literal)
        {
            throw Fail("Invalid literal");
        }
        _position += literal.size();
    }

    // Called with the position at the opening bracket or brace.
    void Enter()
    {
        if (_depth >= MaxDepth)
        {
            throw Fail("Nesting deeper than " + IntegerText(MaxDepth));
        }
        ++_depth;
    }

    bool AtEnd() const noexcept { return _position >= _text.size(); }

    // The code unit at the position, or 0 at the end.
    char16_t Peek() const noexcept { return AtEnd() ? char16_t(0) : _text[_position]; }

    void SkipWhitespace() noexcept
    {
        while (!AtEnd())
        {
            const char16_t c = _text[_position];
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            {
                return;
            }
            ++_position;
        }
    }

    void SkipDigits() noexcept
    {
        while (!AtEnd() && IsDigit(_text[_position]))
        {
            ++_position;
        }
    }

    static bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

    static int32_t HexValue(char16_t c) noexcept
    {
        if (c >= u'0' && c <= u'9')
        {
            return c - u'0';
        }
        if (c >= u'a' && c <= u'f')
        {
            return c - u'a' + 10;
        }
        if (c >= u'A' && c <= u'F')
        {
            return c - u'A' + 10;
        }
        return -1;
    }

    // A character as a message shows it: itself from 0x20 up, else "\u" and four lower-case
    // hexadecimal digits, so a line feed in a message reads \u000a.
    static std::string Printable(char16_t c)
    {
        if (c >= 0x20)
        {
            return Utf16ToUtf8(std::u16string_view(&c, 1));
        }
        static constexpr char Hex[] = "0123456789abcdef";
        return std::string{'\\', 'u', '0', '0', Hex[(c >> 4) & 0xF], Hex[c & 0xF]};
    }

    // The error for the current position: lines and columns counted in code units from the
    // start of the text, a line feed starting a new line (a carriage return is one column).
    JsonParseException Fail(const std::string& problem) const
    {
        const std::size_t end = _position < _text.size() ? _position : _text.size();
        int64_t line = 1;
        int64_t column = 1;
        for (std::size_t i = 0; i < end; ++i)
        {
            if (_text[i] == u'\n')
            {
                ++line;
                column = 1;
            }
            else
            {
                ++column;
            }
        }
        constexpr int64_t Most = std::numeric_limits<int32_t>::max();
        return JsonParseException(problem, static_cast<int32_t>(line < Most ? line : Most),
                                  static_cast<int32_t>(column < Most ? column : Most));
    }

    std::u16string_view _text;
    std::size_t _position = 0; // index of the next code unit to look at
    int32_t _depth = 0;        // objects and arrays currently open
};

// --- JsonReader --------------------------------------------------------------------------------

JsonValue JsonReader::Parse(std::span<const uint8_t> utf8)
{
    std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    if (bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xEF &&
        static_cast<uint8_t>(bytes[1]) == 0xBB && static_cast<uint8_t>(bytes[2]) == 0xBF)
    {
        bytes.remove_prefix(3);
    }
    std::u16string text;
    if (!StrictUtf8(bytes, text))
    {
        int32_t line = 1;
        int32_t column = 1;
        FirstInvalidUtf8(bytes, line, column);
        throw JsonParseException("Invalid UTF-8 byte sequence", line, column);
    }
    return Parse(std::u16string_view(text));
}

void JsonReader::FirstInvalidUtf8(std::string_view bytes, int32_t& line, int32_t& column)
{
    // Lines and columns as every other problem counts them: decoded code units, a line feed
    // starting a new line.
    constexpr int32_t Most = std::numeric_limits<int32_t>::max();
    line = 1;
    column = 1;
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                 : (lead >> 3) == 0x1E  ? 4
                                                                        : 0;
        if (length == 0 || length > bytes.size() - i || !IsValidUtf8(bytes.substr(i, length)))
        {
            return;
        }
        if (lead == '\n')
        {
            line = line < Most ? line + 1 : Most;
            column = 1;
        }
        else
        {
            const int32_t units = length == 4 ? 2 : 1;
            column = column <= Most - units ? column + units : Most;
        }
        i += length;
    }
}

bool JsonReader::StrictUtf8(std::string_view bytes, std::u16string& text)
{
    return TryUtf8ToUtf16(bytes, text);
}

JsonValue JsonReader::Parse(std::u16string_view text)
{
    Parser parser(text);
    return parser.ParseDocument();
}

} // namespace Duskvane
