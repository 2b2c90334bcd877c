#pragma once
// A half-line from an origin along a unit direction: the camera's ray through a screen point
// and the touch and aim rays.

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

struct Ray
{
    Vector3 origin;
    Vector3 direction = Vector3::Forward();

    constexpr Ray() noexcept = default;
    // The direction is normalised (a zero direction stays zero).
    Ray(Vector3 origin_, Vector3 direction_) noexcept : origin(origin_), direction(direction_.Normalized()) {}

    // The point `distance` along the ray.
    constexpr Vector3 GetPoint(float distance) const noexcept { return origin + direction * distance; }

    friend constexpr bool operator==(const Ray&, const Ray&) noexcept = default;
};

} // namespace Duskvane::Platform
