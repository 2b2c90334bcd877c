#pragma once
// The maths of DIVE, with no state: the curves every DIVE effect follows as the dive amount d
// rises from 0 to 1, the DIVE world transform of the world root, and the interpolation that
// carries the world root from its HOLO pose to that DIVE pose, scaling geometrically and turning
// about one axis so that the world swoops around the player instead of sliding.
// Lengths: logical metres, model metres (the world root's space) and world metres.

#include "View/DiveCurves.h"
#include "View/DivePoseInputs.h"
#include "View/DiveStyle.h"
#include "View/ViewMat4.h"
#include "View/ViewVec3.h"

namespace Duskvane::View
{

class IHeightField;

class DivePose
{
public:
    DivePose() = delete;

    static constexpr double DefaultKDive = 6.0;   // world metres per logical metre in DIVE
    static constexpr double DefaultSigma = 240.0;
    static constexpr double VantageBehindL = 6.0;
    static constexpr double SwitchD = 0.55;       // the Blink switch point
    static constexpr double BlinkFadeHalfWidthD = 1.0 / 14.0;
    static constexpr double MaxWindowGrowth = 30.0;

    // --- Curves -----------------------------------------------------------------------------
    static DiveCurves Curves(double d, DiveStyle style) noexcept;
    static double ScaleBlend(double d, DiveStyle style) noexcept;

    // --- Inputs -----------------------------------------------------------------------------
    // kDive / 0.025 with kDive clamped to 3..10; 240 for a non-finite kDive.
    static double SigmaFor(double kDive) noexcept;
    static ViewVec3 FloorPointBelow(const ViewVec3& head, double floorY) noexcept;
    // The simple vantage behind the centre at the fixed 0.025 model scale.
    static ViewVec3 VantageModel(double centreXL, double centreZL, const IHeightField* field, double platformHeightL,
                                 double behindL);
    // atan2(x, z) of a forward axis with a horizontal part; 0 otherwise.
    static double LevelledYaw(const ViewVec3& forwardWorld) noexcept;

    // --- Pose -------------------------------------------------------------------------------
    // T(floor) R(yaw) S(sigma) T(-vantage): the vantage lands on the floor under the head.
    static ViewMat4 World(const DivePoseInputs& inputs) noexcept;
    // The world root's world matrix at dive amount d.
    static ViewMat4 Evaluate(const ViewMat4& holoWorld, const DivePoseInputs& inputs, double d,
                             DiveStyle style) noexcept;
    // The point an affine change leaves in place; false (point = translation) when there is none
    // worth using.
    static bool TryFixedPoint(const ViewMat4& g, ViewVec3& point) noexcept;
    // The fixed point of the whole HOLO-to-DIVE change; an inspection aid.
    static bool TryFixedPivot(const ViewMat4& holoWorld, const DivePoseInputs& inputs, ViewVec3& pivot) noexcept;

    // --- Rotation helpers (3x3 matrices element by element; r00, r10, r20 is column 0) -----
    // Gram-Schmidt of two columns into a rotation.
    static void Orthonormalise(double c0x, double c0y, double c0z, double c1x, double c1y, double c1z, double& r00,
                               double& r01, double& r02, double& r10, double& r11, double& r12, double& r20,
                               double& r21, double& r22) noexcept;
    // Axis (unit) and angle in [0, pi]; axis (0, 1, 0) and angle 0 for no rotation.
    static void ToAxisAngle(double r00, double r01, double r02, double r10, double r11, double r12, double r20,
                            double r21, double r22, double& x, double& y, double& z, double& angle) noexcept;
    // The Rodrigues matrix of a turn about a unit axis.
    static void FromAxisAngle(double x, double y, double z, double angle, double& r00, double& r01, double& r02,
                              double& r10, double& r11, double& r12, double& r20, double& r21, double& r22) noexcept;

    // --- Scalar shapes ----------------------------------------------------------------------
    static double SmoothStep(double e0, double e1, double x) noexcept;
    // Clamp to 0..1; NaN gives 0.
    static double Saturate(double v) noexcept;
    static double Finite(double v, double fallback) noexcept;
};

} // namespace Duskvane::View
