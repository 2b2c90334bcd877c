#pragma once
// The fuzz targets' one way to stop on a broken invariant: a line saying which, then an abort
// that the fuzzer reports with the input.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Duskvane::Fuzz
{

[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A reader answers with a result and no reason, or a reason and no result; true for a result.
inline bool Accepted(bool hasResult, const std::string& reason)
{
    if (hasResult && !reason.empty())
    {
        Broken("an acceptance with a reason");
    }
    if (!hasResult && reason.empty())
    {
        Broken("a refusal without a reason");
    }
    return hasResult;
}

} // namespace Duskvane::Fuzz
