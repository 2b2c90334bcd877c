#pragma once
// Moves vectors and rotations between the engine's maths types and the plain single-precision
// records the engine-free hand and table code carries; the values are copied as they are.

#include "Interaction/Contact/SampleRotation.h"
#include "Interaction/Contact/SampleVector3.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"

namespace Duskvane::XR
{

constexpr Interaction::SampleVector3 ToSample(Platform::Vector3 v) noexcept
{
    return {v.x, v.y, v.z};
}

constexpr Interaction::SampleRotation ToSample(Platform::Quaternion q) noexcept
{
    return {q.x, q.y, q.z, q.w};
}

constexpr Platform::Vector3 ToVector3(const Interaction::SampleVector3& v) noexcept
{
    return {v.X, v.Y, v.Z};
}

constexpr Platform::Quaternion ToQuaternion(const Interaction::SampleRotation& q) noexcept
{
    return {q.X, q.Y, q.Z, q.W};
}

} // namespace Duskvane::XR
