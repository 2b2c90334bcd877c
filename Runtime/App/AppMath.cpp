/*
 * Converts between the engine's float types and the double-precision interaction types, and builds
 * the board and rail poses through one shared helper. The hand conversions and the text form are
 * passed on to Interaction::AppMath, which must be written with its namespace because plain
 * AppMath means this class here.
 */
#include "App/AppMath.h"

#include "Interaction/Contact/AppMath.h"
#include "Platform/Math/Quaternion.h"

#include <limits>

namespace Duskvane::App
{

namespace
{

// The point is worked out in double and rounded to float only at the end. V serves as the forward
// direction and N as up, so board and rail share one rotation and differ only in position.
Platform::Pose TablePose(const Interaction::TableFrame& frame, double u, double v) noexcept
{
    const Platform::Vector3 position = AppMath::ToVector3(frame.FromTable(u, v, 0.0));
    const Platform::Quaternion rotation =
        Platform::Quaternion::LookRotation(AppMath::ToVector3(frame.V()), AppMath::ToVector3(frame.N()));
    return {position, rotation};
}

} // namespace

Interaction::Vec3d AppMath::ToVec3d(Platform::Vector3 v) noexcept
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

Platform::Vector3 AppMath::ToVector3(const Interaction::Vec3d& v) noexcept
{
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

Interaction::HandSample AppMath::ToHandSample(const Interaction::HandPoseSample& s,
                                              Interaction::Handedness hand) noexcept
{
    return Interaction::AppMath::ToHandSample(s, hand);
}

Interaction::HandPose AppMath::ToHandPose(const Interaction::HandPoseSample& s,
                                          Interaction::Handedness hand) noexcept
{
    return Interaction::AppMath::ToHandPose(s, hand);
}

double AppMath::RadiusOrNaN(float radius) noexcept
{
    // The comparison is also false for a NaN radius, so zero, negative and NaN inputs all come out
    // as NaN.
    return radius > 0.0f ? static_cast<double>(radius) : std::numeric_limits<double>::quiet_NaN();
}

Platform::Pose AppMath::BoardPose(const Interaction::TableFrame& frame,
                                  const Interaction::BoardLayout& layout) noexcept
{
    return TablePose(frame, layout.BoardMinU(), layout.BoardMinV());
}

Platform::Pose AppMath::RailPose(const Interaction::TableFrame& frame,
                                 const Interaction::BoardLayout& layout) noexcept
{
    const Interaction::TableRect rail = layout.RailRect();
    return TablePose(frame, rail.MinU, rail.MinV);
}

std::string AppMath::F3(const Interaction::Vec3d& v)
{
    return Interaction::AppMath::F3(v);
}

} // namespace Duskvane::App
