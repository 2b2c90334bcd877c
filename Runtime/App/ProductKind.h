#pragma once
// The two product variants built from the same code: the smaller one plays the "r2" rules on a
// raise/flatten table view; the default one the "v3" rules with the screen, holo and dive views.

#include <cstdint>
#include <string>

namespace Duskvane::App
{

enum class ProductKind : uint8_t
{
    R2 = 0,
    V3 = 1,
};

// "R2", "V3"; the decimal number for a value outside the list.
std::string ToString(ProductKind kind);

} // namespace Duskvane::App
