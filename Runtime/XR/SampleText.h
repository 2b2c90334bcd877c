#pragma once
// The "(x, y, z)" text of a sample vector with a fixed number of decimals, as the hand log
// lines write their vectors.

#include "Contracts/Text.h"
#include "Interaction/Contact/SampleVector3.h"

#include <string>

namespace Duskvane::XR
{

inline std::string Triple(const Interaction::SampleVector3& v, int decimals)
{
    return "(" + Fixed(v.X, decimals) + ", " + Fixed(v.Y, decimals) + ", " + Fixed(v.Z, decimals) + ")";
}

} // namespace Duskvane::XR
