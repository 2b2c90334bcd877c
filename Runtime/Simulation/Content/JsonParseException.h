#pragma once
// The error the strict JSON reader raises at the first syntax problem: the problem text and
// the 1-based line and column (in UTF-16 code units) of the place where it was seen.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Duskvane
{

class JsonParseException : public std::runtime_error
{
public:
    // The message is the problem text, " at line ", the line, ", column " and the column.
    JsonParseException(const std::string& problem, int32_t line, int32_t column);

    int32_t Line() const noexcept { return _line; }
    int32_t Column() const noexcept { return _column; }
    // The problem text alone, without the position.
    const std::string& Problem() const noexcept { return _problem; }

private:
    std::string _problem;
    int32_t _line;
    int32_t _column;
};

} // namespace Duskvane
