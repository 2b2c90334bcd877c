/*
 * Keeps the current pointer in one function-local static, which the constructor claims and the
 * destructor releases.
 */
#include "Platform/Input/PointerDevice.h"

#include "Contracts/Errors.h"

namespace Duskvane::Platform
{

namespace
{

PointerDevice*& CurrentPointer() noexcept
{
    static PointerDevice* current = nullptr;
    return current;
}

} // namespace

PointerDevice* PointerDevice::Current() noexcept
{
    return CurrentPointer();
}

PointerDevice::PointerDevice()
{
    if (CurrentPointer() != nullptr)
    {
        // Throwing here means this object's destructor never runs, so the earlier pointer stays
        // registered.
        throw InvalidOperationError("Another pointer device is already present.");
    }
    CurrentPointer() = this;
}

PointerDevice::~PointerDevice()
{
    if (CurrentPointer() == this)
    {
        CurrentPointer() = nullptr;
    }
}

} // namespace Duskvane::Platform
