/*
 * Turns hand-tracking updates into one pose sample per hand, holding fingertip, palm, pinch and
 * aim data, moved through the rig's tracking space when a rig is set. Update keeps a link to a
 * running tracking service, and that service's callback drives the sampling, left hand first. Both
 * hands pass through the same joint arrays, so whatever is needed from them for one hand must be
 * taken before the other is sampled. Dropping the link clears both samples. In debug builds each
 * hand also logs one line comparing the palm joint's axes with the computed back of the hand.
 */
#include "XR/TrackedHandPoseSource.h"

#include "Contracts/Text.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/AimDevice.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XR/SampleConversion.h"
#include "XR/SampleText.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::XR
{

using Interaction::HandPoseSample;
using Interaction::SampleVector3;
using Platform::Quaternion;
using Platform::Vector3;

namespace
{

bool Finite(Vector3 v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TrackedHandPoseSource::TrackedHandPoseSource() = default;

TrackedHandPoseSource::~TrackedHandPoseSource()
{
    // The callback handed to the link captures this object, so the link has to go before the
    // object does.
    Unbind();
}

// --- Binding ---------------------------------------------------------------------------------

bool TrackedHandPoseSource::IsAvailable() const
{
    return _link.Running();
}

void TrackedHandPoseSource::Update()
{
    // A true result keeps the link and the samples as they are. Otherwise both samples are cleared
    // before another service is tried, so readers do not go on seeing the last pose from the old
    // link.
    if (_link.Refresh())
    {
        return;
    }
    Unbind();
    _link.LinkFirstRunning([this](Platform::HandTrackingService& from, uint32_t flags, Platform::HandsUpdateType type)
                           { OnUpdatedHands(from, flags, type); });
}

void TrackedHandPoseSource::Unbind()
{
    _link.Unlink();
    _left = HandPoseSample{};
    _right = HandPoseSample{};
}

const Platform::TrackingSpace* TrackedHandPoseSource::TrackingNode() const noexcept
{
    // Null is a normal answer: without a rig, the sampling uses the tracker's poses untransformed
    // and a scale of 1.
    return cameraRig != nullptr ? &cameraRig->TrackingSpaceNode() : nullptr;
}

// --- Sampling --------------------------------------------------------------------------------

void TrackedHandPoseSource::OnUpdatedHands(Platform::HandTrackingService& service, uint32_t /*successFlags*/,
                                           Platform::HandsUpdateType updateType)
{
    // Other update types are dropped whole, so the samples and the joint arrays change only on
    // regular updates.
    if (updateType != Platform::HandsUpdateType::Regular)
    {
        return;
    }
    const Platform::TrackingSpace* node = TrackingNode();
    _left = Sample(service.LeftHand(), node, true);
    if (Platform::Application::IsDebugBuild() && !_conventionLoggedL)
    {
        // Must run before the right hand is sampled, because it reads the palm rotation from the
        // shared arrays. The flag stays false until a line is really written, so an unsuitable
        // pose is tried again on the next update.
        _conventionLoggedL = LogConventionOnce(_left);
    }
    _right = Sample(service.RightHand(), node, false);
    if (Platform::Application::IsDebugBuild() && !_conventionLoggedR)
    {
        _conventionLoggedR = LogConventionOnce(_right);
    }
}

HandPoseSample TrackedHandPoseSource::Sample(const Platform::TrackedHand& hand, const Platform::TrackingSpace* node,
                                             bool isLeft)
{
    HandPoseSample sample;
    sample.IsLeft = isLeft;
    sample.Frame = Platform::Time::FrameCount();
    sample.FrameTime = Platform::Time::UnscaledTimeAsDouble();
    sample.Synthetic = false;

    // The aim ray does not depend on the joints: a hand the tracker lost may still aim.
    Platform::HeadsetRuntime* runtime = Platform::HeadsetRuntime::Current();
    ReadAim(sample, node, runtime != nullptr ? &runtime->Aim(isLeft ? Platform::XRHand::Left : Platform::XRHand::Right)
                                             : nullptr);
    if (!hand.IsTracked())
    {
        return sample;
    }

    // Radii are plain lengths that TransformPoint never touches, so they are scaled here by x
    // alone, which fits a uniformly scaled rig. With a scale of 2, a radius of 0.008 becomes
    // 0.016.
    const float scale = node != nullptr ? node->LossyScale().x : 1.0f;
    for (int32_t i = 0; i < JointCount; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        const Platform::HandJoint& joint = hand.Joint(i);
        Platform::Pose pose;
        if (!joint.TryGetPose(pose))
        {
            // The stale position and rotation stay but are never read.
            _valid[at] = false;
            _hasRadius[at] = false;
            _radii[at] = 0.0f;
            continue;
        }
        _valid[at] = true;
        _positions[at] = node != nullptr ? node->TransformPoint(pose.position) : pose.position;
        // Unlike the position, the rotation is stored in tracking space; whoever needs it in the
        // world must apply the node's rotation, as LogConventionOnce does.
        _rotations[at] = pose.rotation;
        float radius = 0.0f;
        _hasRadius[at] = joint.TryGetRadius(radius);
        _radii[at] = _hasRadius[at] ? scale * radius : 0.0f;
        if (i == IndexTipIx)
        {
            // These two keep the fingertip as the tracker gave it, while IndexTip below takes the
            // transformed position.
            sample.IndexTipPositionTracking = ToSample(pose.position);
            sample.IndexTipRotationTracking = ToSample(pose.rotation);
            sample.HighFidelity = (joint.TrackingFlags() & Platform::HandJoint::HighFidelityPose) != 0;
        }
    }

    if (!_valid[IndexTipIx])
    {
        return sample; // the hand is tracked, but without its fingertip the sample is not
    }
    sample.Tracked = true;
    sample.IndexTip = ToSample(_positions[IndexTipIx]);
    sample.HasRadius = _hasRadius[IndexTipIx];
    sample.IndexTipRadius = _radii[IndexTipIx];

    // The palm data is all or nothing: one missing joint among these eight leaves the whole group
    // unfilled, though the fingertip above still counts as tracked.
    sample.HasPalmPose = _valid[WristIx] && _valid[PalmIx] && _valid[ThumbTipIx] && _valid[IndexProximalIx] &&
                         _valid[LittleProximalIx] && _valid[MiddleTipIx] && _valid[RingTipIx] &&
                         _valid[LittleTipIx];
    if (!sample.HasPalmPose)
    {
        return sample;
    }
    sample.Wrist = ToSample(_positions[WristIx]);
    sample.Palm = ToSample(_positions[PalmIx]);
    sample.ThumbTip = ToSample(_positions[ThumbTipIx]);
    sample.IndexProximal = ToSample(_positions[IndexProximalIx]);
    sample.LittleProximal = ToSample(_positions[LittleProximalIx]);
    sample.MiddleTip = ToSample(_positions[MiddleTipIx]);
    sample.RingTip = ToSample(_positions[RingTipIx]);
    sample.LittleTip = ToSample(_positions[LittleTipIx]);
    sample.PalmRadius = _radii[PalmIx];
    sample.ThumbTipRadius = _radii[ThumbTipIx];
    sample.MiddleTipRadius = _radii[MiddleTipIx];
    sample.RingTipRadius = _radii[RingTipIx];
    sample.LittleTipRadius = _radii[LittleTipIx];
    sample.BackNormal = HandPoseSample::ComputeBackNormal(sample.Wrist, sample.IndexProximal, sample.LittleProximal,
                                                          isLeft);
    // Measured between transformed positions, so the rig's scale is included. Both joints are
    // known to be valid by this point.
    sample.PinchDistance = Vector3::Distance(_positions[ThumbTipIx], _positions[IndexTipIx]);
    return sample;
}

// --- Aim -------------------------------------------------------------------------------------

void TrackedHandPoseSource::ReadAim(HandPoseSample& sample, const Platform::TrackingSpace* node,
                                    const Platform::AimDevice* aim) noexcept
{
    if (aim == nullptr || !aim->IsAdded() || !aim->IsEnabled())
    {
        return;
    }
    const uint32_t flags = aim->AimFlags();
    // Set from the flags alone, before the pose is judged, so a system gesture or menu press is
    // reported even though it also makes the aim pose fail.
    sample.AimSuppressed =
        (flags & (Platform::AimDevice::SystemGesture | Platform::AimDevice::MenuPressed)) != 0;
    Vector3 origin;
    Vector3 direction;
    sample.HasAimPose = TryTransformAimPose(aim->TrackedButtonPressed(), flags, aim->Position(), aim->Rotation(),
                                            node, origin, direction);
    sample.AimOrigin = ToSample(origin);
    sample.AimDirection = ToSample(direction);
}

bool TrackedHandPoseSource::TryTransformAimPose(bool tracked, uint32_t flags, Vector3 position, Quaternion rotation,
                                                const Platform::TrackingSpace* node, Vector3& origin,
                                                Vector3& direction) noexcept
{
    // Zeroed first because ReadAim copies both outputs even when this returns false.
    origin = Vector3::Zero();
    direction = Vector3::Zero();
    constexpr uint32_t relevant =
        Platform::AimDevice::AimValid | Platform::AimDevice::SystemGesture | Platform::AimDevice::MenuPressed;
    // Passes only when the valid bit is set and both other bits are clear; AimValid together with
    // MenuPressed fails.
    if ((flags & relevant) != Platform::AimDevice::AimValid)
    {
        return false;
    }
    if (!tracked || !Finite(position))
    {
        return false;
    }
    const float rotationLengthSq = rotation.LengthSquared();
    // The tolerance applies to the squared length: a length of 1.0004 gives about 1.0008 and
    // passes, 1.001 gives about 1.002 and fails. An all-zero rotation fails too.
    if (!std::isfinite(rotationLengthSq) || !(std::fabs(rotationLengthSq - 1.0f) <= 0.001f))
    {
        return false;
    }
    Vector3 worldOrigin = position;
    Vector3 worldDirection = rotation.Rotate(Vector3::Forward());
    if (node != nullptr)
    {
        worldOrigin = node->TransformPoint(position);
        worldDirection = node->TransformDirection(worldDirection);
    }
    if (!Finite(worldOrigin) || !Finite(worldDirection))
    {
        return false;
    }
    const float length = worldDirection.Length();
    // Finite components can still overflow when squared, and a near-zero length would spoil the
    // division below, so both are refused before normalizing.
    if (!std::isfinite(length) || !(length >= 1e-6f))
    {
        return false;
    }
    origin = worldOrigin;
    direction = worldDirection / length;
    return true;
}

// --- The axis-convention line ---------------------------------------------------------------

bool TrackedHandPoseSource::LogConventionOnce(const HandPoseSample& sample) const
{
    if (!sample.HasPalmPose)
    {
        return false;
    }
    const Platform::TrackingSpace* node = TrackingNode();
    const Vector3 up = node != nullptr ? node->Up() : Vector3::Up();
    const Vector3 back = ToVector3(sample.BackNormal);
    const float backUp = Vector3::Dot(back, up);
    // Waits until the hand lies nearly flat, within about 26 degrees of palm up or palm down, so
    // that the sign of backUp is a clear reading. The negated comparison also turns away NaN.
    if (!(std::fabs(backUp) >= 0.9f))
    {
        return false;
    }
    const Quaternion palmRaw = _rotations[PalmIx];
    const Quaternion palm = node != nullptr ? node->WorldRotation() * palmRaw : palmRaw;
    const float palmUpBack = Vector3::Dot(back, palm.Rotate(Vector3::Up()));
    const float palmForwardBack = Vector3::Dot(back, palm.Rotate(Vector3::Forward()));
    const Vector3 tips = (ToVector3(sample.IndexTip) + ToVector3(sample.MiddleTip) + ToVector3(sample.RingTip) +
                          ToVector3(sample.LittleTip)) /
                         4.0f;
    const Vector3 knuckles = (ToVector3(sample.IndexProximal) + ToVector3(sample.LittleProximal)) / 2.0f;
    // The mean fingertip offset from the knuckles along the back normal. With the back facing
    // straight up, tips 0.03 below the knuckles give -0.03.
    const float tipCurl = Vector3::Dot(back, tips - knuckles);

    std::string line = "[HandPose] convention hand=";
    line += sample.IsLeft ? "L" : "R";
    line += " back=normalize(cross(";
    // The operands swap between hands because the hands are mirror images and swapping a cross
    // product flips its sign. This is fixed text, so it must be kept in step with
    // ComputeBackNormal by hand.
    line += sample.IsLeft ? "little-wrist, index-wrist" : "index-wrist, little-wrist";
    line += ")) backNormal=" + Triple(sample.BackNormal, 3);
    line += " back.up=" + Fixed(backUp, 3);
    line += " reads=";
    line += backUp > 0.0f ? "PALM_DOWN" : "PALM_UP";
    line += " palmJoint.up.back=" + Fixed(palmUpBack, 3);
    line += " palmJoint.fwd.back=" + Fixed(palmForwardBack, 3);
    line += " tipCurl.back=" + Fixed(tipCurl, 4);
    line += " pinch=" + Fixed(sample.PinchDistance * 1000.0f, 1);
    line += "mm palmR=" + Fixed(sample.PalmRadius * 1000.0f, 1);
    line += "mm";
    Platform::Log::Info(line);
    return true;
}

} // namespace Duskvane::XR
