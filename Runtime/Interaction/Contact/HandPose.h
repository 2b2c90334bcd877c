#pragma once
// The double-precision picture of one hand at one moment, in world metres and seconds, as the
// palm detector and the placement gestures consume it. Built from the platform's sample of that
// hand and frame; at construction it derives the back-of-hand normal and the pinch distance
// that every consumer needs.

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

struct HandPose
{
    // The index, middle, ring and little fingertips, addressed 0..3 in that order.
    static constexpr int32_t NonThumbTipCount = 4;

    Handedness Hand = Handedness::Left;
    bool Tracked = false;
    bool HasPalmPose = false; // the joints are meaningful; never true without Tracked
    double TimeSeconds = 0.0;
    // Joint positions, world metres (engine axes, Y up).
    Vec3d Wrist;
    Vec3d Palm;
    Vec3d ThumbTip;
    Vec3d IndexProximal;
    Vec3d LittleProximal;
    Vec3d IndexTip;
    Vec3d MiddleTip;
    Vec3d RingTip;
    Vec3d LittleTip;
    // Joint radii, metres; NaN where the platform gives none.
    double IndexTipRadius = std::nan("");
    double PalmRadius = std::nan("");
    double ThumbTipRadius = std::nan("");
    double MiddleTipRadius = std::nan("");
    double RingTipRadius = std::nan("");
    double LittleTipRadius = std::nan("");
    Vec3d BackNormal;                    // unit, or Zero when it cannot be formed
    double PinchDistance = std::nan(""); // thumb tip to index tip; NaN without a palm pose

    // --- Construction -----------------------------------------------------------------------
    // The untracked left hand at time 0.
    HandPose() = default;
    // Stores every argument; HasPalmPose = tracked && hasPalmPose. With a palm pose BackNormal
    // and PinchDistance are derived from the joints, else they are Zero and NaN.
    HandPose(Handedness hand, bool tracked, bool hasPalmPose, double timeSeconds, const Vec3d& wrist,
             const Vec3d& palm, const Vec3d& thumbTip, const Vec3d& indexProximal,
             const Vec3d& littleProximal, const Vec3d& indexTip, const Vec3d& middleTip, const Vec3d& ringTip,
             const Vec3d& littleTip, double indexTipRadius, double palmRadius, double thumbTipRadius,
             double middleTipRadius, double ringTipRadius, double littleTipRadius) noexcept;

    // Not tracked, every joint Zero, every radius NaN.
    static HandPose Untracked(Handedness hand, double timeSeconds) noexcept;

    // The unit normal out of the back of the hand: for the left hand b x a, for the right a x b,
    // with a = index knuckle - wrist and b = little knuckle - wrist, so that either hand lying
    // palm down has its normal pointing up (engine axes). Zero when the cross product's length
    // is not above 1e-9 or not finite.
    static Vec3d ComputeBackNormal(const Vec3d& wrist, const Vec3d& indexProximal,
                                   const Vec3d& littleProximal, Handedness hand) noexcept;

    // --- Queries ----------------------------------------------------------------------------
    // A palm pose with a finite time, a non-zero back normal and all nine joints finite.
    // Consumers test it before they read any joint.
    bool IsPalmUsable() const noexcept;

    // Fingertip i (0 index, 1 middle, 2 ring, 3 little); ArgumentOutOfRangeError naming "i"
    // outside 0..3.
    Vec3d NonThumbTip(int32_t i) const;
    double NonThumbTipRadius(int32_t i) const;

    // The index fingertip sample of this pose: untracked, or tracked with the time, the index
    // tip and its radius (whether or not a palm pose exists).
    HandSample ToHandSample() const noexcept;

    // "Right untracked", or "Right @1.234 tip (..) palm (..) back (..)" / "... tip (..) no-palm".
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
