/*
 * Provides the vector's hash and text form, the two operations kept out of the inline header.
 */
#include "Presentation/Effects/Pure/FxVec3.h"

#include "Contracts/Text.h"

#include <bit>

namespace Duskvane::Presentation
{

namespace
{

int32_t FloatHash(float v) noexcept
{
    // -0 equals 0, so both must hash alike.
    if (v == 0.0f)
        v = 0.0f;
    return static_cast<int32_t>(std::bit_cast<uint32_t>(v));
}

} // namespace

int32_t FxVec3::GetHashCode() const noexcept
{
    // Unsigned arithmetic lets the products wrap without undefined behaviour. Multiplying between
    // components makes their order count, so swapping X and Y normally changes the hash.
    uint32_t h = static_cast<uint32_t>(FloatHash(X));
    h = (h * 397u) ^ static_cast<uint32_t>(FloatHash(Y));
    h = (h * 397u) ^ static_cast<uint32_t>(FloatHash(Z));
    return static_cast<int32_t>(h);
}

std::string FxVec3::ToString() const
{
    return "(" + Trimmed(X, 5) + ", " + Trimmed(Y, 5) + ", " + Trimmed(Z, 5) + ")";
}

} // namespace Duskvane::Presentation
