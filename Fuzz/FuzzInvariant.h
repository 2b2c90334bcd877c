#pragma once
// The fuzz targets' one way to stop on a broken invariant: a line saying which, then an abort
// that the fuzzer reports with the input.

#include <cstdio>
#include <cstdlib>

namespace Duskvane::Fuzz
{

[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace Duskvane::Fuzz
