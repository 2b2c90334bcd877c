/*
 * Builds, compares and restores a local pose of position, rotation and scale. The Same methods
 * compare stored floats, and ReleaseTarget uses them to decide for each part whether the old pose
 * may come back. LocalMatrix turns the stored parts into a matrix for the blending maths.
 */
#include "App/DiveLocalPose.h"

#include <cmath>

namespace Duskvane::App
{
namespace
{

bool Same(float a, float b) noexcept
{
    // Without the NaN case, a part holding NaN would never match its own earlier value. Zero and
    // negative zero are equal here.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

DiveLocalPose DiveLocalPose::FromViewWorldMatrix(const View::ViewMat4& m) noexcept
{
    // Only M00 and the fourth column are read, so a rotation or uneven scale in the matrix is
    // lost.
    const auto scale = static_cast<float>(m.M00);
    return {static_cast<float>(m.M03), static_cast<float>(m.M13), static_cast<float>(m.M23), 0.0f, 0.0f, 0.0f, 1.0f,
            scale, scale, scale};
}

bool DiveLocalPose::SamePosition(const DiveLocalPose& other) const noexcept
{
    return Same(PosX, other.PosX) && Same(PosY, other.PosY) && Same(PosZ, other.PosZ);
}

bool DiveLocalPose::SameRotation(const DiveLocalPose& other) const noexcept
{
    // The four numbers are compared, not the turn they describe: q and -q count as different.
    return Same(RotX, other.RotX) && Same(RotY, other.RotY) && Same(RotZ, other.RotZ) && Same(RotW, other.RotW);
}

bool DiveLocalPose::SameScale(const DiveLocalPose& other) const noexcept
{
    return Same(ScaleX, other.ScaleX) && Same(ScaleY, other.ScaleY) && Same(ScaleZ, other.ScaleZ);
}

bool DiveLocalPose::SameAs(const DiveLocalPose& other) const noexcept
{
    return SamePosition(other) && SameRotation(other) && SameScale(other);
}

DiveLocalPose DiveLocalPose::ReleaseTarget(const DiveLocalPose& current, const DiveLocalPose& wrote,
                                           const DiveLocalPose& holo) noexcept
{
    DiveLocalPose result = current;
    // If the rig wrote x = 1 and the node now has x = 2, the position stays at 2, while an
    // untouched rotation and scale still go back.
    if (current.SamePosition(wrote))
    {
        result.PosX = holo.PosX;
        result.PosY = holo.PosY;
        result.PosZ = holo.PosZ;
    }
    if (current.SameRotation(wrote))
    {
        result.RotX = holo.RotX;
        result.RotY = holo.RotY;
        result.RotZ = holo.RotZ;
        result.RotW = holo.RotW;
    }
    if (current.SameScale(wrote))
    {
        result.ScaleX = holo.ScaleX;
        result.ScaleY = holo.ScaleY;
        result.ScaleZ = holo.ScaleZ;
    }
    return result;
}

View::ViewMat4 DiveLocalPose::LocalMatrix() const noexcept
{
    double x = RotX;
    double y = RotY;
    double z = RotZ;
    double w = RotW;
    const double lengthSquared = x * x + y * y + z * z + w * w;
    // Dividing by the squared length spares a normalisation: (0, 0, 1, 1) has 2, so b is 1, and
    // the result is a clean quarter turn about z.
    double b = 2.0 / lengthSquared;
    // The negated comparison catches NaN as well as zero.
    if (!(lengthSquared > 0.0) || std::isinf(lengthSquared) || b == 0.0)
    {
        x = 0.0;
        y = 0.0;
        z = 0.0;
        w = 1.0;
        b = 2.0;
    }
    const double sx = ScaleX;
    const double sy = ScaleY;
    const double sz = ScaleZ;
    return {(1.0 - b * (y * y + z * z)) * sx, b * (x * y - w * z) * sy,         b * (w * y + x * z) * sz,         PosX,
            b * (x * y + w * z) * sx,         (1.0 - b * (x * x + z * z)) * sy, b * (y * z - w * x) * sz,         PosY,
            b * (x * z - w * y) * sx,         b * (y * z + w * x) * sy,         (1.0 - b * (x * x + y * y)) * sz, PosZ,
            0.0,                              0.0,                              0.0,                              1.0};
}

} // namespace Duskvane::App
