/*
 * Computes the effect values for one dive amount and the matrix that carries the world root from
 * its HOLO pose to its DIVE pose. Evaluate asks ScaleBlend how far the change has gone and takes
 * the end pose from World. Between the two ends it splits the change into uniform scale, rotation
 * and fixed point, blends these apart and multiplies the result onto the HOLO matrix. No state is
 * kept between calls, so dive amounts may be visited in whatever order. Non-finite floor, vantage,
 * scale and yaw inputs are replaced by defaults before they reach the matrix.
 */
#include "View/DivePose.h"

#include "Contracts/Text.h"
#include "View/IHeightField.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Duskvane::View
{
namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Model metres per logical metre of the simple vantage and of the DIVE scale.
constexpr double ModelPerLogical = 0.025;

// Has zero slope at 0 and 1, so a curve starts and stops without a kink; 0.25 gives 0.15625.
// Callers clamp first, because the cubic turns back outside 0..1.
double Smooth(double x) noexcept
{
    return x * x * (3.0 - 2.0 * x);
}

// The second derivative is zero at both ends as well, so the pose change also starts and stops
// without a jump in acceleration.
double Smoother(double x) noexcept
{
    return x * x * x * (x * (6.0 * x - 15.0) + 10.0);
}

// The 3x3 part of a matrix with its own translation and the bottom row (0, 0, 0, 1).
ViewMat4 Affine(double r00, double r01, double r02, double r10, double r11, double r12, double r20, double r21,
                double r22, const ViewVec3& t) noexcept
{
    return {r00, r01, r02, t.X, r10, r11, r12, t.Y, r20, r21, r22, t.Z, 0.0, 0.0, 0.0, 1.0};
}

} // namespace

std::string ToString(DiveStyle value)
{
    switch (value)
    {
    case DiveStyle::Swoop:
        return "Swoop";
    case DiveStyle::Blink:
        return "Blink";
    }
    return IntegerText(static_cast<int>(value));
}

double DivePose::Saturate(double v) noexcept
{
    // Both comparisons below are false for NaN and would let it through, so it is caught first.
    if (std::isnan(v))
    {
        return 0.0;
    }
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

double DivePose::SmoothStep(double e0, double e1, double x) noexcept
{
    // Equal edges give a hard step: the division yields an infinity that clamps to 0 or 1, and x
    // exactly on the edge yields NaN, which becomes 0.
    return Smooth(Saturate((x - e0) / (e1 - e0)));
}

double DivePose::Finite(double v, double fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

DiveCurves DivePose::Curves(double d, DiveStyle style) noexcept
{
    d = Saturate(d);
    DiveCurves curves;
    curves.SkyAlpha = Smooth(Saturate(d / 0.3));
    curves.ClipOn = d < SwitchD;
    // The exponent is eased, not the size, so the window grows by ratio: 1 up to d = 0.15, about
    // 5.5 (the root of 30) at 0.35, and 30 at 0.55, just where ClipOn turns false.
    curves.WindowGrowth = std::pow(MaxWindowGrowth, Smooth(Saturate((d - 0.15) / 0.4)));
    curves.ScaleBlend = ScaleBlend(d, style);
    // Full at the switch point, where the Blink pose jumps, and gone 1/14 to either side, at d of
    // about 0.479 and 0.621. The 14.0 has to stay the reciprocal of BlinkFadeHalfWidthD.
    curves.WhiteFade = style == DiveStyle::Blink ? 1.0 - Smooth(Saturate(std::fabs(d - SwitchD) * 14.0)) : 0.0;
    // Half a sine wave: 0 up to d = 0.25, its peak of 0.6 at 0.55, and back to 0 from 0.85 on.
    curves.Vignette = 0.6 * std::sin(std::numbers::pi * Saturate((d - 0.25) / 0.6));
    curves.Fog = Smooth(Saturate((d - 0.7) / 0.3));
    return curves;
}

double DivePose::ScaleBlend(double d, DiveStyle style) noexcept
{
    d = Saturate(d);
    if (style == DiveStyle::Blink)
    {
        // With no value between 0 and 1, Evaluate returns one of the two end poses and never
        // interpolates for this style.
        return d >= SwitchD ? 1.0 : 0.0;
    }
    // Runs from d = 0.3 to 0.8 and passes 0.5 at 0.55, so the pose holds still before and after
    // that stretch.
    return Smoother(Saturate(2.0 * (d - 0.3)));
}

double DivePose::SigmaFor(double kDive) noexcept
{
    if (!std::isfinite(kDive))
    {
        return DefaultSigma;
    }
    // The clamp keeps the result between 120 and 400 world metres per model metre; a kDive of 6
    // gives 240.
    const double k = kDive < 3.0 ? 3.0 : (kDive > 10.0 ? 10.0 : kDive);
    return k / ModelPerLogical;
}

ViewVec3 DivePose::FloorPointBelow(const ViewVec3& head, double floorY) noexcept
{
    return {head.X, floorY, head.Z};
}

ViewVec3 DivePose::VantageModel(double centreXL, double centreZL, const IHeightField* field, double platformHeightL,
                                double behindL)
{
    const double x = Finite(centreXL, 0.0);
    // The vantage lies towards negative Z from the centre. Both coordinates are made finite before
    // the height field is sampled with them.
    const double z = Finite(centreZL, 0.0) - Finite(behindL, VantageBehindL);
    const double ground = field != nullptr ? Finite(field->HeightAt(x, z), 0.0) : 0.0;
    return ViewVec3(x, Finite(platformHeightL, 0.0) + ground, z) * ModelPerLogical;
}

double DivePose::LevelledYaw(const ViewVec3& f) noexcept
{
    // A forward axis pointing straight up or down has no usable heading; the limit is a horizontal
    // length of 1e-9. Facing +Z gives 0 and facing +X gives a quarter turn.
    if (std::isfinite(f.X) && std::isfinite(f.Z) && f.X * f.X + f.Z * f.Z > 1e-18)
    {
        return std::atan2(f.X, f.Z);
    }
    return 0.0;
}

ViewMat4 DivePose::World(const DivePoseInputs& inputs) noexcept
{
    ViewVec3 floor = ViewVec3::Zero;
    if (inputs.FloorPoint.IsFinite())
    {
        floor = inputs.FloorPoint;
    }
    else if (inputs.HeadAtDiveStart.IsFinite())
    {
        // Without a usable floor point, the spot under the head at world height 0 stands in for
        // it.
        floor = ViewVec3(inputs.HeadAtDiveStart.X, 0.0, inputs.HeadAtDiveStart.Z);
    }
    const ViewVec3 v = inputs.VantageModel.IsFinite() ? inputs.VantageModel : ViewVec3::Zero;
    // A NaN Sigma fails the first comparison and so takes the default as well.
    const double s = (inputs.Sigma > 0.0 && inputs.Sigma != Infinity) ? inputs.Sigma : DefaultSigma;
    const double yaw = Finite(inputs.YawRad, 0.0);
    const double c = std::cos(yaw);
    const double n = std::sin(yaw);
    // The last column is the floor minus the scaled and turned vantage, so the vantage maps
    // exactly onto the floor point. The turn sends +Z to (n, 0, c), the same heading convention as
    // LevelledYaw.
    return {s * c,  0.0, s * n, floor.X - (v.X * s * c + v.Z * s * n), //
            0.0,    s,   0.0,   floor.Y - v.Y * s,                    //
            -s * n, 0.0, s * c, floor.Z - (v.Z * s * c - v.X * s * n), //
            0.0,    0.0, 0.0,   1.0};
}

ViewMat4 DivePose::Evaluate(const ViewMat4& holo, const DivePoseInputs& inputs, double d, DiveStyle style) noexcept
{
    const double a = ScaleBlend(d, style);
    if (a <= 0.0)
    {
        return holo;
    }
    const ViewMat4 dive = World(inputs);
    if (a >= 1.0)
    {
        return dive;
    }
    ViewMat4 holoInverse;
    // When the HOLO matrix has no inverse the change cannot be split up, so the pose switches at
    // the middle of the blend instead.
    if (!holo.TryInverseAffine(holoInverse))
    {
        return a < 0.5 ? holo : dive;
    }
    // The change in world space: applied after the HOLO matrix it gives the DIVE matrix.
    const ViewMat4 g = dive * holoInverse;
    const double k = g.Determinant3x3();
    // A mirrored or collapsed change has no positive scale to take a root and power of; the
    // negated test also catches NaN.
    if (!(k > 0.0) || !std::isfinite(k))
    {
        return a < 0.5 ? holo : dive;
    }

    // G = s R: the uniform scale and the rotation of the change, blended apart.
    const double s = std::cbrt(k);
    double r00 = 0, r01 = 0, r02 = 0, r10 = 0, r11 = 0, r12 = 0, r20 = 0, r21 = 0, r22 = 0;
    // Columns, not rows, are passed. Rebuilding the rotation removes rounding error that would
    // upset the axis and angle taken from it.
    Orthonormalise(g.M00 / s, g.M10 / s, g.M20 / s, g.M01 / s, g.M11 / s, g.M21 / s, r00, r01, r02, r10, r11, r12, r20,
                   r21, r22);
    double ax = 0, ay = 0, az = 0, angle = 0;
    ToAxisAngle(r00, r01, r02, r10, r11, r12, r20, r21, r22, ax, ay, az, angle);
    double m00 = 0, m01 = 0, m02 = 0, m10 = 0, m11 = 0, m12 = 0, m20 = 0, m21 = 0, m22 = 0;
    FromAxisAngle(ax, ay, az, a * angle, m00, m01, m02, m10, m11, m12, m20, m21, m22);
    // Scale is blended as a power, so equal steps of a multiply the size equally: for a change of
    // 100 times, a = 0.5 gives 10, not 50.5.
    const double scale = std::pow(s, a);
    ViewMat4 blend = Affine(m00 * scale, m01 * scale, m02 * scale, m10 * scale, m11 * scale, m12 * scale, m20 * scale,
                            m21 * scale, m22 * scale, ViewVec3::Zero);

    // The point the whole change leaves in place stays in place for every blend.
    ViewVec3 fixedPoint;
    if (TryFixedPoint(g, fixedPoint))
    {
        // Solves p = B p + t for the translation, with B the blended scale and rotation, which
        // pins the point p that the full change leaves in place.
        const ViewVec3 t = fixedPoint - blend.TransformVector(fixedPoint);
        blend.M03 = t.X;
        blend.M13 = t.Y;
        blend.M23 = t.Z;
    }
    else
    {
        // With no fixed point, as in a pure shift, the translation is blended in a straight line.
        blend.M03 = a * g.M03;
        blend.M13 = a * g.M13;
        blend.M23 = a * g.M23;
    }
    return blend * holo;
}

bool DivePose::TryFixedPoint(const ViewMat4& g, ViewVec3& point) noexcept
{
    const ViewVec3 t(g.M03, g.M13, g.M23);
    // A fixed point p satisfies (I - A) p = t, with A the 3x3 part of g. For a scale of 3 and a
    // shift of 4 along X, p.X is 4 / (1 - 3) = -2, and 3 * -2 + 4 is -2 again.
    const ViewMat4 rest = Affine(1.0 - g.M00, -g.M01, -g.M02, -g.M10, 1.0 - g.M11, -g.M12, -g.M20, -g.M21,
                                 1.0 - g.M22, ViewVec3::Zero);
    // A determinant grows with the cube of the entries, so the singularity limit is scaled by the
    // cube of their size.
    const double m = std::fabs(g.M00) + std::fabs(g.M11) + std::fabs(g.M22) + 1.0;
    ViewMat4 inverse;
    if (std::fabs(rest.Determinant3x3()) > 1e-9 * m * m * m && rest.TryInverseAffine(inverse))
    {
        point = inverse.TransformVector(t);
        return point.IsFinite();
    }
    point = t;
    return false;
}

bool DivePose::TryFixedPivot(const ViewMat4& holo, const DivePoseInputs& inputs, ViewVec3& pivot) noexcept
{
    const ViewMat4 dive = World(inputs);
    // Preset so that the caller gets the DIVE translation when the HOLO matrix cannot be inverted.
    pivot = ViewVec3(dive.M03, dive.M13, dive.M23);
    ViewMat4 holoInverse;
    if (!holo.TryInverseAffine(holoInverse))
    {
        return false;
    }
    return TryFixedPoint(dive * holoInverse, pivot);
}

void DivePose::Orthonormalise(double c0x, double c0y, double c0z, double c1x, double c1y, double c1z, double& r00,
                              double& r01, double& r02, double& r10, double& r11, double& r12, double& r20,
                              double& r21, double& r22) noexcept
{
    ViewVec3 col0(1.0, 0.0, 0.0);
    const double len0 = std::sqrt(c0x * c0x + c0y * c0y + c0z * c0z);
    if (len0 != 0.0)
    {
        col0 = ViewVec3(c0x / len0, c0y / len0, c0z / len0);
    }
    const double along = c1x * col0.X + c1y * col0.Y + c1z * col0.Z;
    ViewVec3 col1(c1x - col0.X * along, c1y - col0.Y * along, c1z - col0.Z * along);
    double len1 = std::sqrt(col1.X * col1.X + col1.Y * col1.Y + col1.Z * col1.Z);
    if (len1 == 0.0)
    {
        // The second column was zero or parallel to the first, so a perpendicular is built
        // instead. Testing X against 0.9 picks the form whose length cannot be near zero.
        col1 = std::fabs(col0.X) < 0.9 ? ViewVec3(0.0, -col0.Z, col0.Y) : ViewVec3(-col0.Y, col0.X, 0.0);
        len1 = std::sqrt(col1.X * col1.X + col1.Y * col1.Y + col1.Z * col1.Z);
    }
    col1 = ViewVec3(col1.X / len1, col1.Y / len1, col1.Z / len1);
    // The cross product in this order makes the result right-handed, with determinant +1.
    const ViewVec3 col2(col0.Y * col1.Z - col0.Z * col1.Y, col0.Z * col1.X - col0.X * col1.Z,
                        col0.X * col1.Y - col0.Y * col1.X);
    r00 = col0.X;
    r10 = col0.Y;
    r20 = col0.Z;
    r01 = col1.X;
    r11 = col1.Y;
    r21 = col1.Z;
    r02 = col2.X;
    r12 = col2.Y;
    r22 = col2.Z;
}

void DivePose::ToAxisAngle(double r00, double r01, double r02, double r10, double r11, double r12, double r20,
                           double r21, double r22, double& x, double& y, double& z, double& angle) noexcept
{
    // Goes through a quaternion, and each branch divides by a component known to be large, which
    // keeps half turns accurate. A half turn about Y has trace -1 and takes the r11 branch: s = 4,
    // qw = 0, qy = 1, angle pi.
    double qw = 0.0;
    double qx = 0.0;
    double qy = 0.0;
    double qz = 0.0;
    const double trace = r00 + r11 + r22;
    if (trace > 0.0)
    {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (r21 - r12) / s;
        qy = (r02 - r20) / s;
        qz = (r10 - r01) / s;
    }
    else if (r00 >= r11 && r00 >= r22)
    {
        const double s = std::sqrt(1.0 + r00 - r11 - r22) * 2.0;
        qw = (r21 - r12) / s;
        qx = 0.25 * s;
        qy = (r01 + r10) / s;
        qz = (r02 + r20) / s;
    }
    else if (r11 >= r22)
    {
        const double s = std::sqrt(1.0 + r11 - r00 - r22) * 2.0;
        qw = (r02 - r20) / s;
        qx = (r01 + r10) / s;
        qy = 0.25 * s;
        qz = (r12 + r21) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + r22 - r00 - r11) * 2.0;
        qw = (r10 - r01) / s;
        qx = (r02 + r20) / s;
        qy = (r12 + r21) / s;
        qz = 0.25 * s;
    }
    // A quaternion and its negative are the same rotation; a non-negative qw selects the angle of
    // at most pi, so the blend turns the short way.
    if (qw < 0.0)
    {
        qw = -qw;
        qx = -qx;
        qy = -qy;
        qz = -qz;
    }
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz);
    if (length > 1e-15)
    {
        x = qx / length;
        y = qy / length;
        z = qz / length;
        // The arctangent of both parts stays precise for tiny angles, where an arccosine of qw
        // would lose digits.
        angle = 2.0 * std::atan2(length, qw);
        return;
    }
    x = 0.0;
    y = 1.0;
    z = 0.0;
    angle = 0.0;
}

void DivePose::FromAxisAngle(double x, double y, double z, double angle, double& r00, double& r01, double& r02,
                             double& r10, double& r11, double& r12, double& r20, double& r21, double& r22) noexcept
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The axis must have unit length, or the matrix is no longer a pure rotation; angle 0 gives
    // the identity.
    const double u = 1.0 - c;
    r00 = c + u * x * x;
    r01 = u * x * y - s * z;
    r02 = u * x * z + s * y;
    r10 = u * x * y + s * z;
    r11 = c + u * y * y;
    r12 = u * y * z - s * x;
    r20 = u * x * z - s * y;
    r21 = u * y * z + s * x;
    r22 = c + u * z * z;
}

} // namespace Duskvane::View
