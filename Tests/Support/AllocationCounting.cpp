// The replaceable allocation functions of every test program, malloc-backed, counting on a thread
// whose AllocationScope is open (one thread-local test per call otherwise). The over-aligned
// forms keep their defaults, which pair with the default deallocation of the same forms.

#include "Support/AllocationScope.h"

#include <cstdlib>
#include <new>

namespace
{

thread_local bool t_counting = false;
thread_local int64_t t_allocations = 0;

void* CountedAllocate(std::size_t size) noexcept
{
    if (t_counting)
    {
        ++t_allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace Duskvane::Testing
{

AllocationScope::AllocationScope() noexcept
{
    t_allocations = 0;
    t_counting = true;
}

AllocationScope::~AllocationScope()
{
    t_counting = false;
}

int64_t AllocationScope::Close() noexcept
{
    t_counting = false;
    return t_allocations;
}

int64_t CountedAllocations() noexcept
{
    return t_allocations;
}

} // namespace Duskvane::Testing

void* operator new(std::size_t size)
{
    void* p = CountedAllocate(size);
    if (p == nullptr)
    {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
