/*
 * Words the errors raised while records are filled and turns JSON text into a parsed value.
 * Mismatch builds its message and hands it to Fail, which throws, so neither returns to the
 * reader. ParseValue rethrows library failures as the same JsonRecordError, the one type TryParse
 * catches.
 */
#include "Platform/Services/JsonRecords.h"

namespace Duskvane::Platform
{

namespace JsonRecordsDetail
{

void Fail(const std::string& path, const std::string& message)
{
    throw JsonRecordError((path.empty() ? std::string("(root)") : path) + ": " + message);
}

void Mismatch(const std::string& path, std::string_view expected, const nlohmann::json& found)
{
    std::string message = "expected ";
    message += expected;
    message += ", found ";
    const std::string_view type = found.type_name();
    if (found.is_null())
    {
        message += "null";
    }
    else
    {
        // Of the library's type names, "array" and "object" start with these letters, giving
        // "expected a number, found an array".
        message += (type.front() == 'a' || type.front() == 'o') ? "an " : "a ";
        message += type;
    }
    Fail(path, message);
}

} // namespace JsonRecordsDetail

nlohmann::json JsonRecords::ParseValue(std::string_view text)
{
    try
    {
        return nlohmann::json::parse(text.begin(), text.end());
    }
    catch (const nlohmann::json::exception& failure)
    {
        // The library's messages open with its own bracketed id; the rest is the useful part.
        std::string_view message = failure.what();
        if (message.starts_with("[json.exception."))
        {
            if (const std::size_t close = message.find("] "); close != std::string_view::npos)
            {
                message.remove_prefix(close + 2);
            }
        }
        throw JsonRecordError("invalid JSON: " + std::string(message));
    }
}

} // namespace Duskvane::Platform
