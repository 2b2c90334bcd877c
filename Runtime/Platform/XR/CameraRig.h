#pragma once
// The headset's camera rig: the tracking-space frame that carries everything the headset
// reports (head, hands, aim rays, room anchors) into world space, and the centre eye inside it.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/XR/Pose.h"

namespace Duskvane::Platform
{

// The tracking-space node's world placement: world = position + rotation * (scale x local).
struct TrackingSpace
{
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();

    // --- Tracking space to world --------------------------------------------------------
    Vector3 TransformPoint(Vector3 local) const noexcept;
    // Rotation only: directions ignore position and scale.
    Vector3 TransformDirection(Vector3 local) const noexcept;
    // The rotation of a tracking-space rotation as seen in the world (rotation * local).
    Quaternion TransformRotation(Quaternion local) const noexcept;

    // --- World to tracking space ----------------------------------------------------------
    // The inverse of TransformPoint; a zero scale component maps that axis to zero.
    Vector3 InverseTransformPoint(Vector3 world) const noexcept;
    Vector3 InverseTransformDirection(Vector3 world) const noexcept;

    // --- The frame's axes and scale in the world ------------------------------------------
    Quaternion WorldRotation() const noexcept { return rotation; }
    Vector3 Up() const noexcept;
    Vector3 Forward() const noexcept;
    Vector3 Right() const noexcept;
    Vector3 LossyScale() const noexcept { return scale; }
};

// The rig of the simulated headset. The host (or a test) places the tracking space in the world
// and the runtime moves the head within it.
class CameraRig
{
public:
    CameraRig() = default;

    // --- The tracking-space node -------------------------------------------------------------
    const TrackingSpace& TrackingSpaceNode() const noexcept { return _trackingSpace; }
    void SetTrackingSpace(const TrackingSpace& trackingSpace) noexcept { _trackingSpace = trackingSpace; }

    // --- The centre eye (the head) ---------------------------------------------------------
    // The head's pose in tracking space, as the headset reports it.
    const Pose& CenterEyeLocalPose() const noexcept { return _centerEye; }
    void SetCenterEyeLocalPose(const Pose& pose) noexcept { _centerEye = pose; }

    Vector3 CenterEyePosition() const noexcept;
    Quaternion CenterEyeRotation() const noexcept;
    Vector3 CenterEyeForward() const noexcept;
    Vector3 CenterEyeUp() const noexcept;

private:
    TrackingSpace _trackingSpace;
    Pose _centerEye;
};

} // namespace Duskvane::Platform
