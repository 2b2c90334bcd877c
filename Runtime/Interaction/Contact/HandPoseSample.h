#pragma once
// What a hand source delivers for one hand in one frame, in the platform's single precision and
// world space: the tracked flags, the aim ray, nine joints with their radii, the back normal and
// pinch distance, and the frame stamp. Copied whole on every read; the empty sample (the default
// value) has every flag false and every vector and number zero.

#include "Interaction/Contact/SampleRotation.h"
#include "Interaction/Contact/SampleVector3.h"

#include <cstdint>

namespace Duskvane::Interaction
{

struct HandPoseSample
{
    bool Tracked = false;       // tracked, and the index fingertip has a pose
    bool HasPalmPose = false;   // the other joints, radii, BackNormal and PinchDistance are valid
    bool HasAimPose = false;    // AimOrigin and AimDirection hold a valid aim ray
    bool AimSuppressed = false; // a system gesture or menu press on this hand
    SampleVector3 AimOrigin;
    SampleVector3 AimDirection;
    bool HighFidelity = false; // the index tip carries the platform's high-fidelity flag
    bool HasRadius = false;    // IndexTipRadius was measured
    bool IsLeft = false;
    SampleVector3 IndexTipPositionTracking;  // tracking space, untransformed
    SampleRotation IndexTipRotationTracking; // tracking space, untransformed
    SampleVector3 Wrist;
    SampleVector3 Palm;
    SampleVector3 ThumbTip;
    SampleVector3 IndexProximal;
    SampleVector3 LittleProximal;
    SampleVector3 IndexTip;
    SampleVector3 MiddleTip;
    SampleVector3 RingTip;
    SampleVector3 LittleTip;
    SampleVector3 BackNormal; // unit, or zero
    float PinchDistance = 0.0f;
    // Metres; 0 where the platform gives none.
    float IndexTipRadius = 0.0f;
    float PalmRadius = 0.0f;
    float ThumbTipRadius = 0.0f;
    float MiddleTipRadius = 0.0f;
    float RingTipRadius = 0.0f;
    float LittleTipRadius = 0.0f;
    int32_t Frame = 0;
    double FrameTime = 0.0; // unscaled seconds at sampling
    bool Synthetic = false;

    // The unit normal out of the back of the hand, in single precision: for the left hand
    // (little - wrist) x (index - wrist), for the right hand (index - wrist) x (little - wrist),
    // so that either hand held palm down gives a normal pointing up. A cross product of length
    // 1e-9 or less (or not finite) gives the zero vector.
    static SampleVector3 ComputeBackNormal(const SampleVector3& wrist, const SampleVector3& indexProximal,
                                           const SampleVector3& littleProximal, bool isLeft) noexcept;
};

} // namespace Duskvane::Interaction
