/*
 * Turns the pointer into a right-hand sample by meeting the pointer's ray with a virtual table
 * plane. Update places the index fingertip over the hit point, and BuildFlatHand then derives the
 * other joints from that fingertip, so the tip must be set first. The finished sample is stored
 * once per frame and handed out by Right().
 */
#include "XR/PointerHandSource.h"

#include "Platform/Input/PointerDevice.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Math/Ray.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/Time.h"
#include "XR/SampleConversion.h"

#include <cmath>

namespace Duskvane::XR
{

using Interaction::HandPoseSample;
using Platform::Vector2;
using Platform::Vector3;

namespace
{

// The component of v across n (v less its part along n), unless n is too short to have one.
Vector3 Flatten(Vector3 v, Vector3 n) noexcept
{
    const float nn = n.LengthSquared();
    if (nn < Platform::SmallestPositiveFloat)
    {
        return v;
    }
    // Dividing by the squared length allows an n of any length: v (1, 1, 0) and n (0, 2, 0) give 2
    // / 4, and v - n * 0.5 is (1, 0, 0).
    return v - n * (Vector3::Dot(v, n) / nn);
}

} // namespace

bool PointerHandSource::IsAvailable() const
{
    return viewCamera.Get() != nullptr;
}

void PointerHandSource::Update()
{
    // Tried again on every frame without a camera, so one that appears later is still picked up.
    if (viewCamera.Get() == nullptr)
    {
        viewCamera = Platform::Camera::Main();
    }
    HandPoseSample sample;
    sample.Frame = Platform::Time::FrameCount();
    sample.FrameTime = Platform::Time::UnscaledTimeAsDouble();
    sample.IsLeft = false;
    sample.Synthetic = true;

    const Platform::Camera* camera = viewCamera.Get();
    Vector2 pointer;
    bool pressed = false;
    if (camera != nullptr && TryGetPointer(pointer, pressed))
    {
        const Platform::Ray ray = camera->RayThroughPixel(Vector3(pointer.x, pointer.y, 0.0f));
        const Vector3 n = tableNormal.Normalized();
        const float d = Vector3::Dot(n, ray.direction);
        // A ray along the plane never meets it; nor does one that meets it behind the camera.
        if (std::fabs(d) >= 8.0f * Platform::SmallestPositiveFloat)
        {
            // Distance along the ray to the plane. For a plane at height 0.75, an origin at height
            // 1.5 and a direction with y -0.5, t is (0.75 - 1.5) / -0.5 = 1.5.
            const float t = (Vector3::Dot(n, tablePoint) - Vector3::Dot(n, ray.origin)) / d;
            if (t > 0.0f)
            {
                const Vector3 hit = ray.origin + ray.direction * t;
                sample.Tracked = true;
                sample.HighFidelity = true;
                sample.HasRadius = true;
                sample.IndexTipRadius = pressedJointHeight;
                // The held height equals the tip radius, so the fingertip sphere just touches the
                // plane; by default hovering leaves a gap of 0.037 - 0.007 = 0.03.
                const Vector3 tip = hit + n * (pressed ? pressedJointHeight : hoverJointHeight);
                sample.IndexTip = ToSample(tip);
                sample.IndexTipPositionTracking = sample.IndexTip;
                sample.IndexTipRotationTracking = ToSample(Platform::Quaternion::Identity());
                BuildFlatHand(sample, n, camera->Forward(), pose, palmLift, curlLift, palmRadius);
            }
        }
    }
    // A frame without a hit replaces the sample too, so an old pose is not kept.
    _right = sample;
}

void PointerHandSource::BuildFlatHand(HandPoseSample& sample, Vector3 n, Vector3 viewForward,
                                      SyntheticHandPose shape, float palmLift, float curlLift,
                                      float palmRadius) noexcept
{
    Vector3 along = Flatten(viewForward, n);
    // A view straight along the normal flattens to almost nothing. World forward then stands in,
    // and world right when the normal runs along world forward, as it cannot be parallel to both.
    if (along.LengthSquared() < 1e-8f)
    {
        along = Flatten(Vector3::Forward(), n);
        if (along.LengthSquared() < 1e-8f)
        {
            along = Flatten(Vector3::Right(), n);
        }
    }
    along = along.Normalized();
    // Has unit length only if n does, so callers must pass a normalized n. Up (0, 1, 0) and along
    // (0, 0, 1) give (1, 0, 0).
    const Vector3 across = Vector3::Cross(n, along);

    const Vector3 tip = ToVector3(sample.IndexTip);
    // Steps back from the fingertip to the layout's origin: the tip offset (-0.025, 0.175) puts
    // the base 0.025 to the right of the tip and 0.175 behind it, at the tip's height.
    const Vector3 base = tip - across * IndexTipL.x - along * IndexTipL.y;
    const Vector3 lift = n * palmLift;
    // Pointing raises the middle, ring and little tips and pulls them 0.06 toward the wrist: the
    // middle tip goes from 0.185 to 0.125 along.
    const Vector3 curl = shape == SyntheticHandPose::Point
                             ? n * curlLift + across * CurlPullBackL.x + along * CurlPullBackL.y
                             : Vector3::Zero();

    sample.Wrist = ToSample(At(base, across, along, WristL) + lift);
    sample.Palm = ToSample(At(base, across, along, PalmL) + lift);
    sample.IndexProximal = ToSample(At(base, across, along, IndexProximalL) + lift);
    sample.LittleProximal = ToSample(At(base, across, along, LittleProximalL) + lift);
    sample.ThumbTip = ToSample(At(base, across, along, ThumbTipL));
    sample.MiddleTip = ToSample(At(base, across, along, MiddleTipL) + curl);
    sample.RingTip = ToSample(At(base, across, along, RingTipL) + curl);
    sample.LittleTip = ToSample(At(base, across, along, LittleTipL) + curl);

    const float r = sample.HasRadius ? sample.IndexTipRadius : 0.007f;
    sample.ThumbTipRadius = r;
    sample.MiddleTipRadius = r;
    sample.RingTipRadius = r;
    sample.LittleTipRadius = r;
    sample.PalmRadius = palmRadius;

    // Needs the wrist and both proximal joints, so it has to follow their assignment.
    sample.BackNormal =
        HandPoseSample::ComputeBackNormal(sample.Wrist, sample.IndexProximal, sample.LittleProximal, sample.IsLeft);
    sample.HasPalmPose = true;
    sample.PinchDistance = Vector3::Distance(ToVector3(sample.ThumbTip), tip);
}

Vector3 PointerHandSource::At(Vector3 origin, Vector3 across, Vector3 along, Vector2 layout) noexcept
{
    return origin + across * layout.x + along * layout.y;
}

bool PointerHandSource::TryGetPointer(Vector2& position, bool& pressed) noexcept
{
    const Platform::PointerDevice* pointer = Platform::PointerDevice::Current();
    if (pointer == nullptr)
    {
        return false;
    }
    position = pointer->Position();
    pressed = pointer->PrimaryPressed();
    return true;
}

} // namespace Duskvane::XR
