#pragma once
// The turret part of a loaded piece: the part mesh, its pivot and muzzle in model units, whether
// it belongs to a structure, the model scale, its yaw at rest and its far-distance mesh.

#include "Platform/Math/Vector3.h"

#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

struct PieceRig
{
    Platform::Mesh* Part = nullptr;
    Platform::Vector3 PivotModel;
    Platform::Vector3 MuzzleModel;
    bool HasMuzzle = false;
    bool Structure = false;
    float ModelScale = 1.0f;
    float RestYawDeg = 0.0f;
    Platform::Mesh* PartLod1 = nullptr; // may be null

    PieceRig() = default;
    PieceRig(Platform::Mesh* part, Platform::Vector3 pivotModel, Platform::Vector3 muzzleModel, bool hasMuzzle,
             bool structure, float modelScale, float restYawDeg, Platform::Mesh* partLod1) noexcept
        : Part(part), PivotModel(pivotModel), MuzzleModel(muzzleModel), HasMuzzle(hasMuzzle), Structure(structure),
          ModelScale(modelScale), RestYawDeg(restYawDeg), PartLod1(partLod1)
    {
    }

    Platform::Vector3 PivotLocal() const noexcept { return PivotModel * ModelScale; }

    // The yaw in degrees of a manifest's facing text: "-Z" 90, "-X" 180, "+Z" -90, anything
    // else (also "+X" and an absent text) 0.
    static float RestYawOf(std::string_view faces) noexcept
    {
        if (faces == "-Z")
        {
            return 90.0f;
        }
        if (faces == "-X")
        {
            return 180.0f;
        }
        if (faces == "+Z")
        {
            return -90.0f;
        }
        return 0.0f;
    }
};

} // namespace Duskvane::Presentation
