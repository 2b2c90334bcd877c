/*
 * Carries points, directions and rotations between tracking space and the world, and derives the
 * head's world pose from its tracking-space pose. The rig computes that pose on each call, so a
 * change to the frame or the head shows at once.
 */
#include "Platform/XR/CameraRig.h"

namespace Duskvane::Platform
{

namespace
{

float SafeDivide(float value, float divisor) noexcept
{
    // A flattened axis cannot be undone, so it yields 0 instead of infinity or NaN.
    return divisor == 0.0f ? 0.0f : value / divisor;
}

} // namespace

// --- TrackingSpace ---------------------------------------------------------------------------

Vector3 TrackingSpace::TransformPoint(Vector3 local) const noexcept
{
    // Scale comes first, then rotation, then position. With no rotation, position x 1 and scale 2,
    // local x 3 lands at 7.
    return position + rotation.Rotate(Vector3::Scale(scale, local));
}

Vector3 TrackingSpace::TransformDirection(Vector3 local) const noexcept
{
    return rotation.Rotate(local);
}

Quaternion TrackingSpace::TransformRotation(Quaternion local) const noexcept
{
    return rotation * local;
}

Vector3 TrackingSpace::InverseTransformPoint(Vector3 world) const noexcept
{
    // Undoes the steps in reverse order: x 7 becomes 6, then 3 after dividing by the scale of 2.
    const Vector3 unscaled = rotation.Inverse().Rotate(world - position);
    return {SafeDivide(unscaled.x, scale.x), SafeDivide(unscaled.y, scale.y),
            SafeDivide(unscaled.z, scale.z)};
}

Vector3 TrackingSpace::InverseTransformDirection(Vector3 world) const noexcept
{
    return rotation.Inverse().Rotate(world);
}

Vector3 TrackingSpace::Up() const noexcept
{
    return rotation.Rotate(Vector3::Up());
}

Vector3 TrackingSpace::Forward() const noexcept
{
    return rotation.Rotate(Vector3::Forward());
}

Vector3 TrackingSpace::Right() const noexcept
{
    return rotation.Rotate(Vector3::Right());
}

// --- CameraRig -------------------------------------------------------------------------------

Vector3 CameraRig::CenterEyePosition() const noexcept
{
    return _trackingSpace.TransformPoint(_centerEye.position);
}

Quaternion CameraRig::CenterEyeRotation() const noexcept
{
    return _trackingSpace.TransformRotation(_centerEye.rotation);
}

Vector3 CameraRig::CenterEyeForward() const noexcept
{
    return CenterEyeRotation().Rotate(Vector3::Forward());
}

Vector3 CameraRig::CenterEyeUp() const noexcept
{
    return CenterEyeRotation().Rotate(Vector3::Up());
}

} // namespace Duskvane::Platform
