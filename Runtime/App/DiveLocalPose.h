#pragma once
// The world root's local pose as the engine stores it (float position, rotation quaternion and
// scale), compared exactly, so that the dive rig can put back the HOLO pose when DIVE ends
// without undoing changes others made in the meantime.

#include "View/ViewMat4.h"

namespace Duskvane::App
{

struct DiveLocalPose
{
    float PosX = 0.0f;
    float PosY = 0.0f;
    float PosZ = 0.0f;
    float RotX = 0.0f;
    float RotY = 0.0f;
    float RotZ = 0.0f;
    float RotW = 1.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float ScaleZ = 1.0f;

    constexpr DiveLocalPose() noexcept = default;
    constexpr DiveLocalPose(float posX, float posY, float posZ, float rotX, float rotY, float rotZ, float rotW,
                            float scaleX, float scaleY, float scaleZ) noexcept
        : PosX(posX), PosY(posY), PosZ(posZ), RotX(rotX), RotY(rotY), RotZ(rotZ), RotW(rotW), ScaleX(scaleX),
          ScaleY(scaleY), ScaleZ(scaleZ)
    {
    }

    // Position (M03, M13, M23), no rotation, uniform scale M00.
    static DiveLocalPose FromViewWorldMatrix(const View::ViewMat4& m) noexcept;

    // Exact component comparisons under which two NaNs are equal.
    bool SamePosition(const DiveLocalPose& other) const noexcept;
    bool SameRotation(const DiveLocalPose& other) const noexcept;
    bool SameScale(const DiveLocalPose& other) const noexcept;
    bool SameAs(const DiveLocalPose& other) const noexcept;

    // Per part: the HOLO value where the current one is still what the rig wrote, else the
    // current one (somebody else moved the world root, and that change stands).
    static DiveLocalPose ReleaseTarget(const DiveLocalPose& current, const DiveLocalPose& wrote,
                                       const DiveLocalPose& holo) noexcept;

    // The pose as a matrix; a quaternion of no usable length counts as no rotation.
    View::ViewMat4 LocalMatrix() const noexcept;
};

} // namespace Duskvane::App
