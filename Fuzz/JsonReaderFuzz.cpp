// Feeds arbitrary bytes to the strict JSON reader, as bytes and as UTF-16 text. The reader may
// refuse anything, but only with a JsonParseException at a real position; whatever it accepts
// must come back unchanged when written out again and re-read.

#include "Contracts/Text.h"
#include "FuzzInvariant.h"
#include "Simulation/Content/JsonReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

using namespace Duskvane;
using Duskvane::Fuzz::Broken;

namespace
{

// A refusal must name a place inside (or just past) the text it was given.
void CheckRefusal(const JsonParseException& error, std::size_t length)
{
    if (error.Line() < 1 || error.Column() < 1)
    {
        Broken("line and column are 1-based");
    }
    if (static_cast<std::size_t>(error.Line()) > length + 1 ||
        static_cast<std::size_t>(error.Column()) > length + 1)
    {
        Broken("position beyond the text");
    }
    const std::string message = error.what();
    const std::string tail =
        " at line " + IntegerText(error.Line()) + ", column " + IntegerText(error.Column());
    if (message != error.Problem() + tail)
    {
        Broken("message is not problem + position");
    }
}

// Writes a tree back as JSON text: \u escapes for every string unit outside printable ASCII,
// so lone surrogates survive, and numbers with enough digits to read back exactly.
void Write(const JsonValue& value, std::u16string& out)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const auto writeString = [&](const std::u16string& text)
    {
        out.push_back(u'"');
        for (const char16_t c : text)
        {
            if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\')
            {
                out.push_back(c);
                continue;
            }
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
            {
                out.push_back(static_cast<char16_t>(Hex[(c >> shift) & 0xF]));
            }
        }
        out.push_back(u'"');
    };
    switch (value.Kind())
    {
    case JsonKind::Null:
        out += u"null";
        return;
    case JsonKind::Boolean:
        out += value.AsBoolean() ? u"true" : u"false";
        return;
    case JsonKind::Number:
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", value.AsNumber());
        for (const char* c = buffer; *c != '\0'; ++c)
        {
            out.push_back(static_cast<char16_t>(*c));
        }
        return;
    }
    case JsonKind::String:
        writeString(value.AsString());
        return;
    case JsonKind::Array:
    {
        out.push_back(u'[');
        bool first = true;
        for (const JsonValue& item : value.AsArray())
        {
            out += first ? u"" : u",";
            first = false;
            Write(item, out);
        }
        out.push_back(u']');
        return;
    }
    case JsonKind::Object:
    {
        out.push_back(u'{');
        bool first = true;
        for (const JsonMember& member : value.AsObject().Members())
        {
            out += first ? u"" : u",";
            first = false;
            writeString(member.Key);
            out.push_back(u':');
            Write(member.Value, out);
        }
        out.push_back(u'}');
        return;
    }
    }
    Broken("unknown kind");
}

bool Same(const JsonValue& a, const JsonValue& b)
{
    if (a.Kind() != b.Kind())
    {
        return false;
    }
    switch (a.Kind())
    {
    case JsonKind::Null:
        return true;
    case JsonKind::Boolean:
        return a.AsBoolean() == b.AsBoolean();
    case JsonKind::Number:
        return a.AsNumber() == b.AsNumber() && std::signbit(a.AsNumber()) == std::signbit(b.AsNumber());
    case JsonKind::String:
        return a.AsString() == b.AsString();
    case JsonKind::Array:
    {
        const auto& x = a.AsArray();
        const auto& y = b.AsArray();
        if (x.size() != y.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            if (!Same(x[i], y[i]))
            {
                return false;
            }
        }
        return true;
    }
    case JsonKind::Object:
    {
        const auto& x = a.AsObject().Members();
        const auto& y = b.AsObject().Members();
        if (x.size() != y.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            if (x[i].Key != y[i].Key || !Same(x[i].Value, y[i].Value))
            {
                return false;
            }
            const JsonValue* found = b.AsObject().Find(std::u16string_view(x[i].Key));
            if (found != &y[i].Value)
            {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

void CheckAccepted(const JsonValue& value)
{
    if (value.IsNumber() && !std::isfinite(value.AsNumber()))
    {
        Broken("a number that is not finite");
    }
    std::u16string written;
    Write(value, written);
    try
    {
        if (!Same(value, JsonReader::Parse(std::u16string_view(written))))
        {
            Broken("tree changed on a round trip");
        }
    }
    catch (const JsonParseException&)
    {
        Broken("the reader refused what it wrote");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> bytes(data, size);

    // As a file: bytes. Any other exception escapes and is reported as a crash.
    std::string byteOutcome = "accepted";
    try
    {
        CheckAccepted(JsonReader::Parse(bytes));
    }
    catch (const JsonParseException& error)
    {
        CheckRefusal(error, size);
        byteOutcome = error.what();
    }

    // The same input decoded by hand must be judged alike when it holds no byte-order mark.
    const std::string_view asText(reinterpret_cast<const char*>(data), size);
    std::u16string decoded;
    if (!asText.starts_with("\xEF\xBB\xBF") && TryUtf8ToUtf16(asText, decoded))
    {
        std::string textOutcome = "accepted";
        try
        {
            JsonReader::Parse(std::u16string_view(decoded));
        }
        catch (const JsonParseException& error)
        {
            textOutcome = error.what();
        }
        if (textOutcome != byteOutcome)
        {
            Broken("bytes and decoded text judged differently");
        }
    }

    // As UTF-16 text: pairs of bytes as code units, lone surrogates and all.
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
    {
        std::memcpy(units.data(), data, units.size() * 2);
    }
    try
    {
        CheckAccepted(JsonReader::Parse(std::u16string_view(units)));
    }
    catch (const JsonParseException& error)
    {
        CheckRefusal(error, units.size());
    }
    return 0;
}
