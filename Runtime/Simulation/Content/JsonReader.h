#pragma once
// The strict JSON reader of the content files (scenarios, the gift manifest): exactly the
// grammar of RFC 8259, and besides refuses duplicate keys in one object, nesting deeper than
// MaxDepth containers and numbers that do not fit a finite double. The first problem raises a
// JsonParseException with its line and column; nothing partial is ever returned. Stateless.

#include "Simulation/Content/JsonObject.h"
#include "Simulation/Content/JsonParseException.h"
#include "Simulation/Content/JsonValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane
{

class JsonReader
{
public:
    // Containers (objects and arrays) open at once; one more is refused.
    static constexpr int32_t MaxDepth = 64;

    JsonReader() = delete;

    // --- Reading ------------------------------------------------------------------------------
    // UTF-8 bytes as a file holds them. A leading byte-order mark (EF BB BF) is skipped; the
    // rest must be well-formed UTF-8 (strictly decoded: overlong forms, encoded surrogates and
    // code points past U+10FFFF are refused with "Invalid UTF-8 byte sequence" at the line and
    // column of the first byte that is not part of a well-formed character). Lines and columns
    // count the decoded code units after the mark.
    static JsonValue Parse(std::span<const uint8_t> utf8);
    // Text already decoded. A byte-order-mark character at its start is not skipped: it is an
    // unexpected character like any other. Messages are UTF-8; a lone surrogate they quote
    // (a key, an unexpected character) shows as U+FFFD.
    static JsonValue Parse(std::u16string_view text);

private:
    // The one decoder of byte input: strict, never replacing an ill-formed sequence (false
    // then, and `text` left empty), and never adding a byte-order mark.
    static bool StrictUtf8(std::string_view bytes, std::u16string& text);
    // Where the first ill-formed sequence of `bytes` starts, counted as the parser counts.
    static void FirstInvalidUtf8(std::string_view bytes, int32_t& line, int32_t& column);

    // The state of one read; a new one is made for every call.
    class Parser;
};

} // namespace Duskvane
