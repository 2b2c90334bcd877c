#pragma once
// A position and a rotation together, as the headset reports joints, heads and anchors.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{

struct Pose
{
    Vector3 position;
    Quaternion rotation;

    constexpr Pose() noexcept = default;
    constexpr Pose(Vector3 position_, Quaternion rotation_) noexcept
        : position(position_), rotation(rotation_)
    {
    }

    static constexpr Pose Identity() noexcept { return {}; }

    friend constexpr bool operator==(const Pose&, const Pose&) noexcept = default;
};

} // namespace Duskvane::Platform
