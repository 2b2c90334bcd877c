#pragma once
// The engine-free conversions of the platform's single-precision hand samples into the
// double-precision fingertip sample and hand pose that the detectors and gestures consume.
// (The conversions that need the engine's own types stay with the orchestration.)

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Contact/HandPose.h"
#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Contact/SampleVector3.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <string>

namespace Duskvane::Interaction
{

class AppMath
{
public:
    AppMath() = delete;

    // Untracked for an untracked sample; otherwise tracked at FrameTime with the index tip
    // widened and its radius when HasRadius, else NaN. Never fails.
    static HandSample ToHandSample(const HandPoseSample& s, Handedness hand) noexcept;

    // Untracked for an untracked sample; otherwise a tracked pose with the sample's palm flag,
    // FrameTime, the nine joints widened, IndexTipRadius when HasRadius (else NaN) and each
    // other radius when above 0 (else NaN). Never fails.
    static HandPose ToHandPose(const HandPoseSample& s, Handedness hand) noexcept;

    // Component-wise widening and narrowing.
    static Vec3d ToVec3d(const SampleVector3& v) noexcept;
    static SampleVector3 ToVector3(const Vec3d& v) noexcept;

    // The three components each with four decimals, joined by ",".
    static std::string F3(const Vec3d& v);
};

} // namespace Duskvane::Interaction
