/*
 * Computes the back-of-hand normal from three joints in single precision, with the same steps as
 * the double-precision pose: two edge vectors from the wrist, a cross product ordered by hand,
 * then normalisation.
 */
#include "Interaction/Contact/HandPoseSample.h"

#include <cmath>

namespace Duskvane::Interaction
{

SampleVector3 HandPoseSample::ComputeBackNormal(const SampleVector3& wrist,
                                                const SampleVector3& indexProximal,
                                                const SampleVector3& littleProximal, bool isLeft) noexcept
{
    const SampleVector3 a{indexProximal.X - wrist.X, indexProximal.Y - wrist.Y, indexProximal.Z - wrist.Z};
    const SampleVector3 b{littleProximal.X - wrist.X, littleProximal.Y - wrist.Y, littleProximal.Z - wrist.Z};
    // The operand order is mirrored between the hands so that both backs point up palm down.
    const SampleVector3& first = isLeft ? b : a;
    const SampleVector3& second = isLeft ? a : b;
    // Left hand example: a = (0.03, 0, 0.09) and b = (-0.04, 0, 0.08) give Y = 0.08 * 0.03 + 0.04
    // * 0.09 = 0.006, which normalises to (0, 1, 0).
    const SampleVector3 c{first.Y * second.Z - first.Z * second.Y, first.Z * second.X - first.X * second.Z,
                          first.X * second.Y - first.Y * second.X};
    const float length = std::sqrt(c.X * c.X + c.Y * c.Y + c.Z * c.Z);
    if (!(length > 1e-9f) || !std::isfinite(length))
    {
        return {};
    }
    return {c.X / length, c.Y / length, c.Z / length};
}

} // namespace Duskvane::Interaction
