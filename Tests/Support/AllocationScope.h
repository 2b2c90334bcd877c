// Counts the heap allocations a piece of code makes. Every test program links the counting
// replacements of the global allocation functions (AllocationCounting.cpp); they count only on
// a thread whose scope is open, so every other test runs with the plain behaviour.
#pragma once

#include <cstdint>

namespace Duskvane::Testing
{

// Opens counting on this thread for its lifetime.
class AllocationScope
{
public:
    AllocationScope() noexcept;
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Stops counting and answers the count.
    int64_t Close() noexcept;
};

// The allocations counted on this thread by the last (or the open) scope.
int64_t CountedAllocations() noexcept;

} // namespace Duskvane::Testing
