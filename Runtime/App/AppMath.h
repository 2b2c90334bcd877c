#pragma once
// Where the engine's single-precision vectors and poses meet the double-precision table, hand
// and calibration maths: conversions both ways, the hand sample and hand pose of a platform
// sample, and the two table poses that place the board and the rail.

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Contact/HandPose.h"
#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Geometry/Vec3d.h"
#include "Platform/Math/Vector3.h"
#include "Platform/XR/Pose.h"

#include <string>

namespace Duskvane::App
{

class AppMath
{
public:
    AppMath() = delete;

    // --- Vectors ------------------------------------------------------------------------------
    static Interaction::Vec3d ToVec3d(Platform::Vector3 v) noexcept;
    static Platform::Vector3 ToVector3(const Interaction::Vec3d& v) noexcept;

    // --- Hands --------------------------------------------------------------------------------
    // Untracked for an untracked sample; otherwise tracked at FrameTime with the index tip and
    // its radius when HasRadius, else NaN.
    static Interaction::HandSample ToHandSample(const Interaction::HandPoseSample& s,
                                                Interaction::Handedness hand) noexcept;
    // Untracked for an untracked sample; otherwise the nine joints, the palm flag and the radii
    // (each other radius when above 0, else NaN).
    static Interaction::HandPose ToHandPose(const Interaction::HandPoseSample& s,
                                            Interaction::Handedness hand) noexcept;
    // The radius when above 0, else NaN.
    static double RadiusOrNaN(float radius) noexcept;

    // --- Table poses --------------------------------------------------------------------------
    // At the board's minimum corner on the table, looking along the table's V with its normal up.
    static Platform::Pose BoardPose(const Interaction::TableFrame& frame,
                                    const Interaction::BoardLayout& layout) noexcept;
    // The same at the rail rectangle's minimum corner.
    static Platform::Pose RailPose(const Interaction::TableFrame& frame,
                                   const Interaction::BoardLayout& layout) noexcept;

    // --- Text ---------------------------------------------------------------------------------
    // "x,y,z", each with four decimals.
    static std::string F3(const Interaction::Vec3d& v);
};

} // namespace Duskvane::App
